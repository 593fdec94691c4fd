#pragma once
// The GTK 3 backend of the platform layer (X11 only). Includes nothing of GTK: the application's
// start-up calls install(), and display tests use the look-ups below.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "winlet/platform/core/types.h"

namespace Winlet::platform::gtk {

// Opens the display and installs the GTK backend as the platform's backend. False, with nothing
// installed, when no X11 display can be opened.
bool install();

// The X11 window id of a top-level window or popup (0 for anything else or before it is realised),
// for tools that act on the window from outside (xdotool, xprop).
unsigned long x11_window_id(WindowHandle window);

// A message box (yes/no or OK) as the user sees it on the screen.
struct MessageBoxView {
    std::wstring text;
    // It is the active window (keys go to it).
    bool active = false;
    // Its buttons by caption without the mnemonic mark ("OK", "Yes", "No"): screen rectangles.
    std::map<std::wstring, Bounds> buttons;
};
// The shown message box whose title is caption; none when no such box is on the screen.
std::optional<MessageBoxView> message_box_view(std::wstring_view caption);

}  // namespace Winlet::platform::gtk
