// The scrolling history view on the headless backend: its step chart read as pixels, the incremental
// repaint against a full redraw, and the drag, release and fling with their edge cases.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "diagram_host.h"

namespace history_test {
namespace {

using Packlead::DogModel;

constexpr int view_width = 120;
constexpr int view_height = 60;

// A long log with stretches of many lengths, populations and reasons, so that every move of the view
// meets record boundaries at all sorts of places.
HistoryLog long_log() {
    const int spans[] = {1, 2, 3, 5, 8, 1, 13, 4, 1, 7, 21, 2};
    const int reasons[] = {6, 4, 3, 5, 0, 2, 1};
    std::vector<Stretch> stretches;
    for (int k = 0; k < 1500; ++k)
        stretches.push_back({30 + (k * 7) % 25, spans[k % 12], reasons[k % 7]});
    return make_log(stretches);
}

// The columns in which two pictures of a view differ; other_shift compares column c of a with column
// c + other_shift of b. Only the columns from first to last (inclusive) are compared.
std::vector<int> differing_columns(const std::vector<Rgb>& a, const std::vector<Rgb>& b, int w, int h, int first,
                                   int last, int other_shift = 0) {
    std::vector<int> columns;
    for (int x = first; x <= last; ++x)
        for (int y = 0; y < h; ++y)
            if (a[std::size_t(y * w + x)] != b[std::size_t(y * w + x + other_shift)]) {
                columns.push_back(x);
                break;
            }
    return columns;
}

class ScrollingViewTest : public DiagramTest {
protected:
    // Puts the view at a position of its own, drawn in full.
    static void place(DiagramHost& host, std::int32_t right_edge) {
        ScrollingHistoryDiagram& view = host.scrolling_view;
        view.follow_live = false;
        view.right_edge = right_edge;
        view.drawn_right_edge = 0;
        repaint(host, view);
    }
    // What a full redraw at the view's right edge shows when its search for the record at the right
    // edge starts from hint; drawn by a second host, and the log's hint put back afterwards.
    std::vector<Rgb> full_redraw(HistoryLog& log, const ScrollingHistoryDiagram& like, std::int32_t hint) {
        const std::int32_t kept = log.lookup_hint;
        if (!reference) reference = &open(log, view_width, view_height);
        reference->scale_control.range = like.scale_control->range;
        log.lookup_hint = hint;
        place(*reference, like.right_edge);
        log.lookup_hint = kept;
        return picture(reference->scrolling_view);
    }

    DiagramHost* reference = nullptr;
};

TEST_F(ScrollingViewTest, ShortLogIsRightAlignedInTheColoursOfItsReasons) {
    HistoryLog log = make_log({{39, 3, 0}, {38, 2, 4}, {37, 4, 3}, {38, 1, 6}, {36, 2, 5}, {40, 3, 2}, {41, 2, 1}});
    DiagramHost& host = open(log, view_width, 100);
    const ScrollingHistoryDiagram& view = host.scrolling_view;
    EXPECT_TRUE(view.follow_live);
    EXPECT_EQ(view.right_edge, 17);

    // The newest record ends at the next-to-last column, the older ones follow to its left; the top of
    // a step is 100 - trunc(population * 100 / 110).
    struct Step {
        int first, last;
        Rgb colour;
        int top;
    };
    const Step steps[] = {
        {102, 104, green, 65},   // 39, the first record of a run (no change)
        {105, 106, red, 66},     // 38, killed in a fight
        {107, 110, purple, 67},  // 37, died of old age (dog A)
        {111, 111, green, 66},   // 38, births
        {112, 113, purple, 68},  // 36, died of old age (dog B)
        {114, 116, red, 64},     // 40, reason 2 counts as a fight
        {117, 118, green, 63},   // 41, boss change
    };
    for (const Step& s : steps)
        for (int x = s.first; x <= s.last; ++x) {
            EXPECT_EQ(at(view, x, s.top), s.colour) << "column " << x;
            EXPECT_EQ(at(view, x, 99), s.colour) << "column " << x;
            EXPECT_NE(at(view, x, s.top - 1), s.colour) << "column " << x;
        }
    for (int x : {0, 101, 119})
        EXPECT_EQ(at(view, x, 99), background) << "column " << x;

    // Guide lines every 10, those at multiples of 50 two rows thick; the line of 0 lies below the view.
    const std::set<int> guide_rows = {10, 11, 19, 28, 37, 46, 55, 56, 64, 73, 82, 91};
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(at(view, 0, y), guide_rows.count(y) ? guide : background) << "row " << y;
    // Above a step the lines go on; the step covers them.
    EXPECT_EQ(at(view, 103, 46), guide);
    EXPECT_EQ(at(view, 103, 64), guide);
    EXPECT_EQ(at(view, 103, 73), green);
}

TEST_F(ScrollingViewTest, GuideLinesForLargeRangesAreTheLinesOfEveryValue) {
    HistoryLog log;
    DiagramHost& host = open(log, view_width, view_height);
    const ScrollingHistoryDiagram& view = host.scrolling_view;
    // Beyond about 20 values per row the rows are walked instead of the values; 1e12 would take
    // 1e11 lines one by one.
    for (double range : {60.0, 110.0, 215.6, 1200.0, 1300.0, 7777.0, 1e12}) {
        std::set<int> rows;
        if (range < 1e6) {
            const double scale = view_height / range;
            for (int v = 0; v < range; v += 10) {
                const int row = view_height - int(std::trunc(v * scale));
                rows.insert(row);
                if (v % 50 == 0) rows.insert(row + 1);
            }
        } else {
            for (int y = 1; y < view_height; ++y)
                rows.insert(y);
        }
        host.scale_control.range = range;
        repaint(host, host.scrolling_view);
        for (int y = 0; y < view_height; ++y)
            EXPECT_EQ(at(view, 7, y), rows.count(y) ? guide : background) << "range " << range << ", row " << y;
    }
}

// Moves back by less than the width give exactly the picture of a full redraw at the new position.
// A move forward shifts the picture left and draws the new strip as a full redraw does; the shifted
// part then equals a full redraw only where the record at the right edge ends as far past the edge as
// the one before it did (a full redraw lines all records up at the end of the record holding the right
// edge).
TEST_F(ScrollingViewTest, SmallMovesBothWaysAgainstAFullRedraw) {
    HistoryLog log = long_log();
    DiagramHost& host = open(log, view_width, view_height);
    ScrollingHistoryDiagram& view = host.scrolling_view;
    const auto end_of = [&](std::size_t k) {
        const HistoryRecord& r = log.records[k];
        return r.first_step + r.span - 1;
    };
    struct Row {
        const char* name;
        std::int32_t start;
        std::vector<int> moves;
    };
    const std::vector<Row> rows = {
        {"single columns back", 3000, {-1, -1, -1, -1, -1, -1, -1}},
        {"a few columns back", 5000, {-3, -7, -12, -2, -20}},
        {"back by nearly the width", 4000, {-119, -100, -60}},
        {"back and forth", 6000, {-5, 5, -5, 2, -9, 30, -30, 1, -1}},
        {"forward", 2500, {1, 1, 4, 20, 50, 119}},
        {"forward, then back past the old position", 7000, {10, 10, -40}},
        // From the last encounter of a record to the last encounters of later ones (all at least two
        // outcomes long, so that the search finds them): the records stay lined up.
        {"forward from record end to record end",
         end_of(700),
         {end_of(702) - end_of(700), end_of(703) - end_of(702), end_of(705) - end_of(703), end_of(706) - end_of(705)}},
    };
    int exact_forward = 0, shifted_forward = 0;
    for (const Row& row : rows) {
        place(host, row.start);
        for (std::size_t k = 0; k < row.moves.size(); ++k) {
            const int move = row.moves[k];
            const std::string where = std::string(row.name) + ", move " + std::to_string(k + 1);
            const std::vector<Rgb> before = picture(view);
            const std::int32_t end_before = view.drawn_record_end;
            const std::int32_t hint = log.lookup_hint;
            view.right_edge += move;
            repaint(host, view);
            const std::vector<Rgb> after = picture(view);
            const std::vector<Rgb> full = full_redraw(log, view, hint);
            const int last = view_width - 1;
            if (move < 0) {
                EXPECT_EQ(differing_columns(after, full, view_width, view_height, 0, last), std::vector<int>{})
                    << where;
                continue;
            }
            // The new strip, and the background column at the right edge, as in a full redraw.
            EXPECT_EQ(differing_columns(after, full, view_width, view_height, last - move, last), std::vector<int>{})
                << where;
            // The rest is the old picture, moved left.
            EXPECT_EQ(differing_columns(after, before, view_width, view_height, 0, last - move - 1, move),
                      std::vector<int>{})
                << where;
            if (end_before >= 0 && reference->scrolling_view.drawn_record_end == end_before + move) {
                ++exact_forward;
                EXPECT_EQ(differing_columns(after, full, view_width, view_height, 0, last), std::vector<int>{})
                    << where;
            } else {
                ++shifted_forward;
            }
        }
    }
    // Both kinds of forward moves were met.
    EXPECT_GT(exact_forward, 0);
    EXPECT_GT(shifted_forward, 0);
}

// While following, every repaint moves the view on by the one new encounter. The search for the
// newest encounter starts at the record the previous repaint drew and walks forward; where the
// newest encounter is the first of a new record, that walk takes it for the end of the record before
// (the search counts the step where a record begins to the one before). So each new record starts
// one column later than in a full redraw: the picture is a full redraw moved one column right.
TEST_F(ScrollingViewTest, FollowingOneEncounterAtATimeLagsAFullRedrawByOneColumn) {
    DogModel model(218);
    for (int i = 0; i < 5000; ++i)
        model.step();
    DiagramHost& host = open(model.history, view_width, view_height);
    ScrollingHistoryDiagram& view = host.scrolling_view;
    for (int i = 0; i < 3 * view_width; ++i) {
        model.step();
        repaint(host, view);
        ASSERT_EQ(view.right_edge, model.history.applied_count);
    }
    const std::vector<Rgb> following = picture(view);
    // A full redraw whose search finds the newest encounter in the newest record.
    const std::vector<Rgb> full = full_redraw(model.history, view, std::int32_t(model.history.records.size()) - 1);
    const int last = view_width - 1;
    EXPECT_EQ(differing_columns(following, full, view_width, view_height, 1, last - 1, -1), std::vector<int>{});
    EXPECT_EQ(differing_columns(following, full, view_width, view_height, last, last), std::vector<int>{});
    EXPECT_NE(differing_columns(following, full, view_width, view_height, 0, last), std::vector<int>{});
}

TEST_F(ScrollingViewTest, ShiftsThePictureWhenItMovesAndDrawsItAnewForANewRange) {
    // The view paints into its own back buffer here, where the test can mark it.
    Winlet::DisplaySystem::instance().buffers_in_place = false;
    HistoryLog log = long_log();
    DiagramHost& host = open(log, view_width, view_height);
    ScrollingHistoryDiagram& view = host.scrolling_view;
    // Between the last encounters of two records (of 8 and 5 outcomes): the picture moves by the span
    // of the newer one.
    const HistoryRecord& record = log.records[604];
    const std::int32_t end = record.first_step + record.span - 1;
    const std::int32_t before = record.first_step - 1;
    place(host, end);
    const pf::DcHandle dc = view.buffer->parms->dc;
    const pf::ColorRef mark = pf::rgb(255, 0, 255);
    // The bottom row, which every step covers (the rows above the highest step are left in place).
    const int row = view_height - 1;

    // Nothing moved and nothing asks for a full redraw: nothing is drawn.
    pf::set_pixel(dc, 60, row, mark);
    Winlet::Canvas canvas;
    view.buffer->attach(canvas);
    view.paint(canvas, canvas.area);
    EXPECT_EQ(pf::get_pixel(dc, 60, row), mark);

    view.right_edge = before;
    repaint(host, view);
    EXPECT_EQ(pf::get_pixel(dc, 60 + record.span, row), mark);
    view.right_edge = end;
    repaint(host, view);
    EXPECT_EQ(pf::get_pixel(dc, 60, row), mark);

    host.scale_control.range = 150.0;
    repaint(host, view);
    EXPECT_NE(pf::get_pixel(dc, 60, row), mark);
    EXPECT_EQ(picture(view), full_redraw(log, view, log.lookup_hint));
}

class DragTest : public ScrollingViewTest {
protected:
    void SetUp() override {
        ScrollingViewTest::SetUp();
        log = long_log();
        host = &open(log, view_width, view_height);
    }
    ScrollingHistoryDiagram& view() { return host->scrolling_view; }
    // A press at x (in the view), moves with the button down to each of xs, and a release there.
    void drag(int from, const std::vector<int>& xs, bool release = true) {
        press_at(*host, view(), from, 30);
        for (int x : xs)
            move_to(*host, view(), x, 30);
        if (release) backend->release();
    }

    HistoryLog log;
    DiagramHost* host = nullptr;
};

TEST_F(DragTest, KeepsTheGrabbedEncounterUnderThePointer) {
    place(*host, 3000);
    host->notices.clear();
    drag(60, {70}, false);
    EXPECT_EQ(view().right_edge, 2990);
    EXPECT_EQ(view().drawn_right_edge, 2990);  // repainted at once
    move_to(*host, view(), 40, 30);
    EXPECT_EQ(view().right_edge, 3020);
    EXPECT_FALSE(view().follow_live);
    EXPECT_EQ(follow_reports(*host), (std::vector<std::int32_t>{0, 0}));
    backend->release();
}

TEST_F(DragTest, ReleaseFlingsOnlyAfterAMoveOfMoreThanOnePixel) {
    struct Row {
        const char* name;
        std::vector<int> moves;
        bool fling;
        int first_tick;  // how far the first tick moves the right edge
    };
    const std::vector<Row> rows = {
        {"press and release without a move", {}, false, 0},
        {"last move 1", {70, 71}, false, 0},
        {"last move -1", {50, 49}, false, 0},
        {"last move 2", {70, 72}, true, -2},
        {"last move -2", {50, 48}, true, 2},
        {"last move 5", {62, 67}, true, -5},
        {"released outside the view", {70, 75, 200}, false, 0},
    };
    for (const Row& row : rows) {
        place(*host, 3000);
        drag(60, row.moves);
        EXPECT_EQ(view().fling_timer.running, row.fling) << row.name;
        const std::int32_t edge = view().right_edge;
        backend->advance(1);
        EXPECT_EQ(view().right_edge, edge + row.first_tick) << row.name;
        backend->advance(200);
    }
}

TEST_F(DragTest, FlingSlowsDownByTheFactorPerTickAndStopsBelowThree) {
    place(*host, 3000);
    drag(60, {62, 67});  // speed 5: 5 * 0.992^63 is still 3.01, 5 * 0.992^64 is 2.99
    backend->advance(63);
    EXPECT_TRUE(view().fling_timer.running);
    const std::int32_t edge = view().right_edge;
    backend->advance(1);
    EXPECT_FALSE(view().fling_timer.running);
    EXPECT_EQ(view().right_edge, edge - 3);
    backend->advance(10);
    EXPECT_EQ(view().right_edge, edge - 3);
    // A press stops a fling at once.
    drag(60, {62, 67});
    EXPECT_TRUE(view().fling_timer.running);
    press_at(*host, view(), 60, 30);
    EXPECT_FALSE(view().fling_timer.running);
    backend->release();
}

TEST_F(DragTest, FlingStopsAtEitherEndWithoutFollowing) {
    const std::int32_t count = log.applied_count;
    struct Row {
        const char* name;
        std::int32_t start;
        std::vector<int> moves;
        std::int32_t end;
    };
    const std::vector<Row> rows = {
        {"towards older encounters", 300, {70, 80}, view_width},
        {"towards newer encounters", count - 100, {50, 40}, count - 1},
    };
    for (const Row& row : rows) {
        place(*host, row.start);
        drag(60, row.moves);
        ASSERT_TRUE(view().fling_timer.running) << row.name;
        host->notices.clear();
        std::int32_t furthest = view().right_edge;
        for (int tick = 0; tick < 400 && view().fling_timer.running; ++tick) {
            backend->advance(1);
            furthest =
                row.end < row.start ? std::min(furthest, view().right_edge) : std::max(furthest, view().right_edge);
        }
        EXPECT_FALSE(view().fling_timer.running) << row.name;
        EXPECT_EQ(view().right_edge, row.end) << row.name;
        EXPECT_EQ(furthest, row.end) << row.name;
        EXPECT_FALSE(view().follow_live) << row.name;
        EXPECT_EQ(follow_reports(*host), std::vector<std::int32_t>{}) << row.name;
    }
}

TEST_F(DragTest, DraggingPastEitherEndSwitchesToFollowing) {
    struct Row {
        const char* name;
        std::int32_t start;
        int to;
    };
    const std::vector<Row> rows = {
        {"past the newest encounter", log.applied_count - 5, 50},
        {"past the start of the history", view_width + 5, 70},
    };
    for (const Row& row : rows) {
        place(*host, row.start);
        host->notices.clear();
        drag(60, {row.to});
        EXPECT_TRUE(view().follow_live) << row.name;
        EXPECT_EQ(view().right_edge, row.start) << row.name;  // until the next live update
        EXPECT_EQ(follow_reports(*host), (std::vector<std::int32_t>{0, 1})) << row.name;
    }
}

TEST_F(DragTest, AShortLogKeepsFollowing) {
    HistoryLog short_log = make_log({{39, 30}, {40, 20}});
    DiagramHost& small = open(short_log, view_width, view_height);
    press_at(small, small.scrolling_view, 60, 30);
    move_to(small, small.scrolling_view, 70, 30);
    move_to(small, small.scrolling_view, 75, 30);
    backend->release();
    EXPECT_TRUE(small.scrolling_view.follow_live);
    EXPECT_EQ(follow_reports(small), (std::vector<std::int32_t>{0, 1, 0, 1}));
    repaint(small, small.scrolling_view);
    EXPECT_EQ(small.scrolling_view.right_edge, 50);
}

}  // namespace
}  // namespace history_test
