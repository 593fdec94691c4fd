#pragma once
// Shapes drawn by hand as rows of pixel spans through a DC's clip (the shared fill_rects), for the
// raster drivers whose own shape drawing does not keep the rules of dc.h (GDI under Wine, the
// browser's canvas): the same pixels as the Cairo driver's, on every system.

#include "winlet/platform/core/dc.h"

namespace Winlet::platform::spans {

// How a 1-px pen's outline is made: the shape's outermost pixels (those with a side neighbour
// outside it, GDI's rule), or the shape less the shape inset by one pixel, as a wider pen's (the
// pixels Cairo's stroke of the outline gives).
enum class OnePixelPen { outermost, stroke };

// An ellipse (corners as large as the box), rounded rectangle or rectangle (no corners) with the
// DC's pen and brush, by the rules of dc.h; the box is in order.
void draw_rounded(DeviceContext& dc, int left, int top, int right, int bottom, int corner_w, int corner_h,
                  OnePixelPen one_pixel = OnePixelPen::outermost);

// A line with the DC's pen (wider than 1 px) between the two pixels' centres, with round ends: the
// pixels whose centres lie within half the pen's width of the segment.
void wide_line(DeviceContext& dc, Point from, Point to);

}  // namespace Winlet::platform::spans
