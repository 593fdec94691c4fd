#pragma once
// The tooltip: a popup near the pointer showing a control's tooltip text. Known to the rest of the
// toolkit as DisplaySystem::ToolTip; the one ToolTip of the process is the last member of the
// DisplaySystem.

#include <cstdint>

#include "winlet/drawing/drawing.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/control.h"
#include "winlet/toolkit/popup.h"

namespace Winlet {

class Window;

namespace display_parts {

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
