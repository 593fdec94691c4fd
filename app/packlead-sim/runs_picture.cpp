#include "app/packlead-sim/runs_picture.h"

#include "app/packlead-sim/picture_bitmap.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "winlet/platform/platform.h"

namespace Packlead::Sim {

namespace pf = Winlet::platform;

namespace {

// ---------------------------------------------------------------------------------------------
// Numbers as the picture writes them

// A whole number as it is up to 9999, else to three significant digits with k, M or G: 12.3k,
// 646k, 1.54M.
std::wstring compact(std::int64_t value) {
    if (value < 0) return L"-" + compact(-value);
    if (value < 10000) return std::to_wstring(value);
    constexpr std::pair<double, const wchar_t*> units[] = {{1e3, L"k"}, {1e6, L"M"}, {1e9, L"G"}, {1e12, L"T"}};
    for (const auto& [unit, suffix] : units) {
        const double scaled = static_cast<double>(value) / unit;
        // Rounded to three significant digits; written with the decimals that the rounded value
        // keeps (9.996 becomes 10.0, not 10.00).
        const double step = scaled < 10 ? 0.01 : scaled < 100 ? 0.1 : 1;
        const double rounded = std::round(scaled / step) * step;
        if (rounded >= 1000 && unit < 1e12) continue;
        wchar_t text[32];
        std::swprintf(text, 32, L"%.*f", rounded < 10 ? 2 : rounded < 100 ? 1 : 0, rounded);
        std::wstring digits = text;
        if (digits.find(L'.') != std::wstring::npos) {
            while (digits.back() == L'0')
                digits.pop_back();
            if (digits.back() == L'.') digits.pop_back();
        }
        return digits + suffix;
    }
    return std::to_wstring(value);
}

// The label of the decade 10^exponent: 1, 10, 100, 1k, 10k, 100k, 1M, ...
std::wstring decade_label(int exponent) {
    constexpr const wchar_t* suffixes[] = {L"", L"k", L"M", L"G", L"T"};
    std::wstring label = exponent % 3 == 0 ? L"1" : exponent % 3 == 1 ? L"10" : L"100";
    return label + suffixes[std::min(exponent / 3, 4)];
}

int exponent_of(std::int64_t power_of_ten) {
    int exponent = 0;
    for (; power_of_ten >= 10; power_of_ten /= 10)
        ++exponent;
    return exponent;
}

std::wstring caption_of(const BatchStatistics& s, std::uint32_t first_seed, int detail) {
    if (s.runs == 0) return L"no runs";
    std::wstring caption = std::to_wstring(s.runs) + (s.runs == 1 ? L" run" : L" runs");
    if (detail == 0) return caption;
    const std::uint64_t last = std::uint64_t{first_seed} + s.runs - 1;
    caption += s.runs == 1 ? L", seed " + std::to_wstring(first_seed)
                           : L", seeds " + std::to_wstring(first_seed) + L" to " + std::to_wstring(last);
    if (s.extinct != s.runs) caption += L", " + std::to_wstring(s.extinct) + L" extinct";
    if (detail == 1) return caption;
    return caption + L"; encounters: min " + compact(s.min) + L", mean " + compact(std::llround(s.mean)) + L", max " +
           compact(s.max);
}

// ---------------------------------------------------------------------------------------------
// The layout

struct TextBox {
    std::wstring text;
    std::int32_t x = 0, y = 0, w = 0;
};

struct MarkerLabel {
    TextBox box;
    std::int32_t pole = 0;  // the marker's column
    std::int32_t row = 0;   // of the label band, 0 at the top
};

struct Layout {
    SurvivalPlot plot;
    std::int32_t text_height = 0;
    std::int32_t gap = 0;
    std::int32_t tick = 0;  // the length of a decade's or a quarter's tick
    std::int32_t band_top = 0;
    std::vector<MarkerLabel> markers;  // the labels that fit
    std::vector<TextBox> texts;        // the caption and the axes' titles
};

// The marker labels of the quantiles over the columns of plot, in rows above it, each beside its
// marker's line; those that fit in `rows` rows. A label lies right of its line, or else left of
// it, within the plot's columns; it keeps clear of the other labels of its row and of the lines
// that reach its row (those of the labels in its row and the rows above).
std::vector<MarkerLabel> place_marker_labels(pf::DcHandle dc, const BatchStatistics& s, const SurvivalPlot& plot,
                                             std::int32_t gap, std::int32_t rows, std::int32_t picture_width) {
    std::vector<MarkerLabel> placed;
    if (s.runs == 0 || rows <= 0) return placed;
    // Quantiles of the same value share a label: "q1, median 777".
    std::vector<std::pair<std::wstring, std::int32_t>> quantiles;
    for (const auto& [name, value] : {std::pair{L"q1", s.q1}, {L"median", s.median}, {L"q3", s.q3}, {L"p90", s.p90}}) {
        if (!quantiles.empty() && quantiles.back().second == value)
            quantiles.back().first += std::wstring(L", ") + name;
        else
            quantiles.emplace_back(name, value);
    }
    for (const auto& [names, value] : quantiles) {
        const std::int32_t pole = plot.x_of(value);
        TextBox box{names + L" " + compact(value), 0, 0, 0};
        box.w = pf::text_extent(dc, box.text).w;
        const auto fits = [&](std::int32_t from, std::int32_t row) {
            const std::int32_t to = from + box.w;
            if (from < plot.left || to > picture_width) return false;
            for (const MarkerLabel& other : placed) {
                const std::int32_t other_to = other.box.x + other.box.w;
                if (other.row == row && from < other_to + 2 * gap && other.box.x < to + 2 * gap) return false;
                if (other.row <= row && other.pole != pole && from < other.pole + gap && other.pole < to + gap)
                    return false;
                if (other.row > row && other.box.x < pole + gap && pole < other_to + gap) return false;
            }
            return true;
        };
        for (std::int32_t row = 0; row < rows; ++row) {
            const std::int32_t right = pole + gap, left = pole - gap - box.w;
            const bool on_right = fits(right, row);
            if (on_right || fits(left, row)) {
                box.x = on_right ? right : left;
                placed.push_back({box, pole, row});
                break;
            }
        }
    }
    return placed;
}

Layout layout_of(pf::DcHandle dc, const BatchStatistics& s, std::uint32_t first_seed, std::int32_t width,
                 std::int32_t height) {
    Layout layout;
    SurvivalPlot& plot = layout.plot;
    plot.low = 1;
    while (plot.low <= std::max(s.min, 1) / 10)
        plot.low *= 10;
    plot.high = 1;
    while (plot.high < s.max)
        plot.high *= 10;
    if (plot.high <= plot.low) plot.high = plot.low * 10;

    const pf::Size digits = pf::text_extent(dc, L"0.75");
    const std::int32_t th = std::max(digits.h, 1);
    const std::int32_t gap = std::max(th / 4, 2);
    const std::int32_t tick = std::max(th / 3, 3);
    layout.text_height = th;
    layout.gap = gap;
    layout.tick = tick;

    // With text: the y labels and the tick left of the plot, half the last decade's label right of
    // it; above it the caption and the label band, below it the ticks, the decades and the title.
    const std::wstring y_title = L"alive";
    const std::int32_t left = gap + std::max(digits.w, pf::text_extent(dc, y_title).w) + gap + tick + 1;
    const std::int32_t right = std::max(pf::text_extent(dc, decade_label(exponent_of(plot.high))).w / 2 + gap, 2 * gap);
    const std::int32_t caption_bottom = gap + th + gap;
    const std::int32_t bottom = 1 + tick + 1 + th + gap + th + gap;
    const std::int32_t minimum_top = caption_bottom + th + th / 2 + 1;  // room for the title over the "1"
    const std::int32_t plot_width = width - left - right, least_height = height - minimum_top - bottom;
    if (plot_width < 40 || least_height < 30) {
        // Too small for text: the plot over all of the picture but the axes' column and row.
        const std::int32_t axes = width >= 4 && height >= 4 ? 1 : 0;
        plot.left = axes;
        plot.top = 0;
        plot.width = width - axes;
        plot.height = height - axes;
        return layout;
    }
    plot.labelled = true;
    plot.left = left;
    plot.width = plot_width;

    // The label band takes at most four rows and never leaves the plot less than half the height
    // the picture can give it.
    const std::int32_t row_height = th + 1;
    const std::int32_t rows = std::min<std::int32_t>(4, least_height / 2 / row_height);
    layout.markers = place_marker_labels(dc, s, plot, gap, rows, width);
    std::int32_t rows_used = 0;
    for (const MarkerLabel& marker : layout.markers)
        rows_used = std::max(rows_used, marker.row + 1);
    const std::int32_t band = rows_used * row_height + (rows_used > 0 ? gap : 0);
    layout.band_top = caption_bottom;
    plot.top = caption_bottom + std::max(band, minimum_top - caption_bottom);
    plot.height = height - plot.top - bottom;
    for (MarkerLabel& marker : layout.markers)
        marker.box.y = layout.band_top + marker.row * row_height;

    // The caption, as much of it as fits; the titles.
    for (int detail = 2; detail >= 0; --detail) {
        TextBox caption{caption_of(s, first_seed, detail), 0, gap, 0};
        caption.w = pf::text_extent(dc, caption.text).w;
        if (caption.w <= width - 2 * gap) {
            caption.x = std::clamp(plot.left + (plot.width - caption.w) / 2, gap, width - gap - caption.w);
            layout.texts.push_back(caption);
            break;
        }
    }
    TextBox alive{y_title, 0, plot.top - th / 2 - 1 - th, pf::text_extent(dc, y_title).w};
    alive.x = plot.left - 1 - tick - gap - alive.w;
    layout.texts.push_back(alive);
    TextBox x_title{L"encounters (log scale)", 0, height - gap - th, 0};
    x_title.w = pf::text_extent(dc, x_title.text).w;
    if (x_title.w <= width - 2 * gap) {
        x_title.x = std::clamp(plot.left + (plot.width - x_title.w) / 2, gap, width - gap - x_title.w);
        layout.texts.push_back(x_title);
    }
    return layout;
}

// ---------------------------------------------------------------------------------------------
// Drawing

// Solid rectangles and text on a device context, with a pen and a brush per colour.
class Painter {
public:
    explicit Painter(pf::DcHandle dc) : dc_(dc) {}
    ~Painter() {
        pf::select_object(dc_, pf::stock_black_pen());
        pf::select_object(dc_, pf::stock_hollow_brush());
        for (const auto& [rgb, tools] : tools_) {
            pf::delete_object(tools.first);
            pf::delete_object(tools.second);
        }
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The pixels left <= x < right, top <= y < bottom.
    void fill(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::uint32_t rgb) {
        if (left >= right || top >= bottom) return;
        use(rgb);
        pf::rectangle(dc_, left, top, right, bottom);
    }
    void text(const TextBox& box, std::int32_t height, std::uint32_t rgb) {
        pf::set_text_color(dc_, colour(rgb));
        pf::draw_text(dc_, box.text, {box.x, box.y, box.x + box.w, box.y + height}, pf::dt_left);
    }

private:
    static pf::ColorRef colour(std::uint32_t rgb) {
        return pf::rgb(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
    }
    void use(std::uint32_t rgb) {
        if (rgb == current_) return;
        auto found = tools_.find(rgb);
        if (found == tools_.end())
            found = tools_
                        .emplace(rgb, std::pair{pf::create_pen(pf::PenStyle::solid, 1, colour(rgb)),
                                                pf::create_solid_brush(colour(rgb))})
                        .first;
        pf::select_object(dc_, found->second.first);
        pf::select_object(dc_, found->second.second);
        current_ = rgb;
    }

    pf::DcHandle dc_;
    std::map<std::uint32_t, std::pair<pf::PenHandle, pf::BrushHandle>> tools_;
    std::uint32_t current_ = 0xFFFFFFFF;
};

// The column of a value in the plot (x_of less the plot's left) without a logarithm per value: the
// smallest value of each column and the column of each of 256 steps of every power of two, found
// once; a value's column is then its step's, or one of the few columns that start within its step.
class ColumnFinder {
public:
    explicit ColumnFinder(const SurvivalPlot& plot) : starts_(static_cast<std::size_t>(plot.width) + 1) {
        const auto column = [&plot](std::int64_t value) { return plot.x_of(value) - plot.left; };
        starts_.front() = std::numeric_limits<std::int64_t>::min();
        starts_.back() = std::numeric_limits<std::int64_t>::max();
        for (std::size_t c = 1; c + 1 < starts_.size(); ++c) {
            // The smallest value whose column is c or more (that of high is the last).
            std::int64_t below = std::max<std::int64_t>(starts_[c - 1], 0), at = plot.high;
            while (below < at) {
                const std::int64_t middle = below + (at - below) / 2;
                if (column(middle) >= static_cast<std::int32_t>(c))
                    at = middle;
                else
                    below = middle + 1;
            }
            starts_[c] = at;
        }
        steps_.assign(std::size_t{32} << step_bits, 0);
        for (std::uint32_t key = 0; key < steps_.size(); ++key)
            if (const std::int64_t smallest = smallest_of(key); smallest >= 0) steps_[key] = column(smallest);
    }

    std::int32_t operator()(std::int32_t value) const {
        if (value <= 0) return 0;
        std::int32_t c = steps_[key_of(static_cast<std::uint32_t>(value))];
        while (starts_[static_cast<std::size_t>(c) + 1] <= value)
            ++c;
        return c;
    }

private:
    static constexpr int step_bits = 8;
    // Values below 2^9 are keys of their own; above, the bit length and the 8 bits after the
    // leading one make the key.
    static std::uint32_t key_of(std::uint32_t value) {
        const int bits = std::bit_width(value);
        if (bits <= step_bits + 1) return value;
        return static_cast<std::uint32_t>(bits) << step_bits | ((value >> (bits - step_bits - 1)) & 0xFFu);
    }
    // The smallest value of a key; -1 for a key that no value has.
    static std::int64_t smallest_of(std::uint32_t key) {
        if (key < (1u << (step_bits + 1))) return key;
        const int bits = static_cast<int>(key >> step_bits);
        if (bits <= step_bits + 1 || bits > 31) return -1;
        return (std::int64_t{256} | (key & 0xFF)) << (bits - step_bits - 1);
    }

    std::vector<std::int64_t> starts_;
    std::vector<std::int32_t> steps_;
};

// The runs whose encounters end in each column of the plot (x_of), in one pass.
std::vector<std::uint64_t> runs_per_column(std::span<const std::int32_t> encounters, const SurvivalPlot& plot) {
    std::vector<std::uint64_t> counts(static_cast<std::size_t>(plot.width), 0);
    const ColumnFinder column_of(plot);
    for (const std::int32_t e : encounters)
        ++counts[static_cast<std::size_t>(column_of(e))];
    return counts;
}

void draw(pf::DcHandle dc, const Layout& layout, std::span<const std::int32_t> encounters, const BatchStatistics& s,
          std::int32_t width, std::int32_t height) {
    Painter painter(dc);
    const SurvivalPlot& plot = layout.plot;
    const std::int32_t right = plot.left + plot.width, bottom = plot.top + plot.height;
    const std::int32_t th = layout.text_height, gap = layout.gap, tick = layout.tick;
    painter.fill(0, 0, width, height, survival_background_rgb);

    // The levels of the curve, column by column, and the area under it.
    const std::vector<std::uint64_t> counts = runs_per_column(encounters, plot);
    const std::uint64_t n = encounters.size();
    std::vector<std::int32_t> levels(counts.size(), plot.y_of(1));
    std::uint64_t ended = 0;
    for (std::size_t c = 0; c < counts.size() && n > 0; ++c) {
        ended += counts[c];
        levels[c] = plot.y_of(static_cast<double>(n - ended) / static_cast<double>(n));
        const std::int32_t x = plot.left + static_cast<std::int32_t>(c);
        painter.fill(x, levels[c] + 1, x + 1, bottom, survival_area_rgb);
    }

    // The grid: the decades and the quarters (the bottom row is left to the curve's 0).
    for (std::int64_t decade = plot.low * 10; decade < plot.high; decade *= 10) {
        const std::int32_t x = plot.x_of(decade);
        painter.fill(x, plot.top, x + 1, bottom, survival_grid_rgb);
    }
    for (const double quarter : {0.25, 0.5, 0.75, 1.0}) {
        const std::int32_t y = plot.y_of(quarter);
        painter.fill(plot.left, y, right, y + 1, survival_grid_rgb);
    }

    // The axes, their ticks and labels.
    if (plot.left > 0 && bottom < height) {
        painter.fill(plot.left - 1, plot.top, plot.left, bottom + 1, survival_axis_rgb);
        painter.fill(plot.left - 1, bottom, right, bottom + 1, survival_axis_rgb);
    }
    if (plot.labelled) {
        // The quarters' ticks, and labels as far apart as leaves room between them: every quarter,
        // every half or 0 and 1 alone.
        const std::int32_t quarter_rows = (plot.height - 1) / 4;
        const int labelled_every = quarter_rows > th ? 1 : 2 * quarter_rows > th ? 2 : 4;
        for (int i = 0; i <= 4; ++i) {
            const double quarter = i / 4.0;
            const std::int32_t y = plot.y_of(quarter);
            painter.fill(plot.left - 1 - tick, y, plot.left - 1, y + 1, survival_axis_rgb);
            if (i % labelled_every != 0) continue;
            wchar_t label[8];
            std::swprintf(label, 8, L"%g", quarter);
            TextBox box{label, 0, y - th / 2, pf::text_extent(dc, label).w};
            box.x = plot.left - 1 - tick - gap - box.w;
            painter.text(box, th, survival_text_rgb);
        }
        // Each decade's tick and label where it leaves room after the last label; the values
        // between, 2 to 9 times the decade, with short ticks where the decades are wide enough.
        std::int32_t free_from = 0;
        for (std::int64_t decade = plot.low; decade <= plot.high; decade *= 10) {
            const std::int32_t x = plot.x_of(decade);
            painter.fill(x, bottom + 1, x + 1, bottom + 1 + tick, survival_axis_rgb);
            TextBox box{decade_label(exponent_of(decade)), 0, bottom + 1 + tick + 1, 0};
            box.w = pf::text_extent(dc, box.text).w;
            box.x = std::max(std::min(x - box.w / 2, width - box.w), 0);
            if (box.x >= free_from) {
                painter.text(box, th, survival_text_rgb);
                free_from = box.x + box.w + 2 * gap;
            }
            if (decade < plot.high && plot.x_of(decade * 10) - x >= 40)
                for (std::int64_t times = 2; times <= 9; ++times) {
                    const std::int32_t minor = plot.x_of(decade * times);
                    painter.fill(minor, bottom + 1, minor + 1, bottom + 1 + tick / 2, survival_axis_rgb);
                }
        }
        for (const TextBox& text : layout.texts)
            painter.text(text, th, survival_text_rgb);
        for (const MarkerLabel& marker : layout.markers) {
            painter.fill(marker.pole, marker.box.y + th / 2, marker.pole + 1, plot.top, survival_marker_rgb);
            painter.text(marker.box, th, survival_marker_text_rgb);
        }
    }

    if (n == 0) return;
    // The markers, and the curve over everything.
    for (const std::int32_t quantile : {s.q1, s.median, s.q3, s.p90}) {
        const std::int32_t x = plot.x_of(quantile);
        painter.fill(x, plot.top, x + 1, bottom, survival_marker_rgb);
    }
    std::int32_t above = plot.y_of(1);
    for (std::size_t c = 0; c < levels.size(); ++c) {
        const std::int32_t x = plot.left + static_cast<std::int32_t>(c);
        painter.fill(x, above, x + 1, levels[c] + 1, survival_curve_rgb);
        above = levels[c];
    }
}

}  // namespace

std::int32_t SurvivalPlot::x_of(std::int64_t encounters) const {
    if (encounters <= low || width <= 1) return left;
    if (encounters >= high) return left + width - 1;
    // As the header writes it (high / low is a power of ten, whose logarithm is exact).
    const double along = std::log10(static_cast<double>(encounters) / static_cast<double>(low)) /
                         std::log10(static_cast<double>(high) / static_cast<double>(low));
    return left + std::min(static_cast<std::int32_t>(std::lround(along * (width - 1))), width - 1);
}

std::int32_t SurvivalPlot::y_of(double fraction) const {
    const std::int32_t bottom = top + height - 1;
    std::int32_t y = top + static_cast<std::int32_t>(std::lround((1 - fraction) * (height - 1)));
    y = std::clamp(y, top, bottom);
    if (fraction > 0 && y == bottom && height >= 2) --y;
    if (fraction < 1 && y == top && height >= 3) ++y;
    return y;
}

SurvivalPlot survival_plot(const BatchStatistics& statistics, std::int32_t width, std::int32_t height) {
    const PictureBitmap measure(1, 1);
    return layout_of(measure.dc(), statistics, 0, width, height).plot;
}

bool write_survival_png(std::span<const std::int32_t> encounters, const BatchStatistics& statistics,
                        std::uint32_t first_seed, std::int32_t width, std::int32_t height, const std::string& path) {
    if (width < 1 || height < 1 || width > picture_max_side || height > picture_max_side) {
        errno = EINVAL;
        return false;
    }
    const PictureBitmap picture(width, height);
    draw(picture.dc(), layout_of(picture.dc(), statistics, first_seed, width, height), encounters, statistics, width,
         height);
    return picture.save_png(path);
}

}  // namespace Packlead::Sim
