// packlead-sim's single run: opens the files, runs the model step by step with its trace, and writes
// the history, the picture and the summary line.

#include "app/packlead-sim/single_run.h"

#include "app/packlead-sim/batch.h"
#include "app/packlead-sim/errors.h"
#include "app/packlead-sim/output.h"
#include "app/packlead-sim/progress.h"
#include "app/packlead-sim/system.h"
#include "model/dog_model.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

namespace Packlead::Sim {

namespace {

// Where the run writes: standard output, and the trace and history files when they are not "-".
struct Outputs {
    // Opens the files the options name; trace and history point to where those go, or are null.
    explicit Outputs(const Options& options) : standard_output(stdout, "standard output", false) {
        if (options.trace_path && *options.trace_path != "-") trace_file.emplace("--trace", *options.trace_path);
        if (options.history_path && *options.history_path != "-")
            history_file.emplace("--history", *options.history_path);
        if (options.picture_path) check_writable("--history-png", *options.picture_path);
        trace = options.trace_path ? (trace_file ? &trace_file->out() : &standard_output) : nullptr;
        history = options.history_path ? (history_file ? &history_file->out() : &standard_output) : nullptr;
    }

    Output standard_output;
    std::optional<OutputFile> trace_file;
    std::optional<OutputFile> history_file;
    Output* trace = nullptr;
    Output* history = nullptr;
};

// Gives the model the initial population asked for, refusing one that does not fit in memory.
void set_initial_population(DogModel& model, std::int32_t population) {
    const std::uint64_t needed = static_cast<std::uint64_t>(population) * bytes_per_dog;
    const auto available = Sim::available_memory();
    const std::string too_large =
        "--population: " + std::to_string(population) + " is too large: not enough memory for that many dogs";
    if (available && needed > *available) throw ArgumentError{too_large};
    model.initial_population = population;
    try {
        model.reset();
    } catch (const std::bad_alloc&) {
        throw ArgumentError{too_large};
    } catch (const std::length_error&) {
        throw ArgumentError{too_large};
    }
}

// Writes the trace row of the encounter just stepped.
void write_trace_row(Output& trace, std::uint64_t steps, Outcome outcome, const DogModel& model) {
    const Packlead::EncounterState& state = Packlead::current_encounter;
    trace.number(steps);
    trace.ch(',');
    trace.number(static_cast<int>(outcome));
    trace.ch(',');
    trace.number(state.first_index);
    trace.ch(',');
    trace.number(state.second_index);
    trace.ch(',');
    trace.number(static_cast<int>(state.proposal));
    trace.ch(',');
    trace.number(static_cast<int>(state.reply));
    trace.ch(',');
    trace.number(model.dogs.size());
    trace.ch('\n');
}

// Steps the model until the run ends, writing the trace and showing the progress; returns the steps taken.
std::uint64_t run_steps(DogModel& model, const Options& options, Outputs& outputs) {
    Output* trace = outputs.trace;
    if (trace != nullptr) trace->text("step,outcome,first_index,second_index,proposal,reply,population\n");

    Progress progress;
    std::uint64_t steps = 0;
    while (!options.encounters || steps < *options.encounters) {
        // The encounter counter is 32 bits wide; a run never gets near its end in practice.
        if (model.encounter_count == std::numeric_limits<std::int32_t>::max()) break;
        if (System::stop_signal() != 0) throw Stopped{System::stop_signal()};
        const Outcome outcome = model.step();
        ++steps;
        if (trace != nullptr) write_trace_row(*trace, steps, outcome, model);
        // Without --encounters the run ends at extinction; with it, step() is called exactly N times,
        // so an extinct model keeps reporting too_few_dogs until N is reached.
        if (outcome == Outcome::too_few_dogs && !options.encounters) break;
        progress.update(model, steps);
    }
    progress.clear();

    if (outputs.trace_file) outputs.trace_file->commit();
    return steps;
}

// Writes the history records, when --history asks for them.
void write_history(const DogModel& model, Outputs& outputs) {
    Output* history = outputs.history;
    if (history != nullptr) {
        history->text("population,span,reason,first_step\n");
        for (const Packlead::HistoryRecord& record : model.history.records) {
            history->number(record.population);
            history->ch(',');
            history->number(record.span);
            history->ch(',');
            history->number(record.reason);
            history->ch(',');
            history->number(record.first_step);
            history->ch('\n');
        }
        if (outputs.history_file) outputs.history_file->commit();
    }
}

// Draws the history's picture, when --history-png asks for it.
void write_history_picture(const DogModel& model, const Options& options, PictureWriter write_picture) {
    if (options.picture_path)
        write_whole_file("--history-png", *options.picture_path, [&](const std::string& name) {
            return write_picture(model.history, options.picture_width, options.picture_height, name);
        });
}

// Prints the summary line of the run; returns the exit code.
int print_summary(Output& out, std::uint32_t seed, const DogModel& model, std::uint64_t steps) {
    const std::string mean = Sim::format_mean(model.mean_population);
    out.text("seed=");
    out.number(seed);
    out.text(" initial=");
    out.number(model.initial_population);
    out.text(" steps=");
    out.number(steps);
    out.text(" encounters=");
    out.number(model.encounter_count);
    out.text(" applied=");
    out.number(model.history.applied_count);
    out.text(" current=");
    out.number(model.current_population);
    out.text(" min=");
    out.number(model.min_population);
    out.text(" max=");
    out.number(model.max_population);
    out.text(" mean=");
    out.text(mean);
    out.text(" records=");
    out.number(model.history.records.size());
    out.text(model.dogs.size() < 2 ? " extinct=yes\n" : " extinct=no\n");
    if (!out.finish()) {
        std::fprintf(stderr, "packlead-sim: cannot write standard output: %s\n", std::strerror(errno));
        return exit_failure;
    }
    return 0;
}

}  // namespace

int single_run(const Options& options, PictureWriter write_picture) {
    // Opening the files first turns a bad path into an argument error before any work is done.
    Outputs outputs(options);

    const std::uint32_t seed = options.seed ? *options.seed : static_cast<std::uint32_t>(std::random_device{}());
    DogModel model(seed);
    if (options.population) set_initial_population(model, *options.population);

    const std::uint64_t steps = run_steps(model, options, outputs);
    write_history(model, outputs);
    write_history_picture(model, options, write_picture);
    return print_summary(outputs.standard_output, seed, model, steps);
}

}  // namespace Packlead::Sim
