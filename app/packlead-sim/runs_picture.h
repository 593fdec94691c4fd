// The picture of a batch: its survival curve, the fraction of runs still alive against encounters
// on a log axis, with the quartiles and p90 marked, drawn on the headless backend at any size.
#pragma once

#include "app/packlead-sim/batch.h"
#include "app/packlead-sim/history_picture.h"  // picture_max_side

#include <cstdint>
#include <span>
#include <string>

namespace Packlead::Sim {

inline constexpr std::int32_t runs_picture_default_width = 800, runs_picture_default_height = 500;

// Draws the survival curve of a batch into the PNG file `path`: the fraction of runs still alive
// (y, 0 to 1) against encounters (x, on a log axis), with the quartiles and p90 marked and labelled,
// and the run count and seed range in the caption. `encounters` holds each run's encounters in any
// order; `statistics` is statistics_of those same runs; the seeds are first_seed .. first_seed + runs - 1.
// Both sides 1 to picture_max_side. False when the file cannot be written, with errno telling why.
//
// A run with encounters e is alive at x while e > x, and extinct from e on: the curve is 1 left of
// the column of the min, falls at each column that holds runs' ends and is 0 from the column of the
// max on. One pass over `encounters` counts the runs per pixel column; the values are not copied.
// Pixels as SurvivalPlot below tells; errno: the system's reason when the file cannot be opened,
// written or closed (ENOSPC for a full disk, ENOENT for a missing folder), EINVAL for a size out of
// range. A picture too small for text has the curve, the markers and (from 4 x 4) the axes alone.
// Draws on the headless backend, which it installs where no backend is installed.
bool write_survival_png(std::span<const std::int32_t> encounters, const BatchStatistics& statistics,
                        std::uint32_t first_seed, std::int32_t width, std::int32_t height, const std::string& path);

// The colours of the picture, 0xRRGGBB.
inline constexpr std::uint32_t survival_background_rgb = 0xFAFAF6;
inline constexpr std::uint32_t survival_area_rgb = 0xD9E6F5;    // under the curve
inline constexpr std::uint32_t survival_curve_rgb = 0x163C82;   // the curve, a 1-pixel step line
inline constexpr std::uint32_t survival_marker_rgb = 0xE0700A;  // the quantiles' lines
inline constexpr std::uint32_t survival_marker_text_rgb = 0xA34A00;
inline constexpr std::uint32_t survival_axis_rgb = 0x5A5A5A;  // axes and ticks
inline constexpr std::uint32_t survival_grid_rgb = 0xCDCDC8;  // decades and quarters
inline constexpr std::uint32_t survival_text_rgb = 0x282828;

// Where write_survival_png draws a batch of these statistics at width x height, so that its
// pictures can be read back.
//
// The plot is the rectangle left, top, width x height of the picture. Inside it lie the area under
// the curve, the grid, the markers and the curve; the axes are the column left of it and the row
// below it. The caption, the markers' labels and the axes' labels lie outside it. A marker is the
// plot's whole column at x_of of its quantile (the curve, drawn last, covers it where they meet);
// its label stands above the plot with the marker's line reaching up to it. Every other column of
// the plot has no marker pixel.
//
// The curve: in each column x of the plot, the pixels from the level of column x - 1 (the top row
// for the plot's first column) down to the level of column x, in survival_curve_rgb, where the
// level of x is y_of(the fraction of the runs whose x_of(encounters) > x); below the level, the
// area's colour (the grid crosses it).
struct SurvivalPlot {
    std::int32_t left = 0, top = 0, width = 1, height = 1;
    // The x axis: from `low` at the plot's left column to `high` at its right one, powers of ten;
    // low is the power at or below max(min, 1), high the one at or above max (ten times low when
    // that would be low itself).
    std::int64_t low = 1, high = 10;
    // Whether the picture has text (captions, labels, ticks); a small one has none.
    bool labelled = false;

    // The column of `encounters`:
    //   left + round(log10(max(encounters, low) / low) / log10(high / low) * (width - 1)),
    // at most the plot's right column; 0 and everything up to low lie on the left column.
    std::int32_t x_of(std::int64_t encounters) const;
    // The row of a fraction of the runs alive: top + round((1 - fraction) * (height - 1)), except
    // that a fraction above 0 never lies on the bottom row and, in a plot at least 3 rows high, a
    // fraction below 1 never on the top row: 0 and 1 keep those for themselves.
    std::int32_t y_of(double fraction) const;
};
SurvivalPlot survival_plot(const BatchStatistics& statistics, std::int32_t width, std::int32_t height);

}  // namespace Packlead::Sim
