// The vertical scale of the history view: the scale display's labels for ranges across its label
// steps, as pixels against labels drawn at hand-computed places, and its clip; the scale control's
// two buttons, their rectangles and the range they change on the way to the window.

#include "population_history/scale_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "view_fixture.h"
#include "winlet/controls/button.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace history_test {
namespace {

using Packlead::PopulationHistory::GuiBits::ScaleControl;
using Packlead::PopulationHistory::GuiBits::ScaleDisplay;
using Winlet::Rect;
using Winlet::Rgb;

constexpr Rgb label_colour{80, 80, 80};
constexpr Rgb black{0, 0, 0};

class ScaleTest : public PieceTest {
protected:
    void SetUp() override {
        PieceTest::SetUp();
        open_host(L"Scale", Rect{0, 0, 300, 300});
    }
};

// The display under test, and beside it the reference: the labels drawn as they must look, at
// boxes computed by hand, clipped to an area of the same size.
constexpr Rect display_area{10, 20, 20, 200};
constexpr int reference_offset = 100;

struct Label {
    int value;
    int box_top;  // 20 + 200 - 14 - trunc(value * 200 / range)
};

// A label whose text (text_h high, centred in its 30-px box) would be cut at the area's top or bottom
// edge moves in, just far enough for all of it to show.
int shown_box_top(int box_top, int text_h) {
    const int text_top = box_top + (30 - text_h) / 2;
    const int bottom = display_area.y + display_area.h;
    if (text_top + text_h > bottom) return box_top - (text_top + text_h - bottom);
    if (text_top < display_area.y) return box_top + (display_area.y - text_top);
    return box_top;
}

struct LabelCase {
    const char* name;
    double range;
    std::vector<Label> labels;
};

TEST_F(ScaleTest, LabelsFollowTheStepOfTheRangeAndSitAtTheirValues) {
    const LabelCase cases[] = {
        {"110, every 50", 110.0, {{0, 206}, {50, 116}, {100, 25}}},
        {"one press up: 154, every 50", 110.0 * 1.4, {{0, 206}, {50, 142}, {100, 77}, {150, 12}}},
        {"two presses up: 215.6, every 100", 110.0 * 1.4 * 1.4, {{0, 206}, {100, 114}, {200, 21}}},
        {"one press down: 78.6, every 50", 110.0 / 1.4, {{0, 206}, {50, 79}}},
        {"three presses down: 40.1, every 10",
         110.0 / 1.4 / 1.4 / 1.4,
         {{0, 206}, {10, 157}, {20, 107}, {30, 57}, {40, 7}}},
        {"exactly 60: every 50, only below 60", 60.0, {{0, 206}, {50, 40}}},
        {"5.5: every 1", 5.5, {{0, 206}, {1, 170}, {2, 134}, {3, 97}, {4, 61}, {5, 25}}},
        {"24.5: every 5", 24.5, {{0, 206}, {5, 166}, {10, 125}, {15, 84}, {20, 43}}},
        {"exactly 500: every 500", 500.0, {{0, 206}}},
        {"1200: every 500", 1200.0, {{0, 206}, {500, 123}, {1000, 40}}},
        {"zero: no labels", 0.0, {}},
        {"negative: no labels", -10.0, {}},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScaleControl control;
        control.range = c.range;
        ScaleDisplay display(&control);
        const Rect reference{display_area.x + reference_offset, display_area.y, display_area.w, display_area.h};
        pf::ColorRef text_colour_after = 0;
        show([&](Winlet::Canvas& canvas, HostWindow&) {
            const pf::DcHandle dc = canvas.dc();
            const pf::ColorRef text_colour_before = pf::set_text_color(dc, pf::rgb(1, 2, 3));
            display.rect = display_area;
            display.paint(canvas, display_area);
            text_colour_after = pf::set_text_color(dc, text_colour_before);
            // The clip is gone once the display has painted: this lands just below it.
            canvas.fill(Rect{display_area.x, display_area.y + display_area.h + 20, 5, 5}, black);

            const Winlet::ClipScope saved(canvas);
            const pf::RegionHandle clip =
                pf::create_rect_rgn(reference.x, reference.y, reference.x + reference.w, reference.y + reference.h);
            pf::select_clip_rgn(dc, clip);
            pf::delete_object(clip);
            canvas.fill(reference, pane_background);
            Winlet::PenScope pen(canvas);
            pen.set(label_colour, 1);
            const int text_h = pf::text_extent(dc, L"0").h;
            for (const Label& label : c.labels)
                canvas.draw_text(std::to_wstring(label.value),
                                 Rect{reference.x, shown_box_top(label.box_top, text_h), 25, 30}, pf::dt_right);
        });

        EXPECT_EQ(text_colour_after, pf::rgb(1, 2, 3)) << "the text colour was not restored";
        EXPECT_EQ(at(display_area.x, display_area.y + display_area.h + 20), black) << "the clip was not restored";

        int differing = 0;
        for (int y = display_area.y; y < display_area.y + display_area.h; ++y)
            for (int x = display_area.x; x < display_area.x + display_area.w; ++x)
                if (at(x, y) != at(x + reference_offset, y)) ++differing;
        EXPECT_EQ(differing, 0) << "pixels unlike the reference labels";

        // Each label shows inside the area; with no labels the area is plain.
        for (const Label& label : c.labels) {
            bool inked = false;
            for (int y = std::max(label.box_top, display_area.y);
                 y < std::min(label.box_top + 30, display_area.y + display_area.h); ++y)
                for (int x = display_area.x; x < display_area.x + display_area.w; ++x)
                    inked = inked || at(x, y) != pane_background;
            EXPECT_TRUE(inked) << "no ink for label " << label.value;
        }
        if (c.labels.empty()) {
            for (int y = display_area.y; y < display_area.y + display_area.h; ++y)
                for (int x = display_area.x; x < display_area.x + display_area.w; ++x)
                    ASSERT_EQ(at(x, y), pane_background) << x << "," << y;
        }

        // The lowest label's box reaches 16 px below the area, the highest ones above it, and every
        // box 5 px past its right edge: all of it is cut at the area.
        for (int y = display_area.y - 16; y < display_area.y + display_area.h + 16; ++y)
            for (int x = display_area.x + display_area.w; x < display_area.x + 26; ++x)
                ASSERT_EQ(at(x, y), window_background) << x << "," << y;
        for (int x = display_area.x; x < display_area.x + display_area.w; ++x) {
            for (int y = display_area.y - 16; y < display_area.y; ++y)
                ASSERT_EQ(at(x, y), window_background) << x << "," << y;
            for (int y = display_area.y + display_area.h; y < display_area.y + display_area.h + 16; ++y)
                ASSERT_EQ(at(x, y), window_background) << x << "," << y;
        }
    }
}

// A window too low for its fixed parts gives the lower scale a negative height; the display then
// draws nothing, instead of a turned-round rectangle over the controls above it.
TEST_F(ScaleTest, ADisplayWithoutHeightDrawsNothing) {
    ScaleControl control;
    ScaleDisplay display(&control);
    show([&](Winlet::Canvas& canvas, HostWindow&) {
        display.rect = Rect{10, 150, 30, -40};
        display.paint(canvas, display.rect);
    });
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(at(x, y), window_background) << x << "," << y;
}

TEST_F(ScaleTest, ButtonsAreTheUpperAndLowerHalvesAndTheLastRowStaysUnpainted) {
    ScaleControl& control = make<ScaleControl>();
    const Rect area{20, 30, 40, 25};
    show([&](Winlet::Canvas& canvas, HostWindow& host) { control.paint_child(canvas, area, &host); });

    EXPECT_EQ(box(control.increase_button.rect), box(Rect{20, 30, 40, 12}));
    EXPECT_EQ(box(control.decrease_button.rect), box(Rect{20, 42, 40, 12}));
    // Each button's outline: the upper one ends on row 41, the lower one starts on row 42 and ends
    // on row 53; row 54 is the window's.
    for (const int y : {30, 41, 42, 53})
        EXPECT_EQ(at(25, y), black) << "row " << y;
    for (int x = area.x; x < area.x + area.w; ++x)
        EXPECT_EQ(at(x, 54), window_background) << "column " << x;

    // Each shows its caption inside its outline and pops up its tooltip.
    const std::pair<const Winlet::Button*, std::pair<std::wstring, std::wstring>> buttons[] = {
        {&control.increase_button, {L">", L"Increase scale range"}},
        {&control.decrease_button, {L"<", L"Decrease scale range"}},
    };
    for (const auto& [button, texts] : buttons) {
        SCOPED_TRACE(std::string(texts.second.begin(), texts.second.end()));
        const Rect& r = button->rect;
        EXPECT_TRUE(Winlet::testing::shows_text(window->handle(), Rect{r.x + 1, r.y + 1, r.w - 2, r.h - 2}, texts.first,
                                                black));
        EXPECT_TRUE(Winlet::testing::tooltip_shows(
            Winlet::testing::tooltip_after_resting(window->handle(), pf::Point{r.x + r.w / 2, r.y + r.h / 2},
                                                   pf::Point{200, 200}),
            texts.second));
        EXPECT_FALSE(button->has_flag(Winlet::Control::focusable));
    }
}

TEST_F(ScaleTest, ClicksChangeTheRangeByAFactorOf14AndGoOnToTheWindow) {
    ScaleControl& control = make<ScaleControl>();
    EXPECT_EQ(control.range, 110.0);
    show([&](Winlet::Canvas& canvas, HostWindow& host) { control.paint_child(canvas, Rect{20, 30, 40, 25}, &host); });
    const auto click = [&](const Winlet::Button& button) {
        const Rect& r = button.rect;
        backend->click(window->handle(), pf::Point{r.x + r.w / 2, r.y + r.h / 2});
    };

    click(control.increase_button);
    EXPECT_DOUBLE_EQ(control.range, 154.0);
    click(control.decrease_button);
    EXPECT_NEAR(control.range, 110.0, 1e-9);
    click(control.decrease_button);
    EXPECT_DOUBLE_EQ(control.range, 110.0 / 1.4);
    const std::vector<Winlet::Control*> expected{&control.increase_button, &control.decrease_button,
                                                 &control.decrease_button};
    EXPECT_EQ(window->commands, expected);

    // A command from anything else leaves the range alone and still goes on.
    Winlet::CommandEvent other{window.get()};
    EXPECT_FALSE(control.on_command(&other));
    EXPECT_DOUBLE_EQ(control.range, 110.0 / 1.4);
}

}  // namespace
}  // namespace history_test
