// packlead-sim's batch run: checks that the batch fits in memory, opens the files, runs the batch with
// its progress line and writes the runs' CSV and the summary line. The merge of a batch's shards ends
// the same way, with the statistics computed by the same function.

#include "app/packlead-sim/batch_run.h"

#include "app/packlead-sim/batch.h"
#include "app/packlead-sim/errors.h"
#include "app/packlead-sim/merge.h"
#include "app/packlead-sim/output.h"
#include "app/packlead-sim/progress.h"
#include "app/packlead-sim/runs_picture.h"
#include "model/dog_model.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace Packlead::Sim {

namespace {

// The name of a run's picture: the pattern with its one %u replaced by the seed.
std::string picture_name(const std::string& pattern, std::uint32_t seed) {
    std::string name = pattern;
    const std::size_t at = name.find("%u");
    name.replace(at, 2, std::to_string(seed));
    return name;
}

// Where the runs' CSV goes: a file of its own, standard output, or nowhere. The file is opened before
// the work, so that a bad path is an argument error at once.
struct RunsCsv {
    RunsCsv(const Options& options, Output& standard_output) {
        if (options.runs_csv_path && *options.runs_csv_path != "-") file.emplace("--runs-csv", *options.runs_csv_path);
        out = options.runs_csv_path ? (file ? &file->out() : &standard_output) : nullptr;
    }
    // Writes the rows through `write_rows`; commit() completes the file.
    void write(const std::function<void(Output&)>& write_rows) {
        if (out != nullptr) write_rows(*out);
    }
    void commit() {
        if (file) file->commit();
    }
    std::optional<OutputFile> file;
    Output* out = nullptr;
};

// Draws the survival picture when --runs-png asks for it, completes the runs' CSV and prints the summary
// line; returns the exit code. Either output is completed only when both could be written.
int finish(const Options& options, SurvivalWriter write_survival, RunsCsv& csv, Output& standard_output,
           std::vector<std::int32_t>& encounters, std::uint64_t extinct, std::uint32_t first_seed) {
    const BatchStatistics statistics = Sim::statistics_of(encounters, extinct);
    if (options.runs_picture_path) {
        const std::int32_t width = options.picture_size_given ? options.picture_width : runs_picture_default_width;
        const std::int32_t height = options.picture_size_given ? options.picture_height : runs_picture_default_height;
        write_whole_file("--runs-png", *options.runs_picture_path, [&](const std::string& name) {
            return write_survival(encounters, statistics, first_seed, width, height, name);
        });
    }
    csv.commit();
    standard_output.text(Sim::summary_line(statistics));
    if (!standard_output.finish()) {
        std::fprintf(stderr, "packlead-sim: cannot write standard output: %s\n", std::strerror(errno));
        return exit_failure;
    }
    return 0;
}

}  // namespace

int batch_run(const Options& options, PictureWriter write_picture, SurvivalWriter write_survival) {
    Sim::BatchSettings settings;
    settings.first_seed = *options.seed;
    settings.runs = *options.runs;
    settings.jobs = options.jobs ? *options.jobs : Sim::available_cores();
    settings.run.population = options.population;
    settings.run.encounters = options.encounters;
    if (options.picture_path) {
        const std::string pattern = *options.picture_path;
        const std::int32_t width = options.picture_width;
        const std::int32_t height = options.picture_height;
        settings.after_run = [pattern, width, height, write_picture](const DogModel& model, std::uint32_t seed) {
            try {
                write_whole_file("--history-png", picture_name(pattern, seed), [&](const std::string& name) {
                    return write_picture(model.history, width, height, name);
                });
            } catch (const WriteError& error) {
                throw Sim::RunFailure{error.message};
            }
        };
    }
    // A worker started as a new run of this program (Windows) has the settings now and does its share;
    // the files and checks below belong to the run that started it.
    if (Sim::is_batch_worker()) Sim::work_in_batch(settings);
    const std::uint64_t at_once = std::min<std::uint64_t>(settings.jobs, settings.runs);

    // The result table, the sorted encounters and the memory of the runs going on at once must fit.
    const auto available = Sim::available_memory();
    if (available && Sim::result_bytes(settings.runs) + 4 * settings.runs > *available)
        throw ArgumentError{"--runs: " + std::to_string(settings.runs) +
                            " runs are too many: not enough memory for their results"};
    if (options.population) {
        const std::uint64_t needed = static_cast<std::uint64_t>(*options.population) * bytes_per_dog * at_once;
        if (available && needed > *available)
            throw ArgumentError{"--population: " + std::to_string(*options.population) +
                                " is too large: not enough memory for that many dogs in " + std::to_string(at_once) +
                                (at_once == 1 ? " run" : " runs at once")};
    }

    Output standard_output(stdout, "standard output", false);
    RunsCsv csv(options, standard_output);
    if (options.picture_path) check_writable("--history-png", picture_name(*options.picture_path, settings.first_seed));
    if (options.runs_picture_path) check_writable("--runs-png", *options.runs_picture_path);

    BatchProgress progress(settings.runs);
    if (progress.enabled())
        settings.progress = [&progress](std::uint64_t done, std::uint64_t encounters) {
            progress.update(done, encounters);
        };
    std::optional<Sim::BatchResults> results;
    try {
        results.emplace(Sim::run_batch(settings));
    } catch (const Sim::RunFailure& failure) {
        progress.clear();
        throw WriteError{failure.message};
    } catch (const Sim::Stopped&) {
        progress.clear();
        throw;
    } catch (const std::bad_alloc&) {
        progress.clear();
        throw WriteError{"out of memory for the results of " + std::to_string(settings.runs) + " runs"};
    }
    progress.clear();

    csv.write([&](Output& out) {
        out.text(Sim::csv_header);
        std::string rows;
        for (const Sim::RunResult& r : results->runs()) {
            Sim::append_csv_row(rows, r, options.encounters);
            if (rows.size() > 4096) {
                out.text(rows);
                rows.clear();
            }
        }
        out.text(rows);
    });
    Sim::RunEncounters values = Sim::encounters_of(results->runs());
    return finish(options, write_survival, csv, standard_output, values.encounters, values.extinct,
                  settings.first_seed);
}

int merge_run(const Options& options, SurvivalWriter write_survival) {
    Output standard_output(stdout, "standard output", false);
    // Every shard is checked before anything is written: a refused merge writes nothing.
    MergedBatch batch = read_shards(options.shards, options.seed, options.runs);
    RunsCsv csv(options, standard_output);
    if (options.runs_picture_path) check_writable("--runs-png", *options.runs_picture_path);
    csv.write([&](Output& out) { write_joined_csv(batch, out); });
    return finish(options, write_survival, csv, standard_output, batch.encounters, batch.extinct, batch.first_seed);
}

}  // namespace Packlead::Sim
