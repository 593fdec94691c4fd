// The Dog Action window on the headless backend: what one shown encounter costs (the step and the
// window's repaint of the diagram and the texts) at several population sizes, and "Jump 500000"
// through the window against the same number of bare model steps.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dog_action/dog_action_window.h"
#include "model/dog_model.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/toolkit/display_system.h"

namespace {

namespace pf = Winlet::platform;
using Packlead::DogModel;
using Packlead::DogAction::DogActionWindow;

// A fresh toolkit on a fresh headless backend, and the main window over a model of `population`
// dogs, painted once.
struct Setup {
    explicit Setup(std::int32_t population, pf::Size client = {0, 0}, std::uint32_t seed = 218)
        : model(std::make_unique<DogModel>(seed)) {
        pf::headless::install();
        Winlet::DisplaySystem::instance().reset();
        Winlet::_internal::OsState::instance().class_name = L"CanvasHost";
        Winlet::DisplaySystem::instance().app_name = L"Packlead>*";
        if (population != model->initial_population) {
            model->initial_population = population;
            model->reset();
        }
        window = Winlet::DisplaySystem::open_main_window<DogActionWindow>(L"Action view", model.get());
        pf::headless::HeadlessBackend& backend = pf::headless::current();
        // Without a size the window keeps the one it chose itself (three quarters of the
        // headless backend's 1920 x 1080 screen).
        if (client.w > 0) backend.user_move(window->handle(), {40, 40}, client);
        backend.activate(window->handle());
        backend.pump();
    }
    ~Setup() { Winlet::DisplaySystem::instance().reset(); }

    std::unique_ptr<DogModel> model;
    tetherref<DogActionWindow> window;
};

// One step with the window listening: the step, the window's decision and the repaint of what the
// encounter changed. The population is put back now and then so that it stays near its start.
// Arguments: the population, then the client width and height (0: the window's own choice).
void BM_ShownEncounter(benchmark::State& state) {
    const auto population = static_cast<std::int32_t>(state.range(0));
    Setup setup(population, pf::Size{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))});
    DogModel& model = *setup.model;
    for (auto _ : state) {
        if (model.dogs.size() < 2 || model.current_population > 2 * population + 10) {
            state.PauseTiming();
            model.reset();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(model.step());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShownEncounter)
    ->ArgNames({"dogs", "w", "h"})
    ->Args({39, 640, 480})
    ->Args({1000, 640, 480})
    ->Args({100000, 640, 480})
    ->Args({39, 0, 0})
    ->Args({1000, 0, 0})
    ->Args({100000, 0, 0})
    ->Unit(benchmark::kMicrosecond);

// A listener that ignores everything: the bare cost of the model.
class IgnoreAll final : public Packlead::DogModelListener {
public:
    bool on_notify(std::int32_t, std::intptr_t, std::int32_t, std::int32_t) override { return false; }
    void relay_followed_status(const std::wstring&) override {}
};

constexpr std::int32_t jump_length = 500000;

// "Jump 500000" as the window runs it: 500000 steps through the listener and its filters, then one
// repaint. Every iteration starts from the same fresh 39 dogs.
void BM_JumpThroughWindow(benchmark::State& state) {
    Setup setup(39);
    DogActionWindow& window = *setup.window.get();
    DogModel& model = *setup.model;
    for (auto _ : state) {
        state.PauseTiming();
        model.engine.seed(218);
        model.reset();
        state.ResumeTiming();
        window.diagram.skip_count = jump_length;
        benchmark::DoNotOptimize(window.diagram.advance());
        window.history_refresh(false);
    }
    state.counters["dogs"] = double(model.dogs.size());
    state.counters["records"] = double(model.history.records.size());
    state.SetItemsProcessed(state.iterations() * jump_length);
}
BENCHMARK(BM_JumpThroughWindow)->Unit(benchmark::kMillisecond);

// The same 500000 steps from the same start with a listener that ignores everything.
void BM_JumpBareModel(benchmark::State& state) {
    DogModel model(218);
    IgnoreAll listener;
    model.listener = &listener;
    for (auto _ : state) {
        state.PauseTiming();
        model.engine.seed(218);
        model.reset();
        state.ResumeTiming();
        for (std::int32_t i = 0; i < jump_length; ++i)
            benchmark::DoNotOptimize(model.step());
    }
    state.counters["dogs"] = double(model.dogs.size());
    state.counters["records"] = double(model.history.records.size());
    state.SetItemsProcessed(state.iterations() * jump_length);
}
BENCHMARK(BM_JumpBareModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
