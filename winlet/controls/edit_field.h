#pragma once
// A control backed by a native edit box for text entry (single-line unless es_multiline is asked
// for). The edit box is created by the control's first paint and kept over the control's area by
// every later paint. It handles its own keys, caret and selection; the toolkit only intercepts Tab
// in it, to move the toolkit's focus, and hands it the keyboard focus when the control becomes the
// focused control.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "winlet/drawing/os_state.h"
#include "winlet/toolkit/control.h"

namespace Winlet {

class EditField : public Control {
public:
    EditField();
    // Destroys the native edit box (nothing happens if it was never created).
    ~EditField() override;

    // The native edit box; its handle stays null until the first paint.
    std::unique_ptr<_internal::win_editctrl_parms> native;
    // Edit box style bits (es_*) added to ws_child | ws_visible at creation. es_multiline also
    // makes the edit box cover the whole area and leaves the frame out.
    std::uint32_t edit_style = 0;

    void paint(Canvas& canvas, const Rect& area) override;
    // focus_gained gives the keyboard focus to the edit box.
    bool on_notify(NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override;

    // Replaces the text, in the edit box too if it exists. The edit box repaints itself, so the
    // control is not invalidated.
    void set_text(std::wstring_view new_text);
    // Sets the edit style, replaces text and tooltip (left alone when given the control's own
    // strings, the edit box's text is set either way) and sets or clears focusable. Does not
    // invalidate.
    void configure(const std::wstring& new_text, const std::wstring& new_tooltip, bool is_focusable,
                   std::uint32_t new_edit_style);

    // The native edit box handle (null before the first paint and after it was destroyed).
    platform::WindowHandle handle() const { return native->window; }
};

namespace _internal {

// What EditField and EditView share about their native edit boxes.

// Creates the edit box of control (an EditField or EditView) at rect in its root window: shown,
// with the toolkit font, control as user data, subclassed (the replaced procedure goes to
// OsState::edit_procedure), its text set, and disabled if the control is not enabled. Null if the
// control is not inside an opened window.
platform::WindowHandle create_native_edit(Control& control, const Rect& rect, std::uint32_t style);
// Keeps the edit box on rect (without repainting it).
void move_native_edit(platform::WindowHandle edit, const Rect& rect);
// Gives the keyboard focus to the edit box on focus_gained; false for every other code.
bool edit_on_notify(platform::WindowHandle edit, NotifyCode code);
// The procedure every toolkit edit box is subclassed with: Tab moves the toolkit's focus and never
// reaches the edit box; everything else goes to the edit box's own procedure.
platform::LResult edit_subclass_procedure(platform::WindowHandle edit, platform::Msg msg, platform::WParam wparam,
                                          platform::LParam lparam);

}  // namespace _internal

}  // namespace Winlet
