#pragma once
// The raster driver of the Linux build: images that Cairo can draw into, Pango lays out and draws
// text; ellipses, rounded rectangles and wide pens are the shared spans (raster/spans/).
//
// Checklist of what it implements (see raster_driver.h): image memory that Cairo can draw into,
// ellipse, round_rect, wide_rectangle and wide_line (from spans::SpanShapes, raster/spans/),
// text_extent, draw_text, the fallback caption font.

#include <cairo.h>

#include <memory>

#include "winlet/platform/core/dc.h"
#include "winlet/platform/core/raster_driver.h"

namespace Winlet::platform::cairo_driver {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// A Cairo image surface (CAIRO_FORMAT_RGB24) on the image's own pixels.
cairo_surface_t* surface_of(Image& image);

// A Cairo context on dc's surface with the DC's clip applied and a neutral state (antialiasing off,
// operator OVER, no path); null if the DC has no surface. Whatever the shared code wrote into the
// image before is seen by it.
cairo_t* context(DeviceContext& dc);
// Ends a drawing through context(): the pixels are in the image for the shared code.
void finish(DeviceContext& dc);

// Sets the source colour of cr from a ColorRef.
void set_source(cairo_t* cr, ColorRef colour);

// The text (cairo_text.cpp).
Size text_extent(FontObject& font, std::wstring_view text);
int draw_text(DeviceContext& dc, std::wstring_view text, Bounds rect, std::uint32_t format, Bounds clip);
// Whether a line of printable ASCII is shaped straight in its font (the default) or laid out as any
// other text; either way the texts laid out so far are forgotten. For the test that compares them.
void shape_ascii_directly(bool directly);

}  // namespace Winlet::platform::cairo_driver
