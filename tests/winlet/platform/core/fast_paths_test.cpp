// Rectangles, thin lines and copies that are written straight into the image give the pixels the
// general drawing gives, under every clip: the DC's own clip, the paint's invalid region and the
// edges of the surface.

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/winlet/platform/picture.h"
#include "tests/winlet/platform/recorder.h"

namespace Winlet::platform::testing {
namespace {

constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();

// Rectangles on and around a 12 x 10 surface: swapped corners, 1 x 1, empty, one and two pixels
// wide or high, partly or wholly off the surface and reaching the ends of the int range.
const Bounds rectangles[] = {
    {2, 2, 9, 7},     {9, 7, 2, 2},    {3, 3, 4, 4},
    {5, 5, 5, 8},     {4, 4, 4, 4},    {1, 6, 3, 9},
    {6, 1, 9, 2},     {7, 1, 10, 4},   {6, 8, 4, 7},
    {-3, -2, 4, 3},   {8, 6, 15, 14},  {-5, 4, 20, 6},
    {20, 20, 30, 30}, {-1, -1, 0, 0},  {lowest, 2, 5, highest},
    {0, 0, 12, 10},   {11, 9, 12, 10}, {lowest, lowest, lowest + 1, 3},
};

// The 1-px and the null pen with a solid and the hollow brush.
struct Tools {
    PenStyle pen;
    bool hollow;
};
const Tools tools[] = {
    {PenStyle::solid, false}, {PenStyle::solid, true}, {PenStyle::null, false}, {PenStyle::null, true}};

// A white 12 x 10 memory DC with a pen and a brush selected and the clip set by clip.
struct Target {
    Target(const Tools& t, void (*clip)(DcHandle)) {
        dc = create_compatible_dc(nullptr);
        bitmap = create_compatible_bitmap(dc, 12, 10);
        select_object(dc, bitmap);
        const PenHandle white_pen = create_pen(PenStyle::solid, 1, white);
        const BrushHandle white_brush = create_solid_brush(white);
        select_object(dc, white_pen);
        select_object(dc, white_brush);
        rectangle(dc, 0, 0, 12, 10);
        pen = create_pen(t.pen, 1, black);
        brush = create_solid_brush(red);
        select_object(dc, pen);
        select_object(dc, t.hollow ? stock_hollow_brush() : brush);
        EXPECT_TRUE(delete_object(white_pen));
        EXPECT_TRUE(delete_object(white_brush));
        clip(dc);
    }
    ~Target() {
        delete_dc(dc);
        delete_object(bitmap);
        delete_object(pen);
        delete_object(brush);
    }
    DcHandle dc = nullptr;
    BitmapHandle bitmap = nullptr;
    PenHandle pen = nullptr;
    BrushHandle brush = nullptr;
};

void no_clip(DcHandle) {}
void hole(DcHandle dc) { exclude_clip_rect(dc, 4, 3, 7, 6); }
void partly_off(DcHandle dc) {
    RegionHandle region = create_rect_rgn(-2, 5, 6, 14);
    select_clip_rgn(dc, region);
    delete_object(region);
    exclude_clip_rect(dc, 2, 7, 3, 8);
}
void wholly_off(DcHandle dc) {
    RegionHandle region = create_rect_rgn(30, 30, 40, 40);
    select_clip_rgn(dc, region);
    delete_object(region);
}

// The pixels of the Bresenham line from `from` up to, but not including, `to`, one step at a time.
std::set<std::pair<int, int>> bresenham(Point from, Point to) {
    std::set<std::pair<int, int>> pixels;
    const int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    const int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    int err = dx + dy;
    for (Point p = from; p.x != to.x || p.y != to.y;) {
        pixels.insert({p.x, p.y});
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
    }
    return pixels;
}

// A thin line sets its pixels straight in the image, one by one on a clip of one rectangle and as
// rows or columns on any other: either way exactly the Bresenham pixels that lie where the DC draws.
TEST_F(SurfaceTest, LinesSetTheirBresenhamPixelsWhereverTheDcDraws) {
    make(12, 10);
    struct Clip {
        const char* name;
        void (*apply)(DcHandle);
        bool (*visible)(int x, int y);
    };
    const Clip clips[] = {
        {"none", no_clip, [](int, int) { return true; }},
        {"hole", hole, [](int x, int y) { return !(x >= 4 && x < 7 && y >= 3 && y < 6); }},
        {"partly off", partly_off, [](int x, int y) { return x < 6 && y >= 5 && !(x == 2 && y == 7); }},
        {"wholly off", wholly_off, [](int, int) { return false; }},
    };
    const Point starts[] = {{5, 4}, {0, 0}, {-3, 2}, {14, 11}, {11, -4}};
    select_object(dc, pen(1, black));
    for (const Clip& clip : clips)
        for (const Point from : starts)
            for (int ty = -3; ty <= 12; ++ty)
                for (int tx = -3; tx <= 14; ++tx) {
                    fill(0, 0, 12, 10, white);
                    const int saved = save_dc(dc);
                    clip.apply(dc);
                    move_to(dc, from.x, from.y);
                    ASSERT_TRUE(line_to(dc, tx, ty));
                    restore_dc(dc, saved);
                    const std::set<std::pair<int, int>> line = bresenham(from, {tx, ty});
                    std::vector<std::string> expected;
                    for (int y = 0; y < 10; ++y) {
                        std::string row;
                        for (int x = 0; x < 12; ++x)
                            row += line.count({x, y}) && clip.visible(x, y) ? '#' : '.';
                        expected.push_back(row);
                    }
                    ASSERT_EQ(pixels(), expected)
                        << "clip " << clip.name << ", (" << from.x << "," << from.y << ")-(" << tx << "," << ty << ")";
                }
}

// Long lines at every slope and in every direction, wholly on the surface (set run by run) and
// reaching far past it (walked from where they enter), give exactly the Bresenham pixels.
TEST_F(SurfaceTest, LongLinesSetTheirBresenhamPixelsRunByRunAndFromWhereTheyEnter) {
    const int w = 320, h = 240;
    make(w, h);
    select_object(dc, pen(1, black));
    std::uint32_t state = 12345;
    const auto next = [&](int low, int high) {
        state = state * 1664525u + 1013904223u;
        return low + int((state >> 8) % std::uint32_t(high - low + 1));
    };
    for (int i = 0; i < 400; ++i) {
        const bool far = i % 4 == 3;
        Point from{next(0, w - 1), next(0, h - 1)};
        Point to = far ? Point{next(-3000, 3000), next(-3000, 3000)} : Point{next(0, w - 1), next(0, h - 1)};
        if (i % 8 == 7) std::swap(from, to);  // from far off onto the surface
        fill(0, 0, w, h, white);
        move_to(dc, from.x, from.y);
        ASSERT_TRUE(line_to(dc, to.x, to.y));
        const std::set<std::pair<int, int>> line = bresenham(from, to);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += (get_pixel(dc, x, y) == black) != (line.count({x, y}) != 0);
        ASSERT_EQ(wrong, 0) << "(" << from.x << "," << from.y << ")-(" << to.x << "," << to.y << ")";
    }
}

// round_rect with corner ellipses of 0 x 0 is a plain rectangle drawn by the raster driver: the
// reference for rectangle, which writes its pixels itself. It is handed the corners
// in order, as it rounds the corners of a swapped rectangle.
Bounds in_order(Bounds r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

TEST(FastPaths, RectanglesGiveThePixelsOfTheDriversRectangleUnderEveryClip) {
    headless::install();
    struct Clip {
        const char* name;
        void (*apply)(DcHandle);
    };
    const Clip clips[] = {{"none", no_clip}, {"hole", hole}, {"partly off", partly_off}, {"wholly off", wholly_off}};
    for (const Clip& clip : clips)
        for (const Tools& t : tools) {
            Target direct(t, clip.apply), general(t, clip.apply);
            for (const Bounds& r : rectangles) {
                SCOPED_TRACE(::testing::Message()
                             << "clip " << clip.name << ", pen " << int(t.pen) << ", hollow " << t.hollow << ", ("
                             << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")");
                EXPECT_TRUE(rectangle(direct.dc, r.left, r.top, r.right, r.bottom));
                const Bounds o = in_order(r);
                EXPECT_TRUE(round_rect(general.dc, o.left, o.top, o.right, o.bottom, 0, 0));
                // The rectangles pile up, so that a stray pixel or an overwritten one shows too.
                ASSERT_EQ(picture(direct.dc, 12, 10), picture(general.dc, 12, 10));
            }
        }
}

// A memory DC keeps where it draws until its clip or its surface changes: a larger bitmap selected
// after drawing is drawn on in full.
TEST_F(SurfaceTest, ANewBitmapIsDrawnOnInFull) {
    make(3, 2);
    fill(0, 0, 3, 2, black);
    BitmapHandle larger = create_compatible_bitmap(dc, 6, 3);
    BitmapHandle small = select_object(dc, larger);
    fill(0, 0, 6, 3, red);
    set_pixel(dc, 5, 2, blue);
    EXPECT_EQ(picture(dc, 6, 3), (std::vector<std::string>{"rrrrrr", "rrrrrr", "rrrrrb"}));
    select_object(dc, small);
    EXPECT_EQ(pixels(), (std::vector<std::string>{"###", "###"}));
    delete_object(larger);
}

using FastPathPaint = Recorder;

// A window DC outlives its window: it then has no surface, and the ellipses and lines that are set
// straight in the image fail as the driver's do.
TEST_F(FastPathPaint, EllipsesAndLinesOnTheDcOfADestroyedWindowFail) {
    WindowHandle window = make(L"gone", ws_overlapped_window, nullptr, {0, 0, 40, 40});
    DcHandle dc = get_dc(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(ellipse(dc, 0, 0, 30, 30));
    destroy_window(window);
    EXPECT_FALSE(ellipse(dc, 0, 0, 30, 30));
    move_to(dc, 0, 0);
    EXPECT_FALSE(line_to(dc, 5, 3));
    release_dc(window, dc);
}

// In a paint the invalid region cuts every drawing: two windows get the same invalid region, one
// draws with rectangle, the other through the raster driver; both copy a picture in over the region.
TEST_F(FastPathPaint, TheInvalidRegionCutsRectanglesAndCopies) {
    WindowHandle direct = make(L"direct", ws_overlapped_window, nullptr, {0, 0, 12, 10});
    WindowHandle general = make(L"general", ws_overlapped_window, nullptr, {20, 0, 32, 10});
    DcHandle source = create_compatible_dc(nullptr);
    BitmapHandle image = create_compatible_bitmap(source, 5, 4);
    BitmapHandle initial = select_object(source, image);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            set_pixel(source, x, y, (x + y) % 2 ? blue : green);
    // The first paint, of the whole window, leaves it white.
    for (WindowHandle window : {direct, general})
        show_window(window, ShowCommand::show);
    backend->pump();
    for (WindowHandle window : {direct, general}) {
        on(window, Msg::paint, [&](WindowHandle self, Msg, WParam, LParam) {
            PaintInfo info;
            DcHandle dc = begin_paint(self, info);
            PenHandle pen = create_pen(PenStyle::solid, 1, black);
            BrushHandle brush = create_solid_brush(red);
            PenHandle old_pen = select_object(dc, pen);
            BrushHandle old_brush = select_object(dc, brush);
            for (const Bounds& r : rectangles) {
                if (self == direct)
                    rectangle(dc, r.left, r.top, r.right, r.bottom);
                else
                    round_rect(dc, in_order(r).left, in_order(r).top, in_order(r).right, in_order(r).bottom, 0, 0);
            }
            bit_blt(dc, -2, 6, 5, 4, source, 0, 0);  // partly off the window
            bit_blt(dc, 8, 1, 5, 4, source, 1, -1);  // partly off the window and the source
            select_object(dc, old_pen);
            select_object(dc, old_brush);
            delete_object(pen);
            delete_object(brush);
            end_paint(self, info);
            return LResult(0);
        });
    }
    for (WindowHandle window : {direct, general}) {
        Bounds parts[] = {{1, 1, 4, 9}, {3, 7, 11, 9}, {9, 0, 12, 3}};
        for (const Bounds& part : parts)
            invalidate_rect(window, &part, false);
        update_window(window);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(backend->pixel(direct, x, y), backend->pixel(general, x, y)) << "at " << x << "," << y;
    // Outside the invalid region the window stays white; inside it shows the last rectangle's
    // interior and the copies.
    EXPECT_EQ(backend->pixel(direct, 5, 4), white);
    EXPECT_EQ(backend->pixel(direct, 0, 0), white);
    EXPECT_EQ(backend->pixel(direct, 1, 1), red);
    EXPECT_EQ(backend->pixel(direct, 1, 7), green);
    EXPECT_EQ(backend->pixel(direct, 9, 2), green);
    EXPECT_EQ(backend->pixel(direct, 9, 1), red);
    select_object(source, initial);
    delete_dc(source);
    delete_object(image);
}

}  // namespace
}  // namespace Winlet::platform::testing
