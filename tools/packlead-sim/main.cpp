// packlead-sim: runs the population model headless, for reproducible studies of its dynamics.
//
// The run is fully determined by the seed and the arguments: the same ones always give the same
// bytes on standard output and in the CSV files.

#include "app/version.h"
#include "model/dog_model.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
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

constexpr int exit_bad_arguments = 2;
constexpr int exit_failure = 1;

const char usage[] =
    "Usage: packlead-sim [options]\n"
    "Runs the Packlead population model without display.\n"
    "\n"
    "  --seed N         seed of the random engine, 0 to 4294967295 (default: from the system's\n"
    "                   random device; the value used is printed in the summary)\n"
    "  --population N   initial population: the model is reset to N dogs before the run\n"
    "                   (default: the model's own 39 dogs)\n"
    "  --encounters N   call step() exactly N times (default: run until fewer than 2 dogs are left)\n"
    "  --trace FILE     write one CSV row per step to FILE ('-' for standard output)\n"
    "  --history FILE   write the population history as CSV to FILE at the end ('-' for\n"
    "                   standard output)\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "The summary line on standard output reads:\n"
    "  seed=S initial=I steps=K encounters=E applied=A current=C min=m max=M mean=X records=R extinct=yes|no\n";

// An error in the arguments: reported on one line, exit code 2.
struct ArgumentError {
    std::string message;
};

[[noreturn]] void bad_argument(const std::string& message) { throw ArgumentError{message}; }

// Parses a decimal number for `option` within [0, max]. A leading minus sign is recognised so that a
// negative value can be named as such.
std::uint64_t parse_number(std::string_view option, std::string_view text, std::uint64_t max,
                           const char* negative_message) {
    const std::string opt(option);
    const std::string value(text);
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        bad_argument(opt + ": '" + value + "' is not a number");
    std::uint64_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    const bool too_large = ec == std::errc::result_out_of_range || number > max;
    if (negative && (number != 0 || too_large))
        bad_argument(opt + ": " + value + " " + negative_message);
    if (too_large || end != digits.data() + digits.size())
        bad_argument(opt + ": " + value + " is out of range (0 to " + std::to_string(max) + ")");
    return number;
}

struct Options {
    std::optional<std::uint32_t> seed;
    std::optional<std::int32_t> population;
    std::optional<std::uint64_t> encounters;
    std::optional<std::string> trace_path;
    std::optional<std::string> history_path;
    bool help = false;
    bool version = false;
};

Options parse_arguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg;
        std::optional<std::string_view> inline_value;
        if (arg.substr(0, 2) == "--") {
            const auto equals = arg.find('=');
            if (equals != std::string_view::npos) {
                name = arg.substr(0, equals);
                inline_value = arg.substr(equals + 1);
            }
        }
        const bool known = name == "--seed" || name == "--population" || name == "--encounters" ||
                           name == "--trace" || name == "--history" || name == "--help" || name == "--version";
        if (!known)
            bad_argument(std::string(arg.substr(0, 1) == "-" ? "unknown option '" : "unexpected argument '") +
                         std::string(arg) + "' (try --help)");
        if (name == "--help") {
            if (inline_value)
                bad_argument("--help: takes no value");
            options.help = true;
            continue;
        }
        if (name == "--version") {
            if (inline_value)
                bad_argument("--version: takes no value");
            options.version = true;
            continue;
        }
        std::string_view value;
        if (inline_value) {
            value = *inline_value;
        } else {
            if (i + 1 >= argc)
                bad_argument(std::string(name) + ": missing value");
            value = argv[++i];
        }
        if (name == "--seed") {
            options.seed = static_cast<std::uint32_t>(
                parse_number(name, value, std::numeric_limits<std::uint32_t>::max(), "is out of range (0 to 4294967295)"));
        } else if (name == "--population") {
            options.population = static_cast<std::int32_t>(
                parse_number(name, value, std::numeric_limits<std::int32_t>::max(), "is negative (a population is 0 or more)"));
        } else if (name == "--encounters") {
            options.encounters = parse_number(name, value, std::numeric_limits<std::int32_t>::max(),
                                              "is out of range (0 to 2147483647)");
        } else {
            if (value.empty())
                bad_argument(std::string(name) + ": missing file name");
            (name == "--trace" ? options.trace_path : options.history_path) = std::string(value);
        }
    }
    return options;
}

// Bytes of memory that this process can still expect to get, or nothing when unknown: the system's
// available memory, lowered by the limit of the process's control group where there is one.
std::optional<std::uint64_t> available_memory() {
    std::optional<std::uint64_t> available;
    {
        std::ifstream meminfo("/proc/meminfo");
        std::string key;
        std::uint64_t kib = 0;
        std::string unit;
        while (meminfo >> key >> kib >> unit) {
            if (key == "MemAvailable:") {
                available = kib * 1024;
                break;
            }
        }
    }
    std::ifstream cgroup_file("/proc/self/cgroup");
    std::string line;
    while (std::getline(cgroup_file, line)) {
        if (line.rfind("0::", 0) != 0)
            continue;
        const std::string dir = "/sys/fs/cgroup" + line.substr(3);
        std::ifstream max_file(dir + "/memory.max");
        std::ifstream current_file(dir + "/memory.current");
        std::string max_text;
        std::uint64_t current = 0;
        if (max_file >> max_text && max_text != "max" && current_file >> current) {
            std::uint64_t limit = 0;
            const auto [end, ec] = std::from_chars(max_text.data(), max_text.data() + max_text.size(), limit);
            (void)end;
            if (ec == std::errc()) {
                const std::uint64_t room = limit > current ? limit - current : 0;
                if (!available || room < *available)
                    available = room;
            }
        }
        break;
    }
    return available;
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

// Shows the encounters run and the population on a terminal's standard error, a few times a second,
// once the run has lasted about a second.
class Progress {
public:
    Progress() : enabled_(isatty(STDERR_FILENO) == 1), start_(Clock::now()), next_(start_ + std::chrono::seconds(1)) {}

    void update(const DogModel& model, std::uint64_t steps) {
        if (!enabled_ || (steps & 0x3ff) != 0)
            return;
        const auto now = Clock::now();
        if (now < next_)
            return;
        next_ = now + std::chrono::milliseconds(250);
        std::fprintf(stderr, "\rpacklead-sim: %d encounters, population %d\033[K", model.encounter_count,
                     model.current_population);
        std::fflush(stderr);
        shown_ = true;
    }
    void clear() {
        if (shown_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            shown_ = false;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    bool shown_ = false;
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

int run(const Options& options) {
    // Opening the files first turns a bad path into an argument error before any work is done.
    Output standard_output(stdout, "standard output", false);
    std::optional<Output> trace_file;
    std::optional<Output> history_file;
    if (options.trace_path && *options.trace_path != "-")
        trace_file.emplace(open_for_writing("--trace", *options.trace_path), *options.trace_path, true);
    if (options.history_path && *options.history_path != "-")
        history_file.emplace(open_for_writing("--history", *options.history_path), *options.history_path, true);
    Output* trace = options.trace_path ? (trace_file ? &*trace_file : &standard_output) : nullptr;
    Output* history = options.history_path ? (history_file ? &*history_file : &standard_output) : nullptr;

    const std::uint32_t seed = options.seed ? *options.seed : static_cast<std::uint32_t>(std::random_device{}());
    DogModel model(seed);
    if (options.population) {
        // Each dog costs its owner slot in the vector, its own allocation and, once watched, a block.
        constexpr std::uint64_t bytes_per_dog = sizeof(anchor_ptr<Packlead::Dog>) + 64 + 32;
        const std::uint64_t needed = static_cast<std::uint64_t>(*options.population) * bytes_per_dog;
        const auto available = available_memory();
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

    char mean[64];
    std::snprintf(mean, sizeof mean, "%.6f", model.mean_population);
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
    try {
        const Options options = parse_arguments(argc, argv);
        if (options.help) {
            std::fputs(usage, stdout);
            return std::fflush(stdout) == 0 ? 0 : exit_failure;
        }
        if (options.version) {
            std::printf("packlead-sim %s\n", Packlead::version);
            return std::fflush(stdout) == 0 ? 0 : exit_failure;
        }
        return run(options);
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
