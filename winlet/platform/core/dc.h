#pragma once
// A device context: something to draw on with the GDI-like operations of platform.h, shared by every
// backend. It draws into an image: a window's backing store, a bitmap selected into a memory DC, or
// the 1 x 1 image of the screen DC.
//
// Drawing rules (what the toolkit relies on):
// - Fills at integer coordinates are exact; right and bottom are exclusive.
// - A 1-px pen draws a rectangle's outline on its outermost pixels. With the null pen, rectangle and
//   round_rect fill up to right - 1 and bottom - 1, as GDI does.
// - 1-px lines are Bresenham lines without their end point.
// - Rectangles with a solid or hollow brush and a 1-px or null pen, 1-px lines, pixels and copies
//   are written straight into the image here (see fill_rects and bit_blt). Ellipses, rounded
//   rectangles, wide pens and text go through the raster driver (raster_driver.h).
// - Wide pens (width > 1): lines have round ends, like GDI's wide pens; outlines of rectangles,
//   rounded rectangles and ellipses stay inside the shape.
// - The DC keeps its clip region; a paint DC also has a system clip (the invalid region at
//   begin_paint) that every clip is intersected with.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "winlet/platform/core/backend.h"
#include "winlet/platform/core/image.h"
#include "winlet/platform/core/objects.h"
#include "winlet/platform/core/raster_driver.h"
#include "winlet/platform/core/region.h"

namespace Winlet::platform {

// The part of a DC that save_dc / restore_dc keep.
struct DcState {
    PenHandle pen = nullptr;
    BrushHandle brush = nullptr;
    FontHandle font = nullptr;
    ColorRef text_colour = 0;
    BackgroundMode background_mode = BackgroundMode::opaque;
    Point position;
    std::optional<Region> clip;  // none: no clip beyond the surface
};

// Whether the state draws an outline (a pen that is not the null pen) and fills (a brush that is not
// hollow).
inline bool has_pen(const DcState& s) { return s.pen && s.pen->style != PenStyle::null; }
inline bool has_brush(const DcState& s) { return s.brush && !s.brush->hollow; }

struct DeviceContext {
    // sub: a view onto another DC's surface (create_sub_dc).
    enum class Kind { window, memory, screen, sub };
    Kind kind = Kind::memory;
    // Window DCs: the window whose backing store is drawn on; null once the window is gone.
    NativeWindow* window = nullptr;
    bool paint = false;                     // made by begin_paint
    BitmapHandle bitmap = nullptr;          // memory DCs: the selected bitmap
    BitmapHandle initial_bitmap = nullptr;  // memory DCs: the 1 x 1 bitmap made with the DC
    std::unique_ptr<Image> own_surface;     // the screen DC's 1 x 1 image
    std::optional<Region> system_clip;      // paint DCs: the invalid region at begin_paint; sub DCs: their area
    // Where the DC's (0, 0) lies on its surface: every coordinate it is given is moved by it.
    Point origin;
    // Sub DCs: the DC whose surface they draw on (null once it is gone); every DC: its sub DCs.
    DeviceContext* base = nullptr;
    std::vector<DeviceContext*> subs;

    DcState state;
    std::vector<DcState> saved;

    // Changes whenever the DC's clip does, so that a driver knows when to apply it again.
    std::uint64_t clip_serial = 0;
    // The raster driver's own data for this DC.
    std::unique_ptr<DcData> driver_data;

    // drawable_rects() as last worked out, for a surface of drawable_size; drawable_dirty once the
    // DC's clip changed since.
    std::vector<Rect> drawable;
    Size drawable_size{-1, -1};
    bool drawable_dirty = true;

    // To be called whenever state.clip changes.
    void clip_changed() {
        ++clip_serial;
        drawable_dirty = true;
    }

    // The image drawn on now (null: nothing to draw on).
    Image* surface() const;
    // The surface's extent as a region (for exclude_clip_rect on an unclipped DC).
    Region surface_region() const;
    // Where drawing reaches: the surface's extent, cut to the paint's invalid region and to the
    // DC's own clip.
    Region drawable_region() const;
    // The rectangles of drawable_region(), kept until the clip or the surface's size changes (most
    // drawing calls would otherwise build the same region again); empty without a surface.
    const std::vector<Rect>& drawable_rects();
};

// A coordinate of the DC moved to its surface, saturating at the ends of the int range.
inline int device_x(const DeviceContext& dc, int x) {
    return int(std::clamp<std::int64_t>(std::int64_t(x) + dc.origin.x, INT32_MIN, INT32_MAX));
}
inline int device_y(const DeviceContext& dc, int y) {
    return int(std::clamp<std::int64_t>(std::int64_t(y) + dc.origin.y, INT32_MIN, INT32_MAX));
}

// The DC's font if it is a live font, else the caption font.
FontObject& dc_font(const DeviceContext& dc);

// Live DC check (also false for null).
bool is_dc(DcHandle dc);
// A DC on a window's backing store; system_clip may be null. Freed by free_dc.
DcHandle make_window_dc(NativeWindow* window, std::optional<Region> system_clip, bool paint);
void free_dc(DcHandle dc);
// Detaches every DC from a window that is being freed (they then draw nothing).
void orphan_window_dcs(const NativeWindow* window);

// Every live device context, process-wide.
ObjectStore<DeviceContext>& device_contexts();

// Sets every pixel of the rectangles that lies where the DC draws (drawable_rects()) to colour,
// straight in the surface's image. Rectangles may overlap and may be empty. False if there is no
// surface.
bool fill_rects(DeviceContext& dc, const Rect* rects, std::size_t count, ColorRef colour);

// The RGB24 pixel of an opaque colour, as fill_rects writes it.
inline std::uint32_t opaque_pixel(ColorRef colour) {
    return opaque_pixel_rgb(red_of(colour), green_of(colour), blue_of(colour));
}

// The colour of an image's pixel (its alpha byte ignored).
inline ColorRef pixel_colour(std::uint32_t pixel) {
    return rgb(std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel));
}

}  // namespace Winlet::platform
