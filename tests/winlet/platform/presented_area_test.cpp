// A window DC shows only what its drawing changed: every drawing call notes the pixels it may have
// written, so that releasing the DC presents them (and a DC that drew nothing presents nothing),
// while the screen's picture stays the backing store's.

#include <functional>
#include <string>
#include <vector>

#include "tests/winlet/platform/recorder.h"

namespace Winlet::platform::testing {
namespace {

// A shown 120 x 90 window whose first paint is already done, so the presents a test counts come
// from its own drawing. The backend keeps the picture it has shown, to be compared with the
// backing store.
class PresentedArea : public Recorder {
protected:
    void SetUp() override {
        Recorder::SetUp();
        backend->keep_shown_pictures();
        main = make(L"main", ws_overlapped_window, nullptr, {0, 0, 120, 90});
        show_window(main, ShowCommand::show);
        backend->pump();
    }
    // Counts the pixels where the shown picture differs from the backing store. Zero proves that
    // no changed pixel was left out of a present, but not that the presented area was small. The
    // loop bounds repeat the window size from SetUp.
    int stale_pixels() const {
        int stale = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                stale += backend->shown_pixel(main, x, y) == backend->pixel(main, x, y) ? 0 : 1;
        return stale;
    }
    WindowHandle main = nullptr;
};

TEST_F(PresentedArea, EachDrawingCallIsShownWhereItDrew) {
    struct Case {
        const char* name;
        // A wide pen also marks pixels outside the coordinates of the shape, which the noted area
        // has to include.
        int pen_width;
        std::function<void(DcHandle)> draw;
    };
    const std::vector<Case> cases = {
        {"a filled rectangle", 1, [](DcHandle dc) { rectangle(dc, 70, 60, 110, 85); }},
        {"a pixel", 1, [](DcHandle dc) { set_pixel(dc, 117, 3, rgb(0, 0, 255)); }},
        {"a row", 1,
         [](DcHandle dc) {
             move_to(dc, 3, 80);
             line_to(dc, 100, 80);
         }},
        {"a slanted line", 1,
         [](DcHandle dc) {
             // Drawn from right to left, so the start has the larger x (110 against 40) and the
             // noted area cannot take the points as left and right in that order.
             move_to(dc, 110, 5);
             line_to(dc, 40, 70);
         }},
        {"a line leaving the window", 1,
         [](DcHandle dc) {
             move_to(dc, 60, 40);
             // Rising 340 over a run of 440, the line leaves through the top edge near x = 112, so
             // only part of its extent lies in the window.
             line_to(dc, 500, -300);
         }},
        {"a wide line", 3,
         [](DcHandle dc) {
             move_to(dc, 10, 10);
             line_to(dc, 50, 30);
         }},
        {"an ellipse", 1, [](DcHandle dc) { ellipse(dc, 80, 10, 115, 40); }},
        {"a wide-pen ellipse", 4, [](DcHandle dc) { ellipse(dc, 20, 50, 50, 80); }},
        {"a rounded rectangle", 2, [](DcHandle dc) { round_rect(dc, 5, 40, 45, 70, 12, 12); }},
        {"a wide-pen rectangle", 3, [](DcHandle dc) { rectangle(dc, 55, 5, 75, 30); }},
        {"opaque text", 1,
         [](DcHandle dc) {
             // Opaque mode also fills the background behind the glyphs, so more than the strokes
             // must be shown.
             set_bk_mode(dc, BackgroundMode::opaque);
             draw_text(dc, L"Shown", {30, 30, 90, 50}, dt_left);
         }},
        {"a copy within the window", 1, [](DcHandle dc) { bit_blt(dc, 60, 45, 50, 30, dc, 0, 0); }},
    };
    // The cases share one window and draw over each other. A pixel left stale stays so until a
    // later present covers it, so the first failing case is the one to look at.
    for (const Case& c : cases) {
        const int presents = backend->present_count(main);
        DcHandle dc = get_dc(main);
        PenHandle pen = create_pen(PenStyle::solid, c.pen_width, rgb(200, 0, 0));
        BrushHandle brush = create_solid_brush(rgb(0, 160, 0));
        PenHandle old_pen = select_object(dc, pen);
        BrushHandle old_brush = select_object(dc, brush);
        c.draw(dc);
        select_object(dc, old_pen);
        select_object(dc, old_brush);
        delete_object(pen);
        delete_object(brush);
        release_dc(main, dc);
        // One release makes one present, however many drawing calls came before it.
        EXPECT_EQ(backend->present_count(main), presents + 1) << c.name;
        EXPECT_EQ(stale_pixels(), 0) << c.name;
    }

    // A DC that draws nothing shows nothing.
    const int presents = backend->present_count(main);
    release_dc(main, get_dc(main));
    EXPECT_EQ(backend->present_count(main), presents);
}

// A paint shows what was invalid as the rectangles it was made of: two controls at opposite corners
// of a window do not show everything between them.
TEST_F(PresentedArea, APaintShowsWhatWasInvalidNotWhatLiesBetween) {
    const Bounds top_left{2, 3, 20, 15}, bottom_right{90, 70, 115, 88};
    invalidate_rect(main, &top_left, false);
    invalidate_rect(main, &bottom_right, false);
    // Counted after both invalidations, so the one present expected below belongs to the paint.
    const int presents = backend->present_count(main);
    update_window(main);
    ASSERT_EQ(backend->present_count(main), presents + 1);
    const std::vector<Bounds> shown = backend->last_presented(main);
    const auto covered = [&](int x, int y) {
        // Right and bottom are exclusive, as in the loops below.
        for (const Bounds& b : shown)
            if (b.left <= x && x < b.right && b.top <= y && y < b.bottom) return true;
        return false;
    };
    for (const Bounds& b : {top_left, bottom_right})
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                ASSERT_TRUE(covered(x, y)) << x << "," << y;
    // All three points lie in the box around both parts, (2, 3)-(115, 88), but in neither part:
    // one in the middle, one in each of the other two corners. Presenting that box as a whole
    // would fail here.
    EXPECT_FALSE(covered(55, 45));
    EXPECT_FALSE(covered(100, 10));
    EXPECT_FALSE(covered(10, 80));
}

}  // namespace
}  // namespace Winlet::platform::testing
