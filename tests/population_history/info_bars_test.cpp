// The information bars of the history view: the bottom bar's right-to-left layout, its texts and
// colour swatches, a bottom bar narrower than its fixed parts, the top bar's fixed opening on
// full and partial repaints, and panes given no room.

#include "population_history/info_bars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "view_fixture.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace history_test {
namespace {

using Packlead::PopulationHistory::GuiBits::BottomInfoBar;
using Packlead::PopulationHistory::GuiBits::CentredTextPane;
using Packlead::PopulationHistory::GuiBits::EmptyPane;
using Packlead::PopulationHistory::GuiBits::TopInfoBar;
using Winlet::Rect;
using Winlet::Rgb;

constexpr Rgb marker{200, 0, 200};
constexpr Rgb black{0, 0, 0};

// A text's width in the toolkit font on a screen device context: how the bar sizes its parts.
std::int32_t measured(std::wstring_view text) { return text_extent_of(text).w; }

class InfoBarsTest : public PieceTest {
protected:
    void SetUp() override {
        PieceTest::SetUp();
        open_host(L"Bars", Rect{0, 0, 1100, 200});
    }
    // The leftmost and rightmost columns of a rectangle holding text; (-1, -1) when there is none.
    std::pair<int, int> ink_columns(const Rect& r) const {
        return columns_where(r, [](Rgb p) { return p != pane_background; });
    }
    // Every pixel of the window outside r still shows the window's background.
    int pixels_outside(const Rect& r) const {
        int count = 0;
        for (int y = 0; y < window->rect.h; ++y)
            for (int x = 0; x < window->rect.w; ++x)
                if (!(r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h) && at(x, y) != window_background) ++count;
        return count;
    }
};

// What the bottom bar shows, read off the window: the button's caption and the tooltip it pops up,
// the two labels (the scroll label centred with the blank it ends with) and the colour keys.
TEST_F(InfoBarsTest, BottomBarShowsTheSystemsTextsAndKeys) {
    BottomInfoBar& bar = make<BottomInfoBar>();
    const Rect area{0, 100, 1100, 30};
    show([&](Winlet::Canvas& canvas, HostWindow& host) { bar.paint_child(canvas, area, &host); });
    const pf::WindowHandle shown = window->handle();
    using Winlet::testing::shows_text;

    const Rect& button = bar.back_button.rect;
    EXPECT_TRUE(
        shows_text(shown, Rect{button.x + 3, button.y + 3, button.w - 6, button.h - 6}, L"Back to Action", black));
    const pf::Point middle{button.x + button.w / 2, button.y + button.h / 2};
    EXPECT_TRUE(Winlet::testing::tooltip_shows(
        Winlet::testing::tooltip_after_resting(shown, middle, pf::Point{area.x + 2, area.y - 20}),
        L"Show Dog Action Window"));
    EXPECT_FALSE(bar.back_button.has_flag(Winlet::Control::focusable));

    // A centred text starts where its extent, blanks included, puts it.
    const auto centred = [](const Rect& r, std::wstring_view text) {
        const pf::Size extent = text_extent_of(text);
        return pf::Point{r.x + (r.w - extent.w) / 2, r.y + (r.h - extent.h) / 2};
    };
    const std::wstring scroll = L"<--- Scrollable view @ 1 pixel = 1 encounter ---> ";
    ASSERT_LE(measured(scroll), bar.scroll_label.rect.w - 4) << "the test needs the whole scroll label shown";
    EXPECT_TRUE(shows_text(shown, bar.scroll_label.rect, scroll, black, centred(bar.scroll_label.rect, scroll)));
    EXPECT_TRUE(shows_text(shown, bar.reason_label.rect, L"Reason for last change:", black));

    const std::pair<const BottomInfoBar::ColorKeyPane*, std::pair<Rgb, std::wstring>> keys[] = {
        {&bar.newborn_key, {Rgb{0, 255, 0}, L"newborn dogs"}},
        {&bar.fight_key, {Rgb{255, 0, 0}, L"killed in fight"}},
        {&bar.old_age_key, {Rgb{125, 0, 80}, L"died of old age"}},
    };
    for (const auto& [key, expected] : keys) {
        SCOPED_TRACE(std::string(expected.second.begin(), expected.second.end()));
        const Rect& r = key->rect;
        const int right = r.x + r.h - 7;  // the swatch's last column
        EXPECT_EQ(at((r.x + 6 + right) / 2, r.y + r.h / 2), expected.first);
        EXPECT_TRUE(shows_text(shown, Rect{right + 2, r.y, r.x + r.w - right - 2, r.h}, expected.second, black));
    }
}

TEST_F(InfoBarsTest, BottomBarLaysItsPartsOutFromRightToLeft) {
    BottomInfoBar& bar = make<BottomInfoBar>();
    const Rect area{0, 100, 1000, 30};
    show([&](Winlet::Canvas& canvas, HostWindow& host) { bar.paint_child(canvas, area, &host); });

    const std::int32_t b = Winlet::standard_label_size().w;
    const std::int32_t h = area.h;
    std::int32_t rest = area.w - (b + 25);
    EXPECT_EQ(box(bar.back_button.rect), box(Rect{rest, 103, b, 24}));
    const std::pair<const Winlet::Pane*, std::int32_t> parts[] = {
        {&bar.old_age_key, measured(L"died of old age") + 2 * h},
        {&bar.fight_key, measured(L"killed in fight") + 2 * h},
        {&bar.newborn_key, measured(L"newborn dogs") + 2 * h},
        {&bar.reason_label, measured(L"Reason for last change:") + 5},
    };
    for (const auto& [part, width] : parts) {
        rest -= width;
        EXPECT_EQ(box(part->rect), box(Rect{rest, 100, width, h}));
    }
    EXPECT_EQ(box(bar.scroll_label.rect), box(Rect{0, 100, rest, h}));
    ASSERT_GT(rest, 100);

    // The whole bar is filled, the 25 px right of the button included; nothing outside it changes.
    for (const auto& [x, y] : {std::pair{0, 100}, {999, 129}, {0, 129}, {999, 100}, {990, 115}})
        EXPECT_EQ(at(x, y), pane_background) << x << "," << y;
    EXPECT_EQ(pixels_outside(area), 0);
    // The scroll text is centred in what is left, the reason text inside its own part.
    const std::pair<int, int> scroll = ink_columns(Rect{0, 100, rest, h});
    ASSERT_GE(scroll.first, 0);
    // A text that fits is centred up to where the font puts its ink within its extent; a cut one
    // shows its middle, up to the blank columns between glyphs at the cuts.
    const bool fits = measured(bar.scroll_label.text) <= rest - 4;
    if (fits)
        EXPECT_NEAR(scroll.first + scroll.second, rest - 1 + view_test::ink_offset_halves(bar.scroll_label.text), 2);
    else
        EXPECT_NEAR(scroll.first + scroll.second, rest, 4);
    const std::pair<int, int> reason = ink_columns(bar.reason_label.rect);
    EXPECT_GE(reason.first, bar.reason_label.rect.x);
    EXPECT_LT(reason.second, bar.reason_label.rect.x + bar.reason_label.rect.w);
}

struct SwatchCase {
    const char* name;
    int height;
};

TEST_F(InfoBarsTest, ColourKeysShowASwatchHMinus12WideAndHMinus8HighBeforeTheirLabel) {
    const SwatchCase cases[] = {{"30 high", 30}, {"21 high", 21}};
    for (const SwatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        BottomInfoBar& bar = make<BottomInfoBar>();
        const Rect area{0, 60, 1000, c.height};
        show([&](Winlet::Canvas& canvas, HostWindow& host) { bar.paint_child(canvas, area, &host); });
        for (const BottomInfoBar::ColorKeyPane* key : {&bar.newborn_key, &bar.fight_key, &bar.old_age_key}) {
            SCOPED_TRACE(std::string(key->label.begin(), key->label.end()));
            const int x = key->rect.x;
            const int y = key->rect.y;
            const int h = key->rect.h;
            const int right = x + h - 7;   // the swatch's last column
            const int bottom = y + h - 5;  // its last row
            const int mid_x = (x + 6 + right) / 2;
            const int mid_y = (y + 4 + bottom) / 2;
            EXPECT_EQ(right - (x + 6) + 1, h - 12);
            EXPECT_EQ(bottom - (y + 4) + 1, h - 8);
            // The outline in the context's pen (black), the key's colour inside, the pane around.
            for (const auto& [px, py] : {std::pair{x + 6, mid_y}, {right, mid_y}, {mid_x, y + 4}, {mid_x, bottom}})
                EXPECT_EQ(at(px, py), black) << px << "," << py;
            for (const auto& [px, py] : {std::pair{x + 7, y + 5}, {right - 1, bottom - 1}, {mid_x, mid_y}})
                EXPECT_EQ(at(px, py), key->colour) << px << "," << py;
            for (const auto& [px, py] :
                 {std::pair{x + 5, mid_y}, {right + 1, mid_y}, {mid_x, y + 3}, {mid_x, bottom + 1}})
                EXPECT_EQ(at(px, py), pane_background) << px << "," << py;
            // The label follows the swatch and stays inside the key.
            const std::pair<int, int> label = ink_columns(Rect{right + 2, y, x + key->rect.w - right - 2, h});
            ASSERT_GE(label.first, 0);
            EXPECT_LT(label.second, x + key->rect.w);
        }
    }
}

struct NarrowCase {
    const char* name;
    int width;
};

// Narrower than its fixed parts, the bar places them partly left of its own left edge: it draws
// only inside itself, on its full paints and when the button repaints on its own.
TEST_F(InfoBarsTest, ABottomBarNarrowerThanItsFixedPartsDrawsOnlyInsideItself) {
    const std::int32_t b = Winlet::standard_label_size().w;
    const NarrowCase cases[] = {
        {"room for the button only", b + 60},
        {"less than the button", b / 2},
        {"a few pixels", 3},
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        BottomInfoBar& bar = make<BottomInfoBar>();
        const Rect area{500, 100, c.width, 30};
        show([&](Winlet::Canvas& canvas, HostWindow& host) { bar.paint_child(canvas, area, &host); });
        EXPECT_EQ(pixels_outside(area), 0);
        EXPECT_EQ(at(area.x, area.y), pane_background);
        EXPECT_EQ(at(area.x + area.w - 1, area.y + area.h - 1), pane_background);
        EXPECT_LT(bar.scroll_label.rect.w, 0);

        const Rect& button = bar.back_button.rect;
        EXPECT_GE(button.x, area.x);
        EXPECT_LE(button.x + button.w, area.x + area.w);
        bar.back_button.invalidate(true);
        window->repaint_now();
        EXPECT_EQ(pixels_outside(area), 0) << "after the button repainted alone";
    }
}

// The caption is centred: its fixed opening lies where the text's width puts it, not at the bar's
// left end. A partial repaint leaves the strip under the opening alone only while the opening stays
// where the last paint drew it; a text that appears or moves is drawn whole, as a full paint draws it.
TEST_F(InfoBarsTest, TopBarLeavesTheOpeningAloneOnlyWhereTheLastPaintDrewIt) {
    const Rect area{0, 0, 700, 30};
    const std::wstring first = L"Full History view: all 20433186 encounters @ 1 pixel = 20433 encounters";
    const std::wstring same_width = L"Full History view: all 20433187 encounters @ 1 pixel = 20433 encounters";
    const std::wstring longer = L"Full History view: all 120433187 encounters @ 1 pixel = 20433 encounters";
    ASSERT_EQ(measured(first), measured(same_width)) << "the test needs digits of one width";
    const std::int32_t strip = measured(L"Full History view: all ");
    const auto opening_left = [&](const std::wstring& text) { return area.x + (area.w - measured(text)) / 2; };
    ASSERT_GT(opening_left(first), area.x + 20) << "the opening must lie away from the bar's left end";

    TopInfoBar bar;
    const auto repaint = [&](const std::wstring& text, bool full) {
        bar.caption.text = text;
        show([&, full](Winlet::Canvas& canvas, HostWindow&) {
            canvas.fill(area, marker);
            canvas.full = full;
            bar.paint(canvas, area);
        });
    };
    const auto shown = [&] { return picture(area); };
    // What a full paint of each text gives.
    std::vector<std::vector<Rgb>> full_paint;
    for (const std::wstring* text : {&first, &same_width, &longer}) {
        TopInfoBar fresh;
        fresh.caption.text = *text;
        show([&](Winlet::Canvas& canvas, HostWindow&) {
            canvas.full = true;
            fresh.paint(canvas, area);
        });
        full_paint.push_back(shown());
    }

    // Empty at first, as before the compressed view is full; the text then appears in a partial
    // repaint and is drawn whole.
    repaint(L"", true);
    repaint(first, false);
    EXPECT_EQ(shown(), full_paint[0]);
    EXPECT_EQ(box(bar.caption.rect), box(area));

    // The same opening at the same place: its strip keeps the last picture (here the marker), and
    // everything else is the new text's full paint.
    repaint(same_width, false);
    const std::int32_t left = opening_left(same_width);
    const std::vector<Rgb> seen = shown();
    int wrong = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            const std::size_t i = std::size_t(y - area.y) * std::size_t(area.w) + std::size_t(x - area.x);
            const Rgb expected = x >= left && x < left + strip ? marker : full_paint[1][i];
            if (seen[i] != expected && ++wrong <= 3) ADD_FAILURE() << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);

    // A digit more moves the opening to the left: the whole text is drawn again.
    repaint(longer, false);
    EXPECT_EQ(shown(), full_paint[2]);
    // A full paint draws everything, whatever the last paint did.
    repaint(longer, true);
    EXPECT_EQ(shown(), full_paint[2]);

    // After the partial paint the clip is whole again: the test's own fill reaches the strip.
    repaint(longer, false);
    bar.caption.text = longer;
    show([&](Winlet::Canvas& canvas, HostWindow&) {
        canvas.full = false;
        bar.paint(canvas, area);
        canvas.fill(Rect{left + 2, 2, 5, 5}, black);
    });
    EXPECT_EQ(at(left + 4, 4), black);
}

// Panes given an inverted area (a window too small for its fixed parts) draw nothing rather than
// a turned-round rectangle outside it.
TEST_F(InfoBarsTest, PanesWithoutRoomDrawNothing) {
    CentredTextPane text;
    text.text = L"Reason for last change:";
    EmptyPane empty;
    BottomInfoBar::ColorKeyPane key(Rgb{255, 0, 0}, L"killed in fight");
    show([&](Winlet::Canvas& canvas, HostWindow&) {
        text.paint(canvas, Rect{100, 100, -60, 30});
        empty.paint(canvas, Rect{300, 100, 25, -40});
        key.paint(canvas, Rect{500, 100, -80, 30});
    });
    EXPECT_EQ(pixels_outside(Rect{}), 0);
}

}  // namespace
}  // namespace history_test
