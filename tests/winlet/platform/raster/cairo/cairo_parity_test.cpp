// The shared spans against Cairo's own non-antialiased drawing, whose pictures the Linux build had
// before the spans drew them: the fills of ellipses are Cairo's pixels, and so are the 1-px outlines
// of circles from 4 px on; the other outlines and the wide lines that differ are counted and shown.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

#include "../../picture.h"
#include "winlet/platform/raster/cairo/cairo_driver.h"

namespace Winlet::platform::testing {
namespace {

// A Cairo surface as the driver's context had it: antialiasing off.
class CairoPicture {
public:
    explicit CairoPicture(int size)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size)), cr(cairo_create(surface.get())) {
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    }
    cairo_t* context() { return cr.get(); }
    void clear() {
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
    }
    ColorRef pixel(int x, int y) {
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
        return rgb(std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p));
    }

private:
    cairo_driver::SurfacePtr surface;
    cairo_driver::ContextPtr cr;
};

void ellipse_path(cairo_t* cr, double l, double t, double r, double b) {
    const double rx = (r - l) / 2, ry = (b - t) / 2;
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, l + rx, t + ry);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void stroke(cairo_t* cr, double width) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, width > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
}

class CairoParity : public SurfaceTest {
protected:
    static constexpr int size = 100, at = 17;

    void SetUp() override {
        SurfaceTest::SetUp();
        make(size, size);
        cairo.clear();
    }

    // Whether the DC's pixels and Cairo's differ anywhere; both are made white again.
    bool differs() {
        bool differ = false;
        for (int y = 0; y < size && !differ; ++y)
            for (int x = 0; x < size && !differ; ++x)
                differ = get_pixel(dc, x, y) != cairo.pixel(x, y);
        fill(0, 0, size, size, white);
        cairo.clear();
        return differ;
    }

    CairoPicture cairo{size};
};

// Every box up to 64 x 64: an ellipse with the null pen, with a 1-px pen and a brush, and a 1-px
// outline alone (a box one pixel thin has the box as its outline).
TEST_F(CairoParity, EllipsesAreCairosFillsAndItsStrokesOfCircles) {
    cairo_t* cr = cairo.context();
    int fills = 0, outlines = 0, circles = 0, boxes = 0;
    for (int w = 1; w <= 64; ++w)
        for (int h = 1; h <= 64; ++h) {
            ++boxes;
            select_object(dc, pen(1, black, PenStyle::null));
            select_object(dc, brush(red));
            ellipse(dc, at, at, at + w, at + h);
            cairo_set_source_rgb(cr, 1, 0, 0);
            ellipse_path(cr, at, at, at + w - 1, at + h - 1);
            cairo_fill(cr);
            const bool fill_differs = differs();
            fills += fill_differs;
            EXPECT_FALSE(fill_differs) << "null pen " << w << " x " << h;
            if (w < 2 || h < 2) continue;
            select_object(dc, pen(1, black));
            select_object(dc, stock_hollow_brush());
            ellipse(dc, at, at, at + w, at + h);
            ellipse_path(cr, at + 0.5, at + 0.5, at + w - 0.5, at + h - 0.5);
            stroke(cr, 1);
            const bool outline_differs = differs();
            outlines += outline_differs;
            if (w == h && w > 3) {
                circles += outline_differs;
                EXPECT_FALSE(outline_differs) << "1-px outline of the circle " << w << " x " << h;
            }
        }
    std::cout << boxes << " boxes: " << fills << " fills and " << outlines << " 1-px outlines differ from Cairo's ("
              << circles << " of circles)\n";
}

// Lines with wide pens at every angle: counted.
TEST_F(CairoParity, WideLines) {
    cairo_t* cr = cairo.context();
    std::uint32_t seed = 1;
    auto random = [&seed](int n) { return int(((seed = seed * 1103515245u + 12345u) >> 8) % unsigned(n)); };
    for (int p : {2, 3, 4, 5, 6, 8}) {
        int lines = 0, differ = 0;
        select_object(dc, pen(p, black));
        for (int i = 0; i < 300; ++i, ++lines) {
            const int x0 = 20 + random(60), y0 = 20 + random(60), x1 = 20 + random(60), y1 = 20 + random(60);
            move_to(dc, x0, y0);
            line_to(dc, x1, y1);
            cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
            cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
            stroke(cr, p);
            differ += differs();
        }
        std::cout << p << "-px lines: " << differ << " of " << lines << " differ from Cairo's\n";
    }
}

}  // namespace
}  // namespace Winlet::platform::testing
