// ScaleControl: the two buttons that change the vertical range of the history view; ScaleDisplay:
// the population numbers beside a diagram, spaced by that range.

#include "population_history/scale_controls.h"

#include <cstdint>
#include <string>

#include "winlet/platform/platform.h"

namespace Packlead::PopulationHistory::GuiBits {

namespace pf = Winlet::platform;

namespace {

constexpr Winlet::Rgb pane_background{240, 240, 205};
constexpr Winlet::Rgb label_colour{80, 80, 80};
// One press of either button changes the range by this factor.
constexpr double range_factor = 1.4;

// The distance between two labels: coarser as the range grows, so that the labels never crowd.
std::int64_t label_step(double range) {
    if (range < 6) return 1;
    if (range < 25) return 5;
    if (range < 60) return 10;
    if (range < 200) return 50;
    if (range < 500) return 100;
    return 500;
}

}  // namespace

ScaleControl::ScaleControl() {
    // Neither button takes the focus: the arrow keys press them from anywhere in the window.
    increase_button.configure(L">", L"Increase scale range", false);
    decrease_button.configure(L"<", L"Decrease scale range", false);
}

ScaleControl::~ScaleControl() = default;

void ScaleControl::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    // Two buttons of half the height each; an odd height leaves its last row to the background.
    const std::int32_t half = area.h / 2;
    increase_button.paint_child(canvas, Winlet::Rect{area.x, area.y, area.w, half}, this);
    decrease_button.paint_child(canvas, Winlet::Rect{area.x, area.y + half, area.w, half}, this);
}

bool ScaleControl::on_command(Winlet::CommandEvent* event) {
    if (event->source == &increase_button)
        range *= range_factor;
    else if (event->source == &decrease_button)
        range /= range_factor;
    // The window still has to redraw everything that depends on the range.
    return false;
}

void ScaleDisplay::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    // An empty or inverted area (a window too low for its fixed parts) has nothing to show; the
    // platform would turn an inverted rectangle round and paint over the neighbouring controls.
    if (area.w <= 0 || area.h <= 0) return;
    // Nothing reaches past the area.
    const Winlet::ClipScope clipped(canvas, area);

    canvas.fill(area, pane_background);
    Winlet::PenScope pen(canvas);
    pen.set(label_colour, 1);

    const double range = scale_control != nullptr ? scale_control->range : 0.0;
    if (!(range > 0)) return;
    const double per_unit = area.h / range;
    const std::int64_t step = label_step(range);
    // Only the multiples of the step get a label, so the loop visits just those. Each label box is
    // 30 px high and its centre lies one pixel below the guide line the diagrams draw for the value.
    // A label whose text would be cut at the area's top or bottom (the 0 at the bottom always is)
    // moves in, just far enough for all of its text to show.
    const std::int32_t text_height = pf::text_extent(canvas.dc(), L"0").h;
    for (std::int64_t i = 0; static_cast<double>(i) < range; i += step) {
        const auto offset = static_cast<std::int32_t>(static_cast<double>(i) * per_unit);
        std::int32_t box_top = area.y + area.h - 14 - offset;
        const std::int32_t text_top = box_top + (30 - text_height) / 2;
        if (text_top + text_height > area.y + area.h)
            box_top -= text_top + text_height - (area.y + area.h);
        else if (text_top < area.y && text_height <= area.h)
            box_top += area.y - text_top;
        canvas.draw_text(std::to_wstring(i), Winlet::Rect{area.x, box_top, 25, 30}, pf::dt_right);
    }
}

}  // namespace Packlead::PopulationHistory::GuiBits
