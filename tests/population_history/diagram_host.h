#pragma once
// What the diagram tests share: hand-made history logs, and a small window that stands in for the
// history window. It lays out a compressed view, its cursor bar and a scrolling view one under the
// other at one width, each with its own back buffer, and keeps the detail of every follow_changed it
// is sent, as the history window answers it.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/dog_model.h"
#include "population_history/compressed_history_diagram.h"
#include "population_history/cursor_bar.h"
#include "population_history/scale_controls.h"
#include "population_history/scrolling_history_diagram.h"
#include "view_fixture.h"

namespace history_test {

using Packlead::HistoryLog;
using Packlead::HistoryRecord;
using Packlead::PopulationHistory::CompressedHistoryDiagram;
using Packlead::PopulationHistory::CursorBar;
using Packlead::PopulationHistory::ScrollingHistoryDiagram;
using Packlead::PopulationHistory::Segment;
using Winlet::Rect;
using Winlet::Rgb;

constexpr Rgb background{255, 255, 220};
constexpr Rgb guide{220, 220, 220};
constexpr Rgb green{0, 255, 0};
constexpr Rgb red{255, 0, 0};
constexpr Rgb purple{125, 0, 80};
constexpr Rgb olive{120, 120, 0};
constexpr Rgb grey{150, 150, 150};
constexpr Rgb white{255, 255, 255};

// One stretch of a hand-made log.
struct Stretch {
    std::int32_t population;
    std::int32_t span;
    std::int32_t reason = 6;
};

// A log of the given stretches as the model books them: the first starts at applied outcome 1, each
// further one where the one before ends, and applied_count is the last outcome booked.
inline HistoryLog make_log(const std::vector<Stretch>& stretches) {
    HistoryLog log;
    std::int32_t next = 1;
    for (const Stretch& s : stretches) {
        log.records.push_back(HistoryRecord{s.population, s.span, s.reason, next});
        next += s.span;
    }
    log.applied_count = next - 1;
    return log;
}

// The three diagrams over one log, as the history window lays them out: each its own back buffer,
// the compressed view, under it the cursor bar and under that the scrolling view.
struct HistoryDiagrams {
    static constexpr std::int32_t margin = 10;

    HistoryDiagrams(HistoryLog* log, std::int32_t width, std::int32_t scrolling_height)
        : compressed_view(log, &scale_control),
          cursor_bar(log, &scrolling_view),
          scrolling_view(log, &cursor_bar, &scale_control),
          width(width),
          scrolling_height(scrolling_height) {
        compressed_view.enable_buffer();
        cursor_bar.enable_buffer();
        scrolling_view.enable_buffer();
        cursor_bar.configure(L"Upper view and scrolling will activate when the lower view is full", L"", false);
    }
    // The frame of a window that holds them inside its margin.
    static Rect frame(std::int32_t width, std::int32_t scrolling_height) {
        return Rect{60, 60, width + 2 * margin, 95 + scrolling_height + 2 * margin};
    }

    Rect compressed_area() const { return {margin, margin, width, 70}; }
    Rect cursor_area() const { return {margin, margin + 70, width, 25}; }
    Rect scrolling_area() const { return {margin, margin + 95, width, scrolling_height}; }

    void lay_out(Winlet::Canvas& canvas, Winlet::Window& host) {
        compressed_view.paint_child(canvas, compressed_area(), &host);
        cursor_bar.paint_child(canvas, cursor_area(), &host);
        scrolling_view.paint_child(canvas, scrolling_area(), &host);
    }

    Packlead::PopulationHistory::GuiBits::ScaleControl scale_control;
    CompressedHistoryDiagram compressed_view;
    CursorBar cursor_bar;
    ScrollingHistoryDiagram scrolling_view;
    std::int32_t width;
    std::int32_t scrolling_height;
};
using DiagramHost = Winlet::testing::DiagramHost<HistoryDiagrams>;

// The details of the follow_changed notifications a host was sent, in order.
inline std::vector<std::int32_t> follow_reports(const DiagramHost& host) {
    return host.details_of(Packlead::PopulationHistory::follow_changed);
}

class DiagramTest : public ViewTest {
protected:
    // Opens a host over log (which the test keeps) and paints it.
    DiagramHost& open(HistoryLog& log, std::int32_t width, std::int32_t scrolling_height) {
        hosts.push_back(Winlet::DisplaySystem::open_main_window<DiagramHost>(
            L"Diagrams", HistoryDiagrams::frame(width, scrolling_height), &log, width, scrolling_height));
        DiagramHost& host = *hosts.back().get();
        backend->activate(host.handle());
        backend->pump();
        return host;
    }
    static void repaint(DiagramHost& host, Winlet::Control& view) {
        view.invalidate(true);
        host.repaint_now();
    }

    // The pointer, at points of a control of host given in the control's own coordinates.
    void press_at(DiagramHost& host, const Winlet::Control& view, int x, int y) {
        backend->move_pointer(host.handle(), {view.rect.x + x, view.rect.y + y});
        backend->press();
    }
    void move_to(DiagramHost& host, const Winlet::Control& view, int x, int y) {
        backend->move_pointer(host.handle(), {view.rect.x + x, view.rect.y + y});
    }

    std::vector<tetherref<DiagramHost>> hosts;
};

}  // namespace history_test
