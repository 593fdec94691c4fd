// Speed of packlead-sim's batches: runs per second for a fixed seed range on 1, 2, 4 and all cores.
//
// Two workloads. Runs to extinction are what a study does; their lengths vary a lot (from tens of
// thousands to over ten million encounters), so the longest runs of the range can keep a few workers
// busy at the end while the others are idle. Runs cut at 200000 encounters are nearly all the same
// length and show how the throughput itself grows with the workers.
#include "app/packlead-sim/batch.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using Packlead::Sim::BatchSettings;

void run_batches(benchmark::State& state, BatchSettings settings) {
    settings.jobs = static_cast<unsigned>(state.range(0));
    std::uint64_t runs = 0;
    std::uint64_t encounters = 0;
    for (auto _ : state) {
        const Packlead::Sim::BatchResults results = Packlead::Sim::run_batch(settings);
        for (const Packlead::Sim::RunResult& run : results.runs())
            encounters += static_cast<std::uint64_t>(run.encounters);
        runs += results.runs().size();
    }
    state.counters["runs_per_s"] = benchmark::Counter(double(runs), benchmark::Counter::kIsRate);
    state.counters["encounters_per_s"] = benchmark::Counter(double(encounters), benchmark::Counter::kIsRate);
}

// Seeds 0 to 599, each to extinction: enough runs per worker on all cores that the longest of them
// (up to 13 million encounters, five times the mean) does not decide the whole batch's time alone.
void BM_BatchToExtinction(benchmark::State& state) {
    BatchSettings settings;
    settings.first_seed = 0;
    settings.runs = 600;
    run_batches(state, settings);
}

// Seeds 0 to 599, each to extinction or 200000 encounters.
void BM_BatchCut(benchmark::State& state) {
    BatchSettings settings;
    settings.first_seed = 0;
    settings.runs = 600;
    settings.run.encounters = 200000;
    run_batches(state, settings);
}

void job_counts(benchmark::internal::Benchmark* b) {
    b->ArgName("jobs");
    for (const unsigned jobs : {1u, 2u, 4u})
        b->Arg(jobs);
    const unsigned all = Packlead::Sim::available_cores();
    if (all > 4) b->Arg(all);
}

BENCHMARK(BM_BatchToExtinction)->Apply(job_counts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchCut)->Apply(job_counts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
