// DisplaySystem: the process-wide display objects and their reset between test cases.

#include "winlet/toolkit/display_system.h"

#include "winlet/drawing/os_state.h"

namespace Winlet {

DisplaySystem& DisplaySystem::instance() {
    static DisplaySystem display;
    return display;
}

// At process exit the main windows are deleted first (their native windows are gone by then), while
// the timer registry their timer slots leave is still there.
DisplaySystem::~DisplaySystem() { top_windows.clear(); }

void DisplaySystem::reset() {
    tooltip_popup.reset();
    std::vector<anchor_ptr<Window>> windows = std::move(top_windows);
    top_windows.clear();
    windows.clear();
    timers.clear();
    app_name = L"The App";
    default_scheme = ColourScheme{};
    app_icon = nullptr;
    pointer_x = 0;
    pointer_y = 0;
    buffers_in_place = true;
    _internal::OsState::reset();
}

}  // namespace Winlet
