// The compressed history view: its segments of small hand-made logs, its two polylines read as
// pixels, when it draws nothing, the top bar's text, and what all three diagrams draw in areas too
// small for them.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "diagram_host.h"
#include "winlet/drawing/back_buffer.h"

namespace Packlead::PopulationHistory {
inline void PrintTo(const Segment& s, std::ostream* os) {
    *os << "{" << s.first_encounter << ", " << s.maximum << ", " << s.minimum << "}";
}
}  // namespace Packlead::PopulationHistory

namespace history_test {
namespace {

// Five stretches over 20 outcomes; the last one, still growing, is far above the others so that it
// would show if it were ever taken.
HistoryLog five_stretches() { return make_log({{10, 4}, {12, 3}, {8, 5}, {11, 2}, {99, 6}}); }

TEST_F(ViewTest, BuildSegmentsOfSmallLogs) {
    Packlead::PopulationHistory::GuiBits::ScaleControl scale;
    struct Row {
        const char* name;
        HistoryLog log;
        std::int32_t limit, width;
        std::vector<Segment> segments;
    };
    const std::vector<Row> rows = {
        // S = 19 / 4 = 4: every record completes a segment; the next one starts where the record
        // started plus its share beyond the completed segment.
        {"each record completes one segment",
         five_stretches(),
         20,
         4,
         {{0, 10, 10}, {2, 12, 10}, {7, 12, 8}, {10, 11, 8}}},
        // S = 6: the first record ends inside the first segment.
        {"a record ending inside a segment", five_stretches(), 20, 3, {{0, 12, 10}, {7, 12, 8}, {8, 11, 8}}},
        // S = 9: the third record spans the boundary at 9; the next segment starts at 8 + 4, and the
        // incomplete segment at the end is not made.
        {"a record spanning a segment boundary", five_stretches(), 20, 2, {{0, 12, 8}}},
        {"the limit ends the walk", five_stretches(), 8, 2, {{0, 10, 10}, {2, 12, 10}, {7, 12, 8}}},
        {"S below 1", five_stretches(), 20, 20, {}},
        {"no width", five_stretches(), 20, 0, {}},
        {"a negative width", five_stretches(), 20, -3, {}},
        {"one record", make_log({{39, 500}}), 500, 2, {}},
        {"no record", HistoryLog{}, 0, 2, {}},
    };
    for (const Row& row : rows) {
        CompressedHistoryDiagram view(&row.log, &scale);
        view.build_segments(row.limit, row.width);
        EXPECT_EQ(view.segments, row.segments) << row.name;
        // It appends: the segments of a second call follow those of the first.
        view.build_segments(row.limit, row.width);
        EXPECT_EQ(view.segments.size(), 2 * row.segments.size()) << row.name;
    }
}

TEST_F(ViewTest, CaptionTextStatesTheCompression) {
    Packlead::PopulationHistory::GuiBits::ScaleControl scale;
    const std::wstring start = L"Full History view: all ";
    const std::wstring middle = L" encounters: showing max. and min.  @  1 pixel = ";
    struct Row {
        std::int32_t count, width;
        std::wstring text;
    };
    const std::vector<Row> rows = {
        {99, 100, L""},
        {100, 100, start + L"101" + middle + L"1 encounters"},
        {9999, 100, start + L"10000" + middle + L"99 encounters"},
        {10000, 100, start + L"10001" + middle + L"100 encounters = more than 1 page"},
        {19999, 100, start + L"20000" + middle + L"199 encounters = more than 1 page"},
        {20000, 100, start + L"20001" + middle + L"200 encounters = more than 2 pages"},
        {1000000, 800, start + L"1000001" + middle + L"1250 encounters = more than 1 page"},
        {5000, 0, L""},
        {5000, -40, L""},
    };
    for (const Row& row : rows) {
        HistoryLog log;
        log.applied_count = row.count;
        CompressedHistoryDiagram view(&log, &scale);
        view.rect.w = row.width;
        EXPECT_EQ(view.caption_text(), row.text) << row.count << " in " << row.width;
    }
}

class CompressedViewTest : public DiagramTest {
protected:
    static HistoryLog varied_log(int stretches) {
        std::vector<Stretch> list;
        for (int k = 0; k < stretches; ++k)
            list.push_back({20 + (k * 13) % 60, 1 + (k * 7) % 23});
        return make_log(list);
    }
};

TEST_F(CompressedViewTest, DrawsTheLargestAndSmallestPopulationOfEachSegment) {
    HistoryLog log = varied_log(400);
    DiagramHost& host = open(log, 100, 40);
    const CompressedHistoryDiagram& view = host.compressed_view;
    ASSERT_GT(view.segments.size(), 80u);
    EXPECT_EQ(view.drawn_count, log.applied_count);

    const double scale = 70 / 110.0;
    const auto column = [&](const Segment& s) { return int(100.0 * s.first_encounter / log.applied_count); };
    const auto row = [&](std::int32_t population) { return 70 - int(population * scale); };
    // Each line ends where the next begins, so every point but the last of each polyline is drawn.
    for (std::size_t k = 0; k + 1 < view.segments.size(); ++k) {
        const Segment& s = view.segments[k];
        EXPECT_EQ(at(view, column(s), row(s.maximum)), olive) << "maximum of segment " << k;
        EXPECT_EQ(at(view, column(s), row(s.minimum)), olive) << "minimum of segment " << k;
    }
    // Nothing of the curves lies above the largest maximum.
    int highest = 70;
    for (const Segment& s : view.segments)
        highest = std::min(highest, row(s.maximum));
    for (int y = 0; y < highest; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_NE(at(view, x, y), olive) << x << ", " << y;
    // The guide line of 50 is two rows thick.
    EXPECT_EQ(at(view, 99, 70 - int(50 * scale)), guide);
    EXPECT_EQ(at(view, 99, 71 - int(50 * scale)), guide);
}

TEST_F(CompressedViewTest, DrawsNothingWhenNothingChanged) {
    HistoryLog log = varied_log(400);
    // The view paints into its own back buffer here, where the test can mark it.
    Winlet::DisplaySystem::instance().buffers_in_place = false;
    DiagramHost& host = open(log, 100, 40);
    CompressedHistoryDiagram& view = host.compressed_view;
    const pf::DcHandle dc = view.buffer->parms->dc;
    const pf::ColorRef mark = pf::rgb(255, 0, 255);
    const auto paint_alone = [&] {
        Winlet::Canvas canvas;
        view.buffer->attach(canvas);
        view.paint(canvas, canvas.area);
    };
    pf::set_pixel(dc, 5, 5, mark);
    paint_alone();
    EXPECT_EQ(pf::get_pixel(dc, 5, 5), mark);
    // The log grew by a stretch far above the rest: every column moves, drawn again.
    log.records.push_back({109, 30, 6, log.applied_count + 1});
    log.applied_count += 30;
    paint_alone();
    EXPECT_NE(pf::get_pixel(dc, 5, 5), mark);
    EXPECT_EQ(view.drawn_count, log.applied_count);

    // Without segments the count is not taken, so every request draws.
    HistoryLog short_log = make_log({{39, 40}, {40, 10}});
    DiagramHost& small = open(short_log, 100, 40);
    EXPECT_TRUE(small.compressed_view.segments.empty());
    EXPECT_EQ(small.compressed_view.drawn_count, 0);
}

// The view drawn again only between the points that moved, paint after paint while a log grows (new
// stretches, longer ones, the range changed now and then), is at every step the picture a full
// paint of the same log gives.
TEST_F(CompressedViewTest, EveryPictureBuiltUpIsTheFullPaintOfItsLog) {
    HistoryLog log = varied_log(150);
    DiagramHost& live = open(log, 120, 40);
    DiagramHost& full = open(log, 120, 40);
    std::uint32_t state = 99;
    const auto next = [&](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    const Rect area = live.compressed_area();
    for (int step = 0; step < 600; ++step) {
        if (next(3) == 0) {
            const std::int32_t population = std::int32_t(10 + next(100));
            const std::int32_t span = std::int32_t(1 + next(40));
            log.records.push_back({population, span, 6, log.applied_count + 1});
            log.applied_count += span;
        } else {
            const std::int32_t more = std::int32_t(1 + next(5));
            log.records.back().span += more;
            log.applied_count += more;
        }
        if (step % 97 == 50) {
            for (DiagramHost* host : {&live, &full})
                host->scale_control.range = step % 2 ? 90 : 110;
        }
        repaint(live, live.compressed_view);
        full.compressed_view.release_buffer();
        full.compressed_view.invalidate(true);
        full.repaint_now();
        int differ = 0;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x)
                differ += backend->pixel(live.handle(), x, y) != backend->pixel(full.handle(), x, y);
        ASSERT_EQ(differ, 0) << "at step " << step << ", " << log.applied_count << " outcomes";
    }
}

// Every diagram drawn straight into a larger image: nothing outside its area changes, whatever the
// area's size, and also when the curves and steps run far above it (a tiny range) or the cursor's
// handle reaches past the bar's left end.
TEST_F(CompressedViewTest, NoDiagramDrawsOutsideItsArea) {
    HistoryLog log = varied_log(400);
    Packlead::PopulationHistory::GuiBits::ScaleControl scale;
    CompressedHistoryDiagram compressed(&log, &scale);
    ScrollingHistoryDiagram scrolling(&log, nullptr, &scale);
    CursorBar cursor(&log, &scrolling);
    const pf::ColorRef mark = pf::rgb(255, 0, 255);
    const std::vector<Rect> areas = {{20, 20, 0, 50},   {20, 20, 50, 0},   {20, 20, -10, 50},
                                     {20, 20, 50, -10}, {20, 20, 120, 60}, {20, 20, 3, 1}};
    for (const double range : {110.0, 0.5}) {
        scale.range = range;
        for (const Rect& area : areas) {
            for (Winlet::Control* view : std::vector<Winlet::Control*>{&compressed, &cursor, &scrolling}) {
                Winlet::BackBuffer image;
                image.resize(200, 120);
                Winlet::Canvas canvas;
                image.attach(canvas);
                canvas.full = true;
                canvas.fill(canvas.area, Rgb{255, 0, 255});
                scrolling.follow_live = false;
                scrolling.right_edge = area.w > 0 ? area.w : 1;  // the first page: the handle reaches left
                scrolling.drawn_right_edge = 0;
                compressed.last_area = Rect{};
                view->rect = area;
                view->paint(canvas, area);
                int outside = 0, inside = 0;
                for (int y = 0; y < 120; ++y)
                    for (int x = 0; x < 200; ++x) {
                        const bool in = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
                        const bool changed = pf::get_pixel(image.parms->dc, x, y) != mark;
                        (in ? inside : outside) += changed ? 1 : 0;
                    }
                EXPECT_EQ(outside, 0) << "range " << range << ", area " << area.w << " x " << area.h;
                if (area.w > 3 && area.h > 3) {
                    EXPECT_GT(inside, 0) << "range " << range << ", area " << area.w << " x " << area.h;
                }
            }
        }
    }
}

}  // namespace
}  // namespace history_test
