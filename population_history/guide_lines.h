#pragma once
// What both history diagrams draw the same way: the horizontal guide lines of the vertical scale, and
// the conversion of a population to a height in pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "winlet/drawing/drawing.h"
#include "winlet/platform/platform.h"

namespace Packlead::PopulationHistory {

inline constexpr Winlet::Rgb guide_colour{220, 220, 220};

// trunc(value * scale) as a pixel count, kept within +-limit. A tiny range makes the scale huge, and
// the product would not fit an int (or be NaN for 0 * infinity); what lies beyond the limit is far
// outside the diagram anyway.
inline std::int32_t scaled_pixels(double value, double scale, std::int32_t limit) {
    const double pixels = std::trunc(value * scale);
    if (std::isnan(pixels)) return 0;
    return static_cast<std::int32_t>(std::clamp(pixels, -double(limit), double(limit)));
}

// The guide lines of an area (x, y, w, h) for the given range, drawn between the columns left and
// right (right exclusive, both cut to the area): one line for every value v = 0, 10, 20, ... below
// range, at the row y + h - trunc(v * h / range), and a second one on the row below it for the
// multiples of 50. Only rows inside the area are drawn: the line of 0 lies on the row just below the
// area, and lines beyond the top are left out. The caller has selected the pen.
//
// A large range puts many values on one row. Walking the values one by one would then take as long
// as range / 10 (a held-down "increase" key soon makes that billions), so once there are more values
// than rows, the rows are walked instead: the lines then lie at most half a row apart and cover every
// row from the bottom up to the highest value, which is the same picture.
inline void draw_guide_lines(Winlet::Canvas& canvas, const Winlet::Rect& area, std::int32_t left, std::int32_t right,
                             double range) {
    const std::int32_t h = area.h;
    if (!(range > 0.0) || h <= 0 || area.w <= 0) return;
    const double scale = h / range;
    if (!(scale > 0.0)) return;  // an infinite range: every line is on the row below the area
    left = std::max(left, area.x);
    right = std::min(right, area.x + area.w);
    if (left >= right) return;
    const Winlet::platform::DcHandle dc = canvas.dc();
    const auto line = [&](std::int32_t offset) {
        // offset counts rows up from the area's bottom edge; 1 is the area's last row.
        if (offset < 1 || offset > h) return;
        const std::int32_t row = area.y + h - offset;
        Winlet::platform::move_to(dc, left, row);
        Winlet::platform::line_to(dc, right, row);
    };

    if (range <= 10.0 * (2.0 * h + 8.0)) {
        for (std::int64_t k = 0; 10.0 * double(k) < range; ++k) {
            const std::int32_t offset = scaled_pixels(10.0 * double(k), scale, h + 2);
            if (offset > h + 1) break;  // this line and every later one lie above the area
            line(offset);
            if (k % 5 == 0) line(offset - 1);
        }
        return;
    }
    // More values than rows: consecutive lines are less than half a row apart, so every row from the
    // bottom up to the line of the highest value below range is covered (the doubled lines fall on
    // rows that are covered already).
    double last = std::ceil(range / 10.0) - 1.0;
    if (last > 0.0 && 10.0 * last >= range) last -= 1.0;  // range / 10 was rounded up to a whole number
    const std::int32_t top = scaled_pixels(10.0 * last, scale, h + 2);
    for (std::int32_t offset = 1; offset <= std::min(top, h); ++offset)
        line(offset);
}

}  // namespace Packlead::PopulationHistory
