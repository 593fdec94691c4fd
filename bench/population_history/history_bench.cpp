// The history diagrams on the headless backend over a real history of 10 million encounters
// (seed 218): a full repaint of the compressed view, and one tick of a fling of the scrolling view
// (the shift of its picture and the new strip, with the cursor bar it moves), each way.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "model/dog_model.h"
#include "population_history/compressed_history_diagram.h"
#include "population_history/cursor_bar.h"
#include "population_history/scale_controls.h"
#include "population_history/scrolling_history_diagram.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace {

namespace pf = Winlet::platform;
using Packlead::DogModel;
using Packlead::HistoryLog;
using Packlead::PopulationHistory::CompressedHistoryDiagram;
using Packlead::PopulationHistory::CursorBar;
using Packlead::PopulationHistory::ScrollingHistoryDiagram;
using Winlet::Rect;

constexpr std::int32_t view_width = 1000;
constexpr std::int32_t scrolling_height = 500;

// The model of seed 218 after 10 million encounters, run once for all benchmarks.
const DogModel& long_run() {
    static const std::unique_ptr<DogModel> model = [] {
        auto m = std::make_unique<DogModel>(218);
        for (int i = 0; i < 10'000'000; ++i)
            m->step();
        return m;
    }();
    return *model;
}

// The three diagrams laid out as the history window lays them out, at one width.
class DiagramWindow final : public Winlet::Window {
public:
    explicit DiagramWindow(HistoryLog* log)
        : compressed_view(log, &scale_control),
          cursor_bar(log, &scrolling_view),
          scrolling_view(log, &cursor_bar, &scale_control) {
        rect = Rect{40, 40, view_width, 95 + scrolling_height};
        compressed_view.enable_buffer();
        cursor_bar.enable_buffer();
        scrolling_view.enable_buffer();
    }
    void paint(Winlet::Canvas& canvas, const Rect& area) override {
        compressed_view.paint_child(canvas, Rect{area.x, area.y, view_width, 70}, this);
        cursor_bar.paint_child(canvas, Rect{area.x, area.y + 70, view_width, 25}, this);
        scrolling_view.paint_child(canvas, Rect{area.x, area.y + 95, view_width, scrolling_height}, this);
    }
    bool on_notify(Winlet::NotifyCode, std::intptr_t, std::int32_t, std::int32_t) override { return true; }

    Packlead::PopulationHistory::GuiBits::ScaleControl scale_control;
    CompressedHistoryDiagram compressed_view;
    CursorBar cursor_bar;
    ScrollingHistoryDiagram scrolling_view;
};

// A fresh toolkit on a fresh headless backend with the window over a copy of the long history.
struct Setup {
    Setup() : log(long_run().history) {
        pf::headless::install();
        Winlet::DisplaySystem::instance().reset();
        Winlet::_internal::OsState::instance().class_name = L"CanvasHost";
        window = Winlet::DisplaySystem::open_main_window<DiagramWindow>(L"History view", &log);
        pf::headless::current().activate(window->handle());
        pf::headless::current().pump();
    }
    ~Setup() { Winlet::DisplaySystem::instance().reset(); }

    HistoryLog log;
    tetherref<DiagramWindow> window;
};

// The compressed view drawn anew (all segments from the log, both polylines) and copied to the window,
// as after every growth of the log by more than its threshold: here one encounter per repaint.
void BM_CompressedFullRepaint(benchmark::State& state) {
    Setup setup;
    DiagramWindow& window = *setup.window.get();
    for (auto _ : state) {
        setup.log.records.back().span += 1;
        setup.log.applied_count += 1;
        window.compressed_view.invalidate(true);
        window.repaint_now();
    }
    state.counters["encounters"] = setup.log.applied_count;
    state.counters["records"] = double(setup.log.records.size());
    state.counters["segments"] = double(window.compressed_view.segments.size());
}
BENCHMARK(BM_CompressedFullRepaint)->Unit(benchmark::kMillisecond);

// One fling tick at a steady speed of 20 pixels: the right edge moves, the scrolling view shifts its
// picture and draws the strip, the cursor bar is drawn again. Argument 1: towards older encounters.
void BM_FlingTick(benchmark::State& state) {
    Setup setup;
    DiagramWindow& window = *setup.window.get();
    ScrollingHistoryDiagram& view = window.scrolling_view;
    const bool older = state.range(0) != 0;
    const std::int32_t middle = setup.log.applied_count / 2;
    const auto place = [&] {
        view.follow_live = false;
        view.right_edge = middle;
        view.drawn_right_edge = 0;
        view.invalidate(true);
        window.repaint_now();
    };
    place();
    view.fling_older = older;
    Winlet::TimerEvent tick{&view.fling_timer};
    for (auto _ : state) {
        view.fling_speed = 20.0;
        view.on_timer(&tick);
        if (view.right_edge < middle / 2 || view.right_edge > middle + middle / 2) {
            state.PauseTiming();
            place();
            state.ResumeTiming();
        }
    }
    state.counters["encounters"] = setup.log.applied_count;
}
BENCHMARK(BM_FlingTick)->ArgName("older")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
