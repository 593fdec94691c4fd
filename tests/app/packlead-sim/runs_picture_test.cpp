// The survival picture of a batch, read back from its PNG file: the curve column by column against
// the runs' encounters, the markers at the quantiles' columns, what lies in the plot and what
// around it, at every size from 1 x 1 to 8192 wide; and the reasons that a failed write leaves in
// errno, here and for the whole-run picture (a full disk, /dev/full, where there is one).

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/packlead-sim/batch.h"
#include "app/packlead-sim/history_picture.h"
#include "app/packlead-sim/runs_picture.h"
#include "model/dog_model.h"
#include "support/scratch_folder.h"
#include "winlet/platform/core/png_file.h"

namespace {

using Packlead::Sim::BatchStatistics;
using Packlead::Sim::SurvivalPlot;
namespace pf = Winlet::platform;
namespace sim = Packlead::Sim;

// A PNG file's pixels as 0xRRGGBB; empty when the file cannot be read.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
};

Picture read_picture(const std::string& path) {
    Picture picture;
    if (const std::optional<pf::PngPicture> file = pf::read_png(path)) {
        picture.w = file->width;
        picture.h = file->height;
        for (const std::uint32_t p : file->pixels)
            picture.pixels.push_back(p & 0xFFFFFF);
    }
    return picture;
}

// The statistics of the values as statistics_of makes them, from a sorted copy (p-quantile: the
// value at the 1-based rank ceil(p * n)).
BatchStatistics statistics_of(std::vector<std::int32_t> values) {
    BatchStatistics s;
    s.runs = s.extinct = values.size();
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const std::uint64_t n = values.size();
    const auto at_rank = [&](std::uint64_t rank) { return values[std::size_t(std::max<std::uint64_t>(rank, 1) - 1)]; };
    s.min = values.front();
    s.q1 = at_rank((n + 3) / 4);
    s.median = at_rank((n + 1) / 2);
    s.q3 = at_rank((3 * n + 3) / 4);
    s.p90 = at_rank((9 * n + 9) / 10);
    s.max = values.back();
    double sum = 0;
    for (const std::int32_t v : values)
        sum += v;
    s.mean = sum / double(n);
    return s;
}

// The log axis as the header documents it, worked out here on its own.
std::int32_t documented_x(const SurvivalPlot& plot, std::int64_t encounters) {
    if (plot.width <= 1 || encounters <= plot.low) return plot.left;
    const double along = std::log10(double(std::min(encounters, plot.high)) / double(plot.low)) /
                         std::log10(double(plot.high) / double(plot.low));
    return plot.left + std::min(std::int32_t(std::lround(along * (plot.width - 1))), plot.width - 1);
}

std::int64_t documented_low(const BatchStatistics& s) {
    std::int64_t low = 1;
    while (low * 10 <= std::max(s.min, 1))
        low *= 10;
    return low;
}

std::int64_t documented_high(const BatchStatistics& s) {
    std::int64_t high = 1;
    while (high < s.max)
        high *= 10;
    return high <= documented_low(s) ? documented_low(s) * 10 : high;
}

class RunsPictureTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

    // Draws the values at width x height and checks everything the header promises of the plot;
    // the plot it drew.
    SurvivalPlot draw_and_check(const std::string& name, const std::vector<std::int32_t>& values, std::int32_t width,
                                std::int32_t height, std::uint32_t first_seed = 0) {
        const BatchStatistics s = statistics_of(values);
        const std::string file = scratch.file("survival.png");
        std::filesystem::remove(file);
        EXPECT_TRUE(sim::write_survival_png(values, s, first_seed, width, height, file)) << name;
        const Picture picture = read_picture(file);
        EXPECT_EQ(picture.w, width) << name;
        EXPECT_EQ(picture.h, height) << name;
        const SurvivalPlot plot = sim::survival_plot(s, width, height);
        if (picture.w != width || picture.h != height) return plot;
        check_axis(name, s, plot, width, height);
        check_curve(name, picture, plot, values, s);
        check_markers(name, picture, plot, s);
        check_plot_colours(name, picture, plot);
        return plot;
    }

    void check_axis(const std::string& name, const BatchStatistics& s, const SurvivalPlot& plot, std::int32_t width,
                    std::int32_t height) {
        EXPECT_EQ(plot.low, documented_low(s)) << name;
        EXPECT_EQ(plot.high, documented_high(s)) << name;
        EXPECT_GE(plot.left, 0) << name;
        EXPECT_GE(plot.top, 0) << name;
        EXPECT_GE(plot.width, 1) << name;
        EXPECT_GE(plot.height, 1) << name;
        EXPECT_LE(plot.left + plot.width, width) << name;
        EXPECT_LE(plot.top + plot.height, height) << name;
        for (const std::int64_t v :
             {std::int64_t{0}, std::int64_t{1}, plot.low, plot.low + 1, plot.high / 3, plot.high, std::int64_t{s.min},
              std::int64_t{s.q1}, std::int64_t{s.median}, std::int64_t{s.q3}, std::int64_t{s.p90}, std::int64_t{s.max}})
            EXPECT_EQ(plot.x_of(v), documented_x(plot, v)) << name << ": x of " << v;
        EXPECT_EQ(plot.x_of(0), plot.left) << name;
        EXPECT_EQ(plot.x_of(plot.high), plot.left + plot.width - 1) << name;
        EXPECT_EQ(plot.y_of(1), plot.top) << name;
        EXPECT_EQ(plot.y_of(0), plot.top + plot.height - 1) << name;
    }

    // Column by column: the curve's pixels run from the level of the column before down to this
    // column's level, which is the fraction of the runs alive there; 1 left of the min, falling,
    // and 0 from the max's column on, not before.
    void check_curve(const std::string& name, const Picture& picture, const SurvivalPlot& plot,
                     const std::vector<std::int32_t>& values, const BatchStatistics& s) {
        std::vector<std::uint64_t> ending(std::size_t(plot.width), 0);
        for (const std::int32_t v : values)
            ++ending[std::size_t(documented_x(plot, v) - plot.left)];
        const std::int32_t bottom_row = plot.top + plot.height - 1;
        std::uint64_t ended = 0;
        std::int32_t previous_level = plot.top;
        int failures = 0;
        for (std::int32_t c = 0; c < plot.width && failures < 5; ++c) {
            const std::int32_t x = plot.left + c;
            ended += ending[std::size_t(c)];
            std::int32_t first = -1, last = -1;
            for (std::int32_t y = plot.top; y <= bottom_row; ++y)
                if (picture.at(x, y) == sim::survival_curve_rgb) {
                    if (first < 0) first = y;
                    last = y;
                }
            const double alive = double(values.size() - ended) / double(values.size());
            const std::int32_t expected = plot.y_of(alive);
            bool ok = true;
            ok &= first >= 0;
            ok &= first == previous_level;                                        // connected to the column before
            ok &= last == expected;                                               // the fraction alive there
            ok &= last >= previous_level;                                         // never rising
            ok &= x >= plot.x_of(s.min) || last == plot.top;                      // 1 left of the min
            ok &= x < plot.x_of(s.max) || last == bottom_row;                     // 0 from the max on
            ok &= x >= plot.x_of(s.max) || plot.height < 2 || last < bottom_row;  // and not before
            // Every pixel of the column between the two is the curve's.
            for (std::int32_t y = std::max(first, plot.top); ok && first >= 0 && y <= last; ++y)
                ok &= picture.at(x, y) == sim::survival_curve_rgb;
            if (!ok) {
                ++failures;
                ADD_FAILURE() << name << ": column " << x << " has the curve from " << first << " to " << last
                              << ", the column before ends at " << previous_level << ", the level is " << expected
                              << " (alive " << alive << "), min at " << plot.x_of(s.min) << ", max at "
                              << plot.x_of(s.max) << ", rows " << plot.top << " to " << bottom_row;
            }
            previous_level = last;
        }
    }

    // A marker is the whole column of its quantile, where the curve does not cover it; no other
    // column of the plot has a marker pixel.
    void check_markers(const std::string& name, const Picture& picture, const SurvivalPlot& plot,
                       const BatchStatistics& s) {
        std::set<std::int32_t> columns;
        if (s.runs > 0)
            for (const std::int32_t q : {s.q1, s.median, s.q3, s.p90})
                columns.insert(documented_x(plot, q));
        for (std::int32_t x = plot.left; x < plot.left + plot.width; ++x) {
            int markers = 0, others = 0;
            for (std::int32_t y = plot.top; y < plot.top + plot.height; ++y) {
                const std::uint32_t p = picture.at(x, y);
                markers += p == sim::survival_marker_rgb ? 1 : 0;
                others += p != sim::survival_marker_rgb && p != sim::survival_curve_rgb ? 1 : 0;
            }
            if (columns.contains(x)) {
                EXPECT_EQ(others, 0) << name << ": marker column " << x;
            } else {
                EXPECT_EQ(markers, 0) << name << ": column " << x << " is no quantile's";
            }
        }
    }

    // Nothing but the plot's own colours lies in the plot; the axes lie along it where there is room.
    void check_plot_colours(const std::string& name, const Picture& picture, const SurvivalPlot& plot) {
        const std::set<std::uint32_t> own = {sim::survival_background_rgb, sim::survival_area_rgb,
                                             sim::survival_curve_rgb, sim::survival_marker_rgb, sim::survival_grid_rgb};
        int strangers = 0;
        for (std::int32_t y = plot.top; y < plot.top + plot.height; ++y)
            for (std::int32_t x = plot.left; x < plot.left + plot.width; ++x)
                if (!own.contains(picture.at(x, y)) && ++strangers <= 3)
                    ADD_FAILURE() << name << ": pixel " << x << ", " << y << " is " << std::hex << picture.at(x, y);
        if (plot.left > 0 && plot.top + plot.height < picture.h) {
            for (std::int32_t y = plot.top; y <= plot.top + plot.height; ++y)
                EXPECT_EQ(picture.at(plot.left - 1, y), sim::survival_axis_rgb) << name << ": the y axis at " << y;
            for (std::int32_t x = plot.left - 1; x < plot.left + plot.width; ++x)
                EXPECT_EQ(picture.at(x, plot.top + plot.height), sim::survival_axis_rgb)
                    << name << ": the x axis at " << x;
        }
    }

    Packlead::Testing::ScratchFolder scratch{"packlead-runs-picture-"};
};

// The encounters of the seeds first .. first + count - 1, each run to extinction as the batch runs it.
std::vector<sim::RunResult> model_runs(std::uint32_t first, std::uint32_t count) {
#ifdef _WIN32
    // A batch's workers are new runs of the program there; this test runs the seeds itself.
    std::vector<sim::RunResult> runs;
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        Packlead::DogModel model(seed);
        const std::uint64_t steps = sim::run_to_end(model, {});
        runs.push_back(sim::result_of(model, seed, steps));
    }
    return runs;
#else
    sim::BatchSettings settings;
    settings.first_seed = first;
    settings.runs = count;
    settings.jobs = sim::available_cores();
    const sim::BatchResults results = sim::run_batch(settings);
    return {results.runs().begin(), results.runs().end()};
#endif
}

TEST_F(RunsPictureTest, TheCurveOfARealBatchIsTheFractionAliveWithTheQuartilesMarked) {
    const std::vector<sim::RunResult> runs = model_runs(100, 300);
    ASSERT_EQ(runs.size(), 300u);
    std::vector<std::int32_t> encounters;
    for (const sim::RunResult& run : runs)
        encounters.push_back(run.encounters);
    const BatchStatistics s = sim::statistics_of(runs);
    EXPECT_EQ(s.extinct, 300u);
    // The statistics the test works out are the batch's own.
    const BatchStatistics mine = statistics_of(encounters);
    EXPECT_EQ(std::vector<std::int32_t>({s.min, s.q1, s.median, s.q3, s.p90, s.max}),
              std::vector<std::int32_t>({mine.min, mine.q1, mine.median, mine.q3, mine.p90, mine.max}));

    const SurvivalPlot plot =
        draw_and_check("300 seeds", encounters, sim::runs_picture_default_width, sim::runs_picture_default_height, 100);
    EXPECT_TRUE(plot.labelled);
    // The quantiles lie apart, the plot takes most of the picture.
    EXPECT_LT(plot.x_of(s.min), plot.x_of(s.q1));
    EXPECT_LT(plot.x_of(s.q1), plot.x_of(s.median));
    EXPECT_LT(plot.x_of(s.median), plot.x_of(s.q3));
    EXPECT_LT(plot.x_of(s.q3), plot.x_of(s.p90));
    EXPECT_LT(plot.x_of(s.p90), plot.x_of(s.max));
    EXPECT_GT(plot.width, sim::runs_picture_default_width * 3 / 4);
    EXPECT_GT(plot.height, sim::runs_picture_default_height * 3 / 5);

    // The text: the caption above, the markers' labels between it and the plot, each marker's line
    // reaching up to its label; the axes' labels left of and below the plot. Text pixels are those
    // of no flat colour of the picture: grey ones of the text, orange ones of the markers' labels
    // (smoothed or not, as the system draws text).
    const Picture picture = read_picture(scratch.file("survival.png"));
    ASSERT_EQ(picture.w, sim::runs_picture_default_width);
    const std::set<std::uint32_t> flat = {sim::survival_background_rgb, sim::survival_area_rgb, sim::survival_curve_rgb,
                                          sim::survival_marker_rgb,     sim::survival_axis_rgb, sim::survival_grid_rgb};
    const auto text_pixels = [&](std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                 bool orange) {
        int n = 0;
        for (std::int32_t y = top; y < bottom; ++y)
            for (std::int32_t x = left; x < right; ++x) {
                const std::uint32_t p = picture.at(x, y);
                const int r = int(p >> 16), b = int(p & 0xFF);
                n += !flat.contains(p) && (r - b > 40) == orange ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(text_pixels(0, 0, picture.w, plot.top, false), 100) << "the caption";
    EXPECT_GT(text_pixels(0, 0, picture.w, plot.top, true), 100) << "the markers' labels";
    EXPECT_GT(text_pixels(0, plot.top, plot.left - 1, picture.h, false), 30) << "the fractions";
    EXPECT_GT(text_pixels(0, plot.top + plot.height + 1, picture.w, picture.h, false), 100) << "the decades";
    for (const std::int32_t q : {s.q1, s.median, s.q3, s.p90}) {
        const std::int32_t x = plot.x_of(q);
        EXPECT_EQ(picture.at(x, plot.top - 1), sim::survival_marker_rgb) << "the line of " << q;
        EXPECT_GT(text_pixels(x + 1, 0, std::min(x + 40, picture.w), plot.top, true) +
                      text_pixels(std::max(x - 40, 0), 0, x, plot.top, true),
                  10)
            << "the label of " << q;
    }
    EXPECT_EQ(picture.at(0, 0), sim::survival_background_rgb);
    EXPECT_EQ(picture.at(picture.w - 1, picture.h - 1), sim::survival_background_rgb);
}

TEST_F(RunsPictureTest, DegenerateBatches) {
    struct Row {
        const char* name;
        std::vector<std::int32_t> values;
    };
    const std::vector<Row> rows = {
        {"one run", {52000}},
        {"one run of 1 encounter", {1}},
        {"one run of none", {0}},
        {"all runs equal", std::vector<std::int32_t>(40, 777)},
        {"all runs at a power of ten", std::vector<std::int32_t>(7, 1000)},
        {"all runs of none", std::vector<std::int32_t>(5, 0)},
        {"some runs of none", {0, 0, 5, 120, 3000, 41, 0, 999999, 2}},
        {"two runs far apart", {3, 2147483647}},
        {"in no order", {900, 3, 70000, 12, 5, 4400, 900, 12, 1, 250000, 31}},
    };
    for (const Row& row : rows) {
        const SurvivalPlot plot = draw_and_check(row.name, row.values, 800, 500, 4000000000u);
        EXPECT_TRUE(plot.labelled) << row.name;
    }
}

TEST_F(RunsPictureTest, ABatchWithoutRunsHasNoCurve) {
    const std::string file = scratch.file("none.png");
    ASSERT_TRUE(sim::write_survival_png({}, BatchStatistics{}, 0, 300, 200, file));
    const Picture picture = read_picture(file);
    ASSERT_EQ(picture.w, 300);
    EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), sim::survival_curve_rgb), 0);
    EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), sim::survival_marker_rgb), 0);
}

TEST_F(RunsPictureTest, EverySizeFromOnePixelTo8192) {
    // A spread of encounters over four decades, with some runs of none.
    std::vector<std::int32_t> values;
    std::uint32_t random = 12345;
    for (int i = 0; i < 2000; ++i) {
        random = random * 1664525u + 1013904223u;
        values.push_back(i % 97 == 0 ? 0 : std::int32_t(std::pow(10.0, 1 + 4.0 * (random >> 8) / double(1 << 24))));
    }
    // Whether the picture has text: sure for the small and the large; in between it depends on
    // the toolkit font's size on the system.
    enum class Text { none, some, either };
    struct Size {
        std::int32_t w, h;
        Text text;
    };
    const std::vector<Size> sizes = {{1, 1, Text::none},       {1, 2, Text::none},      {2, 1, Text::none},
                                     {3, 3, Text::none},       {4, 4, Text::none},      {5, 300, Text::none},
                                     {300, 5, Text::none},     {60, 40, Text::none},    {240, 90, Text::either},
                                     {200, 140, Text::either}, {320, 200, Text::some},  {800, 500, Text::some},
                                     {8192, 300, Text::some},  {300, 8192, Text::some}, {8192, 8192, Text::some}};
    for (const Size& size : sizes) {
        const std::string name = std::to_string(size.w) + "x" + std::to_string(size.h);
        const SurvivalPlot plot = draw_and_check(name, values, size.w, size.h);
        if (size.text != Text::either) {
            EXPECT_EQ(plot.labelled, size.text == Text::some) << name;
        }
    }
    // The one pixel of the smallest picture is the curve's.
    ASSERT_TRUE(sim::write_survival_png(values, statistics_of(values), 0, 1, 1, scratch.file("1x1.png")));
    EXPECT_EQ(read_picture(scratch.file("1x1.png")).pixels, std::vector<std::uint32_t>{sim::survival_curve_rgb});
}

TEST_F(RunsPictureTest, ValuesAtTheEdgesOfColumnsAndPowersLieInTheirColumns) {
    // Every value up to 5000, and around each power of two and of ten up to the largest encounters.
    std::vector<std::int32_t> values;
    for (std::int32_t v = 0; v <= 5000; ++v)
        values.push_back(v);
    for (std::int64_t power = 1; power <= 2147483647; power *= 2)
        for (const std::int64_t v : {power - 1, power, power + 1})
            values.push_back(std::int32_t(std::min<std::int64_t>(v, 2147483647)));
    for (std::int64_t power = 10; power <= 2147483647; power *= 10)
        for (const std::int64_t v : {power - 1, power, power + 1})
            values.push_back(std::int32_t(v));
    values.push_back(2147483647);
    for (const auto& [w, h] : {std::pair{8192, 300}, std::pair{800, 500}, std::pair{7, 7}, std::pair{2, 2}})
        draw_and_check(std::to_string(w) + "x" + std::to_string(h), values, w, h);
}

TEST_F(RunsPictureTest, ManyRunsInOnePass) {
    // Ten million runs (the caller's values are neither copied nor sorted; the test sorts its own
    // copy for the statistics).
    std::vector<std::int32_t> values(10'000'000);
    std::uint64_t random = 99;
    for (std::int32_t& v : values) {
        random = random * 6364136223846793005u + 1442695040888963407u;
        v = std::int32_t(std::exp(2 + 14 * double(random >> 40) / double(1 << 24)));
    }
    draw_and_check("ten million runs", values, 1200, 600);
}

TEST_F(RunsPictureTest, AFailedWriteLeavesTheReasonInErrno) {
    const std::vector<std::int32_t> values = {10, 200, 3000};
    const BatchStatistics s = statistics_of(values);
#ifndef _WIN32
    errno = 0;
    EXPECT_FALSE(sim::write_survival_png(values, s, 0, 800, 500, "/dev/full"));
    EXPECT_EQ(errno, ENOSPC);
#endif
    errno = 0;
    EXPECT_FALSE(sim::write_survival_png(values, s, 0, 800, 500, scratch.file("missing/survival.png")));
    EXPECT_EQ(errno, ENOENT);
    for (const auto& [w, h] : {std::pair{0, 500}, std::pair{800, 0}, std::pair{8193, 500}, std::pair{800, 8193}}) {
        errno = 0;
        EXPECT_FALSE(sim::write_survival_png(values, s, 0, w, h, scratch.file("bad-size.png"))) << w << "x" << h;
        EXPECT_EQ(errno, EINVAL) << w << "x" << h;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.file("bad-size.png")));

    // The whole-run picture tells the same.
    Packlead::DogModel model(7);
    for (int i = 0; i < 2000; ++i)
        model.step();
#ifndef _WIN32
    errno = 0;
    EXPECT_FALSE(sim::write_history_png(model.history, 400, 70, "/dev/full"));
    EXPECT_EQ(errno, ENOSPC);
#endif
    errno = 0;
    EXPECT_FALSE(sim::write_history_png(model.history, 400, 70, scratch.file("missing/history.png")));
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_FALSE(sim::write_history_png(model.history, 0, 70, scratch.file("history.png")));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(sim::write_history_png(model.history, 400, 70, scratch.file("history.png")));
}

}  // namespace
