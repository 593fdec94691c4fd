// The scrolling view moves only the rows from its highest step down when it shifts its picture: over
// a history whose tall steps enter and leave the view, every picture it builds up, following and
// moved both ways, is the one it builds when every row is shifted.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagram_host.h"

namespace history_test {
namespace {

constexpr int view_width = 90;
constexpr int view_height = 50;

// Low stretches with a tall one now and then (taller than the range, too), so that the highest step
// in the view changes as it moves.
HistoryLog hilly_log() {
    const int spans[] = {1, 3, 2, 7, 1, 12, 4};
    const int reasons[] = {6, 4, 3, 5, 0, 2, 1};
    std::vector<Stretch> stretches;
    for (int k = 0; k < 900; ++k) {
        const int population = k % 37 == 0 ? 120 + k % 50 : (k % 11 == 0 ? 60 : 5 + (k * 7) % 20);
        stretches.push_back({population, spans[k % 7], reasons[k % 7]});
    }
    return make_log(stretches);
}

class ScrollingShiftTest : public DiagramTest {};

TEST_F(ScrollingShiftTest, MovingOnlyTheRowsUnderTheHighestStepGivesTheSamePicture) {
    // Two copies of the log: the view's searches move the log's lookup hint.
    HistoryLog log = hilly_log();
    HistoryLog reference_log = log;
    DiagramHost& host = open(log, view_width, view_height);
    DiagramHost& reference = open(reference_log, view_width, view_height);
    ScrollingHistoryDiagram& view = host.scrolling_view;
    ScrollingHistoryDiagram& every_row = reference.scrolling_view;

    // Moves of the right edge: following one encounter at a time, jumps forward, single and larger
    // steps back, and a move past the width.
    std::vector<int> moves;
    for (int k = 0; k < 260; ++k)
        moves.push_back(1);
    for (int move : {5, 17, -1, -1, -3, -30, 2, 40, -12, 89, -88, 95, 1, 1, -2, 7})
        moves.push_back(move);
    for (int k = 0; k < 200; ++k)
        moves.push_back(k % 5 == 4 ? -2 : 3);

    int rows_kept = 0;
    int edge = 400;
    for (ScrollingHistoryDiagram* v : {&view, &every_row}) {
        v->follow_live = false;
        v->right_edge = edge;
    }
    repaint(host, view);
    repaint(reference, every_row);
    for (std::size_t k = 0; k < moves.size(); ++k) {
        edge += moves[k];
        view.right_edge = edge;
        every_row.right_edge = edge;
        if (view.tops_known && *std::min_element(view.column_tops.begin(), view.column_tops.end()) > 0) ++rows_kept;
        repaint(host, view);
        // The reference knows nothing of its steps, so it shifts every row.
        every_row.tops_known = false;
        repaint(reference, every_row);
        ASSERT_EQ(picture(view), picture(every_row)) << "move " << k + 1 << " to " << edge;
    }
    // The rows above the highest step were left in place at many of the moves, and not at all of them
    // (a tall step fills the view's height).
    EXPECT_GT(rows_kept, int(moves.size()) / 4);
    EXPECT_LT(rows_kept, int(moves.size()));
}

}  // namespace
}  // namespace history_test
