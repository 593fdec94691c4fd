// Text in the headless caption font: extents, alignment, background modes, line breaks and
// clipping, each checked against the font's own measurements.

#include <string>
#include <vector>

#include "support/png_dump.h"
#include "tests/winlet/platform/picture.h"
#include "winlet/platform/core/raster_driver.h"

namespace Winlet::platform::testing {
namespace {

using Text = SurfaceTest;

// The extents follow from the glyphs: the same glyphs in another order are as wide, every line is
// as high, and CR LF is one line break. (The Cairo driver's own tests hold the measured numbers.)
TEST_F(Text, ExtentsFollowFromTheGlyphsAndLines) {
    DcHandle screen = get_dc(nullptr);
    const Size w = text_extent(screen, L"W");
    ASSERT_GT(w.w, 0);
    ASSERT_GT(w.h, 0);
    EXPECT_EQ(text_extent(screen, L"Verb and Nounor"), text_extent(screen, L"Verb andor Noun"));
    EXPECT_GT(text_extent(screen, L"Verb and Nounor").w, text_extent(screen, L"Verb and Noun").w);
    for (const wchar_t* text : {L"Verb and Noun", L"TALL", L"555"})
        EXPECT_EQ(text_extent(screen, text).h, w.h) << text;
    EXPECT_EQ(text_extent(screen, L"W\r\nW"), (Size{w.w, 2 * w.h}));  // CR LF is one line break
    release_dc(nullptr, screen);
    EXPECT_EQ(caption_font(), raster_driver().fallback_caption_font());
}

// A tab has no tab stops: it takes the width of a blank, measured and drawn.
TEST_F(Text, ATabIsAsWideAsABlank) {
    make(120, 20);
    EXPECT_EQ(text_extent(dc, L"boss?:\tYes"), text_extent(dc, L"boss?: Yes"));
    set_bk_mode(dc, BackgroundMode::transparent);
    draw_text(dc, L"boss?:\tYes", {0, 0, 120, 20}, 0);
    const std::vector<std::string> with_tab = pixels();
    fill(0, 0, width, height, white);
    draw_text(dc, L"boss?: Yes", {0, 0, 120, 20}, 0);
    EXPECT_EQ(pixels(), with_tab);
}

TEST_F(Text, SelectedFontChangesTheExtent) {
    make(1, 1);
    FontHandle big = create_font({"DejaVu Sans", 20});
    FontHandle previous = select_object(dc, big);
    EXPECT_NE(previous, nullptr);
    Size size = text_extent(dc, L"555");
    EXPECT_GT(size.w, 40);
    EXPECT_GT(size.h, 30);
    select_object(dc, previous);
    EXPECT_TRUE(delete_object(big));
}

// The bounding box of every pixel that is not the background.
Bounds ink(DcHandle dc, int w, int h, ColorRef background) {
    Bounds box{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (get_pixel(dc, x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

TEST_F(Text, FormatFlagsPlaceTheLineInTheRectangle) {
    // The rectangle is 60 x 30 at (10, 5).
    make(80, 40);
    const Size s = text_extent(dc, L"555");
    struct Case {
        std::uint32_t format;
        int dx, dy;
    };
    const Case cases[] = {
        {dt_center, (60 - s.w) / 2, 0},
        {dt_right, 60 - s.w, 0},
        {dt_center | dt_vcenter, (60 - s.w) / 2, (30 - s.h) / 2},
        {dt_right | dt_vcenter, 60 - s.w, (30 - s.h) / 2},
    };
    set_bk_mode(dc, BackgroundMode::transparent);
    EXPECT_EQ(draw_text(dc, L"555", {10, 5, 70, 35}, dt_left), s.h);
    Bounds base = ink(dc, width, height, white);
    ASSERT_GT(base.right, base.left);
    EXPECT_GE(base.left, 10);
    EXPECT_LE(base.right, 10 + s.w);
    EXPECT_GE(base.top, 5);
    EXPECT_LE(base.bottom, 5 + s.h);
    for (const Case& c : cases) {
        fill(0, 0, width, height, white);
        draw_text(dc, L"555", {10, 5, 70, 35}, c.format);
        tools::dump_png(bitmap, "platform-text-format-" + std::to_string(c.format));
        Bounds moved = ink(dc, width, height, white);
        EXPECT_EQ(moved, (Bounds{base.left + c.dx, base.top + c.dy, base.right + c.dx, base.bottom + c.dy}))
            << "format " << c.format;
    }
}

TEST_F(Text, TransparentModeDrawsOnlyGlyphsOpaqueModeFillsBehindThem) {
    make(40, 20);
    fill(0, 0, 40, 20, red);
    set_text_color(dc, blue);
    set_bk_mode(dc, BackgroundMode::transparent);
    draw_text(dc, L"555", {0, 0, 40, 20}, 0);
    EXPECT_EQ(get_pixel(dc, 0, 0), red);  // between the glyphs the surface shows
    int pure = 0;
    for (const std::string& row : pixels())
        for (char ch : row)
            pure += ch == 'b';
    EXPECT_GT(pure, 10);  // the strokes are in the text colour

    fill(0, 0, 40, 20, red);
    set_bk_mode(dc, BackgroundMode::opaque);
    draw_text(dc, L"555", {0, 0, 40, 20}, 0);
    const Size s = text_extent(dc, L"555");  // the line's box
    EXPECT_EQ(get_pixel(dc, 0, 0), white);
    EXPECT_EQ(get_pixel(dc, s.w - 1, s.h - 1), white);
    EXPECT_EQ(get_pixel(dc, s.w, 0), red);
    EXPECT_EQ(get_pixel(dc, 0, s.h), red);
}

TEST_F(Text, LinesBreakAtCrLfAndAreClippedToTheRectangle) {
    make(40, 40);
    set_bk_mode(dc, BackgroundMode::transparent);
    const Size w = text_extent(dc, L"W");
    EXPECT_EQ(draw_text(dc, L"W\r\nW", {0, 0, 40, 40}, 0), 2 * w.h);
    Bounds two = ink(dc, width, height, white);
    EXPECT_GT(two.bottom, w.h);  // the second W is on the second line
    EXPECT_LE(two.right, w.w);

    fill(0, 0, width, height, white);
    draw_text(dc, L"555", {5, 2, 15, 10}, 0);
    Bounds cut = ink(dc, width, height, white);
    EXPECT_GE(cut.left, 5);
    EXPECT_LE(cut.right, 15);
    EXPECT_GE(cut.top, 2);
    EXPECT_LE(cut.bottom, 10);
    EXPECT_GT(cut.right, cut.left);
}

TEST_F(Text, TextObeysTheClipRegion) {
    make(30, 20);
    set_bk_mode(dc, BackgroundMode::opaque);
    exclude_clip_rect(dc, 0, 0, 12, 20);
    draw_text(dc, L"555", {0, 0, 30, 20}, 0);
    Bounds box = ink(dc, width, height, white);
    EXPECT_GE(box.left, 12);
}

// Laid-out texts are kept by font description and text: a font made after another was deleted
// (it may get the same handle) measures and draws in its own size, and a text pushed out of the
// kept ones by hundreds of others measures and draws as before.
TEST_F(Text, KeptLayoutsBelongToTheirFontAndText) {
    make(80, 40);
    set_bk_mode(dc, BackgroundMode::transparent);
    const Size caption = text_extent(dc, L"555");
    draw_text(dc, L"555", {0, 0, 80, 40}, 0);
    const Bounds caption_ink = ink(dc, width, height, white);

    FontHandle big = create_font({"DejaVu Sans", 20});
    FontHandle previous = select_object(dc, big);
    EXPECT_GT(text_extent(dc, L"555").w, caption.w);
    select_object(dc, previous);
    EXPECT_TRUE(delete_object(big));
    FontHandle small = create_font({"DejaVu Sans", 6});
    select_object(dc, small);
    EXPECT_LT(text_extent(dc, L"555").w, caption.w);
    fill(0, 0, width, height, white);
    draw_text(dc, L"555", {0, 0, 80, 40}, 0);
    EXPECT_LT(ink(dc, width, height, white).right, caption_ink.right);
    select_object(dc, previous);
    EXPECT_TRUE(delete_object(small));

    for (int i = 0; i < 600; ++i)
        text_extent(dc, std::to_wstring(i * 7));
    EXPECT_EQ(text_extent(dc, L"555"), caption);
    // Digits advance by whole pixels, all by the same amount.
    EXPECT_EQ(caption.w % 3, 0);
    EXPECT_EQ(text_extent(dc, L"5555").w, caption.w + caption.w / 3);
    fill(0, 0, width, height, white);
    draw_text(dc, L"555", {0, 0, 80, 40}, 0);
    EXPECT_EQ(ink(dc, width, height, white), caption_ink);
}

}  // namespace
}  // namespace Winlet::platform::testing
