// The tooltip popup: measuring, painting, placement next to the pointer, showing and dismissal.

#include "winlet/toolkit/tooltip.h"

#include <algorithm>

#include "winlet/drawing/os_state.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/popup.h"
#include "winlet/toolkit/window.h"

namespace Winlet::display_parts {

using _internal::OsState;
namespace pf = platform;

// Measures on the screen's device context, so it works before a native window exists. The font
// must be the one popup_procedure selects for painting, or the text wouldn't fit. A text of 60 by
// 13 gives 64 by 15.
pf::Size ToolTip::measure() {
    pf::DcHandle dc = pf::get_dc(nullptr);
    pf::FontHandle previous_font = pf::select_object(dc, _internal::toolkit_font());
    const pf::Size text =
        pf::text_extent(dc, hover_target != nullptr ? std::wstring_view(hover_target->tooltip) : std::wstring_view());
    pf::select_object(dc, previous_font);
    pf::release_dc(nullptr, dc);
    rect.w = text.w + 4;
    rect.h = text.h + 2;
    return pf::Size{rect.w, rect.h};
}

void ToolTip::paint(Canvas& target, const Rect& area) {
    pf::DcHandle dc = target.dc();
    pf::BrushHandle brush = pf::create_solid_brush(pf::rgb(255, 255, 240));
    pf::BrushHandle previous_brush = pf::select_object(dc, brush);
    const pf::Bounds corners = area.corners();
    pf::rectangle(dc, corners.left, corners.top, corners.right, corners.bottom);
    // The brush has to leave the device context before deletion, since GDI doesn't delete a
    // selected object.
    pf::select_object(dc, previous_brush);
    pf::delete_object(brush);
    if (hover_target != nullptr) target.draw_text(hover_target->tooltip, area, pf::dt_center);
}

// Works in screen coordinates from the target's client rectangle. Calling measure also overwrites
// rect.w and rect.h, except on the early return.
Rect ToolTip::placement(Window* window) {
    const Control* target = hover_target;
    if (target == nullptr || window == nullptr) return Rect{};
    const pf::Size size = measure();
    const std::int32_t w = size.w;
    const std::int32_t h = size.h;
    const DisplaySystem& display = DisplaySystem::instance();
    const pf::WindowHandle handle = window->handle();
    const pf::Point pointer = pf::client_to_screen(handle, pf::Point{display.pointer_x, display.pointer_y});
    const std::int32_t target_right = target->rect.x + target->rect.w;
    const std::int32_t target_bottom = target->rect.y + target->rect.h;
    const pf::Point corner = pf::client_to_screen(handle, pf::Point{target_right, target_bottom});
    const std::int32_t screen_width = pf::screen_width();

    // Right of the pointer, but not beyond the target's right edge, and never past the screen edge.
    std::int32_t x = std::min(pointer.x + h, corner.x - h);
    // With h 15, pointer.x 290 and corner.x 300, x is min(305, 285) = 285. On a screen 320 wide, a
    // w of 64 then moves it to 256.
    if (x + w > screen_width) x = screen_width - w;
    // Just below the target, or above its bottom edge when it would leave the window's client area.
    std::int32_t y = corner.y + h / 3;
    // corner.y - target_bottom is the screen height of the client area's top: 400 - 250 = 150, so
    // a window rect with y 0 and h 300 ends at 450. With h 15, y is 405 and fits; otherwise it
    // becomes 400 - 30 - 5 = 365.
    const std::int32_t client_bottom = corner.y - target_bottom + window->rect.y + window->rect.h;
    if (y + h > client_bottom) y = corner.y - 2 * h - h / 3;
    return Rect{x, y, w, h};
}

// Needs a non-null window. Any earlier popup is destroyed first, so one native window exists at a
// time; the hover target survives that.
void ToolTip::show(Window* window) {
    rect = placement(window);
    owner = window;
    dismiss();
    OsState& os = OsState::instance();
    pf::CreateInfo info;
    info.class_name = os.class_name;
    info.title = L"Popup";
    info.style = pf::ws_popup;
    info.x = rect.x;
    info.y = rect.y;
    info.w = rect.w;
    info.h = rect.h;
    info.parent = window->handle();
    pf::WindowHandle popup = pf::create_window(info);
    native->window = popup;
    if (popup == nullptr) return;
    // Stored as a Popup pointer because popup_procedure casts the untyped value straight back to
    // that type.
    pf::set_user_data(popup, static_cast<Popup*>(this));
    os.popup_procedure = pf::set_window_proc(popup, &Popup::popup_procedure);
    pf::send_message(popup, pf::Msg::set_font, pf::WParam(_internal::toolkit_font()), 1);
    pf::show_window(popup, pf::ShowCommand::show);
    // Paints at once instead of waiting for the message loop.
    pf::update_window(popup);
    // The keyboard focus stays with the window.
    pf::set_focus(window->handle());
}

void ToolTip::dismiss() {
    if (pf::WindowHandle popup = native->window) {
        // Emptied first because destroying sends messages at once, and code they run must not find
        // the dying handle.
        native->window = nullptr;
        pf::destroy_window(popup);
    }
}

// Also drops a target still waiting to be shown, when there is no native window to destroy.
// pointer_over stays as it is.
void ToolTip::dismiss_for(const Window* window) {
    if (hover_target != nullptr && hover_window == window) {
        dismiss();
        forget_target();
    }
}

// Keeps the native and canvas holders for the next show. DisplaySystem::reset calls this before
// deleting the windows, so their dismiss_for finds no target.
void ToolTip::reset() {
    dismiss();
    pointer_over = nullptr;
    forget_target();
    owner = nullptr;
    rect = Rect{};
    canvas.area = Rect{};
    canvas.full = true;
}

}  // namespace Winlet::display_parts
