// Speed and memory of packlead-sim's merge: shards of generated rows (as a batch writes them, with
// encounters spread as wide as real runs' are) joined into the statistics of the whole, and into the
// statistics and the joined file.
//
// 10^6 rows in 10 shards by default; PACKLEAD_BENCH_MERGE_ROWS=100000000 sets another size (about 5 GB
// of shards in the system's temporary folder, made once and removed at the end). peak_rss_MB is the
// process's peak resident memory after the benchmark.
#include "app/packlead-sim/batch.h"
#include "app/packlead-sim/merge.h"
#include "app/packlead-sim/output.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace Sim = Packlead::Sim;
namespace fs = std::filesystem;

constexpr int shard_count = 10;

std::uint64_t rows_to_merge() {
    const char* text = std::getenv("PACKLEAD_BENCH_MERGE_ROWS");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 1000000;
}

// The shards of `rows` runs, made once per process.
struct Shards {
    explicit Shards(std::uint64_t rows)
        : folder(fs::temp_directory_path() / ("packlead-merge-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(folder);
        std::mt19937_64 random(1);
        std::exponential_distribution<double> length(1.0 / 2500000.0);
        std::uint64_t seed = 0;
        for (int k = 0; k < shard_count; ++k) {
            const std::uint64_t count = rows / shard_count + (k < int(rows % shard_count) ? 1 : 0);
            paths.push_back((folder / ("shard-" + std::to_string(k) + ".csv")).string());
            std::FILE* file = std::fopen(paths.back().c_str(), "wb");
            Sim::Output out(file, paths.back(), true);
            out.text(Sim::csv_header);
            std::string row;
            for (std::uint64_t i = 0; i < count; ++i, ++seed) {
                Sim::RunResult r;
                r.seed = static_cast<std::uint32_t>(seed);
                r.encounters = static_cast<std::int32_t>(std::min(length(random), 2.0e9));
                r.steps = static_cast<std::uint64_t>(r.encounters) + 2;
                r.extinct = true;
                r.min = 1;
                r.max = 40 + static_cast<std::int32_t>(random() % 40);
                r.mean = 20.0 + static_cast<double>(random() % 1000000) / 100000.0;
                r.records = static_cast<std::uint64_t>(r.encounters / 36);
                r.initial = 39;
                row.clear();
                Sim::append_csv_row(row, r, std::nullopt);
                out.text(row);
            }
            out.finish();
        }
    }
    ~Shards() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    std::vector<std::string> paths;
};

Shards& shards() {
    static Shards made(rows_to_merge());
    return made;
}

void report(benchmark::State& state, std::uint64_t rows) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// The summary line alone.
void merge_statistics(benchmark::State& state) {
    const Shards& input = shards();
    std::uint64_t rows = 0;
    for (auto _ : state) {
        Sim::MergedBatch batch = Sim::read_shards(input.paths, std::nullopt, std::nullopt);
        const std::string line = Sim::summary_line(Sim::statistics_of(batch.encounters, batch.extinct));
        benchmark::DoNotOptimize(line.data());
        rows += batch.encounters.size();
    }
    report(state, rows);
}
BENCHMARK(merge_statistics)->Unit(benchmark::kMillisecond)->UseRealTime();

// The summary line and the joined file.
void merge_with_joined_file(benchmark::State& state) {
    const Shards& input = shards();
    const std::string joined = (input.folder / "joined.csv").string();
    std::uint64_t rows = 0;
    for (auto _ : state) {
        Sim::MergedBatch batch = Sim::read_shards(input.paths, std::nullopt, std::nullopt);
        {
            Sim::OutputFile out("--runs-csv", joined);
            Sim::write_joined_csv(batch, out.out());
            out.commit();
        }
        const std::string line = Sim::summary_line(Sim::statistics_of(batch.encounters, batch.extinct));
        benchmark::DoNotOptimize(line.data());
        rows += batch.encounters.size();
    }
    report(state, rows);
}
BENCHMARK(merge_with_joined_file)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
