#pragma once
// The process-wide display objects: the timer registry, the application name, the default colour
// scheme, the main windows, the application icon, the last pointer position and the tooltip.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/tether.h"
#include "winlet/drawing/drawing.h"
#include "winlet/toolkit/popup.h"
#include "winlet/toolkit/timer_slot.h"
#include "winlet/toolkit/tooltip.h"
#include "winlet/toolkit/window.h"

namespace Winlet {

class Icon;

class DisplaySystem {
public:
    using Popup = display_parts::Popup;
    using ToolTip = display_parts::ToolTip;

    // The one object, created on first use and destroyed at process exit.
    static DisplaySystem& instance();

    // The timer registry: a slot's index is its id. Entries of destroyed slots are null.
    std::vector<TimerSlot*> timers;
    // Prefixes every window title.
    std::wstring app_name = L"The App";
    // Every opened Window inherits it.
    ColourScheme default_scheme;
    // The main windows; owned until process exit, also after their native windows are gone.
    std::vector<anchor_ptr<Window>> top_windows;
    // When set before the first window is opened, its native icon becomes every window's icon.
    Icon* app_icon = nullptr;
    // The last pointer position (client coordinates of the window waiting to show a tooltip).
    std::int32_t pointer_x = 0;
    std::int32_t pointer_y = 0;
    // The one tooltip of the process.
    ToolTip tooltip_popup;
    // Controls with a back buffer paint straight onto what they are painted on (every surface of
    // the platform keeps its pixels) instead of into their buffer and copying it: the same pixels
    // for less work. Tests turn it off to compare the two.
    bool buffers_in_place = true;

    // Creates a T (a Window class) as a main window, opens it with open_main and hands back a
    // watching reference. The window stays in top_windows until process exit.
    template <class T, class... Args>
    static tetherref<T> open_main_window(std::wstring_view title, Args&&... args) {
        std::vector<anchor_ptr<Window>>& windows = instance().top_windows;
        windows.emplace_back(_internal::new_zero_filled<T>(std::forward<Args>(args)...));
        tetherref<T> reference = tether_static_cast<T>(tetherref<Window>(windows.back()));
        if (T* window = reference.get()) window->open_main(title);
        return reference;
    }

    // Returns the process-wide toolkit state to that of a fresh process: the main windows are
    // deleted (destroying their native windows), the tooltip and the timer registry forgotten, the
    // names and scheme back to their defaults, and OsState's window count and class registration
    // cleared. Tests call it between cases, while their backend is still installed; the
    // application never does.
    void reset();

private:
    DisplaySystem() = default;
    ~DisplaySystem();
    DisplaySystem(const DisplaySystem&) = delete;
    DisplaySystem& operator=(const DisplaySystem&) = delete;
};

}  // namespace Winlet
