// The cursor bar: its cursor and handle read as pixels, its caption until the scrolling view is full,
// and the drags on and off the handle.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram_host.h"

namespace history_test {
namespace {

constexpr int bar_width = 200;
constexpr Rgb bar_background{240, 240, 240};  // the default scheme's background

class CursorBarTest : public DiagramTest {
protected:
    // A log of one stretch of count outcomes (all the bar looks at is the count).
    static HistoryLog log_of(std::int32_t count) { return make_log({{39, count}}); }

    // Every pixel of the bar: white inside the cursor, grey in the rest of the handle, else background.
    static int wrong_pixels(const CursorBar& bar, const Rect& cursor, const Rect& handle) {
        int wrong = 0;
        const auto in = [](const Rect& r, int x, int y) {
            return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        };
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < bar_width; ++x) {
                const Rgb expected = in(cursor, x, y) ? white : in(handle, x, y) ? grey : bar_background;
                wrong += at(bar, x, y) == expected ? 0 : 1;
            }
        return wrong;
    }
};

TEST_F(CursorBarTest, CursorAndHandleMarkThePartTheScrollingViewShows) {
    struct Row {
        const char* name;
        std::int32_t count;
        bool following;
        std::int32_t right_edge;
        Rect cursor, handle;
        bool reports_following;
    };
    const std::vector<Row> rows = {
        // trunc(200 * 200 / 201) = 199 wide, right-aligned; its right end is past x + w - 1, so every
        // paint reports following again.
        {"one encounter more than the bar is wide", 201, true, 0, {1, 1, 199, 23}, {0, 0, 201, 25}, true},
        {"a quarter of the history, at 600 of 1000", 1000, false, 600, {80, 1, 40, 23}, {79, 0, 42, 25}, false},
        // The cursor rounds down to nothing and is drawn one pixel wide in a 40-pixel handle.
        {"a very long history, at its middle", 10000000, false, 5000000, {100, 1, 1, 23}, {80, 0, 40, 25}, false},
        // Its one pixel stays on the bar's last column; the handle is centred on it.
        {"a very long history, following", 10000000, true, 0, {199, 1, 1, 23}, {179, 0, 40, 25}, true},
    };
    for (const Row& row : rows) {
        HistoryLog log = log_of(row.count);
        DiagramHost& host = open(log, bar_width, 40);
        CursorBar& bar = host.cursor_bar;
        host.scrolling_view.follow_live = row.following;
        host.scrolling_view.right_edge = row.right_edge;
        for (int paint = 0; paint < 2; ++paint) {
            host.notices.clear();
            repaint(host, bar);
            EXPECT_EQ(box(bar.cursor), box(row.cursor)) << row.name;
            EXPECT_EQ(box(bar.handle), box(row.handle)) << row.name;
            EXPECT_EQ(follow_reports(host),
                      row.reports_following ? std::vector<std::int32_t>{1} : std::vector<std::int32_t>{})
                << row.name;
        }
        EXPECT_EQ(wrong_pixels(bar, row.cursor, row.handle), 0) << row.name;
        EXPECT_EQ(bar.text, L"") << row.name;
    }
}

// Around width squared encounters the cursor's share rounds down to nothing: whatever the width and
// the length, the cursor stays on the bar, at its right end while following.
TEST_F(CursorBarTest, TheCursorStaysOnTheBarPastWidthSquaredEncounters) {
    for (const std::int32_t width : {41, 200, 910}) {
        const std::int64_t square = std::int64_t(width) * width;
        for (const std::int64_t count : {square - 1, square, square + 1, square + width, 2 * square, 2000 * square}) {
            if (count > 2000000000) continue;
            SCOPED_TRACE("width " + std::to_string(width) + ", " + std::to_string(count) + " encounters");
            HistoryLog log = log_of(std::int32_t(count));
            DiagramHost& host = open(log, width, 40);
            CursorBar& bar = host.cursor_bar;
            host.scrolling_view.follow_live = true;
            repaint(host, bar);
            const std::int32_t share = std::int32_t(double(width) * width / double(count));
            EXPECT_EQ(bar.cursor.w, share == 0 ? 1 : share);
            EXPECT_EQ(bar.cursor.x + bar.cursor.w, width) << "the cursor ends at the bar's right end";
            EXPECT_EQ(at(bar, width - 1, 12), white);
        }
    }
}

TEST_F(CursorBarTest, ShowsItsCaptionUntilTheScrollingViewIsFull) {
    HistoryLog log = log_of(bar_width);
    DiagramHost& host = open(log, bar_width, 40);
    CursorBar& bar = host.cursor_bar;
    EXPECT_EQ(bar.text, L"Upper view and scrolling will activate when the lower view is full");
    EXPECT_GT(wrong_pixels(bar, Rect{}, Rect{}), 50);  // the caption's letters

    log = log_of(bar_width + 1);
    repaint(host, bar);
    EXPECT_EQ(bar.text, L"");
    EXPECT_EQ(wrong_pixels(bar, Rect{1, 1, 199, 23}, Rect{0, 0, 201, 25}), 0);

    // A new run: the caption is gone for good, and nothing of the old cursor stays on the bar.
    log = log_of(5);
    repaint(host, bar);
    EXPECT_EQ(bar.text, L"");
    EXPECT_EQ(wrong_pixels(bar, Rect{}, Rect{}), 0);
    EXPECT_EQ(box(bar.handle), box(Rect{}));
}

TEST_F(CursorBarTest, DraggingTheHandleMovesTheScrollingViewWithinTheHistory) {
    HistoryLog log = log_of(1000);
    DiagramHost& host = open(log, bar_width, 40);
    CursorBar& bar = host.cursor_bar;
    ScrollingHistoryDiagram& view = host.scrolling_view;
    view.follow_live = false;
    view.right_edge = 600;
    repaint(host, bar);  // cursor (80, 1, 40, 23) in the handle (79, 0, 42, 25)

    // A press on the handle stops a fling of the scrolling view.
    view.fling_timer.start(0);
    host.notices.clear();
    press_at(host, bar, 100, 12);  // 20 pixels left of the cursor's right end
    EXPECT_TRUE(bar.dragging);
    EXPECT_FALSE(view.fling_timer.running);
    struct Row {
        int x;
        std::int32_t right_edge;
    };
    // The right edge is trunc((20 + x) / 200 * 1000), kept between the bar's width (the first full
    // page) and count - 1.
    const std::vector<Row> rows = {{110, 650}, {30, 250}, {-50, bar_width}, {-400, bar_width}, {179, 995}, {400, 999}};
    for (const Row& row : rows) {
        move_to(host, bar, row.x, 12);
        EXPECT_EQ(view.right_edge, row.right_edge) << "to " << row.x;
        EXPECT_FALSE(view.follow_live) << "to " << row.x;
    }
    // At count - 1 the cursor ends at the bar's last column, not past it: the view stays positioned.
    EXPECT_EQ(bar.cursor.x + bar.cursor.w, bar_width - 1);
    EXPECT_FALSE(view.follow_live);
    EXPECT_EQ(follow_reports(host), std::vector<std::int32_t>(rows.size(), 0));

    // Released outside the bar, the release does not reach it; the next press, off the handle, still
    // starts no handle drag.
    backend->release();
    press_at(host, bar, 20, 12);
    EXPECT_FALSE(bar.dragging);
    move_to(host, bar, 25, 12);
    EXPECT_TRUE(view.follow_live);
    EXPECT_EQ(view.right_edge, 999);
    backend->release();
}

TEST_F(CursorBarTest, DraggingElsewhereOnTheBarSwitchesToFollowing) {
    HistoryLog log = log_of(1000);
    DiagramHost& host = open(log, bar_width, 40);
    CursorBar& bar = host.cursor_bar;
    ScrollingHistoryDiagram& view = host.scrolling_view;
    view.follow_live = false;
    view.right_edge = 600;
    repaint(host, bar);
    host.notices.clear();
    press_at(host, bar, 20, 12);
    EXPECT_FALSE(bar.dragging);
    move_to(host, bar, 30, 12);
    EXPECT_TRUE(view.follow_live);
    EXPECT_EQ(view.right_edge, 600);
    EXPECT_EQ(follow_reports(host), (std::vector<std::int32_t>{0, 1}));
    backend->release();
    EXPECT_FALSE(bar.dragging);
    // Following, the cursor sits at the bar's right end.
    repaint(host, bar);
    EXPECT_EQ(bar.cursor.x, bar_width - 40);
}

}  // namespace
}  // namespace history_test
