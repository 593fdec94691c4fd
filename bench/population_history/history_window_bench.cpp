// The history window's live feed while it follows, as the Dog Action window runs it for every shown
// encounter (one model step, then live_update with its repaint), over a real history of 10 million
// encounters (seed 218), headless, in a window of 1000 x 700.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "model/dog_model.h"
#include "population_history/population_history_window.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace {

namespace pf = Winlet::platform;
using Packlead::DogModel;
using Packlead::PopulationHistory::PopulationHistoryWindow;

// The window that owns the history window, as the Dog Action window does.
class Owner final : public Winlet::Window {
public:
    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override {
        canvas.fill(area, Winlet::Rgb{240, 240, 240});
    }
};

void BM_LiveFeedFollowing(benchmark::State& state) {
    pf::headless::HeadlessBackend& backend = pf::headless::install();
    Winlet::DisplaySystem::instance().reset();
    Winlet::_internal::OsState::instance().class_name = L"CanvasHost";
    auto model = std::make_unique<DogModel>(218);
    for (int i = 0; i < 10'000'000; ++i)
        model->step();
    tetherref<Owner> owner = Winlet::DisplaySystem::open_main_window<Owner>(L"Action view");
    tetherref<PopulationHistoryWindow> window =
        owner->open_owned_window<PopulationHistoryWindow>(L"History view", &model->history);
    backend.user_move(window->handle(), {40, 40}, {1000, 700});
    backend.pump();
    window->live_update(true);
    for (auto _ : state) {
        model->step();
        benchmark::DoNotOptimize(window->live_update(false));
        // The headless clock stands still unless moved: a millisecond per shown encounter, as at
        // the fastest animation.
        backend.advance(1);
    }
    state.counters["encounters"] = double(model->history.applied_count);
    Winlet::DisplaySystem::instance().reset();
}
BENCHMARK(BM_LiveFeedFollowing)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
