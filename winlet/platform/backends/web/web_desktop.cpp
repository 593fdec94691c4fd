// The four calls of desktop.h in the browser build: the page is the program's desktop.

#include "winlet/platform/desktop.h"

#include "winlet/platform/backends/web/web_backend.h"
#include "winlet/platform/core/window_core.h"

namespace Winlet::platform {

bool install_desktop_backend() {
    web::install();
    return true;
}

std::string desktop_failure_message() { return {}; }

// The page's console is the program's standard output and error already.
void connect_standard_streams() {}

std::uint64_t presented_frames(WindowHandle window) {
    auto* backend = dynamic_cast<web::WebBackend*>(current_backend());
    return backend && backend->core().alive(window) ? backend->copies(*window) : 0;
}

}  // namespace Winlet::platform
