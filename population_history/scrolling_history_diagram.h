#pragma once
// The large lower view of the history window: the population as a filled step chart at one pixel per
// encounter, each step coloured by the reason of the change, the newest encounter on the right. It
// follows the live feed or stays where a drag, a fling, the cursor bar or the "<<" button put it, and
// when it moves by less than its width it shifts its picture and draws only the uncovered strip.

#include <cstdint>
#include <vector>

#include "model/dog_model.h"
#include "population_history/scale_controls.h"
#include "winlet/toolkit/control.h"
#include "winlet/toolkit/timer_slot.h"

namespace Packlead::PopulationHistory {

// Sent to the root window when a view starts (detail 1) or stops (detail 0) following the live feed.
inline constexpr Winlet::NotifyCode follow_changed = 1001;

class CursorBar;

class ScrollingHistoryDiagram final : public Winlet::Control {
public:
    ScrollingHistoryDiagram(HistoryLog* history, CursorBar* cursor_bar, const GuiBits::ScaleControl* scale_control);
    ~ScrollingHistoryDiagram() override;

    // The area of the previous paint; a different area forces a full redraw.
    Winlet::Rect last_area;
    // The encounter under the pointer when the button went down.
    std::int32_t grab_encounter = 0;
    // The pointer's x at the previous mouse event, and the movement between the two latest ones.
    std::int32_t last_x = 0;
    std::int32_t last_delta = 0;
    // The fling's direction (true: towards older encounters), timer and speed in pixels per tick.
    bool fling_older = false;
    Winlet::TimerSlot fling_timer;
    double fling_speed = 0.0;
    HistoryLog* history;
    CursorBar* cursor_bar;
    const GuiBits::ScaleControl* scale_control;
    // The encounter shown at the right edge (0: not set yet) and the one the buffer's picture ends at.
    std::int32_t right_edge = 0;
    std::int32_t drawn_right_edge = 0;
    // The right edge tracks the newest encounter.
    bool follow_live = true;
    // The range the picture in the buffer was drawn at; another range needs a full redraw.
    double drawn_range = 0.0;
    // Where the picture in the buffer puts the records: the last encounter of the record that ends at
    // the next-to-last column, every older record following to its left. -1 when the picture does not
    // follow one such placement throughout (a move forward may leave a seam), or holds no records.
    std::int32_t drawn_record_end = -1;
    // The top row of the step in each column of the picture in the buffer (the height for a column
    // without one), known since the last redraw from scratch; a shift moves only the rows from the
    // highest of them down.
    std::vector<std::int32_t> column_tops;
    bool tops_known = false;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    // Press, release and drag: dragging moves the view, a quick release flings it.
    void on_mouse(Winlet::MouseAction action, std::int32_t x, std::int32_t y) override;
    // The fling's tick.
    bool on_timer(Winlet::TimerEvent* event) override;
};

}  // namespace Packlead::PopulationHistory
