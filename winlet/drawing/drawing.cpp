// Canvas operations, the scoped pen and clip, and the measuring of the sample strings.

#include "winlet/drawing/drawing.h"

#include <algorithm>

#include "winlet/drawing/os_state.h"

namespace Winlet {

namespace pf = platform;

// ---------------------------------------------------------------------------------------------
// Canvas

void Canvas::fill(const Rect& r, Rgb colour) {
    const pf::DcHandle target = dc();
    // A pen of the fill colour paints the outline pixels in the same colour as the interior. If
    // the pen cannot be made, the rectangle is drawn with whatever pen the context has.
    const pf::PenHandle pen = pf::create_pen(pf::PenStyle::solid, 1, colour.value());
    const pf::BrushHandle brush = pf::create_solid_brush(colour.value());
    const pf::PenHandle previous_pen = pen ? pf::select_object(target, pen) : nullptr;
    const pf::BrushHandle previous_brush = pf::select_object(target, brush);
    const pf::Bounds c = r.corners();
    pf::rectangle(target, c.left, c.top, c.right, c.bottom);
    pf::select_object(target, previous_brush);
    if (pen) pf::select_object(target, previous_pen);
    pf::delete_object(brush);
    if (pen) pf::delete_object(pen);
}

void Canvas::outline(const Rect& r) {
    const pf::DcHandle target = dc();
    const pf::BrushHandle previous_brush = pf::select_object(target, _internal::OsState::instance().null_brush);
    const pf::Bounds c = r.corners();
    pf::rectangle(target, c.left, c.top, c.right, c.bottom);
    pf::select_object(target, previous_brush);
}

void Canvas::draw_text(std::wstring_view text, const Rect& r, std::uint32_t format) {
    // An area narrower than 5 pixels (or an empty text) leaves no room: nothing is drawn rather
    // than handing the platform an empty or inverted rectangle. Such an area is not measured at
    // all (a diagram may draw thousands of them).
    if (r.w <= 4) return;
    const pf::DcHandle target = dc();
    const pf::Size extent = pf::text_extent(target, text);
    // The text gets at most the area's width less two pixels on each side; it is centred in the
    // area whatever the format says, and a longer text is cut to that width.
    const std::int32_t width = std::min(r.w - 4, extent.w);
    if (width <= 0) return;
    const std::int32_t left = r.x + (r.w - width) / 2;
    const std::int32_t top = r.y + (r.h - extent.h) / 2;
    // A text cut to the width is clipped there; a text that fits may show the ink that glyphs put
    // past the box the text measures, anywhere in the area (bold and italic faces overhang). Taller
    // than the area, it is not cut to the area's height.
    const pf::Bounds placed{left, top, left + width, top + extent.h};
    const pf::Bounds clip{width < extent.w ? left : r.x, std::min(top, r.y),
                          width < extent.w ? left + width : r.x + r.w, std::max(top + extent.h, r.y + r.h)};
    pf::draw_text(target, text, placed, format, clip);
}

// ---------------------------------------------------------------------------------------------
// PenScope

PenScope::PenScope(Canvas& c) : canvas(c), parms(std::make_unique<_internal::win_pen_parms>()) {
    parms->dc = canvas.dc();
}

PenScope::~PenScope() { undo(); }

void PenScope::set(Rgb colour, int width) {
    // Undoing first means the scope always remembers the pen and text colour from before its first
    // set, however often it is set.
    undo();
    parms->pen = pf::create_pen(pf::PenStyle::solid, width, colour.value());
    // Without a pen nothing is selected and the text colour is left alone too, so that nothing
    // needs restoring; drawing goes on with the context's pen.
    if (!parms->pen) return;
    parms->previous_pen = pf::select_object(parms->dc, parms->pen);
    parms->previous_text_colour = pf::set_text_color(parms->dc, colour.value());
}

void PenScope::undo() {
    if (!parms->pen) return;
    pf::select_object(parms->dc, parms->previous_pen);
    pf::delete_object(parms->pen);
    pf::set_text_color(parms->dc, parms->previous_text_colour);
    parms->pen = nullptr;
    parms->previous_pen = nullptr;
}

// ---------------------------------------------------------------------------------------------
// ClipScope

ClipScope::ClipScope(Canvas& c) : canvas(c), saved(pf::save_dc(c.dc())) {}

ClipScope::ClipScope(Canvas& c, const Rect& area) : ClipScope(c) {
    const pf::Bounds corners = area.corners();
    const pf::RegionHandle clip = pf::create_rect_rgn(corners.left, corners.top, corners.right, corners.bottom);
    pf::select_clip_rgn(c.dc(), clip);
    pf::delete_object(clip);
}

ClipScope::~ClipScope() {
    // A failed save (no context) returned 0; there is nothing to go back to then.
    if (saved > 0) pf::restore_dc(canvas.dc(), saved);
}

// ---------------------------------------------------------------------------------------------
// Sample strings

pf::Size standard_label_size() {
    const pf::DcHandle screen = pf::get_dc(nullptr);
    const pf::FontHandle previous_font = pf::select_object(screen, _internal::toolkit_font());
    const pf::Size size = pf::text_extent(screen, samples::label);
    pf::select_object(screen, previous_font);
    pf::release_dc(nullptr, screen);
    return size;
}

std::int32_t bar_height(Canvas& canvas) {
    const pf::Size size = pf::text_extent(canvas.dc(), samples::tall);
    return static_cast<std::int32_t>(size.h * 1.8);
}

}  // namespace Winlet
