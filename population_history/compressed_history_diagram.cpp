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

    canvas.fill(area, background);
    const double range = scale_control->range;
    const double scale = h / range;
    {
        Winlet::PenScope pen(canvas);
        pen.set(guide_colour, 1);
        draw_guide_lines(canvas, area, x, x + w, range);
    }

    build_segments(count, w);
    if (segments.empty()) return;  // drawn_count stays behind, so the view repaints at every request
    // Points far outside the area are brought nearer: a line to them would cost as many steps as it
    // is long, and its part inside the area hardly changes.
    const std::int32_t limit = 32 * (h + 2);
    const auto column = [&](const Segment& s) {
        const double at = std::trunc(double(w) * s.first_encounter / count);
        return static_cast<std::int32_t>(std::clamp(at, -double(limit), double(w) + limit));
    };
    Winlet::PenScope pen(canvas);
    pen.set(curve_colour, 1);
    // Each curve is one polyline from the bottom left corner through its segments.
    points.clear();
    for (const Segment& s : segments)
        points.push_back({x + column(s), y + h - scaled_pixels(s.maximum, scale, limit)});
    pf::move_to(dc, x, y + h);
    pf::polyline_to(dc, points.data(), points.size());
    points.clear();
    for (const Segment& s : segments)
        points.push_back({x + column(s), y + h - scaled_pixels(s.minimum, scale, limit)});
    pf::move_to(dc, x, y + h);
    pf::polyline_to(dc, points.data(), points.size());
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
