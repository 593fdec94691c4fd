// CompressedHistoryDiagram: the segments of the whole history at the view's width, the two polylines
// of their largest and smallest populations, and the top bar's text that states the compression.

#include "population_history/compressed_history_diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "population_history/guide_lines.h"
#include "winlet/platform/platform.h"

namespace Packlead::PopulationHistory {

namespace pf = Winlet::platform;
using Winlet::Rect;
using Winlet::Rgb;

namespace {

constexpr Rgb background{255, 255, 220};
constexpr Rgb curve_colour{120, 120, 0};

}  // namespace

CompressedHistoryDiagram::CompressedHistoryDiagram(const HistoryLog* history_log, const GuiBits::ScaleControl* scale)
    : history(history_log), scale_control(scale) {}

CompressedHistoryDiagram::~CompressedHistoryDiagram() = default;

void CompressedHistoryDiagram::build_segments(std::int32_t limit, std::int32_t width) {
    const std::vector<HistoryRecord>& records = history->records;
    const auto n = static_cast<std::int64_t>(records.size());
    const std::int64_t last = std::min<std::int64_t>(limit, std::int64_t(history->applied_count) - 1);
    if (n < 2 || width <= 0 || last < 0) return;
    // Encounters per segment, that is per pixel.
    const std::int64_t per_segment = last / width;
    if (per_segment < 1) return;

    std::int64_t i = std::max(history->find(0), 0);
    std::int64_t segment_start = 0;
    std::int64_t run_min = 10000;
    std::int64_t run_max = 0;
    // The last record, the one still growing, is never visited, and a segment that is not complete
    // at the end is not made.
    while (i < n - 1) {
        const HistoryRecord& r = records[static_cast<std::size_t>(i)];
        ++i;
        const std::int64_t cur_min = std::min<std::int64_t>(run_min, r.population);
        const std::int64_t cur_max = std::max<std::int64_t>(run_max, r.population);
        const std::int64_t offset = std::int64_t(r.first_step) - segment_start;
        std::int64_t reached;
        if (offset + r.span < per_segment) {
            // The record ends inside the current segment.
            run_min = cur_min;
            run_max = cur_max;
            reached = std::int64_t(r.first_step) + r.span;
        } else {
            // The record completes the segment; one record completes at most one. The next segment
            // starts after the record's start by the share of the record beyond the completed one.
            const std::int64_t part = per_segment - offset;
            segments.push_back(Segment{static_cast<std::int32_t>(segment_start), static_cast<std::int32_t>(cur_max),
                                       static_cast<std::int32_t>(cur_min)});
            run_min = run_max = r.population;
            segment_start = std::int64_t(r.first_step) + (r.span - part);
            reached = segment_start;
        }
        if (reached >= last) break;
    }
}

void CompressedHistoryDiagram::paint(Winlet::Canvas& canvas, const Rect& area) {
    const std::int32_t count = history->applied_count;
    if (!area.differs(last_area) && drawn_count == count && !canvas.full) return;  // the back buffer holds the picture
    const bool same_area = !area.differs(last_area);
    last_area = area;
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    const std::int32_t w = area.w;
    const std::int32_t h = area.h;
    segments.clear();
    if (w <= 0 || h <= 0) return;

    // Curves of populations far above the range run out of the area; the clip keeps them in it.
    const pf::DcHandle dc = canvas.dc();
    const Winlet::ClipScope clipped(canvas, area);
    const double range = scale_control->range;
    const double scale = h / range;
    const auto background_and_guides = [&](const Rect& part) {
        canvas.fill(part, background);
        Winlet::PenScope pen(canvas);
        pen.set(guide_colour, 1);
        draw_guide_lines(canvas, area, part.x, part.x + part.w, range);
    };

    build_segments(count, w);
    if (segments.empty()) {
        background_and_guides(area);
        drawn_curves = false;
        return;  // drawn_count stays behind, so the view repaints at every request
    }
    // Points far outside the area are brought nearer: a line to them would cost as many steps as it
    // is long, and its part inside the area hardly changes.
    const std::int32_t limit = 32 * (h + 2);
    const auto column = [&](const Segment& s) {
        const double at = std::trunc(double(w) * s.first_encounter / count);
        return static_cast<std::int32_t>(std::clamp(at, -double(limit), double(w) + limit));
    };
    // Each curve is one polyline from the bottom left corner through its segments.
    std::vector<pf::Point> new_maxima, new_minima;
    new_maxima.reserve(segments.size());
    new_minima.reserve(segments.size());
    for (const Segment& s : segments) {
        new_maxima.push_back({x + column(s), y + h - scaled_pixels(s.maximum, scale, limit)});
        new_minima.push_back({x + column(s), y + h - scaled_pixels(s.minimum, scale, limit)});
    }

    // On the same picture with the same number of points, only the lines into and out of the
    // points that moved change: the columns from the point before the first that moved to the
    // point after the last (the curves start at the bottom left corner) are drawn again, clipped
    // to those columns, which gives their pixels as a full paint does.
    Rect part = area;
    if (!canvas.full && same_area && drawn_curves && range == drawn_range && maxima.size() == new_maxima.size()) {
        const std::size_t n = new_maxima.size();
        std::size_t first = n, last = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (!(maxima[i] == new_maxima[i]) || !(minima[i] == new_minima[i])) {
                first = std::min(first, i);
                last = i;
            }
        if (first == n) {
            drawn_count = count;
            return;  // the same curves: nothing to draw
        }
        std::int32_t left = x + w, right = x;
        for (std::size_t i = first == 0 ? 0 : first - 1; i <= std::min(last + 1, n - 1); ++i)
            for (const std::vector<pf::Point>* points : {&maxima, &minima, &new_maxima, &new_minima}) {
                left = std::min(left, (*points)[i].x);
                right = std::max(right, (*points)[i].x);
            }
        if (first == 0) left = x;
        left = std::max(left, x);
        right = std::min(right + 1, x + w);
        if (right > left) part = {left, y, right - left, h};
    }
    const Winlet::ClipScope within(canvas, part);
    background_and_guides(part);
    Winlet::PenScope pen(canvas);
    pen.set(curve_colour, 1);
    pf::move_to(dc, x, y + h);
    pf::polyline_to(dc, new_maxima.data(), new_maxima.size());
    pf::move_to(dc, x, y + h);
    pf::polyline_to(dc, new_minima.data(), new_minima.size());
    maxima = std::move(new_maxima);
    minima = std::move(new_minima);
    drawn_range = range;
    drawn_curves = true;
    drawn_count = count;
}

std::wstring CompressedHistoryDiagram::caption_text() const {
    const std::int64_t count = history->applied_count;
    const std::int64_t width = rect.w;
    if (width <= 0 || count < width) return {};
    const std::int64_t per_pixel = count / width;
    // A page is one width of the scrolling view, as wide as this view.
    const std::int64_t pages = per_pixel / width;
    std::wstring text = L"Full History view: all " + std::to_wstring(count + 1) +
                        L" encounters: showing max. and min.  @  1 pixel = " + std::to_wstring(per_pixel);
    if (pages <= 0) {
        text += L" encounters";
    } else {
        text += L" encounters = more than " + std::to_wstring(pages) + L" page";
        if (pages > 1) text += L"s";
    }
    return text;
}

}  // namespace Packlead::PopulationHistory
