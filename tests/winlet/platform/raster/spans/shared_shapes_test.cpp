// The raster driver of the build draws ellipses, rounded rectangles, wide rectangles and wide lines
// as the shared spans do, and the spans give a shape the same pixels wherever it lies: so the
// shapes are the same pixels with every driver, on every system.

#include <string>
#include <vector>

#include "tests/winlet/platform/picture.h"
#include "winlet/platform/raster/spans/rounded_shapes.h"

namespace Winlet::platform::testing {
namespace {

using SharedShapes = SurfaceTest;

enum class Shape { ellipse, round_rect, rectangle, line };

struct Case {
    Shape shape;
    int w, h;  // the box, or the line's run and rise
    int pen;   // width; 0: the null pen
    bool brush;
    int corner = 0;  // a rounded rectangle's corner ellipse, both ways
};

// The cases, drawn at (x, y) through the platform's calls (driver) or straight through the spans.
void draw(DcHandle dc, const Case& c, int x, int y, bool driver) {
    DeviceContext& context = *dc;
    switch (c.shape) {
        case Shape::ellipse:
            if (driver)
                ellipse(dc, x, y, x + c.w, y + c.h);
            else
                spans::ellipse(context, x, y, x + c.w, y + c.h);
            break;
        case Shape::round_rect:
            if (driver)
                round_rect(dc, x, y, x + c.w, y + c.h, c.corner, c.corner);
            else
                spans::round_rect(context, x, y, x + c.w, y + c.h, c.corner, c.corner);
            break;
        case Shape::rectangle:
            if (driver)
                rectangle(dc, x, y, x + c.w, y + c.h);
            else
                spans::wide_rectangle(context, x, y, x + c.w, y + c.h);
            break;
        case Shape::line:
            if (driver) {
                move_to(dc, x, y);
                line_to(dc, x + c.w, y + c.h);
            } else {
                spans::wide_line(context, {x, y}, {x + c.w, y + c.h});
            }
            break;
    }
}

// Each case drawn by the driver near the origin and by the spans far out (around powers of two,
// where a double's rounding of a sum changes) gives the same pixels, moved.
TEST_F(SharedShapes, TheDriverDrawsTheSpansPixelsWhereverTheShapeLies) {
    std::vector<Case> cases;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1},
                                                               {2, 2},
                                                               {3, 3},
                                                               {2, 9},
                                                               {9, 2},
                                                               {3, 17},
                                                               {5, 13},
                                                               {8, 8},
                                                               {12, 13},
                                                               {20, 20},
                                                               {21, 21},
                                                               {31, 24},
                                                               {45, 45},
                                                               {50, 49},
                                                               {57, 57},
                                                               {64, 64},
                                                               {64, 7}}) {
        cases.push_back({Shape::ellipse, w, h, 1, true});
        cases.push_back({Shape::ellipse, w, h, 1, false});
        cases.push_back({Shape::ellipse, w, h, 0, true});
        cases.push_back({Shape::ellipse, w, h, 3, true});
        cases.push_back({Shape::round_rect, w, h, 1, true, 8});
        cases.push_back({Shape::round_rect, w, h, 0, true, 6});
        cases.push_back({Shape::round_rect, w, h, 2, true, 12});
        cases.push_back({Shape::rectangle, w, h, 2, true});
    }
    for (int pen : {2, 3, 4, 6})
        for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{
                 {0, 0}, {1, 0}, {0, 1}, {5, 0}, {0, -7}, {7, 7}, {-9, 4}, {40, 13}, {-3, -29}, {17, -50}, {1, 2}})
            cases.push_back({Shape::line, dx, dy, pen, false});
    const int near = 60, size = 200;
    const Point places[] = {{1024 - 30, 2048 - 40}, {4096 + 3, 511}, {2048 + 5, 4096 - 50}};
    for (const Point far : places) {
        DcHandle wide = create_compatible_dc(nullptr);
        BitmapHandle wide_bitmap = create_compatible_bitmap(wide, far.x + 130, far.y + 130);
        select_object(wide, wide_bitmap);
        make(size, size);
        for (const Case& c : cases) {
            for (DcHandle d : {dc, wide}) {
                select_object(d, c.pen ? pen(c.pen, black) : pen(1, black, PenStyle::null));
                select_object(d, c.brush ? brush(red) : stock_hollow_brush());
            }
            fill(0, 0, size, size, white);
            std::swap(dc, wide);
            fill(far.x - 70, far.y - 70, far.x + 130, far.y + 130, white);
            std::swap(dc, wide);
            draw(dc, c, near, near, true);
            draw(wide, c, far.x, far.y, false);
            int differ = 0, drawn = 0;
            for (int y = -60; y < 130; ++y)
                for (int x = -60; x < 130; ++x) {
                    const ColorRef here = get_pixel(dc, near + x, near + y);
                    differ += here != get_pixel(wide, far.x + x, far.y + y);
                    drawn += here != white;
                }
            EXPECT_EQ(differ, 0) << "shape " << int(c.shape) << " " << c.w << " x " << c.h << " pen " << c.pen
                                 << (c.brush ? " brush" : "") << " at " << far.x << "," << far.y;
            // (A null-pen fill of a box one pixel thin is empty.)
            if (c.pen || (c.w > 1 && c.h > 1)) {
                EXPECT_GT(drawn, 0) << "shape " << int(c.shape) << " " << c.w << " x " << c.h;
            }
        }
        delete_dc(wide);
        delete_object(wide_bitmap);
        delete_dc(dc);
        delete_object(bitmap);
        dc = nullptr;
    }
}

// A shape drawn again at another place from the pixels kept of its first drawing is the shape
// worked out afresh there: each case first drawn at one place, then at others between the same
// powers of two, against the same case drawn at those places with nothing kept.
TEST_F(SharedShapes, AShapeDrawnFromTheKeptPixelsIsTheShapeDrawnAfresh) {
    struct Kept {
        Shape shape;
        int w, h, pen;
        bool brush;
        int corner;
    };
    const Kept cases[] = {{Shape::ellipse, 20, 20, 1, true, 0},    {Shape::ellipse, 44, 44, 1, true, 0},
                          {Shape::ellipse, 50, 50, 1, true, 0},    {Shape::ellipse, 31, 24, 1, false, 0},
                          {Shape::ellipse, 57, 13, 3, true, 0},    {Shape::ellipse, 9, 9, 0, true, 0},
                          {Shape::round_rect, 40, 30, 1, true, 8}, {Shape::round_rect, 64, 20, 2, true, 12}};
    const Point first{600, 600};
    const Point others[] = {{601, 603}, {777, 650}, {917, 955}, {530, 880}};
    const int size = 1100;
    make(size, size);
    const auto picture_at = [&](Point at, const Kept& k) {
        fill(at.x - 8, at.y - 8, at.x + k.w + 8, at.y + k.h + 8, white);
        draw(dc, {k.shape, k.w, k.h, k.pen, k.brush, k.corner}, at.x, at.y, false);
        std::vector<ColorRef> pixels;
        for (int y = -8; y < k.h + 8; ++y)
            for (int x = -8; x < k.w + 8; ++x)
                pixels.push_back(get_pixel(dc, at.x + x, at.y + y));
        return pixels;
    };
    for (const Kept& k : cases) {
        select_object(dc, k.pen ? pen(k.pen, black) : pen(1, black, PenStyle::null));
        select_object(dc, k.brush ? brush(red) : stock_hollow_brush());
        for (const Point at : others) {
            spans::keep_drawn_shapes(false);
            const std::vector<ColorRef> afresh = picture_at(at, k);
            spans::keep_drawn_shapes(true);
            picture_at(first, k);
            EXPECT_EQ(picture_at(at, k), afresh)
                << int(k.shape) << " " << k.w << " x " << k.h << " pen " << k.pen << " at " << at.x << "," << at.y;
        }
    }
}

}  // namespace
}  // namespace Winlet::platform::testing
