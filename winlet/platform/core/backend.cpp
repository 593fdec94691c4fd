// Backend's own members (the defaults of its hooks) and the record of which backend is installed,
// which the core reads for the caption font and install_backend (platform.cpp) writes.

#include "winlet/platform/core/backend.h"

#include <cstdio>
#include <cstdlib>

#include "winlet/platform/core/drawing.h"
#include "winlet/platform/core/raster_driver.h"

namespace Winlet::platform {

namespace {

Backend*& current() {
    static Backend* backend = nullptr;
    return backend;
}

}  // namespace

Backend::Backend() = default;
Backend::~Backend() = default;

FontSpec Backend::caption_font() { return raster_driver().fallback_caption_font(); }

void Backend::run_busy(std::function<void()> work) {
    // The arrow comes back however work ends, and only when the outermost busy work does.
    struct Busy {
        Backend& backend;
        explicit Busy(Backend& b) : backend(b) {
            if (backend.busy_depth++ == 0) backend.set_cursor_shape(CursorShape::busy);
        }
        ~Busy() {
            if (--backend.busy_depth == 0) backend.set_cursor_shape(CursorShape::arrow);
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    } busy(*this);
    if (work) work();
}

Backend* current_backend() { return current(); }

Backend& backend() {
    Backend* b = current();
    if (!b) {
        std::fputs("Winlet platform: no backend installed (call install_backend first)\n", stderr);
        std::abort();
    }
    return *b;
}

void set_current_backend(Backend* backend) { current() = backend; }

FontSpec caption_font() { return current() ? current()->caption_font() : raster_driver().fallback_caption_font(); }

}  // namespace Winlet::platform
