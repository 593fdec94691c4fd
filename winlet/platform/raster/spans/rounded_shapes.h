#pragma once
// Ellipses, rounded rectangles, rectangles with wide pens and wide lines drawn by hand as rows of
// pixel spans through a DC's clip (the shared fill_rects). Every raster driver draws these shapes
// here, so that they are the same pixels on every system.

#include "winlet/platform/core/dc.h"
#include "winlet/platform/core/raster_driver.h"

namespace Winlet::platform::spans {

// An ellipse in the box with the DC's pen and brush, by the rules of dc.h; the box is in order.
void ellipse(DeviceContext& dc, int left, int top, int right, int bottom);

// A rounded rectangle whose corners are quarters of an ellipse of corner_w x corner_h (cut to the
// box); the box is in order.
void round_rect(DeviceContext& dc, int left, int top, int right, int bottom, int corner_w, int corner_h);

// A rectangle (a pen of any width, inside the box; or the null pen); the box is in order.
void wide_rectangle(DeviceContext& dc, int left, int top, int right, int bottom);

// A line with the DC's pen (wider than 1 px) between the two pixels' centres, with round ends.
void wide_line(DeviceContext& dc, Point from, Point to);

// Ellipses and rounded rectangles keep the pixels of the sizes drawn last, to draw them again at
// other places (on by default); off, they forget them and work out every shape where it is drawn.
void keep_drawn_shapes(bool keep);

// The shapes and wide lines of a raster driver, drawn as these spans: every driver derives from it,
// so that they are the same pixels on every system.
class SpanShapes : public RasterDriver {
public:
    void ellipse(DeviceContext& dc, int l, int t, int r, int b) override { spans::ellipse(dc, l, t, r, b); }
    void round_rect(DeviceContext& dc, int l, int t, int r, int b, int ew, int eh) override {
        spans::round_rect(dc, l, t, r, b, ew, eh);
    }
    void wide_rectangle(DeviceContext& dc, int l, int t, int r, int b) override {
        spans::wide_rectangle(dc, l, t, r, b);
    }
    void wide_line(DeviceContext& dc, Point from, Point to) override { spans::wide_line(dc, from, to); }
};

}  // namespace Winlet::platform::spans
