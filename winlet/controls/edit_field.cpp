// EditField, and the native edit box handling that it shares with EditView: creation, moving,
// focus and the Tab interception.

#include "winlet/controls/edit_field.h"

#include "winlet/controls/edit_view.h"
#include "winlet/drawing/os_state.h"
#include "winlet/toolkit/window.h"

namespace Winlet {

namespace pf = platform;

namespace _internal {

namespace {

// The holder of an edit control's native edit box, found from the control stored as user data.
win_editctrl_parms* edit_holder_of(Control* control) {
    if (auto* field = dynamic_cast<EditField*>(control)) return field->native.get();
    if (auto* view = dynamic_cast<EditView*>(control)) return view->native.get();
    return nullptr;
}

}  // namespace

pf::WindowHandle create_native_edit(Control& control, const Rect& rect, std::uint32_t style) {
    Window* window = control.root();
    if (window == nullptr || window->handle() == nullptr) return nullptr;
    const pf::WindowHandle edit = pf::create_edit(window->handle(), rect.corners(), control.text, style);
    if (edit == nullptr) return nullptr;
    pf::show_window(edit, pf::ShowCommand::show);
    pf::send_message(edit, pf::Msg::set_font, reinterpret_cast<pf::WParam>(toolkit_font()), 1);
    pf::set_user_data(edit, &control);
    OsState::instance().edit_procedure = pf::set_window_proc(edit, edit_subclass_procedure);
    pf::set_window_text(edit, control.text);
    // A control that is disabled now starts with a disabled edit box; later changes of the
    // enabled state are the application's to pass on.
    if (!control.is_enabled()) pf::enable_window(edit, false);
    return edit;
}

void move_native_edit(pf::WindowHandle edit, const Rect& rect) {
    pf::move_window(edit, rect.x, rect.y, rect.w, rect.h, false);
}

bool edit_on_notify(pf::WindowHandle edit, NotifyCode code) {
    if (code != notify::focus_gained) return false;
    // Before the first paint there is no edit box to take the keys yet.
    if (edit != nullptr) pf::set_focus(edit);
    return true;
}

pf::LResult edit_subclass_procedure(pf::WindowHandle edit, pf::Msg msg, pf::WParam wparam, pf::LParam lparam) {
    auto* control = static_cast<Control*>(pf::get_user_data(edit));
    if (msg == pf::Msg::character && wparam == pf::vk::tab && control != nullptr) {
        Window* window = control->root();
        if (window != nullptr) {
            if (control->has_flag(Control::focusable) && control->is_enabled())
                window->set_focus(control->next_focus_after());
            // The window takes the keyboard: a button that now has the toolkit focus is clicked by
            // Enter, and another edit control gets it back through its focus_gained.
            pf::set_focus(window->handle());
        }
        return 0;
    }
    const pf::WindowProc original = OsState::instance().edit_procedure;
    const pf::LResult result =
        original != nullptr ? original(edit, msg, wparam, lparam) : pf::default_edit_proc(edit, msg, wparam, lparam);
    // The edit box goes when its window is destroyed, possibly before the control: the control
    // must not hold on to the dead handle.
    if (msg == pf::Msg::nc_destroy && control != nullptr) {
        if (win_editctrl_parms* holder = edit_holder_of(control); holder != nullptr && holder->window == edit)
            holder->window = nullptr;
    }
    return result;
}

}  // namespace _internal

EditField::EditField() : native(std::make_unique<_internal::win_editctrl_parms>()) {}

EditField::~EditField() { pf::destroy_window(native->window); }

void EditField::paint(Canvas& canvas, const Rect& area) {
    canvas.fill(area, scheme().background);
    const bool multiline = (edit_style & pf::es_multiline) != 0;
    Rect edit_rect;
    if (multiline) {
        edit_rect.set(area.x + 1, area.y + 1, area.w - 2, area.h - 2);
    } else {
        // One line of text, vertically centred, three pixels in from each side.
        const std::int32_t line = pf::text_extent(canvas.dc(), samples::edit_line).h;
        edit_rect.set(area.x + 3, area.y + (area.h - line) / 2, area.w - 6, line);
    }
    if (native->window != nullptr)
        _internal::move_native_edit(native->window, edit_rect);
    else
        native->window = _internal::create_native_edit(*this, edit_rect, edit_style | pf::ws_child | pf::ws_visible);
    if (is_enabled() && !multiline)
        canvas.outline(Rect{edit_rect.x - 1, edit_rect.y - 1, edit_rect.w + 2, edit_rect.h + 2});
}

bool EditField::on_notify(NotifyCode code, std::intptr_t, std::int32_t, std::int32_t) {
    return _internal::edit_on_notify(native->window, code);
}

void EditField::set_text(std::wstring_view new_text) {
    text.assign(new_text);
    if (native->window != nullptr) pf::set_window_text(native->window, text);
}

void EditField::configure(const std::wstring& new_text, const std::wstring& new_tooltip, bool is_focusable,
                          std::uint32_t new_edit_style) {
    edit_style = new_edit_style;
    if (&new_text != &text) text = new_text;
    if (&new_tooltip != &tooltip) tooltip = new_tooltip;
    if (native->window != nullptr) pf::set_window_text(native->window, text);
    set_flag(focusable, is_focusable);
}

}  // namespace Winlet
