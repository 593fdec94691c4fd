#include <gtest/gtest.h>

#include "tests/winlet/drawing/surface.h"

#include "winlet/drawing/os_state.h"

namespace Winlet::testing {
namespace {

using MeasureTest = HeadlessTest;

// With the headless font of the Cairo driver (DejaVu Sans 10), "TALL" measures 30 x 17: 17 x 1.8 =
// 30.6 is truncated to 30; "Verb andor Noun" measures 108 x 17.
TEST_F(MeasureTest, SampleStringsInTheToolkitFont) {
    if (!(pf::caption_font() == pf::FontSpec{"DejaVu Sans", 10}))
        GTEST_SKIP() << "the sizes are those of DejaVu Sans 10; BarHeightFollowsTheCanvasFont holds for any font";
    Surface s(4, 4);
    EXPECT_EQ(bar_height(s.canvas), 30);
    EXPECT_EQ(standard_label_size(), (pf::Size{108, 17}));
}

// bar_height measures in whatever font the canvas's context has.
TEST_F(MeasureTest, BarHeightFollowsTheCanvasFont) {
    Surface s(4, 4);
    const pf::FontHandle big = pf::create_font({"DejaVu Sans", 20});
    const pf::FontHandle previous = pf::select_object(s.dc, big);
    const int tall = pf::text_extent(s.dc, L"TALL").h;
    ASSERT_GT(tall, 17);
    EXPECT_EQ(bar_height(s.canvas), tall * 18 / 10);
    pf::select_object(s.dc, previous);
    pf::delete_object(big);
}

// The process-wide record starts with the caption font and the stock hollow brush and nothing
// else set; a reset gives a fresh one.
TEST_F(MeasureTest, OsStateStartsWithFontAndHollowBrush) {
    auto& state = _internal::OsState::instance();
    EXPECT_NE(state.font, nullptr);
    EXPECT_EQ(state.font, _internal::toolkit_font());
    EXPECT_EQ(state.null_brush, pf::stock_hollow_brush());
    EXPECT_TRUE(state.class_name.empty());
    EXPECT_EQ(state.window_count, 0);
    EXPECT_FALSE(state.class_registered);
    EXPECT_EQ(state.edit_procedure, nullptr);

    state.class_name = L"CanvasHost";
    state.window_count = 2;
    _internal::OsState::reset();
    EXPECT_TRUE(_internal::OsState::instance().class_name.empty());
    EXPECT_EQ(_internal::OsState::instance().window_count, 0);
}

}  // namespace
}  // namespace Winlet::testing
