// packlead-sim's batch run: checks that the batch fits in memory, opens the files, runs the batch with
// its progress line and writes the runs' CSV and the summary line.

#include "tools/packlead-sim/batch_run.h"

#include "model/dog_model.h"
#include "tools/packlead-sim/batch.h"
#include "tools/packlead-sim/errors.h"
#include "tools/packlead-sim/output.h"
#include "tools/packlead-sim/progress.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace Packlead::Sim {

namespace {

// The name of a run's picture: the pattern with its one %u replaced by the seed.
std::string picture_name(const std::string& pattern, std::uint32_t seed) {
    std::string name = pattern;
    const std::size_t at = name.find("%u");
    name.replace(at, 2, std::to_string(seed));
    return name;
}

}  // namespace

int batch_run(const Options& options, PictureWriter write_picture) {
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
            const std::string name = picture_name(pattern, seed);
            if (!write_picture(model.history, width, height, name))
                throw Sim::RunFailure{"--history-png: cannot write '" + name + "'"};
        };
    }
    // A worker started as a new run of this program (Windows) has the settings now and does its share;
    // the files and checks below belong to the run that started it.
    if (Sim::is_batch_worker())
        Sim::work_in_batch(settings);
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
    std::optional<Output> csv_file;
    if (options.runs_csv_path && *options.runs_csv_path != "-")
        csv_file.emplace(open_for_writing("--runs-csv", *options.runs_csv_path), *options.runs_csv_path, true);
    Output* csv = options.runs_csv_path ? (csv_file ? &*csv_file : &standard_output) : nullptr;
    if (options.picture_path)
        check_writable("--history-png", picture_name(*options.picture_path, settings.first_seed));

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
    } catch (const std::bad_alloc&) {
        progress.clear();
        throw WriteError{"out of memory for the results of " + std::to_string(settings.runs) + " runs"};
    }
    progress.clear();

    if (csv != nullptr) {
        csv->text(Sim::csv_header);
        std::string rows;
        for (const Sim::RunResult& r : results->runs()) {
            Sim::append_csv_row(rows, r);
            if (rows.size() > 4096) {
                csv->text(rows);
                rows.clear();
            }
        }
        csv->text(rows);
        if (csv_file && !csv_file->finish())
            throw WriteError{"--runs-csv: cannot write '" + csv_file->name() + "': " + std::strerror(errno)};
    }
    standard_output.text(Sim::summary_line(Sim::statistics_of(results->runs())));
    if (!standard_output.finish()) {
        std::fprintf(stderr, "packlead-sim: cannot write standard output: %s\n", std::strerror(errno));
        return exit_failure;
    }
    return 0;
}

}  // namespace Packlead::Sim
