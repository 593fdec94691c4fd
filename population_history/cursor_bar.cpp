// CursorBar: the white cursor in its grey handle that marks the part of the history the scrolling
// view shows, its caption while the scrolling view is not full yet, and the drags that move the
// scrolling view or make it follow the live feed.

#include "population_history/cursor_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "population_history/scrolling_history_diagram.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/window.h"

namespace Packlead::PopulationHistory {

namespace pf = Winlet::platform;
using Winlet::Rect;
using Winlet::Rgb;

namespace {

constexpr Rgb handle_colour{150, 150, 150};
constexpr Rgb cursor_colour{255, 255, 255};

void send_follow_changed(const Winlet::Control& bar, bool following) {
    if (Winlet::Window* window = bar.root()) window->on_notify(follow_changed, 0, following ? 1 : 0, 0);
}

// Fills the part of r that lies inside the area (the handle of a cursor at either end reaches past it).
void fill_inside(Winlet::Canvas& canvas, const Rect& r, const Rect& area, Rgb colour) {
    const std::int64_t left = std::max<std::int64_t>(r.x, area.x);
    const std::int64_t top = std::max<std::int64_t>(r.y, area.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(r.x) + r.w, std::int64_t(area.x) + area.w);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(r.y) + r.h, std::int64_t(area.y) + area.h);
    if (left < right && top < bottom)
        canvas.fill(Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                         static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)},
                    colour);
}

std::int32_t to_int(double value) {
    // Far enough out for any bar, and room left for the sums made with it.
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), -1073741824.0, 1073741824.0));
}

}  // namespace

CursorBar::CursorBar(const HistoryLog* history_log, ScrollingHistoryDiagram* view)
    : history(history_log), scrolling_view(view) {}

CursorBar::~CursorBar() = default;

void CursorBar::paint(Winlet::Canvas& canvas, const Rect& area) {
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    const std::int32_t w = area.w;
    const std::int32_t h = area.h;
    if (w <= 0 || h <= 0) return;
    const std::int32_t count = history->applied_count;
    if (count > w) {
        // The scrolling view is full: the caption goes for good.
        text.clear();
        cursor.y = y;
        cursor.h = h;
        // The share of the history the scrolling view shows.
        cursor.w = to_int(double(w) * w / count);
        // Its right end marks the scrolling view's right edge.
        cursor.x = scrolling_view->follow_live
                       ? x + w - cursor.w
                       : to_int(x + std::trunc(double(scrolling_view->right_edge) * w / count) - cursor.w);
        if (std::int64_t(cursor.x) + cursor.w > std::int64_t(x) + w - 1) {
            scrolling_view->follow_live = true;
            send_follow_changed(*this, true);
        }
        if (cursor.w == 0) cursor.w = 1;
        // A history so long that the share rounds to nothing (more than width squared encounters)
        // still shows a one-pixel cursor on the bar: while following, that is its last column, not the
        // column past it.
        if (std::int64_t(cursor.x) + cursor.w > std::int64_t(x) + w) cursor.x = x + w - cursor.w;
        handle = cursor;
        cursor.y += 1;
        cursor.h -= 2;
        if (cursor.w < 40) {
            // A narrow cursor gets a 40-pixel handle centred on it.
            handle.w = 40;
            handle.x = to_int(double((std::int64_t(cursor.w) + 2 * std::int64_t(cursor.x)) / 2 - 20));
        } else {
            handle.x -= 1;
            handle.w += 2;
        }
        fill_inside(canvas, handle, area, handle_colour);
        fill_inside(canvas, cursor, area, cursor_colour);
    } else {
        // Nothing to grab while the scrolling view is not full (after a reset, the handle of the old
        // run must not stay on the bar either).
        cursor = Rect{};
        handle = Rect{};
    }

    Winlet::ClipScope clip(canvas);
    const pf::DcHandle dc = canvas.dc();
    if (handle.w > 0 && handle.h > 0)
        pf::exclude_clip_rect(dc, handle.x, handle.y, handle.x + handle.w, handle.y + handle.h);
    canvas.fill(area, scheme().background);
    if (!text.empty()) canvas.draw_text(text, area, 0);
}

void CursorBar::on_mouse(Winlet::MouseAction action, std::int32_t x, std::int32_t y) {
    switch (action) {
        case Winlet::MouseAction::press:
            last_delta = x - last_x;
            last_x = x;
            if (handle.contains(x, y)) {
                scrolling_view->fling_timer.stop();
                // The pointer keeps this distance from the cursor's right end while it drags.
                grab_distance = cursor.w - x + cursor.x;
                dragging = true;
            } else {
                // A drag released outside the bar never got its release here; this press is no drag of
                // the handle.
                dragging = false;
            }
            break;
        case Winlet::MouseAction::release:
            dragging = false;
            last_delta = x - last_x;
            last_x = x;
            break;
        case Winlet::MouseAction::drag:
            scrolling_view->follow_live = false;
            send_follow_changed(*this, false);
            last_delta = x - last_x;
            last_x = x;
            if (dragging) {
                const std::int32_t count = history->applied_count;
                const std::int32_t width = rect.w;
                if (width > 0) {
                    // The cursor's right end maps to the scrolling view's right edge.
                    double edge = std::trunc(double(std::int64_t(grab_distance) + x) / width * count);
                    if (edge > count - 1.0) edge = count - 1.0;
                    if (edge < width) edge = width;
                    scrolling_view->right_edge = static_cast<std::int32_t>(edge);
                }
                invalidate(true);
                scrolling_view->invalidate(true);
            } else {
                // A drag that did not start on the handle makes the scrolling view follow the live feed.
                scrolling_view->follow_live = true;
                send_follow_changed(*this, true);
            }
            break;
        case Winlet::MouseAction::hover:
            break;
    }
}

}  // namespace Packlead::PopulationHistory
