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
// - 1-px lines are Bresenham lines without their end point, drawn as 1 x 1 rectangles in one fill.
// - Wide pens (width > 1): lines are strokes between the pixel centres with round caps and joins,
//   like GDI's wide pens, whose ends are round; outlines of rectangles, rounded rectangles and
//   ellipses stay inside the shape (a stroke inset by half the pen's width).
// - The DC's clip region is kept here (Cairo's clip can only shrink) and applied by resetting the
//   Cairo clip and clipping to the region's rectangles. A paint DC also has a system clip (the
//   invalid region at begin_paint) that every clip is intersected with.

#include <cairo.h>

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

}  // namespace Winlet::platform
