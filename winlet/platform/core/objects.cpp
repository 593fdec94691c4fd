// The drawing object stores, the stock objects and the region helpers. Deleting an object is in dc.cpp,
// since it is refused while a device context selects the object.

#include "winlet/platform/core/objects.h"

#include <utility>
#include <vector>

#include "winlet/platform/core/drawing.h"

namespace Winlet::platform {

Objects& Objects::instance() {
    static Objects objects;
    return objects;
}

namespace {

PenHandle make_stock_pen() {
    auto pen = std::make_unique<PenObject>();
    pen->stock = true;
    return Objects::instance().pens.add(std::move(pen));
}

BrushHandle make_stock_brush(ColorRef colour, bool hollow) {
    auto brush = std::make_unique<BrushObject>();
    brush->colour = colour;
    brush->hollow = hollow;
    brush->stock = true;
    return Objects::instance().brushes.add(std::move(brush));
}

}  // namespace

PenHandle stock_black_pen() {
    static PenHandle pen = make_stock_pen();
    return pen;
}

BrushHandle stock_hollow_brush() {
    static BrushHandle brush = make_stock_brush(0, true);
    return brush;
}

BrushHandle stock_white_brush() {
    static BrushHandle brush = make_stock_brush(rgb(255, 255, 255), false);
    return brush;
}

FontHandle stock_caption_font() {
    // One stock font per description, so that a backend with another caption font gets its own.
    static std::vector<std::pair<FontSpec, FontHandle>> fonts;
    const FontSpec spec = caption_font();
    for (const auto& [known, font] : fonts)
        if (known == spec) return font;
    FontHandle font = create_font(spec);
    font->stock = true;
    fonts.emplace_back(spec, font);
    return font;
}

PenHandle create_pen(PenStyle style, int width, ColorRef colour) {
    auto pen = std::make_unique<PenObject>();
    pen->style = style;
    pen->width = width < 1 ? 1 : width;  // width 0 is the 1-px pen, as in GDI
    pen->colour = colour;
    return Objects::instance().pens.add(std::move(pen));
}

BrushHandle create_solid_brush(ColorRef colour) {
    auto brush = std::make_unique<BrushObject>();
    brush->colour = colour;
    return Objects::instance().brushes.add(std::move(brush));
}

FontHandle create_font(const FontSpec& spec) {
    auto font = std::make_unique<FontObject>();
    font->spec = spec;
    return Objects::instance().fonts.add(std::move(font));
}

RegionHandle create_rect_rgn(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    auto region = std::make_unique<RegionObject>();
    region->region = Region(Rect{left, top, right - left, bottom - top});
    return Objects::instance().regions.add(std::move(region));
}

const Image* icon_image(IconHandle icon) {
    return Objects::instance().icons.contains(icon) ? icon->image.get() : nullptr;
}

RegionKind region_kind(const std::optional<Region>& region) {
    if (!region) return RegionKind::simple;
    const std::size_t n = region->rects().size();
    if (n == 0) return RegionKind::null_region;
    return n == 1 ? RegionKind::simple : RegionKind::complex;
}

}  // namespace Winlet::platform
