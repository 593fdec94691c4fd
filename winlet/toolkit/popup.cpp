// The popup: the holders of its native window and canvas, and the procedure of its native window:
// painting, the mouse and the end of the window.

#include "winlet/toolkit/popup.h"

#include "winlet/drawing/os_state.h"

namespace Winlet::display_parts {

namespace pf = platform;

namespace {

Rect client_rect_of(pf::WindowHandle window) {
    const pf::Bounds client = pf::get_client_rect(window);
    return Rect{client.left, client.top, client.width(), client.height()};
}

}  // namespace

// Both holders exist from here on, so show, dismiss and popup_procedure can reach through them
// without a null check.
Popup::Popup() : native(std::make_unique<_internal::win_window_parms>()) {
    canvas.parms = std::make_unique<_internal::win_canvas_parms>();
    canvas.full = true;
}

Popup::~Popup() = default;

// Ignores the mouse by default; ToolTip doesn't override it, so for a tooltip only the capture and
// focus handling in popup_procedure has an effect.
void Popup::on_mouse(MouseAction, std::int32_t, std::int32_t) {}

pf::LResult Popup::popup_procedure(pf::WindowHandle window, pf::Msg msg, pf::WParam wparam, pf::LParam lparam) {
    Popup* popup = static_cast<Popup*>(pf::get_user_data(window));
    // ToolTip::show stores the pointer before installing this procedure; a window without one gets
    // the default handling.
    if (popup == nullptr) return pf::default_window_proc(window, msg, wparam, lparam);
    const std::int32_t x = pf::point_x(lparam);
    const std::int32_t y = pf::point_y(lparam);

    switch (msg) {
        case pf::Msg::paint: {
            pf::PaintInfo info;
            pf::DcHandle dc = pf::begin_paint(window, info);
            // The canvas borrows the device context only between begin_paint and end_paint, and
            // gives it up again so that nothing draws on it later.
            popup->canvas.parms->dc = dc;
            const Rect area = client_rect_of(window);
            popup->canvas.area = area;
            pf::FontHandle previous_font = pf::select_object(dc, _internal::toolkit_font());
            pf::set_bk_mode(dc, pf::BackgroundMode::transparent);
            popup->paint(popup->canvas, area);
            pf::select_object(dc, previous_font);
            popup->canvas.parms->dc = nullptr;
            pf::end_paint(window, info);
            return 0;
        }
        case pf::Msg::mouse_move: {
            const bool dragging = wparam == pf::mk_lbutton;
            // Capturing on hover keeps moves arriving after the pointer leaves the client area. A
            // drag takes no capture here.
            if (!dragging && client_rect_of(window).contains(x, y)) pf::set_capture(window);
            popup->on_mouse(dragging ? MouseAction::drag : MouseAction::hover, x, y);
            return 0;
        }
        case pf::Msg::lbutton_down:
            if (client_rect_of(window).contains(x, y)) {
                pf::set_capture(window);
                pf::set_focus(window);
                popup->on_mouse(MouseAction::press, x, y);
            } else {
                // While captured, a press outside the popup also arrives here; releasing the
                // capture gives the mouse back to other windows.
                pf::release_capture();
            }
            return 0;
        case pf::Msg::lbutton_up:
            // A release outside is dropped, so on_mouse can see a press without a matching
            // release.
            if (client_rect_of(window).contains(x, y)) popup->on_mouse(MouseAction::release, x, y);
            return 0;
        case pf::Msg::show_window:
            return 0;
        // ToolTip::dismiss empties the handle before destroying, so the comparison fails then; it
        // holds when the owning window takes the popup down.
        case pf::Msg::nc_destroy:
            // The popup also dies with the window it belongs to; its handle must not be used after that.
            if (popup->native->window == window) popup->native->window = nullptr;
            return pf::default_window_proc(window, msg, wparam, lparam);
        default:
            return pf::default_window_proc(window, msg, wparam, lparam);
    }
}

}  // namespace Winlet::display_parts
