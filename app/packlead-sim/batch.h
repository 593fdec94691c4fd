// Batch runs of packlead-sim: many seeds, each run to its end in a model of its own, spread over
// worker processes; the per-run results, their CSV rows and the one-line statistics of a batch.
//
// The model keeps its latest encounter in one process-wide object (Packlead::current_encounter), so
// two models must never step in the same process at the same time. Each worker is therefore a
// process of its own: it takes the next seed from a counter in shared memory and writes the run's
// result into that seed's slot of a shared result table; nothing else is shared. How the workers are
// started is up to each system (system.h).
#pragma once

#include "model/dog_model.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Packlead::Sim {

// The values of one run as the summary line of a single run prints them.
struct RunResult {
    std::uint64_t steps = 0;    // calls of step()
    std::uint64_t records = 0;  // history records
    double mean = 0.0;          // mean population
    std::uint32_t seed = 0;
    std::int32_t initial = 0;
    std::int32_t encounters = 0;
    std::int32_t applied = 0;
    std::int32_t current = 0;
    std::int32_t min = 0;
    std::int32_t max = 0;
    bool extinct = false;  // fewer than 2 dogs at the end
};

// The result of a finished run of `model`, which was seeded with `seed` and stepped `steps` times.
RunResult result_of(const Packlead::DogModel& model, std::uint32_t seed, std::uint64_t steps);

// The mean population as every output prints it: six decimals.
std::string format_mean(double mean);

// What applies to every run of a batch: a reset to `population` dogs first, and exactly `encounters`
// calls of step() instead of a run to extinction (fewer than 2 dogs).
struct RunSettings {
    std::optional<std::int32_t> population;
    std::optional<std::uint64_t> encounters;
};
// Runs a freshly seeded model to its end as a single run of packlead-sim does; returns the calls of
// step(). The model is the caller's, so that it can look at the history afterwards.
std::uint64_t run_to_end(Packlead::DogModel& model, const RunSettings& settings);

// The CSV of a batch: the header and one row per run. The last two columns are the run's settings, so
// that the shards of a batch can be checked to belong together: the initial population, and the
// --encounters limit (empty when the run went on to extinction).
inline constexpr std::string_view csv_header =
    "seed,steps,encounters,extinct,min,max,mean,records,initial,encounter_limit\n";
void append_csv_row(std::string& out, const RunResult& run, std::optional<std::uint64_t> encounter_limit);

// The statistics of the runs' encounters. A p-quantile is the value at the 1-based rank ceil(p * n)
// of the n sorted values.
struct BatchStatistics {
    std::uint64_t runs = 0;
    std::uint64_t extinct = 0;
    std::int32_t min = 0, q1 = 0, median = 0, q3 = 0, p90 = 0, max = 0;
    double mean = 0.0;
};
BatchStatistics statistics_of(std::span<const RunResult> runs);
// The runs' encounters, in seed order, and how many of the runs are extinct.
struct RunEncounters {
    std::vector<std::int32_t> encounters;
    std::uint64_t extinct = 0;
};
RunEncounters encounters_of(std::span<const RunResult> runs);
// The same statistics of runs with these encounters, `extinct` of which are extinct; the values are
// reordered. Every summary line is computed here, a batch's and a merge's, so that they cannot differ.
BatchStatistics statistics_of(std::vector<std::int32_t>& encounters, std::uint64_t extinct);
// "runs=N extinct=E min=.. q1=.. median=.. q3=.. p90=.. max=.. mean=..\n".
std::string summary_line(const BatchStatistics& statistics);

// Seeds as the messages name them: "seed 7", "seeds 7 and 8", "seeds 7 to 9".
std::string seeds_text(std::uint64_t first, std::uint64_t last);

// A failure inside a run that ends the batch (a picture that cannot be written, say).
struct RunFailure {
    std::string message;
};

// A stop request (SIGINT, SIGTERM) that ended the batch; every worker has ended.
struct Stopped {
    int signal = 0;
};

struct BatchSettings {
    std::uint32_t first_seed = 0;
    std::uint64_t runs = 1;  // seeds first_seed .. first_seed + runs - 1; the caller keeps them in range
    unsigned jobs = 1;       // worker processes (at most runs are started)
    RunSettings run;
    // Called in the worker after each run with the finished model; may throw RunFailure.
    std::function<void(const Packlead::DogModel&, std::uint32_t seed)> after_run;
    // Called in the calling process every `progress_interval_ms` while the batch runs, with the
    // runs finished so far and their encounters; not called when empty.
    std::function<void(std::uint64_t done, std::uint64_t encounters)> progress;
    int progress_interval_ms = 250;
};

// The results of a batch, one per seed in seed order, in the memory the workers wrote them to.
class BatchResults {
public:
    BatchResults() = default;
    BatchResults(void* mapping, std::size_t bytes, const RunResult* runs, std::size_t count)
        : mapping_(mapping), bytes_(bytes), runs_(runs), count_(count) {}
    BatchResults(BatchResults&& other) noexcept;
    BatchResults& operator=(BatchResults&& other) noexcept;
    BatchResults(const BatchResults&) = delete;
    BatchResults& operator=(const BatchResults&) = delete;
    ~BatchResults();

    std::span<const RunResult> runs() const { return {runs_, count_}; }

private:
    void* mapping_ = nullptr;
    std::size_t bytes_ = 0;
    const RunResult* runs_ = nullptr;
    std::size_t count_ = 0;
};

// Bytes the result table of `runs` runs takes.
std::uint64_t result_bytes(std::uint64_t runs);

// Each dog costs its owner slot in the vector, its own allocation and, once watched, a block.
inline constexpr std::uint64_t bytes_per_dog = sizeof(anchor_ptr<Packlead::Dog>) + 64 + 32;

// Runs the batch. Throws RunFailure when a worker failed (its message, or how it ended) or when a
// seed's result did not come back whole (missing, written twice, or not that seed's), naming the seed;
// Stopped when a stop request came; std::bad_alloc when the result table cannot be had. The workers
// have all ended when it returns or throws.
BatchResults run_batch(const BatchSettings& settings);

// Where a system cannot copy a running process (Windows), each worker of a batch is a new run of the
// program with the same arguments. Such a run finds is_batch_worker() true; it then builds the same
// settings as the run that started it and calls work_in_batch, which takes its share of the seeds and
// ends the process, before anything else (opening the output files, say) is done. Elsewhere
// is_batch_worker() is always false.
bool is_batch_worker();
[[noreturn]] void work_in_batch(const BatchSettings& settings);

// The number of processors this process may run on.
unsigned available_cores();

// Bytes of memory that this process can still expect to get, or nothing when unknown: the system's
// available memory, lowered by the limit of the process's control group where there is one.
std::optional<std::uint64_t> available_memory();

}  // namespace Packlead::Sim
