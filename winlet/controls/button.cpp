// Button: its two looks (pressed and released), its reaction to the mouse and to the pointer
// entering and leaving it.

#include "winlet/controls/button.h"

#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace Winlet {

namespace pf = platform;

Button::Button() { set_flag(focusable, true); }

void Button::paint(Canvas& canvas, const Rect& area) {
    const ColourScheme& colours = scheme();
    const bool enabled = is_enabled();
    const pf::DcHandle dc = canvas.dc();
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    const std::int32_t w = area.w;
    const std::int32_t h = area.h;

    // One colour for the outline, the sunken lines and the caption.
    PenScope pen(canvas);
    pen.set(enabled ? colours.foreground : colours.foreground_disabled, 1);
    canvas.outline(area);

    Rect text_area = area;
    if (state == pressed || state == latched) {
        // A white face inside a second outline, with a line along the left and top edges: the
        // button looks pushed in, and the caption moves one pixel right and down with it.
        const pf::BrushHandle brush = pf::create_solid_brush(colours.face_pressed.value());
        const pf::BrushHandle previous_brush = pf::select_object(dc, brush);
        pf::rectangle(dc, x + 1, y + 1, x + w, y + h);
        pf::select_object(dc, previous_brush);
        pf::delete_object(brush);
        pf::move_to(dc, x + 2, y + h - 1);
        pf::line_to(dc, x + 2, y + 2);
        pf::line_to(dc, x + w - 1, y + 2);
        text_area.set(x + 1, y + 1, w - 1, h - 1);
    } else {
        Rgb face = colours.background;
        if (enabled)
            face = DisplaySystem::instance().tooltip_popup.hover_target == this ? colours.face_hover : colours.face;
        canvas.fill(Rect{x + 1, y + 1, w - 2, h - 2}, face);
    }
    canvas.draw_text(text, text_area, pf::dt_center | pf::dt_vcenter);
}

void Button::on_mouse(MouseAction action, std::int32_t x, std::int32_t y) {
    if (!is_enabled()) return;
    switch (action) {
        case MouseAction::press:
            state = pressed;
            if (Window* window = root()) window->set_focus(this);
            invalidate(true);
            break;
        case MouseAction::release:
            // The command fires whatever the state was: dispatch only delivers a release to the button
            // that took the press, and only inside it. The command may close the window that holds
            // this button, so nothing touches the button afterwards.
            state = released;
            invalidate(true);
            if (parent != nullptr) parent->dispatch_command(this);
            break;
        case MouseAction::drag:
            // Dragging out of a held button lets it spring back; dragging in again pushes it. A
            // latched button stays as the application set it.
            if (rect.contains(x, y)) {
                if (state == released) {
                    state = pressed;
                    invalidate(true);
                }
            } else if (state == pressed) {
                state = released;
                invalidate(true);
            }
            break;
        case MouseAction::hover:
            break;
    }
}

bool Button::on_notify(NotifyCode code, std::intptr_t, std::int32_t, std::int32_t) {
    // The face switches between face and face_hover. Keys are left to the window's Enter and
    // shortcut handling.
    if (code == notify::pointer_entered || code == notify::pointer_left) {
        invalidate(true);
        return true;
    }
    return false;
}

}  // namespace Winlet
