#pragma once
// A device context: something to draw on with the GDI-like operations of platform.h, shared by both
// backends. It draws with Cairo (antialiasing off) into an image surface: a window's backing store, a
// bitmap selected into a memory DC, or the 1 x 1 surface of the screen DC. Text is laid out and drawn
// with Pango.
//
// Drawing rules (what the toolkit relies on):
// - Fills at integer coordinates are exact; right and bottom are exclusive.
// - A 1-px pen draws a rectangle's outline on its outermost pixels (a width-1 stroke at half-pixel
//   offsets inside the rectangle). With the null pen, rectangle and round_rect fill up to right - 1
//   and bottom - 1, as GDI does.
// - 1-px lines are Bresenham lines without their end point.
// - Rectangles with a solid or hollow brush and a 1-px or null pen, 1-px lines and copies between
//   two different surfaces are written straight into the image (see fill_rects and bit_blt), giving
//   the pixels the Cairo fill or stroke would give. Ellipses with a 1-px or null pen are drawn with
//   Cairo once per shape and then set from the pixels kept (shapes.cpp says when that is exact).
//   Everything else is drawn with Cairo.
// - Wide pens (width > 1): lines are strokes between the pixel centres with round caps and joins,
//   like GDI's wide pens, whose ends are round; outlines of rectangles, rounded rectangles and
//   ellipses stay inside the shape (a stroke inset by half the pen's width).
// - The DC's clip region is kept here (Cairo's clip can only shrink) and applied by resetting the
//   Cairo clip and clipping to the region's rectangles. A paint DC also has a system clip (the
//   invalid region at begin_paint) that every clip is intersected with.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "winlet/platform/backend.h"
#include "winlet/platform/objects.h"

namespace Winlet::platform {

// The part of a DC that save_dc / restore_dc keep.
struct DcState {
    PenHandle pen = nullptr;
    BrushHandle brush = nullptr;
    FontHandle font = nullptr;
    ColorRef text_colour = 0;
    BackgroundMode background_mode = BackgroundMode::opaque;
    Point position;
    CairoRegionPtr clip;  // null: no clip beyond the surface

    DcState() = default;
    DcState(const DcState& other);
    DcState& operator=(const DcState& other);
    DcState(DcState&&) = default;
    DcState& operator=(DcState&&) = default;
};

struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

struct DeviceContext {
    enum class Kind { window, memory, screen };
    Kind kind = Kind::memory;
    // Window DCs: the window whose backing store is drawn on; null once the window is gone.
    NativeWindow* window = nullptr;
    bool paint = false;                      // made by begin_paint
    BitmapHandle bitmap = nullptr;           // memory DCs: the selected bitmap
    BitmapHandle initial_bitmap = nullptr;   // memory DCs: the 1 x 1 bitmap made with the DC
    SurfacePtr own_surface;                  // the screen DC's 1 x 1 surface
    CairoRegionPtr system_clip;              // paint DCs: the invalid region at begin_paint

    DcState state;
    std::vector<DcState> saved;

    // The Cairo context on the current surface, with the clip applied (see context()).
    std::unique_ptr<cairo_t, CairoDeleter> cr;
    cairo_surface_t* cr_surface = nullptr;
    bool clip_dirty = true;

    // drawable_rects() as last worked out, for a surface of drawable_size; drawable_dirty once the
    // DC's clip changed since.
    std::vector<cairo_rectangle_int_t> drawable;
    Size drawable_size{-1, -1};
    bool drawable_dirty = true;

    // To be called whenever state.clip changes: both the Cairo clip and drawable_rects() follow.
    void clip_changed() {
        clip_dirty = true;
        drawable_dirty = true;
    }

    // The surface drawn on now (null: nothing to draw on).
    cairo_surface_t* surface() const;
    // A Cairo context on surface() with the DC's effective clip applied and a neutral state
    // (antialiasing off, operator OVER, no path); null if there is no surface.
    cairo_t* context();
    // The surface's extent as a region (for exclude_clip_rect on an unclipped DC).
    CairoRegionPtr surface_region() const;
    // Where drawing reaches: the surface's extent, cut to the paint's invalid region and to the
    // DC's own clip, as context() applies them.
    CairoRegionPtr drawable_region() const;
    // The rectangles of drawable_region(), kept until the clip or the surface's size changes (most
    // drawing calls would otherwise build the same region again); empty without a surface.
    const std::vector<cairo_rectangle_int_t>& drawable_rects();
};

// Live DC check (also false for null).
bool is_dc(DcHandle dc);
// A DC on a window's backing store; system_clip may be null. Freed by free_dc.
DcHandle make_window_dc(NativeWindow* window, CairoRegionPtr system_clip, bool paint);
void free_dc(DcHandle dc);
// Detaches every DC from a window that is being freed (they then draw nothing).
void orphan_window_dcs(const NativeWindow* window);

// Sets the source colour of cr from a ColorRef.
void set_source(cairo_t* cr, ColorRef colour);

// Sets every pixel of the rectangles that lies where the DC draws (drawable_rects()) to colour,
// straight in the surface's image. The surfaces are RGB24 images and an opaque colour drawn OVER its
// target replaces it, so the pixels are the ones a Cairo fill of the rectangles would give, without
// tessellating them. Rectangles may overlap and may be empty. False if there is no surface.
bool fill_rects(DeviceContext& dc, const cairo_rectangle_int_t* rects, std::size_t count, ColorRef colour);

// The RGB24 pixel of an opaque colour, as fill_rects writes it.
inline std::uint32_t opaque_pixel(ColorRef colour) {
    return 0xFF000000u | (std::uint32_t(red_of(colour)) << 16) | (std::uint32_t(green_of(colour)) << 8) |
           std::uint32_t(blue_of(colour));
}

// The part of a that also lies in b, which lies on a surface; empty (width and height 0) if none.
// The edges of a are added up in 64 bits, so that a rectangle at the end of the int range does not
// overflow.
inline cairo_rectangle_int_t intersection(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x), top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::min(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width);
    const std::int64_t bottom = std::min(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

}  // namespace Winlet::platform
