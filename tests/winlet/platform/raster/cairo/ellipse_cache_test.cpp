// The Cairo driver keeps the pixels of an ellipse drawn once and sets them again wherever an ellipse
// of the same size is drawn: each must still get the pixels Cairo itself gives it there.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../../picture.h"
#include "../../recorder.h"
#include "winlet/platform/raster/cairo/cairo_driver.h"

namespace Winlet::platform::testing {
namespace {

// An ellipse as Cairo draws it with the DC's 1-px pen or null pen: the brush fills the box (up to
// right - 1 and bottom - 1 without a pen), the outline is a stroke of the box inset by half a pixel.
void cairo_ellipse(cairo_t* cr, Bounds box, bool brush, bool pen) {
    auto path = [cr](double l, double t, double r, double b) {
        const double rx = (r - l) / 2, ry = (b - t) / 2;
        cairo_save(cr);
        cairo_translate(cr, l + rx, t + ry);
        cairo_scale(cr, rx, ry);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    if (brush) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        path(box.left, box.top, pen ? box.right : box.right - 1, pen ? box.bottom : box.bottom - 1);
        cairo_fill(cr);
    }
    if (pen) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        path(box.left + 0.5, box.top + 0.5, box.right - 0.5, box.bottom - 0.5);
        cairo_stroke(cr);
    }
}

// Ellipses of one size are kept as the pixels Cairo gave the first of them and set again at other
// places: each must still get the pixels Cairo gives it there. The places lie around powers of two,
// where the rounding of the curve's points changes, and anywhere else.
TEST_F(SurfaceTest, EllipsesGetThePixelsCairoGivesThemWhereverTheyLie) {
    constexpr int size = 1100;
    make(size, size);
    select_object(dc, pen(1, black));
    cairo_driver::SurfacePtr reference(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size));
    cairo_t* cr = cairo_create(reference.get());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    std::vector<int> places;
    for (int power = 4; power <= 1024; power *= 2)
        for (int d = -40; d <= 8; d += 3)
            places.push_back(power + d);
    std::uint32_t seed = 7;
    for (int i = 0; i < 40; ++i)
        places.push_back(int((seed = seed * 1103515245u + 12345u) >> 8) % 1000);
    const Size sizes[] = {{3, 3}, {4, 7}, {20, 20}, {21, 21}, {30, 30}, {31, 24}, {45, 45}, {50, 49}};
    struct Tools {
        bool brush, pen;
    };
    int checked = 0;
    for (const Tools t : {Tools{true, true}, Tools{false, true}, Tools{true, false}}) {
        select_object(dc, t.pen ? pen(1, black) : pen(1, black, PenStyle::null));
        select_object(dc, t.brush ? brush(red) : stock_hollow_brush());
        for (const Size e : sizes)
            for (std::size_t i = 0; i < places.size(); ++i) {
                const int x = places[i], y = places[(i * 7 + 3) % places.size()];
                if (x < 0 || y < 0 || x + e.w > size || y + e.h > size) continue;
                const Bounds box{x, y, x + e.w, y + e.h};
                ASSERT_TRUE(ellipse(dc, box.left, box.top, box.right, box.bottom));
                cairo_ellipse(cr, box, t.brush, t.pen);
                cairo_surface_flush(reference.get());
                const unsigned char* data = cairo_image_surface_get_data(reference.get());
                const int stride = cairo_image_surface_get_stride(reference.get());
                for (int py = box.top - 1; py <= box.bottom; ++py)
                    for (int px = box.left - 1; px <= box.right; ++px) {
                        if (px < 0 || py < 0) continue;
                        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + py * stride)[px];
                        const ColorRef expected = rgb(std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p));
                        ASSERT_EQ(get_pixel(dc, px, py), expected)
                            << e.w << " x " << e.h << " at " << x << "," << y << ", pixel " << px << "," << py
                            << (t.brush ? " brush" : "") << (t.pen ? " pen" : "");
                    }
                ++checked;
            }
    }
    EXPECT_GT(checked, 1000);
    cairo_destroy(cr);
}

}  // namespace
}  // namespace Winlet::platform::testing
