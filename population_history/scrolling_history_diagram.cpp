// ScrollingHistoryDiagram: the step chart at one pixel per encounter with its incremental repaint,
// the drag that keeps the grabbed encounter under the pointer, the fling, and the switches between
// following the live feed and staying at a position.

#include "population_history/scrolling_history_diagram.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "population_history/cursor_bar.h"
#include "population_history/guide_lines.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/window.h"

namespace Packlead::PopulationHistory {

namespace pf = Winlet::platform;
using Winlet::Canvas;
using Winlet::Rect;
using Winlet::Rgb;

namespace {

constexpr Rgb background{255, 255, 220};

// The colour of a step, by the reason of the change that started it (the colour key of the bottom bar).
Rgb reason_colour(std::int32_t reason) {
    switch (reason) {
        case 2:  // not an outcome the model makes; counted with the fights
        case static_cast<std::int32_t>(Outcome::second_killed):
            return Rgb{255, 0, 0};
        case static_cast<std::int32_t>(Outcome::first_died_of_age):
        case static_cast<std::int32_t>(Outcome::second_died_of_age):
            return Rgb{125, 0, 80};
        default:  // births, and the first record of a run (no change, boss change)
            return Rgb{0, 255, 0};
    }
}

void send_follow_changed(const Winlet::Control& view, bool following) {
    if (Winlet::Window* window = view.root()) window->on_notify(follow_changed, 0, following ? 1 : 0, 0);
}

// The record a walk from encounter t starts at: the one find gives, or the only one; -1 for none.
std::int32_t start_record(const HistoryLog& log, std::int32_t t) {
    if (log.records.size() > 1) return log.find(t);
    return log.records.empty() ? -1 : 0;
}

std::int32_t last_step_of(const HistoryLog& log, std::int32_t i) {
    const HistoryRecord& r = log.records[static_cast<std::size_t>(i)];
    return r.first_step + r.span - 1;
}

// Background and guide lines over the columns from left to right (exclusive), the full height. The
// columns' tops (where tops is given) become the area's height: no step.
void clear_columns(Canvas& canvas, const Rect& area, std::int32_t left, std::int32_t right, double range,
                   std::vector<std::int32_t>* tops) {
    left = std::max(left, 0);
    right = std::min(right, area.w);
    if (left >= right) return;
    if (tops != nullptr) std::fill(tops->begin() + left, tops->begin() + right, area.h);
    canvas.fill(Rect{area.x + left, area.y, right - left, area.h}, background);
    Winlet::PenScope pen(canvas);
    pen.set(guide_colour, 1);
    draw_guide_lines(canvas, area, area.x + left, area.x + right, range);
}

// The steps of the records from index i backwards. The first record ends at column p (exclusive)
// whatever part of it t lies in, and every older one follows directly to its left, until t has come
// down to f: t - f columns in all. Only the columns from clip_left to clip_right (exclusive) are
// painted, and their tops (where tops is given) noted. The log's lookup_hint is left at the last
// record drawn.
void draw_steps(Canvas& canvas, HistoryLog& log, const Rect& area, double scale, std::int32_t i, std::int64_t p,
                std::int64_t t, std::int64_t f, std::int32_t clip_left, std::int32_t clip_right,
                std::vector<std::int32_t>* tops) {
    const auto n = static_cast<std::int32_t>(log.records.size());
    Winlet::PenScope pen(canvas);
    bool pen_set = false;
    Rgb pen_colour;
    const auto column_range = [&](std::int64_t left, std::int64_t right, std::int32_t top, Rgb colour) {
        left = std::max<std::int64_t>(left, clip_left);
        right = std::min<std::int64_t>(right, clip_right);
        if (left < right && top < area.h) {
            canvas.fill(Rect{area.x + static_cast<std::int32_t>(left), area.y + top,
                             static_cast<std::int32_t>(right - left), area.h - top},
                        colour);
            if (tops != nullptr)
                for (auto c = static_cast<std::size_t>(left); c < static_cast<std::size_t>(right); ++c)
                    (*tops)[c] = std::min((*tops)[c], top);
        }
    };
    while (i >= 0 && i < n) {
        const HistoryRecord& record = log.records[static_cast<std::size_t>(i)];
        const std::int32_t top = area.h - std::max(scaled_pixels(record.population, scale, area.h), 0);
        const Rgb colour = reason_colour(record.reason);
        if (!pen_set || colour != pen_colour) {
            pen.set(colour, 1);
            pen_set = true;
            pen_colour = colour;
        }
        if (t - record.span >= f) {
            column_range(p - record.span, p, top, colour);
            p -= record.span;
            t -= record.span;
            log.lookup_hint = i;
            --i;
            if (t <= f) break;
        } else {
            // The record reaches past f: only its part up to f is drawn.
            column_range(p - (t - f), p, top, colour);
            log.lookup_hint = i;
            break;
        }
    }
}

}  // namespace

ScrollingHistoryDiagram::ScrollingHistoryDiagram(HistoryLog* history_log, CursorBar* bar,
                                                 const GuiBits::ScaleControl* scale)
    : fling_timer(this), history(history_log), cursor_bar(bar), scale_control(scale) {}

ScrollingHistoryDiagram::~ScrollingHistoryDiagram() = default;

// The picture a full redraw gives: the record that find picks for the right edge ends at column
// w - 2 (column w - 1 stays background), every older record follows directly to its left, so the
// placement of all records depends only on where that record ends (drawn_record_end). Moving forward
// by less than the width shifts the picture left and draws the new strip on the right; moving back
// shifts it right by as far as that record end moved, so that the picture stays the one a full
// redraw gives, and draws the strip uncovered on the left.
void ScrollingHistoryDiagram::paint(Canvas& canvas, const Rect& area) {
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    const std::int32_t w = area.w;
    const std::int32_t h = area.h;
    const std::int32_t count = history->applied_count;
    const double range = scale_control->range;

    if (right_edge == 0) right_edge = count;
    if (count < w || follow_live) right_edge = count;
    const std::int32_t r = right_edge;

    // A new area, or a new vertical scale, leaves nothing of the picture in the buffer usable.
    if (area.differs(last_area) || range != drawn_range) {
        drawn_right_edge = 0;
        last_area = area;
        drawn_range = range;
    }
    if (w <= 0 || h <= 0) {
        // Nothing can be drawn; the next paint in a real area starts from scratch.
        drawn_right_edge = 0;
        drawn_record_end = -1;
        return;
    }

    const std::int64_t shown = std::clamp<std::int64_t>(r, 0, w);
    const std::int64_t left_edge = r - shown;
    const std::int64_t moved = std::int64_t(r) - drawn_right_edge;
    if (moved == 0 && r > 3 && !canvas.full) {
        drawn_right_edge = r;
        return;
    }

    const pf::DcHandle dc = canvas.dc();
    const double scale = h / range;
    if (column_tops.size() != static_cast<std::size_t>(w)) {
        column_tops.assign(static_cast<std::size_t>(w), 0);
        tops_known = false;
    }
    // The rows above the highest step of the picture hold only background and guide lines, the same
    // in every column: a shift leaves them as they are, so only the rows from that step down move.
    // Over a picture the target may not hold (a full canvas), or one whose steps are not all known,
    // every row moves.
    const auto moving_rows_top = [&](bool full) -> std::int32_t {
        if (full || !tops_known) return 0;
        return *std::min_element(column_tops.begin(), column_tops.end());
    };

    if (moved < 0 && -moved < shown && r >= w && drawn_record_end >= 0) {
        // Moved back by less than the width, over a picture that has one placement throughout.
        const std::int32_t first = start_record(*history, r);
        if (first >= 0) {
            const std::int32_t new_end = last_step_of(*history, first);
            const std::int64_t shift = std::int64_t(drawn_record_end) - new_end;
            if (shift == 0) {
                // The right edge stayed inside the same record: the picture is the same.
                drawn_right_edge = r;
                return;
            }
            if (shift > 0 && shift < w) {
                const auto s = static_cast<std::int32_t>(shift);
                const std::int32_t top = moving_rows_top(canvas.full);
                if (top < h) pf::bit_blt(dc, x + s, y + top, w - s, h - top, dc, x, y + top);
                std::copy_backward(column_tops.begin(), column_tops.end() - s, column_tops.end());
                if (canvas.full) tops_known = false;
                // The last column is background in a full redraw; it now holds a shifted step.
                clear_columns(canvas, area, w - 1, w, range, &column_tops);
                clear_columns(canvas, area, 0, s, range, &column_tops);
                // Column s - 1 shows the encounter just before the old left edge. The record that holds
                // it is placed where a full redraw puts it, and everything older follows to its left
                // down to column -1, as far as a full redraw draws.
                const std::int32_t at = drawn_record_end - w + 1;
                std::int32_t j = std::max(history->find(at), 0);
                if (last_step_of(*history, j) < at && j + 1 < static_cast<std::int32_t>(history->records.size()))
                    ++j;  // find counts the step where a record begins to the one before
                const std::int64_t end_column = std::int64_t(last_step_of(*history, j)) - new_end + w - 2;
                draw_steps(canvas, *history, area, scale, j, end_column + 1, end_column + 2, 0, 0, s, &column_tops);
                drawn_record_end = new_end;
                drawn_right_edge = r;
                return;
            }
        }
        // Moved too far for a shift to help: drawn in full below.
    }

    // Moved forward by less than the width: the new strip on the right. Otherwise a full redraw.
    const bool forward = moved > 0 && moved < shown;
    std::int32_t strip_left = 0;
    std::int64_t from = left_edge;
    if (forward) {
        const auto d = static_cast<std::int32_t>(moved);
        const std::int32_t top = moving_rows_top(canvas.full);
        if (top < h) pf::bit_blt(dc, x, y + top, w - d, h - top, dc, x + d, y + top);
        std::copy(column_tops.begin() + d, column_tops.end(), column_tops.begin());
        if (canvas.full) tops_known = false;
        strip_left = w - d - 1;
        from = drawn_right_edge;
    } else {
        // Drawn from scratch: every column's top is noted below.
        tops_known = true;
    }
    clear_columns(canvas, area, strip_left, w, range, &column_tops);

    const std::int32_t first = start_record(*history, r);
    const bool walked = first >= 0 && r > from;
    if (walked) draw_steps(canvas, *history, area, scale, first, w - 1, r, from, 0, w, &column_tops);

    const std::int32_t new_end = walked ? last_step_of(*history, first) : -1;
    if (!forward)
        drawn_record_end = new_end;
    else if (drawn_record_end < 0 || new_end < 0 || std::int64_t(new_end) != drawn_record_end + moved)
        drawn_record_end = -1;  // the shifted part and the new strip place the records differently
    else
        drawn_record_end = new_end;
    drawn_right_edge = r;
}

void ScrollingHistoryDiagram::on_mouse(Winlet::MouseAction action, std::int32_t x, std::int32_t) {
    switch (action) {
        case Winlet::MouseAction::press:
            grab_encounter = drawn_right_edge - rect.w + x;
            last_x = x;
            fling_timer.stop();
            last_delta = 0;
            break;
        case Winlet::MouseAction::release:
            // The pointer's last movement before the release sets the speed of a fling; a move of one
            // pixel is taken for a hand at rest.
            if (last_delta > 1) {
                fling_older = true;
                fling_speed = last_delta;
                fling_timer.start(0);
            } else if (last_delta < -1) {
                fling_older = false;
                fling_speed = -last_delta;
                fling_timer.start(0);
            }
            last_delta = x - last_x;
            last_x = x;
            break;
        case Winlet::MouseAction::drag: {
            follow_live = false;
            send_follow_changed(*this, false);
            last_delta = x - last_x;
            last_x = x;
            const std::int32_t count = history->applied_count;
            // The encounter grabbed at the press stays under the pointer.
            const std::int64_t new_right = std::int64_t(rect.w) + grab_encounter - x;
            if (new_right < std::int64_t(count) - 1 && std::int64_t(grab_encounter) - x > 0) {
                right_edge = static_cast<std::int32_t>(new_right);
                invalidate(true);
                if (cursor_bar != nullptr) cursor_bar->invalidate(true);
                if (Winlet::Window* window = root()) window->repaint_now();
            } else {
                // Dragged past the newest encounter or the start of the history: follow the live feed
                // again; the next live update shows the newest encounter.
                follow_live = true;
                send_follow_changed(*this, true);
            }
            break;
        }
        case Winlet::MouseAction::hover:
            break;
    }
}

bool ScrollingHistoryDiagram::on_timer(Winlet::TimerEvent* event) {
    if (event == nullptr || event->timer != &fling_timer) return false;
    const std::int32_t count = history->applied_count;
    const auto step = static_cast<std::int64_t>(fling_speed);
    std::int64_t edge = fling_older ? std::int64_t(right_edge) - step : std::int64_t(right_edge) + step;
    if (edge > std::int64_t(count) - 1) edge = std::int64_t(count) - 1;
    if (edge < rect.w) edge = rect.w;
    right_edge = static_cast<std::int32_t>(edge);
    fling_speed *= 0.992;
    if (fling_speed < 3.0) fling_timer.stop();
    invalidate(true);
    if (cursor_bar != nullptr) cursor_bar->invalidate(true);
    if (Winlet::Window* window = root()) window->repaint_now();
    return true;
}

}  // namespace Packlead::PopulationHistory
