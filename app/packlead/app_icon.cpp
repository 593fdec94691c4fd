// The drawing of the application icon.
//
// The picture is laid out on a 32-unit grid scaled to the area's width. The head is a rounded body
// with a brighter strip down its left side below the ear, a brighter snout with a notch cut out at
// its upper left (so the body shows through where the snout meets the head), a black nose at the
// right edge and an eye drawn with the context's own pen and brush.

#include "app/packlead/app_icon.h"

namespace Packlead {

namespace pf = Winlet::platform;

namespace {

// A value of the grid, truncated towards zero to a pixel.
int t(double v) { return static_cast<int>(v); }

// Draws one rounded rectangle with a solid brush of colour and the context's current pen. The
// brush is selected for this one call only.
void brushed_round_rect(pf::DcHandle dc, pf::ColorRef colour, int left, int top, int right, int bottom, int ellipse_w,
                        int ellipse_h) {
    const pf::BrushHandle brush = pf::create_solid_brush(colour);
    const pf::BrushHandle previous = pf::select_object(dc, brush);
    pf::round_rect(dc, left, top, right, bottom, ellipse_w, ellipse_h);
    pf::select_object(dc, previous);
    pf::delete_object(brush);
}

}  // namespace

void AppIcon::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    const pf::DcHandle dc = canvas.dc();
    const int x0 = area.x;
    const int y0 = area.y;
    const int w = area.w;
    const int h = area.h;
    const double u = w * 0.03125;

    constexpr pf::ColorRef white = pf::rgb(255, 255, 255);
    constexpr pf::ColorRef body = pf::rgb(235, 210, 0);
    constexpr pf::ColorRef bright = pf::rgb(255, 230, 0);
    constexpr pf::ColorRef black = pf::rgb(0, 0, 0);

    // The pen and brush current on entry draw the eye at the end.

    // Background: white, outline included.
    {
        const pf::PenHandle pen = pf::create_pen(pf::PenStyle::solid, 1, white);
        const pf::BrushHandle brush = pf::create_solid_brush(white);
        const pf::PenHandle previous_pen = pf::select_object(dc, pen);
        const pf::BrushHandle previous_brush = pf::select_object(dc, brush);
        pf::rectangle(dc, x0, y0, x0 + w, y0 + h);
        pf::select_object(dc, previous_pen);
        pf::select_object(dc, previous_brush);
        pf::delete_object(pen);
        pf::delete_object(brush);
    }

    // The head: a rounded body leaving room on the right for the snout and nose.
    brushed_round_rect(dc, body, x0, y0 + t(2 * u), x0 + w - 2 * t(4 * u), y0 + t(2 * u) + h - 2 * t(2 * u), 12, 12);

    // The strip down the left side, kept off the ear region at the top. The excluded rectangle
    // is in the context's own coordinates.
    {
        const int saved = pf::save_dc(dc);
        pf::exclude_clip_rect(dc, t(4 * u), t(0 * u), t(4 * u) + t(14 * u), t(14 * u) + t(0 * u));
        brushed_round_rect(dc, bright, x0, y0 + t(2 * u), x0 + t(10 * u),
                           y0 + t(2 * u) + (h - 2 * t(2 * u)) - t(-2 * u), t(12 * u), t(12 * u));
        pf::restore_dc(dc, saved);
    }

    // The snout with its notch where it meets the head, and the nose at its tip.
    {
        const int saved = pf::save_dc(dc);
        pf::exclude_clip_rect(dc, t(16 * u), t(14 * u), t(16 * u) + t(7 * u), t(14 * u) + t(7 * u));
        brushed_round_rect(dc, bright, t(16 * u), t(14 * u), t(16 * u) + t(14 * u), t(14 * u) + t(12 * u), 6, 6);
        brushed_round_rect(dc, black, t(14 * u) + t(16 * u) - t(2 * u), t(14 * u) + t(u),
                           t(4 * u) + t(14 * u) + t(16 * u) - t(2 * u), t(12 * u) + t(14 * u) + t(u) - t(2 * u), 6, 6);
        pf::restore_dc(dc, saved);
    }

    // The eye, with the pen and brush that were current on entry.
    pf::ellipse(dc, t(16 * u), t(8 * u), t(4 * u) + t(16 * u), t(8 * u) + t(6 * u));
}

}  // namespace Packlead
