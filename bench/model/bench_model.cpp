// Speed of the population model: steps per second, the 500000-encounter jump, whole runs to
// extinction (against a shared_ptr/weak_ptr version of the same rules), the model's distributions
// against the standard library's, the model's logarithm against the C library's, and the cost of
// reading a watching reference.
#include "model/dog_model.h"
#include "shared_model.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using Packlead::DogModel;
using Packlead::Outcome;

// A listener that ignores everything, as the application's window does for hidden encounters.
struct IgnoringListener : Packlead::DogModelListener {
    bool on_notify(std::int32_t, std::intptr_t, std::int32_t, std::int32_t) override { return false; }
    void relay_followed_status(const std::wstring&) override {}
};

void BM_Step(benchmark::State& state) {
    IgnoringListener listener;
    DogModel model(1u);
    model.listener = &listener;
    for (auto _ : state) {
        if (model.step() == Outcome::too_few_dogs) model.reset();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Step);

void BM_Jump500000From39(benchmark::State& state) {
    IgnoringListener listener;
    // Successive iterations use seeds 100, 101, 102 and so on, so they time different runs rather
    // than one run repeated.
    std::uint32_t seed = 100;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<DogModel>(seed++);
        model->listener = &listener;
        state.ResumeTiming();
        // The outcome is ignored: if the dogs run out early, the remaining calls still happen and
        // still count among the 500000 items.
        for (int i = 0; i < 500000; ++i)
            model->step();
        benchmark::DoNotOptimize(model->encounter_count);
        state.PauseTiming();
        // This is the unique_ptr's reset, which destroys the model while the clock is stopped; it
        // is not DogModel's own reset.
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 500000);
}
BENCHMARK(BM_Jump500000From39)->Unit(benchmark::kMillisecond);

// Both versions run to extinction from the same seeds; that they follow the same trajectory is
// checked step by step by the test test-reference-model.
constexpr std::uint32_t extinction_seeds[] = {1, 2, 3, 4, 5, 6, 7, 8};

template <class Model>
std::int64_t run_to_extinction(std::uint32_t seed) {
    Model model(seed);
    while (model.step() != Outcome::too_few_dogs) {}
    return model.encounter_count;
}

template <class Model>
void BM_RunToExtinction(benchmark::State& state) {
    const auto seed = static_cast<std::uint32_t>(state.range(0));
    std::int64_t encounters = 0;
    for (auto _ : state) {
        encounters = run_to_extinction<Model>(seed);
        benchmark::DoNotOptimize(encounters);
    }
    state.counters["encounters"] = static_cast<double>(encounters);
    // Each iteration replays the same seed, so the last count stands for them all: 3 iterations of
    // 1000 encounters make 3000 items.
    state.SetItemsProcessed(state.iterations() * encounters);
}

template <class Model>
void BM_RunToExtinctionAllSeeds(benchmark::State& state) {
    std::int64_t total = 0;
    for (auto _ : state) {
        // Starts again at 0 in each iteration, so the counter shows one pass over all the seeds
        // and does not grow with the number of iterations.
        total = 0;
        for (std::uint32_t seed : extinction_seeds)
            total += run_to_extinction<Model>(seed);
        benchmark::DoNotOptimize(total);
    }
    state.counters["encounters"] = static_cast<double>(total);
    state.SetItemsProcessed(state.iterations() * total);
}

// Registers one run per seed; BM_RunToExtinction reads the seed back as range(0).
void seeds(benchmark::internal::Benchmark* b) {
    for (std::uint32_t s : extinction_seeds)
        b->Arg(s);
}

BENCHMARK_TEMPLATE(BM_RunToExtinction, DogModel)->Apply(seeds)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RunToExtinction, bench_reference::SharedPtrDogModel)->Apply(seeds)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RunToExtinctionAllSeeds, DogModel)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RunToExtinctionAllSeeds, bench_reference::SharedPtrDogModel)->Unit(benchmark::kMillisecond);

// A pick of two dogs' places among 39, as each encounter draws them, from the model's engine.
template <class Distribution>
void BM_UniformPick(benchmark::State& state) {
    Packlead::Twister engine(1u);
    Distribution pick(0, 38);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pick(engine));
        benchmark::DoNotOptimize(pick(engine));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK_TEMPLATE(BM_UniformPick, Packlead::UniformIntDistribution);
BENCHMARK_TEMPLATE(BM_UniformPick, std::uniform_int_distribution<int>);

// Strengths, as the model draws them for new dogs.
template <class Distribution>
void BM_NormalStrength(benchmark::State& state) {
    Packlead::Twister engine(1u);
    Distribution strength(50.0, 17.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(strength(engine));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_NormalStrength, Packlead::NormalDistribution);
BENCHMARK_TEMPLATE(BM_NormalStrength, std::normal_distribution<double>);

// The logarithm alone, over r^2 = x^2 + y^2 as the normal distribution draws them: the model's own
// and the C library's.
double c_library_log(double x) noexcept { return std::log(x); }

template <double (*Log)(double) noexcept>
void BM_LogOfRadiusSquared(benchmark::State& state) {
    Packlead::Twister engine(1u);
    std::vector<double> arguments;
    while (arguments.size() < 4096) {
        const double x = 2.0 * Packlead::canonical_double(engine) - 1.0;
        const double y = 2.0 * Packlead::canonical_double(engine) - 1.0;
        const double r2 = x * x + y * y;
        if (r2 <= 1.0 && r2 != 0.0) arguments.push_back(r2);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Log(arguments[next]));
        next = (next + 1) % arguments.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_LogOfRadiusSquared, Packlead::natural_log);
BENCHMARK_TEMPLATE(BM_LogOfRadiusSquared, c_library_log);

// Reading 1024 references to live objects, as the model reads bosses.
struct Item {
    double value = 1.0;
};
constexpr int reference_count = 1024;

void BM_TetherrefGet(benchmark::State& state) {
    std::vector<anchor_ptr<Item>> owners;
    std::vector<tetherref<Item>> refs(reference_count);
    for (int i = 0; i < reference_count; ++i) {
        owners.emplace_back(new Item);
        refs[static_cast<std::size_t>(i)].watch(owners.back());
    }
    for (auto _ : state) {
        double sum = 0;
        for (const auto& ref : refs)
            if (Item* item = ref.get()) sum += item->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * reference_count);
}
BENCHMARK(BM_TetherrefGet);

void BM_WeakPtrLock(benchmark::State& state) {
    std::vector<std::shared_ptr<Item>> owners;
    std::vector<std::weak_ptr<Item>> refs;
    for (int i = 0; i < reference_count; ++i) {
        owners.push_back(std::make_shared<Item>());
        refs.push_back(owners.back());
    }
    for (auto _ : state) {
        double sum = 0;
        for (const auto& ref : refs)
            if (std::shared_ptr<Item> item = ref.lock()) sum += item->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * reference_count);
}
BENCHMARK(BM_WeakPtrLock);

void BM_RawPointer(benchmark::State& state) {
    std::vector<std::unique_ptr<Item>> owners;
    std::vector<Item*> refs;
    for (int i = 0; i < reference_count; ++i) {
        owners.push_back(std::make_unique<Item>());
        refs.push_back(owners.back().get());
    }
    for (auto _ : state) {
        double sum = 0;
        for (Item* item : refs)
            if (item != nullptr) sum += item->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * reference_count);
}
BENCHMARK(BM_RawPointer);

}  // namespace

BENCHMARK_MAIN();
