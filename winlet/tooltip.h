#pragma once
// The tooltip: a small borderless native window near the pointer showing a control's tooltip text.
// Known to the rest of the toolkit as DisplaySystem::Popup and DisplaySystem::ToolTip; the one
// ToolTip of the process is the last member of the DisplaySystem.

#include <cstdint>
#include <memory>

#include "winlet/control.h"
#include "winlet/drawing.h"
#include "winlet/platform/platform.h"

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
    static platform::LResult popup_procedure(platform::WindowHandle window, platform::Msg msg,
                                             platform::WParam wparam, platform::LParam lparam);

protected:
    Popup();
    // Not virtual: the one popup lives as a member of the DisplaySystem until process exit, when its
    // holders are deleted without destroying a native window.
    ~Popup();
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;
};

class ToolTip final : public Popup {
public:
    ToolTip() = default;

    // The innermost control under the pointer, written by hover dispatch.
    Control* pointer_over = nullptr;
    // The control whose tooltip text is shown (or waits to be shown).
    Control* hover_target = nullptr;
    // The window hover_target belongs to, recorded when it is set, so that dismissal can tell which
    // window's tooltip this is without reaching into a control that may be half destroyed.
    Window* hover_window = nullptr;

    // The text extent of the hover target's tooltip plus a margin; stored in rect.w and rect.h.
    platform::Size measure() override;
    void paint(Canvas& canvas, const Rect& area) override;

    // Where the popup goes for the hover target in window (screen coordinates); zero without target.
    Rect placement(Window* window);
    // Shows the popup for the hover target next to the pointer in window.
    void show(Window* window);
    // Destroys the popup's native window, if any.
    void dismiss();
    // If the hover target belongs to window: dismisses the popup and forgets the target (without
    // pointer_left).
    void dismiss_for(const Window* window);
    // The hover target and the window it belongs to change together.
    void set_target(Control* target, Window* window) {
        hover_target = target;
        hover_window = target != nullptr ? window : nullptr;
    }
    void forget_target() { set_target(nullptr, nullptr); }
    // Forgets everything (tests start every case from a fresh process state).
    void reset();
};

}  // namespace display_parts
}  // namespace Winlet
