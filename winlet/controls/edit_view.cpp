// EditView: the read-only text view's layout and frame; the native edit box handling is shared with
// EditField.

#include "winlet/controls/edit_view.h"

#include "winlet/controls/edit_field.h"
#include "winlet/drawing/os_state.h"

namespace Winlet {

namespace pf = platform;

EditView::EditView() : native(std::make_unique<_internal::win_editctrl_parms>()) {}

// The box goes before native does: on nc_destroy, edit_subclass_procedure still reaches the holder
// through this control and clears its handle.
EditView::~EditView() { pf::destroy_window(native->window); }

void EditView::paint(Canvas& canvas, const Rect& area) {
    canvas.fill(area, scheme().background);
    // One pixel stays free on each side for the frame: an area of 100 x 50 at 0, 0 gives a box of
    // 98 x 48 at 1, 1.
    const Rect edit_rect{area.x + 1, area.y + 1, area.w - 2, area.h - 2};
    // A null handle, also after a failed creation, makes the next paint try again.
    if (native->window != nullptr)
        _internal::move_native_edit(native->window, edit_rect);
    else
        native->window = _internal::create_native_edit(
            *this, edit_rect,
            pf::ws_child | pf::ws_visible | pf::ws_vscroll | pf::es_readonly | pf::es_autovscroll | pf::es_multiline);
    if (is_enabled() && (edit_style & pf::es_multiline) == 0) canvas.outline(area);
}

bool EditView::on_notify(NotifyCode code, std::intptr_t, std::int32_t, std::int32_t) {
    return _internal::edit_on_notify(native->window, code);
}

}  // namespace Winlet
