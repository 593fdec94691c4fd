#pragma once
// A control backed by a read-only, multi-line, vertically scrolling native edit box, for long texts.
// Like EditField it creates the edit box on its first paint, keeps it over its area, lets Tab move
// the toolkit's focus and hands the edit box the keyboard focus when it becomes the focused control.

#include <cstdint>
#include <memory>

#include "winlet/drawing/os_state.h"
#include "winlet/toolkit/control.h"

namespace Winlet {

class EditView : public Control {
public:
    EditView();
    // Destroys the native edit box (nothing happens if it was never created).
    ~EditView() override;

    // The native edit box; its handle stays null until the first paint.
    std::unique_ptr<_internal::win_editctrl_parms> native;
    // Only es_multiline is looked at: it leaves the frame out. The edit box's own style is fixed.
    std::uint32_t edit_style = 0;

    void paint(Canvas& canvas, const Rect& area) override;
    // focus_gained gives the keyboard focus to the edit box.
    bool on_notify(NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override;

    // The native edit box handle (null before the first paint and after it was destroyed).
    platform::WindowHandle handle() const { return native->window; }
};

}  // namespace Winlet
