// Backend's own members: the shared core it owns, and the entry points through which a backend
// reports native events to that core.

#include "winlet/platform/backend.h"

#include <memory>
#include <vector>

#include "winlet/platform/raster_driver.h"
#include "winlet/platform/window_core.h"

namespace Winlet::platform {

// The core gets a reference to a backend whose derived part is not built yet, so the core's
// constructor must not call back into it.
Backend::Backend() : core_(std::make_unique<WindowCore>(*this)) {}
// Defined here because the unique_ptr can delete the core only where WindowCore is a complete
// type.
Backend::~Backend() = default;

void Backend::mouse_event(NativeWindow* under, Msg msg, WParam buttons, Point screen) {
    core_->mouse_event(under, msg, buttons, screen);
}
void Backend::key_event(NativeWindow* window, Msg msg, WParam code) { core_->key_event(window, msg, code); }
void Backend::edit_tab(NativeWindow* edit) { core_->edit_tab(edit); }
void Backend::window_activated(NativeWindow* window) { core_->window_activated(window); }
void Backend::window_deactivated(NativeWindow* window) { core_->window_deactivated(window); }
void Backend::edit_focused(NativeWindow* edit) { core_->edit_focused(edit); }
void Backend::close_requested(NativeWindow* window) { core_->close_requested(window); }
void Backend::iconic_changed(NativeWindow* window, bool iconic) { core_->iconic_changed(window, iconic); }
void Backend::configured(NativeWindow* window, Point frame_position, Size client) {
    core_->configured(window, frame_position, client);
}
// The timer's callback may stop this very timer, so check that the timer still exists before
// setting its next due time.
void Backend::fire_timer(NativeWindow* window, std::uintptr_t id) { core_->fire_timer(window, id); }
std::vector<NativeWindow*> Backend::windows() const { return core_->windows(); }

// The fallback for a backend without a desktop setting to ask; the GTK backend answers from
// gtk-font-name instead.
FontSpec Backend::caption_font() { return raster_driver().fallback_caption_font(); }

}  // namespace Winlet::platform
