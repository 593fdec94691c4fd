#pragma once
// What the diagram tests share: hand-made history logs, and a small window that stands in for the
// history window. It lays out a compressed view, its cursor bar and a scrolling view one under the
// other at one width, each with its own back buffer, and answers follow_changed as the history window
// does, keeping every detail it was sent.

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

class DiagramHost final : public Winlet::Window {
public:
    static constexpr std::int32_t margin = 10;

    DiagramHost(HistoryLog* log, std::int32_t width, std::int32_t scrolling_height)
        : compressed_view(log, &scale_control),
          cursor_bar(log, &scrolling_view),
          scrolling_view(log, &cursor_bar, &scale_control),
          width(width),
          scrolling_height(scrolling_height) {
        rect = Rect{60, 60, width + 2 * margin, 95 + scrolling_height + 2 * margin};
        compressed_view.enable_buffer();
        cursor_bar.enable_buffer();
        scrolling_view.enable_buffer();
        cursor_bar.configure(L"Upper view and scrolling will activate when the lower view is full", L"", false);
    }

    Rect compressed_area() const { return {margin, margin, width, 70}; }
    Rect cursor_area() const { return {margin, margin + 70, width, 25}; }
    Rect scrolling_area() const { return {margin, margin + 95, width, scrolling_height}; }

    void paint(Winlet::Canvas& canvas, const Rect& area) override {
        canvas.fill(area, Rgb{240, 240, 240});
        compressed_view.paint_child(canvas, compressed_area(), this);
        cursor_bar.paint_child(canvas, cursor_area(), this);
        scrolling_view.paint_child(canvas, scrolling_area(), this);
    }
    bool on_notify(Winlet::NotifyCode code, std::intptr_t, std::int32_t detail, std::int32_t) override {
        if (code != Packlead::PopulationHistory::follow_changed) return false;
        follow_reports.push_back(detail);
        return true;
    }

    Packlead::PopulationHistory::GuiBits::ScaleControl scale_control;
    CompressedHistoryDiagram compressed_view;
    CursorBar cursor_bar;
    ScrollingHistoryDiagram scrolling_view;
    std::int32_t width;
    std::int32_t scrolling_height;
    std::vector<std::int32_t> follow_reports;
};

class DiagramTest : public ViewTest {
protected:
    // Opens a host over log (which the test keeps) and paints it.
    DiagramHost& open(HistoryLog& log, std::int32_t width, std::int32_t scrolling_height) {
        hosts.push_back(
            Winlet::DisplaySystem::open_main_window<DiagramHost>(L"Diagrams", &log, width, scrolling_height));
        DiagramHost& host = *hosts.back().get();
        backend->activate(host.handle());
        backend->pump();
        return host;
    }
    static void repaint(DiagramHost& host, Winlet::Control& view) {
        view.invalidate(true);
        host.repaint_now();
    }

    // A pixel of a control's picture in the window, in the control's own coordinates (as in its
    // back buffer, where it paints into one).
    static Rgb at(const Winlet::Control& view, int x, int y) {
        return Rgb::of(hl::current().pixel(view.root()->handle(), view.rect.x + x, view.rect.y + y));
    }
    // The whole picture, row by row.
    static std::vector<pf::ColorRef> picture(const Winlet::Control& view) {
        std::vector<pf::ColorRef> pixels;
        for (int y = 0; y < view.rect.h; ++y)
            for (int x = 0; x < view.rect.w; ++x)
                pixels.push_back(hl::current().pixel(view.root()->handle(), view.rect.x + x, view.rect.y + y));
        return pixels;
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
