#include "tools/packlead-sim/batch.h"

#include "tools/packlead-sim/system.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <utility>

namespace Packlead::Sim {

namespace {

template <class Integer>
void append_number(std::string& out, Integer value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The value at the 1-based rank `rank` of the sorted values.
std::int32_t at_rank(const std::vector<std::int32_t>& sorted, std::uint64_t rank) {
    return sorted[static_cast<std::size_t>(std::max<std::uint64_t>(rank, 1) - 1)];
}

// What the workers share with the calling process, at the start of the shared mapping; the result
// table follows it.
struct SharedState {
    std::atomic<std::uint64_t> next_run{0};      // the work queue: index of the next seed to take
    std::atomic<std::uint64_t> done_runs{0};
    std::atomic<std::uint64_t> done_encounters{0};
    std::atomic<int> failed{0};                   // set once by the first worker that fails
    char message[512] = {};                       // that worker's message
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the shared counters must work across processes");

constexpr std::size_t table_offset = (sizeof(SharedState) + alignof(RunResult) - 1) / alignof(RunResult) * alignof(RunResult);

void record_failure(SharedState& shared, const std::string& message) {
    int expected = 0;
    if (shared.failed.compare_exchange_strong(expected, 1)) {
        const std::size_t n = std::min(message.size(), sizeof shared.message - 1);
        std::memcpy(shared.message, message.data(), n);
        shared.message[n] = '\0';
    }
}

// The body of a worker process: takes seeds until none is left or a worker has failed; returns the
// worker's exit code.
int work(SharedState& shared, RunResult* table, const BatchSettings& settings) {
    int code = 0;
    try {
        for (;;) {
            if (shared.failed.load() != 0)
                break;
            const std::uint64_t index = shared.next_run.fetch_add(1);
            if (index >= settings.runs)
                break;
            const auto seed = static_cast<std::uint32_t>(settings.first_seed + index);
            // What a previous run left in the shared encounter state is never read by a new model
            // before its first encounter writes it; it is cleared anyway so that every run starts alike.
            current_encounter = EncounterState{};
            DogModel model(seed);
            const std::uint64_t steps = run_to_end(model, settings.run);
            table[index] = result_of(model, seed, steps);
            if (settings.after_run)
                settings.after_run(model, seed);
            shared.done_encounters.fetch_add(static_cast<std::uint64_t>(model.encounter_count));
            shared.done_runs.fetch_add(1);
        }
    } catch (const RunFailure& failure) {
        record_failure(shared, failure.message);
        code = 1;
    } catch (const std::bad_alloc&) {
        record_failure(shared, "out of memory: the population grew beyond what this machine can hold");
        code = 1;
    } catch (const std::exception& error) {
        record_failure(shared, error.what());
        code = 1;
    }
    return code;
}

RunResult* table_of(void* mapping) {
    return reinterpret_cast<RunResult*>(static_cast<char*>(mapping) + table_offset);
}

}  // namespace

RunResult result_of(const DogModel& model, std::uint32_t seed, std::uint64_t steps) {
    RunResult r;
    r.steps = steps;
    r.records = model.history.records.size();
    r.mean = model.mean_population;
    r.seed = seed;
    r.initial = model.initial_population;
    r.encounters = model.encounter_count;
    r.applied = model.history.applied_count;
    r.current = model.current_population;
    r.min = model.min_population;
    r.max = model.max_population;
    r.extinct = model.dogs.size() < 2;
    return r;
}

std::string format_mean(double mean) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", mean);
    return text;
}

std::uint64_t run_to_end(DogModel& model, const RunSettings& settings) {
    if (settings.population) {
        model.initial_population = *settings.population;
        model.reset();
    }
    std::uint64_t steps = 0;
    while (!settings.encounters || steps < *settings.encounters) {
        // The encounter counter is 32 bits wide; a run never gets near its end in practice.
        if (model.encounter_count == std::numeric_limits<std::int32_t>::max())
            break;
        const Outcome outcome = model.step();
        ++steps;
        if (outcome == Outcome::too_few_dogs && !settings.encounters)
            break;
    }
    return steps;
}

void append_csv_row(std::string& out, const RunResult& run) {
    append_number(out, run.seed);
    out += ',';
    append_number(out, run.steps);
    out += ',';
    append_number(out, run.encounters);
    out += run.extinct ? ",yes," : ",no,";
    append_number(out, run.min);
    out += ',';
    append_number(out, run.max);
    out += ',';
    out += format_mean(run.mean);
    out += ',';
    append_number(out, run.records);
    out += '\n';
}

BatchStatistics statistics_of(std::span<const RunResult> runs) {
    BatchStatistics s;
    s.runs = runs.size();
    if (runs.empty())
        return s;
    std::vector<std::int32_t> values;
    values.reserve(runs.size());
    std::uint64_t sum = 0;
    for (const RunResult& run : runs) {
        values.push_back(run.encounters);
        sum += static_cast<std::uint64_t>(run.encounters);
        s.extinct += run.extinct ? 1 : 0;
    }
    std::sort(values.begin(), values.end());
    const std::uint64_t n = values.size();
    // ceil(p * n) in whole numbers, so that no rounding of p moves a rank.
    s.min = values.front();
    s.q1 = at_rank(values, (n + 3) / 4);
    s.median = at_rank(values, (n + 1) / 2);
    s.q3 = at_rank(values, (3 * n + 3) / 4);
    s.p90 = at_rank(values, (9 * n + 9) / 10);
    s.max = values.back();
    s.mean = static_cast<double>(sum) / static_cast<double>(n);
    return s;
}

std::string summary_line(const BatchStatistics& s) {
    std::string line = "runs=";
    append_number(line, s.runs);
    line += " extinct=";
    append_number(line, s.extinct);
    const std::pair<const char*, std::int32_t> values[] = {
        {" min=", s.min}, {" q1=", s.q1}, {" median=", s.median}, {" q3=", s.q3}, {" p90=", s.p90}, {" max=", s.max}};
    for (const auto& [name, value] : values) {
        line += name;
        append_number(line, value);
    }
    line += " mean=";
    line += format_mean(s.mean);
    line += '\n';
    return line;
}

BatchResults::BatchResults(BatchResults&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      runs_(std::exchange(other.runs_, nullptr)),
      count_(std::exchange(other.count_, 0)) {}

BatchResults& BatchResults::operator=(BatchResults&& other) noexcept {
    if (this != &other) {
        BatchResults old(std::move(*this));
        mapping_ = std::exchange(other.mapping_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
        runs_ = std::exchange(other.runs_, nullptr);
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

BatchResults::~BatchResults() {
    if (mapping_ != nullptr)
        System::unmap_shared(mapping_, bytes_);
}

std::uint64_t result_bytes(std::uint64_t runs) { return table_offset + runs * sizeof(RunResult); }

BatchResults run_batch(const BatchSettings& settings) {
    const std::uint64_t bytes = result_bytes(settings.runs);
    if (bytes > std::numeric_limits<std::size_t>::max() / 2)
        throw std::bad_alloc();
    void* mapping = System::map_shared(bytes);
    if (mapping == nullptr)
        throw std::bad_alloc();
    RunResult* table = table_of(mapping);
    BatchResults results(mapping, bytes, table, settings.runs);
    auto* shared = new (mapping) SharedState;

    const unsigned jobs =
        static_cast<unsigned>(std::clamp<std::uint64_t>(settings.jobs, 1, std::max<std::uint64_t>(settings.runs, 1)));
    // Buffered output must not be written twice, once by a copy in a worker.
    std::fflush(nullptr);
    const auto report = [&settings, shared] { settings.progress(shared->done_runs.load(), shared->done_encounters.load()); };
    const std::vector<System::WorkerEnd> ends = System::run_workers(
        mapping, bytes, jobs, [shared, table, &settings] { return work(*shared, table, settings); },
        [shared](const std::string& error) { record_failure(*shared, error); },
        settings.progress ? std::max(settings.progress_interval_ms, 1) : 0, report);

    std::string ended;
    for (const System::WorkerEnd& end : ends) {
        if (!end.abnormal.empty() && ended.empty())
            ended = "a worker was " + end.abnormal;
        else if (end.abnormal.empty() && end.exit_code != 0 && shared->failed.load() == 0 && ended.empty())
            ended = "a worker failed with exit code " + std::to_string(end.exit_code);
    }
    if (settings.progress)
        report();
    if (shared->failed.load() != 0)
        throw RunFailure{shared->message};
    if (!ended.empty())
        throw RunFailure{ended};
    return results;
}

bool is_batch_worker() { return System::started_as_worker(); }

void work_in_batch(const BatchSettings& settings) {
    const std::uint64_t bytes = result_bytes(settings.runs);
    void* block = bytes <= std::numeric_limits<std::size_t>::max() / 2 ? System::worker_block(bytes) : nullptr;
    if (block == nullptr)
        std::_Exit(1);
    // The starting process made the shared state in the block; this process only uses it.
    auto* shared = std::launder(static_cast<SharedState*>(block));
    // Like a worker made by fork, this one leaves without running exit handlers.
    std::_Exit(work(*shared, table_of(block), settings));
}

unsigned available_cores() { return System::available_cores(); }

std::optional<std::uint64_t> available_memory() { return System::available_memory(); }

}  // namespace Packlead::Sim
