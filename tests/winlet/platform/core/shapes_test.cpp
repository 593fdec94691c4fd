// Rectangles, rounded rectangles, ellipses and lines draw the pixels GDI draws.

#include <cstdlib>
#include <limits>

#include "support/png_dump.h"
#include "tests/winlet/platform/picture.h"

namespace Winlet::platform::testing {
namespace {

using Shapes = SurfaceTest;

// Right 6 and bottom 5 are exclusive: the outline runs over columns 1 to 5 and rows 1 to 4, and
// the brush gets the 3 by 2 pixels inside it.
TEST_F(Shapes, RectangleOutlinesOuterPixelsAndLeavesRightAndBottomOut) {
    make(7, 6);
    select_object(dc, pen(1, black));
    select_object(dc, brush(red));
    rectangle(dc, 1, 1, 6, 5);
    EXPECT_EQ(pixels(), (std::vector<std::string>{
                            ".......",
                            ".#####.",
                            ".#rrr#.",
                            ".#rrr#.",
                            ".#####.",
                            ".......",
                        }));
}

// The corners have to be put in order before right and bottom are left out. Otherwise the excluded
// edges would be those at 1 and the shape would shift by a pixel; here column 6 still stays white.
TEST_F(Shapes, RectangleWithSwappedCornersIsTheSameRectangle) {
    make(7, 6);
    select_object(dc, pen(1, black));
    select_object(dc, brush(red));
    rectangle(dc, 6, 5, 1, 1);
    EXPECT_EQ(pixels()[1], ".#####.");
    EXPECT_EQ(pixels()[4], ".#####.");
    EXPECT_EQ(pixels()[2], ".#rrr#.");
}

// Extents of such shapes don't fit an int: from lowest to 4 is 2147483652, past the highest
// 2147483647. Widths and midpoints therefore need wider arithmetic or clipping first, and loops
// must not walk the whole shape.
TEST_F(Shapes, ShapesReachingTheEndsOfTheIntRangeDrawTheirVisiblePart) {
    constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    make(6, 5);
    select_object(dc, pen(1, black));
    select_object(dc, brush(red));
    rectangle(dc, lowest, lowest, 4, 3);  // only the right and bottom edges are on the surface
    EXPECT_EQ(pixels(), (std::vector<std::string>{
                            "rrr#..",
                            "rrr#..",
                            "####..",
                            "......",
                            "......",
                        }));
    rectangle(dc, lowest, lowest, highest, highest);  // covers everything; its outline is far away
    // Left and bottom lie far outside, so just the top edge at row 2 and the right edge at column
    // 2 can show. The red in columns 3 to 5 is left from the rectangle drawn before.
    round_rect(dc, lowest, 2, 3, highest, 4, 4);
    std::vector<std::string> all = pixels();
    EXPECT_EQ(all[0], "rrrrrr");
    EXPECT_EQ(all[1], "rrrrrr");
    EXPECT_EQ(all[2], "###rrr") << "the rounded rectangle's top edge, up to its right edge at x 2";
    EXPECT_EQ(all[4], "rr#rrr") << "its right edge at x 2";
    select_object(dc, brush(blue));
    // The box's centre is near 0, 0, so every visible pixel is deep inside and takes the blue
    // brush, with no outline in sight.
    ellipse(dc, lowest, lowest, highest, highest);  // the surface lies in the middle of it
    all = pixels();
    EXPECT_EQ(all[0], "bbbbbb");
    EXPECT_EQ(all[4], "bbbbbb");
}

// The second rectangle is drawn within the first one's outline. With a pen it would cover columns
// 1 to 4 and rows 1 to 3; without one it fills columns 1 to 3 and rows 1 to 2, and the white left
// beside it also shows that the hollow brush painted nothing.
TEST_F(Shapes, HollowBrushDrawsOnlyTheOutlineAndNullPenFillsOnePixelShort) {
    make(6, 5);
    select_object(dc, pen(1, blue));
    select_object(dc, stock_hollow_brush());
    rectangle(dc, 0, 0, 6, 5);
    select_object(dc, pen(1, black, PenStyle::null));
    select_object(dc, brush(red));
    rectangle(dc, 1, 1, 5, 4);  // GDI: without a pen the fill ends at right - 1, bottom - 1
    EXPECT_EQ(pixels(), (std::vector<std::string>{
                            "bbbbbb",
                            "brrr.b",
                            "brrr.b",
                            "b....b",
                            "bbbbbb",
                        }));
}

// The box covers columns and rows 1 to 6. Two pixels of pen on each side leave 3 and 4 for the
// brush; a pen centred on the edge would spill into row and column 0.
TEST_F(Shapes, WidePenOutlineStaysInsideTheRectangle) {
    make(8, 8);
    select_object(dc, pen(2, black));
    select_object(dc, brush(red));
    rectangle(dc, 1, 1, 7, 7);
    EXPECT_EQ(pixels(), (std::vector<std::string>{
                            "........",
                            ".######.",
                            ".######.",
                            ".##rr##.",
                            ".##rr##.",
                            ".######.",
                            ".######.",
                            "........",
                        }));
}

TEST_F(Shapes, EllipseStaysInsideItsBoxAndTouchesAllFourSides) {
    struct Box {
        int l, t, r, b;
    };
    // The boxes measure 16 by 10, 19 by 19 and 4 by 14, so even and odd sizes and a narrow upright
    // shape are all tried.
    for (Box box : {Box{2, 3, 18, 13}, Box{1, 1, 20, 20}, Box{5, 2, 9, 17}}) {
        make(22, 22);
        select_object(dc, pen(1, black));
        select_object(dc, brush(red));
        ellipse(dc, box.l, box.t, box.r, box.b);
        auto rows = pixels();
        // The start values lie outside the 22 by 22 surface, so the first drawn pixel replaces
        // them all. Right and bottom are kept one past the last drawn pixel to compare directly
        // with the box's exclusive edges.
        int left = 99, top = 99, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (rows[std::size_t(y)][std::size_t(x)] != '.') {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        EXPECT_EQ(left, box.l);
        EXPECT_EQ(top, box.t);
        EXPECT_EQ(right, box.r);
        EXPECT_EQ(bottom, box.b);
        // The centre is brush, the box's corners are untouched.
        EXPECT_EQ(get_pixel(dc, (box.l + box.r) / 2, (box.t + box.b) / 2), red);
        EXPECT_EQ(get_pixel(dc, box.l, box.t), white);
        EXPECT_EQ(get_pixel(dc, box.r - 1, box.b - 1), white);
        tools::dump_png(bitmap,
                        "platform-ellipse-" + std::to_string(box.r - box.l) + "x" + std::to_string(box.b - box.t));
        // Each turn makes its own surface, so this one is released here, and dc is nulled so that
        // the fixture doesn't hold on to a deleted handle.
        delete_dc(dc);
        delete_object(bitmap);
        dc = nullptr;
    }
}

// A corner ellipse of 8 by 8 takes 4 pixels from each end of a side, so the top and bottom edges
// are straight from column 4 to 11, the eight characters compared. Row 6 lies between the corners,
// where the sides reach columns 0 and 15.
TEST_F(Shapes, RoundRectCutsItsCornersInsideTheBox) {
    make(16, 12);
    select_object(dc, pen(1, black));
    select_object(dc, brush(red));
    round_rect(dc, 0, 0, 16, 12, 8, 8);
    tools::dump_png(bitmap, "platform-round-rect");
    auto rows = pixels();
    // Straight edges on the outermost pixels, corners cut, nothing outside the box.
    EXPECT_EQ(rows[0].substr(4, 8), "########");
    EXPECT_EQ(rows[11].substr(4, 8), "########");
    EXPECT_EQ(rows[6][0], '#');
    EXPECT_EQ(rows[6][15], '#');
    EXPECT_EQ(rows[0][0], '.');
    EXPECT_EQ(rows[11][15], '.');
    EXPECT_EQ(rows[6][8], 'r');
}

// Bresenham lines from the current position, leaving out the end point.
TEST_F(Shapes, LinesLeaveOutTheirEndPoint) {
    struct Case {
        Point from, to;
    };
    const Case cases[] = {
        {{1, 1}, {7, 1}},  // horizontal
        {{7, 2}, {1, 2}},  // horizontal, right to left
        {{3, 0}, {3, 7}},  // vertical
        {{0, 0}, {6, 6}},  // diagonal: keeps its start pixel
        {{7, 7}, {1, 1}},  // diagonal back
        {{0, 2}, {7, 5}},  // shallow
        {{1, 7}, {4, 0}},  // steep, upwards
    };
    for (const Case& c : cases) {
        make(8, 8);
        select_object(dc, pen(1, black));
        move_to(dc, c.from.x, c.from.y);
        ASSERT_TRUE(line_to(dc, c.to.x, c.to.y));
        SCOPED_TRACE(::testing::Message()
                     << "(" << c.from.x << "," << c.from.y << ")-(" << c.to.x << "," << c.to.y << ")");
        EXPECT_EQ(get_pixel(dc, c.from.x, c.from.y), black);
        EXPECT_EQ(get_pixel(dc, c.to.x, c.to.y), white);
        // From 1, 7 to 4, 0 the distances are 3 and 7, so 7 pixels are expected. Counting both
        // ends would give 8, but the end point is left out.
        int expected = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
        int drawn = 0;
        for (const std::string& row : pixels())
            for (char ch : row)
                drawn += ch == '#';
        EXPECT_EQ(drawn, expected);  // one pixel per step along the major axis, no doubles
        // The end point became the current position.
        EXPECT_EQ(move_to(dc, 0, 0), c.to);
        delete_dc(dc);
        delete_object(bitmap);
        dc = nullptr;
    }
}

// The line falls one row in four columns. At column 2 it is exactly half way to row 1 and already
// steps down, as it does again at column 6, so the runs are 2, 4 and 2 pixels long. Column 8 is
// the end point and isn't drawn.
TEST_F(Shapes, ShallowLineSteps) {
    make(8, 3);
    select_object(dc, pen(1, black));
    move_to(dc, 0, 0);
    line_to(dc, 8, 2);
    EXPECT_EQ(pixels(), (std::vector<std::string>{
                            "##......",
                            "..####..",
                            "......##",
                        }));
}

// The excluded columns are 2 to 4. The line goes on stepping through the hole and shows again from
// column 5.
TEST_F(Shapes, LinesObeyTheClip) {
    make(8, 3);
    select_object(dc, pen(1, black));
    exclude_clip_rect(dc, 2, 0, 5, 3);
    move_to(dc, 0, 1);
    line_to(dc, 8, 1);
    EXPECT_EQ(pixels()[1], "##...###");
}

// Unlike a one pixel line, a wide one covers its end point: the middle row runs from column 2 to
// 9, one past each of 3 and 8, while the rows beside it span just 3 to 8.
TEST_F(Shapes, WideLinesHaveRoundEndsAroundBothPoints) {
    make(12, 7);
    select_object(dc, pen(3, black));
    move_to(dc, 3, 3);
    line_to(dc, 8, 3);
    auto rows = pixels();
    EXPECT_EQ(rows[2].substr(3, 6), "######");
    EXPECT_EQ(rows[3].substr(2, 8), "########");  // the round caps reach past both points
    EXPECT_EQ(rows[4].substr(3, 6), "######");
    EXPECT_EQ(rows[0], "............");
    EXPECT_EQ(rows[6], "............");
}

// Drawing nothing still counts as success, so line_to returns true.
TEST_F(Shapes, NullPenDrawsNoLine) {
    make(5, 2);
    select_object(dc, pen(1, black, PenStyle::null));
    move_to(dc, 0, 0);
    EXPECT_TRUE(line_to(dc, 5, 0));
    EXPECT_EQ(pixels()[0], ".....");
}

}  // namespace
}  // namespace Winlet::platform::testing
