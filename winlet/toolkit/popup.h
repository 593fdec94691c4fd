#pragma once
// The popup: a small borderless native window painted by the toolkit itself, and the procedure of its
// native window. Known to the rest of the toolkit as DisplaySystem::Popup; the tooltip is one.

#include <cstdint>
#include <memory>

#include "winlet/drawing/drawing.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/control.h"

namespace Winlet {

class Window;

namespace display_parts {

// A popup window painted by the toolkit itself.
class Popup {
public:
    // The popup's native window; a null handle while none exists.
    std::unique_ptr<_internal::win_window_parms> native;
    // The window the popup belongs to.
    Window* owner = nullptr;
    // Position and size on the screen.
    Rect rect;
    // Kept for the popup's paints: its holder receives the paint device context of each paint.
    Canvas canvas;

    // The virtual operations, in this order.
    virtual platform::Size measure() = 0;
    virtual void paint(Canvas& canvas, const Rect& area) = 0;
    virtual void on_mouse(MouseAction action, std::int32_t x, std::int32_t y);

    // The procedure installed on every popup's native window.
    static platform::LResult popup_procedure(platform::WindowHandle window, platform::Msg msg, platform::WParam wparam,
                                             platform::LParam lparam);

protected:
    Popup();
    // Not virtual: the one popup lives as a member of the DisplaySystem until process exit, when its
    // holders are deleted without destroying a native window.
    ~Popup();
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;
};

}  // namespace display_parts
}  // namespace Winlet
