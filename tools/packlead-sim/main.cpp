// packlead-sim: runs the population model headless, for reproducible studies of its dynamics.
//
// The run is fully determined by the seed and the arguments: the same ones always give the same
// bytes on standard output and in the CSV files.

#include "app/command_line/command_line.h"
#include "model/dog_model.h"
#include "tools/packlead-sim/batch.h"
#include "tools/packlead-sim/history_picture.h"
#include "tools/packlead-sim/system.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using Packlead::DogModel;
using Packlead::Outcome;
namespace Sim = Packlead::Sim;
namespace System = Packlead::Sim::System;
namespace CommandLine = Packlead::CommandLine;

constexpr int exit_bad_arguments = CommandLine::exit_bad_arguments;
constexpr int exit_failure = CommandLine::exit_failure;

// An error in the arguments: reported on one line, exit code 2.
using ArgumentError = CommandLine::BadArgument;

[[noreturn]] void bad_argument(const std::string& message) { throw ArgumentError{message}; }

// Every seed is a 32-bit number, so a batch holds at most 2^32 runs.
constexpr std::uint64_t max_runs = std::uint64_t(std::numeric_limits<std::uint32_t>::max()) + 1;
constexpr std::uint64_t max_jobs = 1024;

struct Options {
    std::optional<std::uint32_t> seed;
    std::optional<std::int32_t> population;
    std::optional<std::uint64_t> encounters;
    std::optional<std::string> trace_path;
    std::optional<std::string> history_path;
    std::optional<std::string> picture_path;
    std::int32_t picture_width = 1000;
    std::int32_t picture_height = 300;
    bool picture_size_given = false;
    std::optional<std::uint64_t> runs;
    std::optional<unsigned> jobs;
    std::optional<std::string> runs_csv_path;
};

// --size WxH: the picture's width and height, split at "x" or at the multiplication sign.
void parse_size(std::string_view text, Options& options) {
    const std::string value(text);
    const std::string not_a_size = "--size: '" + value + "' is not a size (WxH, as in 1000x300)";
    std::size_t cut = text.find('x');
    std::size_t sign = 1;
    if (cut == std::string_view::npos) {
        cut = text.find("\u00d7");
        sign = 2;
    }
    if (cut == std::string_view::npos)
        bad_argument(not_a_size);
    const std::string_view sides[2] = {text.substr(0, cut), text.substr(cut + sign)};
    std::int32_t pixels[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::string_view digits = sides[i];
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            bad_argument(not_a_size);
        std::uint64_t number = 0;
        const auto ec = std::from_chars(digits.data(), digits.data() + digits.size(), number).ec;
        if (ec != std::errc() || number < 1 || number > static_cast<std::uint64_t>(Sim::picture_max_side))
            bad_argument("--size: " + value + " is out of range (1 to " + std::to_string(Sim::picture_max_side) +
                         " pixels each way)");
        pixels[i] = static_cast<std::int32_t>(number);
    }
    options.picture_width = pixels[0];
    options.picture_height = pixels[1];
    options.picture_size_given = true;
}

// The number of times `part` occurs in `text`, without overlaps.
std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The options that only make sense together, or not at all together.
void check_combination(const Options& options) {
    if (options.runs) {
        if (!options.seed)
            bad_argument("--runs: needs --seed, the first seed of the range");
        const std::uint64_t last = std::uint64_t(*options.seed) + *options.runs - 1;
        if (last > std::numeric_limits<std::uint32_t>::max())
            bad_argument("--runs: the seeds " + std::to_string(*options.seed) + " to " + std::to_string(last) +
                         " go past 4294967295");
        if (options.trace_path)
            bad_argument("--trace: is for a single run, not with --runs");
        if (options.history_path)
            bad_argument("--history: is for a single run, not with --runs");
        if (options.picture_path) {
            const std::size_t marks = occurrences(*options.picture_path, "%u");
            if (marks != 1)
                bad_argument("--history-png: with --runs the file name needs exactly one %u for the seed, '" +
                             *options.picture_path + "' has " + std::to_string(marks));
        }
    } else {
        if (options.jobs)
            bad_argument("--jobs: only with --runs");
        if (options.runs_csv_path)
            bad_argument("--runs-csv: only with --runs");
    }
    if (options.picture_path && *options.picture_path == "-")
        bad_argument("--history-png: a picture goes to a file, not to standard output ('-')");
    if (options.picture_size_given && !options.picture_path)
        bad_argument("--size: only with --history-png");
}

// The command line: the options, with the help's text for each.
CommandLine::Parser command_line(Options& o) {
    using CommandLine::Value;
    constexpr std::uint64_t max_seed = std::numeric_limits<std::uint32_t>::max();
    constexpr std::uint64_t max_count = std::numeric_limits<std::int32_t>::max();
    CommandLine::Program program;
    program.name = "packlead-sim";
    program.summary = "Runs the Packlead population model without display.\n";
    program.notes =
        "The summary line on standard output reads:\n"
        "  seed=S initial=I steps=K encounters=E applied=A current=C min=m max=M mean=X records=R extinct=yes|no\n"
        "With --runs it reads, over the runs' encounters (a p-quantile is the value\n"
        "at the rank ceil(p * N) of the N sorted values):\n"
        "  runs=N extinct=E min=.. q1=.. median=.. q3=.. p90=.. max=.. mean=..\n";
    return CommandLine::Parser(
        program,
        {
            {"seed", 0, "N",
             "seed of the random engine, 0 to 4294967295 (default:\n"
             "from the system's random device; the summary shows\n"
             "the value used)",
             [&o](const Value& v) { o.seed = static_cast<std::uint32_t>(v.number(0, max_seed)); }},
            {"population", 0, "N",
             "initial population: the model is reset to N dogs\n"
             "before the run (default: the model's own 39 dogs)",
             [&o](const Value& v) {
                 o.population = static_cast<std::int32_t>(v.number(0, max_count, "a population is 0 or more"));
             }},
            {"encounters", 0, "N",
             "call step() exactly N times (default: run until\n"
             "fewer than 2 dogs are left)",
             [&o](const Value& v) { o.encounters = v.number(0, max_count); }},
            {"trace", 0, "FILE", "write one CSV row per step to FILE ('-' for\nstandard output)",
             [&o](const Value& v) { o.trace_path = v.file(); }},
            {"history", 0, "FILE",
             "write the population history as CSV to FILE at the\n"
             "end ('-' for standard output)",
             [&o](const Value& v) { o.history_path = v.file(); }},
            {"history-png", 0, "FILE",
             "draw the run's history into a PNG file as the history\n"
             "window's compressed view shows it, with its scale\n"
             "column; with --runs FILE is a pattern with one %u,\n"
             "which becomes each run's seed",
             [&o](const Value& v) { o.picture_path = v.file(); }},
            {"size", 0, "WxH",
             "the size of that picture in all, 1 to 8192 pixels\n"
             "each way (default: 1000x300)",
             [&o](const Value& v) { parse_size(v.text, o); }},
            {"runs", 0, "N",
             "run the seeds S to S+N-1 (S from --seed, required),\n"
             "each in a model of its own; --population and\n"
             "--encounters apply to each run",
             [&o](const Value& v) { o.runs = v.number(1, max_runs, "a batch has 1 run or more"); }},
            {"jobs", 0, "T",
             "with --runs: run on T processes, 1 to 1024 (default:\n"
             "the number of cores)",
             [&o](const Value& v) { o.jobs = static_cast<unsigned>(v.number(1, max_jobs, "1 or more")); }},
            {"runs-csv", 0, "FILE",
             "with --runs: one CSV row per run in seed order ('-'\n"
             "for standard output):\n"
             "seed,steps,encounters,extinct,min,max,mean,records",
             [&o](const Value& v) { o.runs_csv_path = v.file(); }},
        });
}

// A buffered writer for the CSV files and standard output; rows are formatted straight into the buffer.
class Output {
public:
    Output(std::FILE* file, std::string name, bool owned) : file_(file), name_(std::move(name)), owned_(owned) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        if (owned_ && file_ != nullptr)
            std::fclose(file_);
    }

    void text(std::string_view s) {
        if (s.size() > room())
            flush_buffer();
        if (s.size() > sizeof buffer_) {
            write_out(s.data(), s.size());
            return;
        }
        std::memcpy(buffer_ + used_, s.data(), s.size());
        used_ += s.size();
    }
    void ch(char c) {
        if (room() < 1)
            flush_buffer();
        buffer_[used_++] = c;
    }
    template <class Integer>
    void number(Integer value) {
        if (room() < 24)
            flush_buffer();
        used_ = static_cast<std::size_t>(std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, value).ptr - buffer_);
    }

    // Writes out everything buffered; false (with errno kept) when the system refused.
    bool finish() {
        flush_buffer();
        if (std::fflush(file_) != 0)
            failed_ = true;
        if (owned_) {
            if (std::fclose(file_) != 0)
                failed_ = true;
            file_ = nullptr;
        }
        return !failed_;
    }
    const std::string& name() const { return name_; }

private:
    std::size_t room() const { return sizeof buffer_ - used_; }
    void flush_buffer() {
        write_out(buffer_, used_);
        used_ = 0;
    }
    void write_out(const char* data, std::size_t size) {
        if (size != 0 && !failed_ && std::fwrite(data, 1, size, file_) != size)
            failed_ = true;
    }

    std::FILE* file_;
    std::string name_;
    bool owned_;
    bool failed_ = false;
    std::size_t used_ = 0;
    char buffer_[1 << 16];
};

// One progress line on a terminal's standard error, rewritten in place and cleared at the end.
class ProgressLine {
public:
    ProgressLine() : enabled_(System::standard_error_is_terminal()) {}

    bool enabled() const { return enabled_; }
    void clear() {
        if (shown_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            shown_ = false;
        }
    }

protected:
    // After the caller has printed "\rpacklead-sim: ..." with the rest of the line erased.
    void shown() {
        std::fflush(stderr);
        shown_ = true;
    }

    using Clock = std::chrono::steady_clock;
    bool enabled_;

private:
    bool shown_ = false;
};

// Shows the encounters run and the population, a few times a second, once the run has lasted about
// a second.
class Progress : public ProgressLine {
public:
    Progress() : start_(Clock::now()), next_(start_ + std::chrono::seconds(1)) {}

    void update(const DogModel& model, std::uint64_t steps) {
        if (!enabled_ || (steps & 0x3ff) != 0)
            return;
        const auto now = Clock::now();
        if (now < next_)
            return;
        next_ = now + std::chrono::milliseconds(250);
        std::fprintf(stderr, "\rpacklead-sim: %d encounters, population %d\033[K", model.encounter_count,
                     model.current_population);
        shown();
    }

private:
    Clock::time_point start_;
    Clock::time_point next_;
};

// A file that cannot be opened is a bad argument (exit code 2); a failed write is not (exit code 1).
struct OpenError {
    std::string message;
};
struct WriteError {
    std::string message;
};

std::FILE* open_for_writing(const std::string& option, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw OpenError{option + ": cannot open '" + path + "' for writing: " + std::strerror(errno)};
    return file;
}

// Opens and closes the file, so that a path that cannot be written is an argument error before any work
// is done; the file is written in full later.
void check_writable(const std::string& option, const std::string& path) {
    if (std::fclose(open_for_writing(option, path)) != 0)
        throw OpenError{option + ": cannot write '" + path + "': " + std::strerror(errno)};
}

// The drawing libraries (Cairo, Pango and what they pull in) take several milliseconds to load at every
// start, longer than many short runs take. So packlead-sim is built twice: without them, and as
// packlead-sim-pictures with them, beside it. A call with --history-png goes on in the second program
// with the same arguments; every other call starts as fast as the model alone.
#ifdef PACKLEAD_SIM_PICTURES
bool write_picture(const Packlead::HistoryLog& history, std::int32_t width, std::int32_t height, const std::string& path) {
    return Sim::write_history_png(history, width, height, path);
}
#else
// Returns the picture program's exit code where it runs as a process of its own (Windows); where it
// replaces this process (POSIX systems), returns only by throwing, when it cannot be started.
int hand_over_to_picture_program(char** argv) {
    const System::SiblingRun run = System::run_sibling("packlead-sim-pictures", argv);
    if (!run.error.empty())
        throw WriteError{"--history-png: cannot start '" + run.path + "', which draws the pictures: " + run.error};
    return run.exit_code;
}

bool write_picture(const Packlead::HistoryLog&, std::int32_t, std::int32_t, const std::string&) {
    // Never called: main hands every call with --history-png over to packlead-sim-pictures.
    return false;
}
#endif

// The name of a run's picture: the pattern with its one %u replaced by the seed.
std::string picture_name(const std::string& pattern, std::uint32_t seed) {
    std::string name = pattern;
    const std::size_t at = name.find("%u");
    name.replace(at, 2, std::to_string(seed));
    return name;
}

// Shows the runs done, a few times a second, once the batch has lasted about a second.
class BatchProgress : public ProgressLine {
public:
    explicit BatchProgress(std::uint64_t runs) : runs_(runs), start_(Clock::now() + std::chrono::seconds(1)) {}

    void update(std::uint64_t done, std::uint64_t encounters) {
        if (!enabled_ || Clock::now() < start_)
            return;
        std::fprintf(stderr, "\rpacklead-sim: %llu of %llu runs done, %llu encounters\033[K",
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(runs_),
                     static_cast<unsigned long long>(encounters));
        shown();
    }

private:
    std::uint64_t runs_;
    Clock::time_point start_;
};

int run_batch(const Options& options) {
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
        settings.after_run = [pattern, width, height](const DogModel& model, std::uint32_t seed) {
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
        constexpr std::uint64_t bytes_per_dog = sizeof(anchor_ptr<Packlead::Dog>) + 64 + 32;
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
        settings.progress = [&progress](std::uint64_t done, std::uint64_t encounters) { progress.update(done, encounters); };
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

int run(const Options& options) {
    // Opening the files first turns a bad path into an argument error before any work is done.
    Output standard_output(stdout, "standard output", false);
    std::optional<Output> trace_file;
    std::optional<Output> history_file;
    if (options.trace_path && *options.trace_path != "-")
        trace_file.emplace(open_for_writing("--trace", *options.trace_path), *options.trace_path, true);
    if (options.history_path && *options.history_path != "-")
        history_file.emplace(open_for_writing("--history", *options.history_path), *options.history_path, true);
    if (options.picture_path)
        check_writable("--history-png", *options.picture_path);
    Output* trace = options.trace_path ? (trace_file ? &*trace_file : &standard_output) : nullptr;
    Output* history = options.history_path ? (history_file ? &*history_file : &standard_output) : nullptr;

    const std::uint32_t seed = options.seed ? *options.seed : static_cast<std::uint32_t>(std::random_device{}());
    DogModel model(seed);
    if (options.population) {
        // Each dog costs its owner slot in the vector, its own allocation and, once watched, a block.
        constexpr std::uint64_t bytes_per_dog = sizeof(anchor_ptr<Packlead::Dog>) + 64 + 32;
        const std::uint64_t needed = static_cast<std::uint64_t>(*options.population) * bytes_per_dog;
        const auto available = Sim::available_memory();
        const std::string too_large =
            "--population: " + std::to_string(*options.population) + " is too large: not enough memory for that many dogs";
        if (available && needed > *available)
            throw ArgumentError{too_large};
        model.initial_population = *options.population;
        try {
            model.reset();
        } catch (const std::bad_alloc&) {
            throw ArgumentError{too_large};
        } catch (const std::length_error&) {
            throw ArgumentError{too_large};
        }
    }

    if (trace != nullptr)
        trace->text("step,outcome,first_index,second_index,proposal,reply,population\n");

    Progress progress;
    const Packlead::EncounterState& state = Packlead::current_encounter;
    std::uint64_t steps = 0;
    while (!options.encounters || steps < *options.encounters) {
        // The encounter counter is 32 bits wide; a run never gets near its end in practice.
        if (model.encounter_count == std::numeric_limits<std::int32_t>::max())
            break;
        const Outcome outcome = model.step();
        ++steps;
        if (trace != nullptr) {
            trace->number(steps);
            trace->ch(',');
            trace->number(static_cast<int>(outcome));
            trace->ch(',');
            trace->number(state.first_index);
            trace->ch(',');
            trace->number(state.second_index);
            trace->ch(',');
            trace->number(static_cast<int>(state.proposal));
            trace->ch(',');
            trace->number(static_cast<int>(state.reply));
            trace->ch(',');
            trace->number(model.dogs.size());
            trace->ch('\n');
        }
        // Without --encounters the run ends at extinction; with it, step() is called exactly N times,
        // so an extinct model keeps reporting too_few_dogs until N is reached.
        if (outcome == Outcome::too_few_dogs && !options.encounters)
            break;
        progress.update(model, steps);
    }
    progress.clear();

    if (trace_file && !trace_file->finish())
        throw WriteError{"--trace: cannot write '" + trace_file->name() + "': " + std::strerror(errno)};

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
        if (history_file && !history_file->finish())
            throw WriteError{"--history: cannot write '" + history_file->name() + "': " + std::strerror(errno)};
    }

    if (options.picture_path &&
        !write_picture(model.history, options.picture_width, options.picture_height, *options.picture_path))
        throw WriteError{"--history-png: cannot write '" + *options.picture_path + "'"};

    const std::string mean = Sim::format_mean(model.mean_population);
    Output& out = standard_output;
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

int main(int argc, char** argv) {
    System::prepare_standard_streams();
    Options options;
    const CommandLine::Parser parser = command_line(options);
    const CommandLine::Outcome outcome = parser.parse(argc, argv);
    if (outcome.action != CommandLine::Action::run)
        return parser.conclude(outcome);
    try {
        check_combination(options);
#ifndef PACKLEAD_SIM_PICTURES
        if (options.picture_path)
            return hand_over_to_picture_program(argv);
#endif
        return options.runs ? run_batch(options) : run(options);
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "packlead-sim: %s\n", error.message.c_str());
        return exit_bad_arguments;
    } catch (const OpenError& error) {
        std::fprintf(stderr, "packlead-sim: %s\n", error.message.c_str());
        return exit_bad_arguments;
    } catch (const WriteError& error) {
        std::fprintf(stderr, "packlead-sim: %s\n", error.message.c_str());
        return exit_failure;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "packlead-sim: out of memory: the population grew beyond what this machine can hold\n");
        return exit_failure;
    }
}
