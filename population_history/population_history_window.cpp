// PopulationHistoryWindow: construction, the layout of its three columns and three bands, the
// commands of "<<", "Back to Action" and the range buttons, and the live feed.

#include "population_history/population_history_window.h"

#include <algorithm>
#include <vector>

#include "winlet/platform/platform.h"

namespace Packlead::PopulationHistory {

namespace pf = Winlet::platform;
using Winlet::Button;
using Winlet::Rect;

namespace {

constexpr std::int32_t compressed_band = 70;
constexpr std::int32_t cursor_band = 25;
constexpr std::int32_t right_column = 25;

// A rectangle of the layout. In a window too small for its fixed parts a band or a column would get
// a negative size; it gets none instead, so that nothing draws outside its place.
Rect cell(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return Rect{x, y, std::max(w, 0), std::max(h, 0)};
}

void paint_pane(Winlet::Pane& pane, Winlet::Canvas& canvas, const Rect& area) {
    pane.rect = area;
    if (area.w > 0 && area.h > 0) pane.paint(canvas, area);
}

}  // namespace

const Winlet::ColourScheme PopulationHistoryWindow::button_scheme{{0, 0, 0},       {180, 180, 180}, {255, 255, 255},
                                                                  {220, 230, 255}, {220, 240, 255}, {220, 220, 255}};

std::uint32_t PopulationHistoryWindow::last_top_bar_refresh = 0;

PopulationHistoryWindow::PopulationHistoryWindow(HistoryLog* history_log)
    : history(history_log),
      compressed_scale(&scale_control),
      scrolling_scale(&scale_control),
      compressed_view(history_log, &scale_control),
      cursor_bar(history_log, &scrolling_view),
      scrolling_view(history_log, &cursor_bar, &scale_control) {
    // The rectangle stays the toolkit's default: the system chooses where the window goes and how
    // large it is.
    compressed_view.enable_buffer();
    cursor_bar.enable_buffer();
    scrolling_view.enable_buffer();

    sync_button.configure(L"<<", L"Sync. to live feed from Dog Action View", false);
    sync_button.set_colours(button_scheme);
    scale_control.set_colours(button_scheme);
    // The scrolling view starts out following the live feed.
    sync_button.state = Button::latched;
    sync_button.invalidate(true);
    bottom_bar.back_button.set_colours(button_scheme);

    cursor_bar.configure(L"Upper view and scrolling will activate when the lower view is full",
                         L"Move the cursor to control the portion of the full history displayed in the scrolling view",
                         false);

    shortcut_list->push_back(make_shortcut(&bottom_bar.back_button, L"A"));
    shortcut_list->push_back(make_shortcut(&scale_control.increase_button, L"up arrow key"));
    shortcut_list->push_back(make_shortcut(&scale_control.decrease_button, L"down arrow key"));
    shortcut_list->push_back(make_shortcut(&sync_button, L"Y"));
}

PopulationHistoryWindow::~PopulationHistoryWindow() = default;

void PopulationHistoryWindow::paint(Winlet::Canvas& canvas, const Rect& area) {
    const pf::DcHandle dc = canvas.dc();
    const std::int32_t bar = static_cast<std::int32_t>(pf::text_extent(dc, L"W").h * 1.8);
    const std::int32_t scale_width = static_cast<std::int32_t>(pf::text_extent(dc, L"555").w * 1.2);
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    const std::int32_t w = area.w;
    const std::int32_t h = area.h;
    const std::int32_t middle = w - scale_width - right_column;
    const std::int32_t cursor_y = y + bar + compressed_band;
    const std::int32_t scrolling_y = cursor_y + cursor_band;
    const std::int32_t scrolling_h = h - 2 * bar - compressed_band - cursor_band;

    top_bar.paint_child(canvas, cell(x, y, w, bar), this);
    bottom_bar.paint_child(canvas, cell(x, y + h - bar, w, bar), this);
    paint_pane(compressed_scale, canvas, cell(x, y + bar, scale_width, compressed_band));
    paint_pane(filler_top, canvas, cell(x + w - right_column, y + bar, right_column, compressed_band));
    compressed_view.paint_child(canvas, cell(x + scale_width, y + bar, middle, compressed_band), this);
    cursor_bar.paint_child(canvas, cell(x + scale_width, cursor_y, middle, cursor_band), this);
    scale_control.paint_child(canvas, cell(x, cursor_y, scale_width, cursor_band), this);
    sync_button.paint_child(canvas, cell(x + w - right_column, cursor_y, right_column, cursor_band), this);
    paint_pane(scrolling_scale, canvas, cell(x, scrolling_y, scale_width, scrolling_h));
    paint_pane(filler_bottom, canvas, cell(x + w - right_column, scrolling_y, right_column, scrolling_h));
    scrolling_view.paint_child(canvas, cell(x + scale_width, scrolling_y, middle, scrolling_h), this);
}

bool PopulationHistoryWindow::on_command(Winlet::CommandEvent* event) {
    Winlet::Control* source = event->source;
    if (source == &sync_button) {
        // A toggle between following the live feed and the position held before.
        std::int32_t state;
        if (!scrolling_view.follow_live) {
            saved_right_edge = scrolling_view.right_edge;
            scrolling_view.follow_live = true;
            state = Button::latched;
        } else {
            scrolling_view.follow_live = false;
            if (saved_right_edge > 0) {
                scrolling_view.right_edge = saved_right_edge;
                saved_right_edge = 0;
            }
            state = Button::released;
        }
        scrolling_view.invalidate(true);
        sync_button.state = state;
        sync_button.invalidate(true);
        cursor_bar.invalidate(true);
        return true;
    }
    if (source == &bottom_bar.back_button && owner != nullptr) {
        pf::bring_window_to_top(owner->handle());
        pf::show_window(owner->handle(), pf::ShowCommand::show_normal);
    }
    if (source == &scale_control.increase_button || source == &scale_control.decrease_button) {
        // The range has changed already: everything that depends on it is drawn again in full.
        invalidate(true);
        compressed_view.release_buffer();
        compressed_view.invalidate(true);
        scrolling_view.invalidate(true);
        scrolling_view.release_buffer();
    }
    return false;
}

bool PopulationHistoryWindow::on_notify(Winlet::NotifyCode code, std::intptr_t, std::int32_t detail, std::int32_t) {
    if (code == follow_changed) {
        sync_button.state = detail != 0 ? Button::latched : Button::released;
        sync_button.invalidate(true);
        cursor_bar.invalidate(true);
        return true;
    }
    // The Dog Action window's keys keep working while this window has the keyboard focus.
    if (code == Winlet::notify::opened) copy_owner_shortcuts();
    return false;
}

bool PopulationHistoryWindow::live_update(bool force) {
    const std::int32_t count = compressed_view.history->applied_count;
    const std::int32_t width = compressed_view.rect.w;
    // Before the first layout, or in a window too narrow for the compressed view, there is no
    // pixel to measure the growth against: the view is refreshed.
    const bool grown = width <= 0 || double(count - compressed_view.drawn_count) > double(count / width) * 0.3;
    if (force || grown) {
        compressed_view.invalidate(true);
        top_bar.caption.text = compressed_view.caption_text();
        // However often the text changes, the top bar is repainted at most every 50 ms.
        if (pf::tick_count() > last_top_bar_refresh + 50) {
            top_bar.invalidate(true);
            last_top_bar_refresh = pf::tick_count();
        }
    }
    if (scrolling_view.follow_live) scrolling_view.invalidate(true);
    cursor_bar.invalidate(true);
    repaint_now();
    return true;
}

void PopulationHistoryWindow::restart() {
    // A view held at a position of the old run, or flung through it, follows again: that position
    // does not exist in the new history, and neither does the one "<<" would go back to.
    scrolling_view.fling_timer.stop();
    scrolling_view.follow_live = true;
    scrolling_view.right_edge = 0;
    saved_right_edge = 0;
    sync_button.state = Winlet::Button::latched;
    sync_button.invalidate(true);
    invalidate(true);
    compressed_view.segments.clear();
    compressed_view.drawn_count = 0;
    compressed_view.invalidate(true);
    compressed_view.release_buffer();
    scrolling_view.invalidate(true);
    cursor_bar.invalidate(true);
    repaint_now();
}

}  // namespace Packlead::PopulationHistory
