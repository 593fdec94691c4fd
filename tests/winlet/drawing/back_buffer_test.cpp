#include <gtest/gtest.h>

#include "tests/winlet/drawing/surface.h"

#include "winlet/drawing/back_buffer.h"
#include "winlet/drawing/os_state.h"

namespace Winlet::testing {
namespace {

using BackBufferTest = HeadlessTest;

TEST_F(BackBufferTest, StartsEmpty) {
    BackBuffer buffer;
    EXPECT_EQ(buffer.w, 0);
    EXPECT_EQ(buffer.h, 0);
    EXPECT_EQ(buffer.x, 0);
    EXPECT_EQ(buffer.y, 0);
    EXPECT_EQ(buffer.parms->dc, nullptr);
    EXPECT_EQ(buffer.parms->bitmap, nullptr);
}

// After resize the memory context has a bitmap of the size, a transparent background and the
// toolkit font.
TEST_F(BackBufferTest, ResizeMakesContextWithBitmapFontAndTransparentBackground) {
    BackBuffer buffer;
    buffer.resize(20, 10);
    EXPECT_EQ(buffer.w, 20);
    EXPECT_EQ(buffer.h, 10);
    ASSERT_NE(buffer.parms->dc, nullptr);
    ASSERT_NE(buffer.parms->bitmap, nullptr);
    EXPECT_EQ(pf::bitmap_size(buffer.parms->bitmap), (pf::Size{20, 10}));
    EXPECT_EQ(pf::set_bk_mode(buffer.parms->dc, pf::BackgroundMode::opaque), pf::BackgroundMode::transparent);
    const pf::FontHandle other = pf::create_font({"DejaVu Sans", 20});
    EXPECT_EQ(pf::select_object(buffer.parms->dc, other), _internal::toolkit_font());
    pf::select_object(buffer.parms->dc, _internal::toolkit_font());
    pf::delete_object(other);

    // A second resize replaces both.
    buffer.resize(7, 30);
    EXPECT_EQ(pf::bitmap_size(buffer.parms->bitmap), (pf::Size{7, 30}));
    EXPECT_EQ(pf::set_bk_mode(buffer.parms->dc, pf::BackgroundMode::opaque), pf::BackgroundMode::transparent);
}

// What is drawn through an attached canvas lands, by blit_to, at the given place of the target and
// nowhere else.
TEST_F(BackBufferTest, AttachedCanvasDrawsIntoBufferAndBlitCopiesIt) {
    BackBuffer buffer;
    buffer.resize(20, 10);
    Canvas canvas;
    buffer.attach(canvas);
    EXPECT_EQ(canvas.dc(), buffer.parms->dc);
    EXPECT_FALSE(canvas.area.differs(Rect{0, 0, 20, 10}));
    canvas.fill(Rect{0, 0, 20, 10}, red);
    canvas.fill(Rect{5, 2, 3, 4}, green);

    Surface target(40, 30);
    buffer.blit_to(target.canvas, 7, 9);
    for (int y = 0; y < target.h; ++y)
        for (int x = 0; x < target.w; ++x) {
            Rgb expected = white;
            if (7 <= x && x < 27 && 9 <= y && y < 19) {
                const int bx = x - 7;
                const int by = y - 9;
                expected = (5 <= bx && bx < 8 && 2 <= by && by < 6) ? green : red;
            }
            ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
}

// resize(0, 0) gives the context and the bitmap back; blitting then copies nothing; the next resize
// makes them again at the new size.
TEST_F(BackBufferTest, ResizeToZeroGivesMemoryBackAndCanGrowAgain) {
    BackBuffer buffer;
    buffer.resize(12, 8);
    buffer.resize(0, 0);
    EXPECT_EQ(buffer.w, 0);
    EXPECT_EQ(buffer.h, 0);
    EXPECT_EQ(buffer.parms->dc, nullptr);
    EXPECT_EQ(buffer.parms->bitmap, nullptr);

    Surface target(10, 10);
    buffer.blit_to(target.canvas, 0, 0);
    for (int y = 0; y < target.h; ++y)
        for (int x = 0; x < target.w; ++x)
            ASSERT_EQ(target.pixel(x, y), white);

    buffer.resize(30, 20);
    ASSERT_NE(buffer.parms->bitmap, nullptr);
    EXPECT_EQ(pf::bitmap_size(buffer.parms->bitmap), (pf::Size{30, 20}));
    Canvas canvas;
    buffer.attach(canvas);
    canvas.fill(Rect{0, 0, 30, 20}, blue);
    Surface big(40, 30);
    buffer.blit_to(big.canvas, 0, 0);
    EXPECT_EQ(big.pixel(29, 19), blue);
    EXPECT_EQ(big.pixel(30, 19), white);
}

// Resizing replaces the context and the bitmap without leaving the old ones behind, and the
// buffer's end gives back the last ones.
TEST_F(BackBufferTest, ResizeAndDestructionGiveBackContextAndBitmap) {
    const LiveObjects before = LiveObjects::now();
    {
        BackBuffer buffer;
        buffer.resize(20, 10);
        const LiveObjects one = LiveObjects::now();
        EXPECT_EQ(one.dcs, before.dcs + 1);
        EXPECT_GT(one.bitmaps, before.bitmaps);
        buffer.resize(40, 30);
        EXPECT_EQ(LiveObjects::now(), one);
        buffer.resize(0, 0);
        EXPECT_EQ(LiveObjects::now(), before);
        buffer.resize(8, 8);
        EXPECT_EQ(LiveObjects::now(), one);
    }
    EXPECT_EQ(LiveObjects::now(), before);
}

}  // namespace
}  // namespace Winlet::testing
