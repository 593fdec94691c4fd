// The key panes of the Dog Action diagram as pixels: the colour squares, the rings around the empty
// frames, the right pane's clip and the top pane's hint.

#include "dog_action/info_panes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "view_fixture.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace dog_action_test {
namespace {

using namespace Packlead::DogAction;
using Winlet::Rect;
using Winlet::Rgb;

constexpr Rgb black{0, 0, 0};
constexpr Rgb marker{200, 0, 200};

class InfoPanesTest : public PieceTest {
protected:
    // Opens a window of the given size that runs draw on every paint, on the window ground.
    const HostWindow& open(std::function<void(Winlet::Canvas&)> draw, int w = 800, int h = 500) {
        open_host(L"Keys", Rect{0, 0, w, h});
        show([draw = std::move(draw)](Winlet::Canvas& canvas, HostWindow&) { draw(canvas); });
        backend->pump();
        return *window.get();
    }
    // Text is black: its stems are the darkest pixels anywhere in the panes.
    static bool dark(Rgb p) { return std::max({p.red, p.green, p.blue}) < 100; }
    bool dark(int x, int y) const { return dark(at(x, y)); }
    // The leftmost and rightmost columns with text in a rectangle; (-1, -1) when there is none.
    std::pair<int, int> text_columns(const Rect& r) const {
        return columns_where(r, [](Rgb p) { return dark(p); });
    }
};

// Three lines of the desktop font are taller than the 45 px the colour keys were laid out for: the
// last line must still show in full inside the 60 px pane.
TEST_F(InfoPanesTest, ThreeLineCaptionsOfTheColourKeysAreNotCutOff) {
    const int line = text_extent_of(L"W").h;
    if (3 * line <= 45) GTEST_SKIP() << "three lines of this font (" << line << " px each) fit the 45 px";
    const Rect top{20, 30, 600, 60};
    open([&](Winlet::Canvas& canvas) { paint_top_info(canvas, top); });
    for (const int key : {0, 180}) {
        const std::pair<int, int> below = text_columns(Rect{top.x + key + 30, top.y + 48, 150, 12});
        EXPECT_GE(below.first, 0) << "no text below the old caption box of the key at " << key;
    }
}

struct ColourKeyCase {
    const char* name;
    bool top;    // else the bottom pane
    int offset;  // of the key from the pane's left edge
    Rgb colour;
};

TEST_F(InfoPanesTest, ColourKeysAreOutlinedSquaresOfTheirColourWithACaption) {
    const Rect top{20, 30, 600, 60};
    const Rect bottom{20, 120, 600, 60};
    open([&](Winlet::Canvas& canvas) {
        paint_top_info(canvas, top);
        paint_bottom_info(canvas, bottom);
    });
    const ColourKeyCase cases[] = {
        {"newbie packlead", true, 0, Rgb{250, 250, 250}},  {"fertile packlead", true, 180, Rgb{255, 0, 0}},
        {"dog or trooper", false, 0, Rgb{200, 200, 200}},  {"seasoned trooper", false, 180, Rgb{250, 250, 100}},
        {"super trooper", false, 360, Rgb{255, 180, 100}},
    };
    for (const ColourKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect& pane = c.top ? top : bottom;
        const int x = pane.x + c.offset;
        const int y = pane.y;
        // The square covers (x + 5, y + 5) to (x + 24, y + 24): pen outline, colour inside.
        for (const auto& [px, py] : {std::pair{x + 15, y + 15}, {x + 6, y + 6}, {x + 23, y + 23}})
            EXPECT_EQ(at(px, py), c.colour) << px << "," << py;
        for (const auto& [px, py] : {std::pair{x + 5, y + 15}, {x + 24, y + 15}, {x + 15, y + 5}, {x + 15, y + 24}})
            EXPECT_EQ(at(px, py), black) << px << "," << py;
        for (const auto& [px, py] : {std::pair{x + 4, y + 15}, {x + 25, y + 15}, {x + 15, y + 4}, {x + 15, y + 25}})
            EXPECT_EQ(at(px, py), pane_background) << px << "," << py;
        // The caption starts right of the square.
        const std::pair<int, int> caption = text_columns(Rect{x + 26, y + 3, 154, 45});
        EXPECT_GE(caption.first, x + 30);
    }
    // Both panes are filled out to their corners.
    for (const Rect& pane : {top, bottom})
        for (const auto& [px, py] : {std::pair{pane.x, pane.y}, {pane.x + pane.w - 1, pane.y + pane.h - 1}})
            EXPECT_EQ(at(px, py), pane_background) << px << "," << py;
}

struct DecalKeyCase {
    const char* name;
    int offset;  // of the key from the pane's top
    Rgb ring;
    bool letter;
};

TEST_F(InfoPanesTest, DecalKeysRingAnEmptyFrame) {
    const Rect pane{600, 0, 160, 420};
    open([&](Winlet::Canvas& canvas) { paint_right_info(canvas, pane); });
    const DecalKeyCase cases[] = {
        {"proposer", 50, Rgb{0, 255, 0}, true},       {"replier", 95, Rgb{0, 255, 0}, true},
        {"victor", 185, Rgb{0, 0, 255}, false},       {"defeated", 230, Rgb{255, 0, 0}, false},
        {"new born", 300, Rgb{255, 255, 255}, false}, {"old age", 345, Rgb{125, 0, 80}, false},
    };
    for (const DecalKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int x = pane.x + 15;
        const int y = pane.y + c.offset;
        // The ring: the disc from (x - 5, y - 5) to (x + 35, y + 35) outside the frame.
        for (const auto& [px, py] :
             {std::pair{x, y + 15}, {x + 15, y}, {x + 29, y + 15}, {x + 15, y + 29}, {x + 4, y + 4}, {x + 25, y + 25}})
            EXPECT_EQ(at(px, py), c.ring) << px << "," << py;
        EXPECT_EQ(at(x - 4, y - 4), pane_background) << "outside the disc";
        // The frame: the pen's outline, and inside it the pane's background and the letter only.
        for (const auto& [px, py] : {std::pair{x + 5, y + 15}, {x + 24, y + 15}, {x + 15, y + 5}, {x + 15, y + 24}})
            EXPECT_EQ(at(px, py), black) << px << "," << py;
        int letter_pixels = 0;
        for (int py = y + 6; py < y + 24; ++py)
            for (int px = x + 6; px < x + 24; ++px) {
                if (dark(px, py)) {
                    ++letter_pixels;
                } else if (!c.letter) {
                    ASSERT_EQ(at(px, py), pane_background) << px << "," << py;
                }
            }
        EXPECT_EQ(letter_pixels > 0, c.letter);
        EXPECT_EQ(at(x + 6, y + 6), pane_background);
        // The caption right of the ring.
        EXPECT_GE(text_columns(Rect{x + 36, y, 150, 45}).first, x + 40);
    }
}

TEST_F(InfoPanesTest, KeysReturnTheNextPlaceAndGiveTheClipBack) {
    std::int32_t next_x = 0;
    std::int32_t next_y = 0;
    open([&](Winlet::Canvas& canvas) {
        next_y = draw_decal_key(canvas, 10, 10, L"Proposer.", Rgb{0, 255, 0}, L"P");
        next_x = draw_colour_key(canvas, 10, 100, L"dog", Rgb{200, 200, 200});
        // Drawn after the key over its frame: the frame is part of the clip again.
        canvas.fill(Rect{16, 16, 18, 18}, marker);
    });
    EXPECT_EQ(next_y, 55);
    EXPECT_EQ(next_x, 190);
    EXPECT_EQ(at(25, 25), marker);
    EXPECT_EQ(at(16, 16), marker);
}

TEST_F(InfoPanesTest, RightPaneClipsItsLowestKeysAndTheTextsAtItsRightEdge) {
    // 60 px wide and 300 px tall: "Current encounter" runs past the edge, and the keys from the
    // new-born one on do not fit.
    const Rect pane{600, 0, 60, 300};
    const Rect after{700, 400, 20, 20};
    open([&](Winlet::Canvas& canvas) {
        paint_right_info(canvas, pane);
        canvas.fill(after, marker);  // the clip is gone again after the pane
    });
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 800; ++x) {
            if (pane.x <= x && x < pane.x + pane.w && pane.y <= y && y < pane.y + pane.h) continue;
            const bool in_marker = after.x <= x && x < after.x + after.w && after.y <= y && y < after.y + after.h;
            ASSERT_EQ(at(x, y), in_marker ? marker : window_background) << x << "," << y;
        }
    // The heading reaches the pane's last columns, so the clip is what stops it (the column at the
    // edge may fall between two glyphs, which leave up to two blank columns between them).
    EXPECT_GE(text_columns(Rect{615, 25, 45, 20}).second, pane.x + pane.w - 3);
    // The defeated key still fits; the new-born key's ring is cut at the pane's bottom.
    EXPECT_EQ(at(630, 230), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(630, 299), (Rgb{255, 255, 255}));
}

struct HintCase {
    const char* name;
    int pane_width;
    bool shown;
};

class TopPaneHintTest : public InfoPanesTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(TopPaneHintTest, HintIsCentredRightOfTheKeysAndStaysInsideThePane) {
    const HintCase& c = GetParam();
    const Rect pane{0, 20, c.pane_width, 60};
    open([&](Winlet::Canvas& canvas) { paint_top_info(canvas, pane); }, 1200, 200);
    // The hint's box starts 5 px right of the second key, at x 365.
    const int clear_from = std::max(pane.w, 365);
    for (int y = 0; y < 200; ++y)
        for (int x = clear_from; x < 1200; ++x)
            ASSERT_EQ(at(x, y), window_background) << x << "," << y;
    const std::pair<int, int> hint = text_columns(Rect{361, pane.y, 1200 - 361, pane.h});
    if (!c.shown) {
        EXPECT_EQ(hint.first, -1);
        return;
    }
    ASSERT_GE(hint.first, 367);
    EXPECT_LE(hint.second, pane.w - 3);
    // Centred in the box from 365 to the pane's right edge, less the two pixels kept on each side:
    // a hint that fits up to where the font puts the ink within the text's extent, a cut one
    // showing its middle up to the blank columns between glyphs at the cuts.
    const std::wstring_view text = L"Click on a dog to see and follow its status.";
    const bool fits = text_extent_of(text).w <= pane.w - 365 - 4;
    const int middle_halves = hint.first + hint.second;
    if (fits)
        EXPECT_NEAR(middle_halves, 365 + pane.w - 1 + view_test::ink_offset_halves(text), 2);
    else
        EXPECT_NEAR(middle_halves, 365 + pane.w - 1, 8);
}

INSTANTIATE_TEST_SUITE_P(Widths, TopPaneHintTest,
                         ::testing::Values(HintCase{"no_room", 300, false}, HintCase{"just_the_keys", 365, false},
                                           HintCase{"cut_to_the_box", 500, true}, HintCase{"wide", 1000, true}),
                         [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dog_action_test
