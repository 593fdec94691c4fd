// The DC's clip region (select, exclude, save and restore) and bit-block copies.

#include "tests/winlet/platform/picture.h"

namespace Winlet::platform::testing {
namespace {

using Clip = SurfaceTest;

TEST_F(Clip, SelectReplacesExcludeSubtractsNullRemoves) {
    make(8, 1);
    RegionHandle region = create_rect_rgn(1, 0, 6, 1);
    EXPECT_EQ(select_clip_rgn(dc, region), RegionKind::simple);
    delete_object(region);  // the DC keeps its own copy
    EXPECT_EQ(exclude_clip_rect(dc, 3, 0, 4, 1), RegionKind::complex);
    fill(0, 0, 8, 1, black);
    EXPECT_EQ(pixels()[0], ".##.##..");

    RegionHandle other = create_rect_rgn(6, 0, 8, 1);
    select_clip_rgn(dc, other);  // replaces, does not intersect
    delete_object(other);
    fill(0, 0, 8, 1, red);
    EXPECT_EQ(pixels()[0], ".##.##rr");

    select_clip_rgn(dc, nullptr);
    fill(0, 0, 1, 1, blue);
    EXPECT_EQ(pixels()[0], "b##.##rr");
}

TEST_F(Clip, ExcludingEverythingLeavesANullRegion) {
    make(4, 1);
    EXPECT_EQ(exclude_clip_rect(dc, -5, -5, 50, 50), RegionKind::null_region);
    fill(0, 0, 4, 1, black);
    EXPECT_EQ(pixels()[0], "....");
}

TEST_F(Clip, SaveAndRestoreBringBackClipPenBrushAndTextColour) {
    make(6, 1);
    PenHandle first_pen = pen(1, black);
    select_object(dc, first_pen);
    set_text_color(dc, red);
    int outer = save_dc(dc);
    EXPECT_EQ(outer, 1);
    exclude_clip_rect(dc, 0, 0, 2, 1);
    select_object(dc, pen(1, blue));
    set_text_color(dc, blue);
    move_to(dc, 4, 0);
    EXPECT_EQ(save_dc(dc), 2);
    exclude_clip_rect(dc, 2, 0, 4, 1);
    fill(0, 0, 6, 1, green);
    EXPECT_EQ(pixels()[0], "....gg");

    ASSERT_TRUE(restore_dc(dc, -1));  // back to state 2: only (0..2) excluded
    fill(0, 0, 6, 1, red);
    EXPECT_EQ(pixels()[0], "..rrrr");

    ASSERT_TRUE(restore_dc(dc, outer));  // back to state 1: no clip, the first pen
    EXPECT_EQ(select_object(dc, first_pen), first_pen);
    EXPECT_EQ(set_text_color(dc, black), red);
    EXPECT_EQ(move_to(dc, 0, 0), (Point{0, 0}));
    fill(0, 0, 1, 1, blue);
    EXPECT_EQ(pixels()[0], "b.rrrr");
    EXPECT_FALSE(restore_dc(dc, 1));  // nothing saved any more
}

TEST_F(Clip, ObjectsInUseAreNotDeleted) {
    make(2, 1);
    PenHandle in_use = pen(1, red);
    select_object(dc, in_use);
    EXPECT_FALSE(delete_object(in_use));
    save_dc(dc);
    select_object(dc, stock_black_pen());
    EXPECT_FALSE(delete_object(in_use));  // still held by the saved state
    restore_dc(dc, -1);
    select_object(dc, stock_black_pen());
    EXPECT_TRUE(delete_object(in_use));
    made_pens.clear();
    EXPECT_FALSE(delete_object(stock_black_pen()));
    EXPECT_FALSE(delete_object(stock_hollow_brush()));
    EXPECT_FALSE(delete_object(bitmap));  // selected into dc
}

using Blit = SurfaceTest;

TEST_F(Blit, CopiesBetweenDcsThroughTheDestinationClip) {
    make(6, 2);
    DcHandle source = create_compatible_dc(dc);
    BitmapHandle image = create_compatible_bitmap(dc, 3, 1);
    EXPECT_EQ(bitmap_size(image), (Size{3, 1}));
    BitmapHandle initial = select_object(source, image);
    EXPECT_NE(initial, nullptr);
    set_pixel(source, 1, 0, red);  // a new bitmap is black: "#r#"
    exclude_clip_rect(dc, 3, 1, 4, 2);
    ASSERT_TRUE(bit_blt(dc, 2, 1, 3, 1, source, 0, 0));
    EXPECT_EQ(pixels(), (std::vector<std::string>{"......", "..#.#."}));
    select_object(source, initial);
    delete_dc(source);
    delete_object(image);
}

TEST_F(Blit, CopyingOntoItselfShiftedIsCorrectBothWays) {
    struct Case {
        int dst_x, src_x;
        const char* before;
        const char* expected;
    };
    // A forward copy to the right would repeat "rg" instead of moving "rgb#".
    const Case cases[] = {
        {2, 0, "rgb#....", "rgrgb#.."},  // right
        {0, 2, "..rgb#..", "rgb#b#.."},  // left
    };
    for (const Case& c : cases) {
        make(8, 1);
        for (int x = 0; x < 8; ++x) {
            char ch = c.before[x];
            ColorRef colour = ch == 'r' ? red : ch == 'g' ? green : ch == 'b' ? blue : ch == '#' ? black : white;
            set_pixel(dc, x, 0, colour);
        }
        ASSERT_EQ(pixels()[0], c.before);
        ASSERT_TRUE(bit_blt(dc, c.dst_x, 0, 4, 1, dc, c.src_x, 0));
        EXPECT_EQ(pixels()[0], c.expected) << "to " << c.dst_x << " from " << c.src_x;
        delete_dc(dc);
        delete_object(bitmap);
        dc = nullptr;
    }
}

// Rows moved within one image: downwards, upwards, and under a clip of two rectangles (where one
// rectangle's copy must not read what the other's has already overwritten).
TEST_F(Blit, CopyingOntoItselfUpAndDownMovesEveryRowOnce) {
    struct Case {
        int dst_y, src_y;
        bool clipped;  // the middle column is cut out of the clip
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, false, "rrr|rrr|ggg|bbb"},  // down: a top-down copy would repeat "rrr" all the way
        {0, 1, false, "ggg|bbb|###|###"},  // up
        {1, 0, true, "rrr|rgr|gbg|b#b"},
        {0, 1, true, "grg|bgb|#b#|###"},
    };
    const char* before = "rrr|ggg|bbb|###";
    for (const Case& c : cases) {
        make(3, 4);
        const ColorRef rows[] = {red, green, blue, black};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                set_pixel(dc, x, y, rows[y]);
        if (c.clipped) exclude_clip_rect(dc, 1, 0, 2, 4);
        ASSERT_TRUE(bit_blt(dc, 0, c.dst_y, 3, 3, dc, 0, c.src_y));
        const std::vector<std::string> seen = pixels();
        EXPECT_EQ(seen[0] + "|" + seen[1] + "|" + seen[2] + "|" + seen[3], c.expected)
            << "to " << c.dst_y << " from " << c.src_y << (c.clipped ? ", clipped" : "") << " (was " << before << ")";
        delete_dc(dc);
        delete_object(bitmap);
        dc = nullptr;
    }
}

// Copies of a megabyte and more take another path (stores past the cache) than small ones: the
// same pixels arrive, through a clip with a hole, from an odd source column to an odd destination
// column, so that rows start and end off the 16-byte boundaries.
TEST_F(Blit, LargeCopiesArriveExactlyThroughTheClip) {
    const int w = 701, h = 401;
    make(w + 10, h + 10);
    DcHandle source = create_compatible_dc(dc);
    BitmapHandle image = create_compatible_bitmap(dc, w, h);
    BitmapHandle initial = select_object(source, image);
    const auto colour_at = [](int x, int y) { return rgb(x & 255, y & 255, (x >> 8) * 16 + (y >> 8)); };
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            set_pixel(source, x, y, colour_at(x, y));
    exclude_clip_rect(dc, 100, 50, 300, 60);
    ASSERT_TRUE(bit_blt(dc, 3, 5, w - 1, h, source, 1, 0));
    int wrong = 0;
    for (int y = 0; y < h + 10; ++y) {
        for (int x = 0; x < w + 10; ++x) {
            const bool copied =
                x >= 3 && x < w + 2 && y >= 5 && y < h + 5 && !(x >= 100 && x < 300 && y >= 50 && y < 60);
            const ColorRef expected = copied ? colour_at(x - 2, y - 5) : white;
            if (get_pixel(dc, x, y) != expected && ++wrong <= 5) ADD_FAILURE() << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
    select_object(source, initial);
    delete_dc(source);
    delete_object(image);
}

TEST_F(Blit, PartsOfTheSourceOutsideItsSurfaceLeaveTheDestinationAlone) {
    make(4, 1);
    DcHandle source = create_compatible_dc(dc);
    BitmapHandle image = create_compatible_bitmap(dc, 2, 1);
    BitmapHandle initial = select_object(source, image);
    ASSERT_TRUE(bit_blt(dc, 0, 0, 4, 1, source, -1, 0));
    EXPECT_EQ(pixels()[0], ".##.");
    select_object(source, initial);
    delete_dc(source);
    delete_object(image);
}

}  // namespace
}  // namespace Winlet::platform::testing
