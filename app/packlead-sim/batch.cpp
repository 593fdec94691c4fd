#include "app/packlead-sim/batch.h"

#include "app/packlead-sim/system.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace Packlead::Sim {

namespace {

template <class Integer>
void append_number(std::string& out, Integer value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// What the workers share with the calling process, at the start of the shared mapping; the result
// table follows it.
struct SharedState {
    std::atomic<std::uint64_t> next_run{0};  // the work queue: index of the next seed to take
    std::atomic<std::uint64_t> done_runs{0};
    std::atomic<std::uint64_t> done_encounters{0};
    std::atomic<int> failed{0};  // set once by the first worker that fails
    char message[512] = {};      // that worker's message
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the shared counters must work across processes");

constexpr std::size_t table_offset =
    (sizeof(SharedState) + alignof(RunResult) - 1) / alignof(RunResult) * alignof(RunResult);

// After the result table, one mark per seed: how many times a worker wrote that seed's slot. Written
// after the slot, so that a mark of 1 means a whole result; a worker that dies in a run leaves 0.
using Mark = std::atomic<std::uint8_t>;
static_assert(Mark::is_always_lock_free, "the marks must work across processes");

std::size_t marks_offset(std::uint64_t runs) {
    return table_offset + static_cast<std::size_t>(runs) * sizeof(RunResult);
}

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
int work(SharedState& shared, RunResult* table, Mark* marks, const BatchSettings& settings) {
    int code = 0;
    try {
        for (;;) {
            if (shared.failed.load() != 0) break;
            const std::uint64_t index = shared.next_run.fetch_add(1);
            if (index >= settings.runs) break;
            const auto seed = static_cast<std::uint32_t>(settings.first_seed + index);
            // What a previous run left in the shared encounter state is never read by a new model
            // before its first encounter writes it; it is cleared anyway so that every run starts alike.
            current_encounter = EncounterState{};
            DogModel model(seed);
            const std::uint64_t steps = run_to_end(model, settings.run);
            table[index] = result_of(model, seed, steps);
            marks[index].fetch_add(1, std::memory_order_release);
            if (settings.after_run) settings.after_run(model, seed);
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

RunResult* table_of(void* mapping) { return reinterpret_cast<RunResult*>(static_cast<char*>(mapping) + table_offset); }

Mark* marks_of(void* mapping, std::uint64_t runs) {
    return reinterpret_cast<Mark*>(static_cast<char*>(mapping) + marks_offset(runs));
}

// Checks that every seed's result came back once and whole; throws RunFailure naming the first seed
// that did not, after `cause` (how the batch went wrong, or empty).
void check_every_seed_came_back(const RunResult* table, const Mark* marks, const BatchSettings& settings,
                                const std::string& cause) {
    const std::string before = cause.empty() ? std::string() : cause + "; ";
    std::uint64_t missing = 0;
    std::optional<std::uint64_t> first_missing;
    for (std::uint64_t i = 0; i < settings.runs; ++i) {
        const std::uint64_t seed = settings.first_seed + i;
        const unsigned mark = marks[i].load(std::memory_order_acquire);
        if (mark > 1)
            throw RunFailure{before + "the result of seed " + std::to_string(seed) + " came back " +
                             std::to_string(mark) + " times"};
        if (mark == 1 && table[i].seed != seed)
            throw RunFailure{before + "the result in the place of seed " + std::to_string(seed) + " is that of seed " +
                             std::to_string(table[i].seed)};
        if (mark == 0) {
            ++missing;
            if (!first_missing) first_missing = seed;
        }
    }
    if (first_missing) {
        if (missing == 1)
            throw RunFailure{before + "the run of seed " + std::to_string(*first_missing) + " did not come back"};
        throw RunFailure{before + std::to_string(missing) + " of " + std::to_string(settings.runs) +
                         " runs did not come back, the first of them seed " + std::to_string(*first_missing)};
    }
    if (!cause.empty()) throw RunFailure{cause};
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
        if (model.encounter_count == std::numeric_limits<std::int32_t>::max()) break;
        const Outcome outcome = model.step();
        ++steps;
        if (outcome == Outcome::too_few_dogs && !settings.encounters) break;
    }
    return steps;
}

void append_csv_row(std::string& out, const RunResult& run, std::optional<std::uint64_t> encounter_limit) {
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
    out += ',';
    append_number(out, run.initial);
    out += ',';
    if (encounter_limit) append_number(out, *encounter_limit);
    out += '\n';
}

RunEncounters encounters_of(std::span<const RunResult> runs) {
    RunEncounters result;
    result.encounters.reserve(runs.size());
    for (const RunResult& run : runs) {
        result.encounters.push_back(run.encounters);
        result.extinct += run.extinct ? 1 : 0;
    }
    return result;
}

BatchStatistics statistics_of(std::span<const RunResult> runs) {
    RunEncounters values = encounters_of(runs);
    return statistics_of(values.encounters, values.extinct);
}

BatchStatistics statistics_of(std::vector<std::int32_t>& values, std::uint64_t extinct) {
    BatchStatistics s;
    s.runs = values.size();
    s.extinct = extinct;
    if (values.empty()) return s;
    const std::uint64_t n = values.size();
    // ceil(p * n) in whole numbers, so that no rounding of p moves a rank.
    const std::uint64_t ranks[4] = {(9 * n + 9) / 10, (3 * n + 3) / 4, (n + 1) / 2, (n + 3) / 4};
    std::int32_t* quantiles[4] = {&s.p90, &s.q3, &s.median, &s.q1};
    // Each selection leaves the values below its rank in front of it, so the next, lower rank is
    // selected among those alone: the same values a full sort would put at those ranks, in linear time.
    auto end = values.end();
    for (int i = 0; i < 4; ++i) {
        const auto at = values.begin() + static_cast<std::ptrdiff_t>(std::max<std::uint64_t>(ranks[i], 1) - 1);
        std::nth_element(values.begin(), at, end);
        *quantiles[i] = *at;
        end = at + 1;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    s.min = *low;
    s.max = *high;
    std::uint64_t sum = 0;
    for (const std::int32_t value : values)
        sum += static_cast<std::uint64_t>(value);
    s.mean = static_cast<double>(sum) / static_cast<double>(n);
    return s;
}

std::string seeds_text(std::uint64_t first, std::uint64_t last) {
    if (first == last) return "seed " + std::to_string(first);
    return "seeds " + std::to_string(first) + (last == first + 1 ? " and " : " to ") + std::to_string(last);
}

std::string summary_line(const BatchStatistics& s) {
    std::string line = "runs=";
    append_number(line, s.runs);
    line += " extinct=";
    append_number(line, s.extinct);
    const std::pair<const char*, std::int32_t> values[] = {{" min=", s.min}, {" q1=", s.q1},   {" median=", s.median},
                                                           {" q3=", s.q3},   {" p90=", s.p90}, {" max=", s.max}};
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
    if (mapping_ != nullptr) System::unmap_shared(mapping_, bytes_);
}

std::uint64_t result_bytes(std::uint64_t runs) { return table_offset + runs * (sizeof(RunResult) + sizeof(Mark)); }

BatchResults run_batch(const BatchSettings& settings) {
    const std::uint64_t bytes = result_bytes(settings.runs);
    if (bytes > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
    void* mapping = System::map_shared(bytes);
    if (mapping == nullptr) throw std::bad_alloc();
    RunResult* table = table_of(mapping);
    Mark* marks = marks_of(mapping, settings.runs);
    BatchResults results(mapping, bytes, table, settings.runs);
    auto* shared = new (mapping) SharedState;

    const unsigned jobs =
        static_cast<unsigned>(std::clamp<std::uint64_t>(settings.jobs, 1, std::max<std::uint64_t>(settings.runs, 1)));
    // Buffered output must not be written twice, once by a copy in a worker.
    std::fflush(nullptr);
    const auto report = [&settings, shared] {
        settings.progress(shared->done_runs.load(), shared->done_encounters.load());
    };
    const auto work_left = [shared, &settings] {
        return shared->failed.load() == 0 && shared->next_run.load() < settings.runs;
    };
    const std::vector<System::WorkerEnd> ends = System::run_workers(
        mapping, bytes, jobs, [shared, table, marks, &settings] { return work(*shared, table, marks, settings); },
        [shared](const std::string& error) { record_failure(*shared, error); },
        settings.progress ? std::max(settings.progress_interval_ms, 1) : 0, report, work_left);
    if (System::stop_signal() != 0) throw Stopped{System::stop_signal()};

    std::string ended;
    for (const System::WorkerEnd& end : ends) {
        if (end.stopped || !ended.empty()) continue;
        if (!end.abnormal.empty())
            ended = "a worker was " + end.abnormal;
        else if (end.exit_code != 0 && shared->failed.load() == 0)
            ended = "a worker failed with exit code " + std::to_string(end.exit_code);
    }
    if (settings.progress) report();
    if (shared->failed.load() != 0) throw RunFailure{shared->message};
    check_every_seed_came_back(table, marks, settings, ended);
    return results;
}

bool is_batch_worker() { return System::started_as_worker(); }

void work_in_batch(const BatchSettings& settings) {
    const std::uint64_t bytes = result_bytes(settings.runs);
    void* block = bytes <= std::numeric_limits<std::size_t>::max() / 2 ? System::worker_block(bytes) : nullptr;
    if (block == nullptr) std::_Exit(1);
    // The starting process made the shared state in the block; this process only uses it.
    auto* shared = std::launder(static_cast<SharedState*>(block));
    // Like a worker made by fork, this one leaves without running exit handlers.
    std::_Exit(work(*shared, table_of(block), marks_of(block, settings.runs), settings));
}

unsigned available_cores() { return System::available_cores(); }

std::optional<std::uint64_t> available_memory() { return System::available_memory(); }

}  // namespace Packlead::Sim
