// packlead-sim's options: the parsers of their values, the check of their combination and the table
// of options with the help's text.

#include "app/packlead-sim/options.h"

#include "app/packlead-sim/errors.h"
#include "app/packlead-sim/history_picture.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string_view>
#include <system_error>

namespace Packlead::Sim {

namespace {

// Does not return, so the checks below need no else branch after a call.
[[noreturn]] void bad_argument(const std::string& message) { throw ArgumentError{message}; }

// Every seed is a 32-bit number, so a batch holds at most 2^32 runs.
constexpr std::uint64_t max_runs = std::uint64_t(std::numeric_limits<std::uint32_t>::max()) + 1;
// Small enough that the parsed number fits `unsigned` without loss.
constexpr std::uint64_t max_jobs = 1024;

// --size WxH: the picture's width and height, split at "x" or at the multiplication sign.
void parse_size(std::string_view text, Options& options) {
    // Built before the checks because two of them report it.
    const std::string not_a_size = "--size: " + CommandLine::quoted(text) + " is not a size (WxH, as in 1000x300)";
    // Cuts at the first "x", so "100x200x300" leaves "200x300" as the height, which the digit
    // check then refuses. A capital X does not separate.
    std::size_t cut = text.find('x');
    std::size_t sign = 1;
    if (cut == std::string_view::npos) {
        // The multiplication sign takes two bytes in UTF-8, so the height starts two bytes after
        // the cut instead of one.
        cut = text.find("\u00d7");
        sign = 2;
    }
    if (cut == std::string_view::npos) bad_argument(not_a_size);
    // A missing side, as in "x300" or "1000x", becomes an empty string and is caught in the loop.
    const std::string_view sides[2] = {text.substr(0, cut), text.substr(cut + sign)};
    std::int32_t pixels[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::string_view digits = sides[i];
        // from_chars would read "12a" as 12 and report success, and its end position is not looked
        // at here; so everything but digits is refused first.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            bad_argument(not_a_size);
        std::uint64_t number = 0;
        const auto ec = std::from_chars(digits.data(), digits.data() + digits.size(), number).ec;
        // A number too large for 64 bits sets `ec`, so it is reported as out of range like 0 or
        // 8193, and not as a malformed size.
        if (ec != std::errc() || number < 1 || number > static_cast<std::uint64_t>(Sim::picture_max_side))
            bad_argument("--size: " + CommandLine::quoted(text) + " is out of range (1 to " +
                         std::to_string(Sim::picture_max_side) + " pixels each way)");
        pixels[i] = static_cast<std::int32_t>(number);
    }
    // Set after both sides have passed, so a bad height does not leave a new width behind.
    options.picture_width = pixels[0];
    options.picture_height = pixels[1];
    // Records that a size was asked for, which the width and height cannot tell when they equal a
    // default; check_combination needs it to refuse a size without a picture.
    options.picture_size_given = true;
}

// The number of times `part` occurs in `text`, without overlaps.
std::size_t occurrences(std::string_view text, std::string_view part) {
    // `part` must not be empty: find would then keep returning the same position and the loop
    // would not end. Searching on from behind each match is what rules out overlaps; "a%u_%u"
    // holds "%u" twice.
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace

// The options that only make sense together, or not at all together.
void check_combination(const Options& options) {
    // The operands are not filled in by the option setters: main copies them from the parse
    // outcome, and has to do so before calling this. The first problem found is thrown, so the
    // order of the checks decides which one the user sees.
    if (!options.shards.empty() && !options.merge)
        bad_argument("unexpected argument " + CommandLine::quoted(options.shards.front()) +
                     " (shard files are for --merge)");
    if (options.merge) {
        if (options.shards.empty()) bad_argument("--merge: needs the shards' runs CSV files");
        // A first seed alone describes no range to compare the shards with. The opposite case,
        // --runs without --seed, is refused further down for batches and merges alike.
        if (options.seed && !options.runs)
            bad_argument("--seed: with --merge only together with --runs, the range the shards must hold");
        // Conflicts are reported in the order of this table: with both --jobs and --trace given,
        // --trace is named. --runs and --seed are left out because a merge accepts them as the
        // expected range.
        const std::pair<bool, const char*> single[] = {
            {options.population.has_value(), "--population"},    {options.encounters.has_value(), "--encounters"},
            {options.trace_path.has_value(), "--trace"},         {options.history_path.has_value(), "--history"},
            {options.picture_path.has_value(), "--history-png"}, {options.jobs.has_value(), "--jobs"}};
        for (const auto& [given, name] : single)
            if (given)
                bad_argument(std::string(name) +
                             ": not with --merge, which joins runs that are done (their settings are in the shards)");
    }
    // Also reached with --merge, where the range describes what the shards must hold.
    if (options.runs) {
        if (!options.seed) bad_argument("--runs: needs --seed, the first seed of the range");
        // Computed in 64 bits so that going too far can be seen: seed 4294967295 with 1 run ends
        // at 4294967295 and passes, with 2 runs it ends at 4294967296 and is refused. The option's
        // parser has ensured at least 1 run, so the subtraction does not go below the first seed.
        const std::uint64_t last = std::uint64_t(*options.seed) + *options.runs - 1;
        if (last > std::numeric_limits<std::uint32_t>::max())
            bad_argument("--runs: the seeds " + std::to_string(*options.seed) + " to " + std::to_string(last) +
                         " go past 4294967295");
        if (options.trace_path) bad_argument("--trace: is for a single run, not with --runs");
        if (options.history_path) bad_argument("--history: is for a single run, not with --runs");
        if (options.picture_path) {
            // Without a mark all runs would share one picture name. A merge does not get here with
            // a picture path, as it has been refused above.
            const std::size_t marks = occurrences(*options.picture_path, "%u");
            if (marks != 1)
                bad_argument("--history-png: with --runs the file name needs exactly one %u for the seed, " +
                             CommandLine::quoted(*options.picture_path) + " has " + std::to_string(marks));
        }
    } else if (!options.merge) {
        // What remains here is the single run; --jobs with --merge has been refused already, so
        // the message need not mention it.
        if (options.jobs) bad_argument("--jobs: only with --runs");
        if (options.runs_csv_path) bad_argument("--runs-csv: only with --runs or --merge");
    }
    // Stands outside the branches because it holds for a single run as well. In a batch, "-" has
    // already failed for its missing %u.
    if (options.picture_path && *options.picture_path == "-")
        bad_argument("--history-png: a picture goes to a file, not to standard output ('-')");
    if (options.runs_picture_path) {
        if (!options.runs && !options.merge) bad_argument("--runs-png: only with --runs or --merge");
        // The batch's picture is held to the same rule as a run's.
        if (*options.runs_picture_path == "-")
            bad_argument("--runs-png: a picture goes to a file, not to standard output ('-')");
    }
    // One size option serves both kinds of picture, so either of them is enough to justify it.
    if (options.picture_size_given && !options.picture_path && !options.runs_picture_path)
        bad_argument("--size: only with --history-png or --runs-png");
}

// The command line: the options, with the help's text for each.
CommandLine::Parser command_line(Options& o) {
    using CommandLine::Value;
    // Seeds use the whole unsigned 32-bit range.
    constexpr std::uint64_t max_seed = std::numeric_limits<std::uint32_t>::max();
    // The limit for populations and encounters is the largest signed 32-bit number, the same that
    // the merge accepts for these columns' initial population and encounters.
    constexpr std::uint64_t max_count = std::numeric_limits<std::int32_t>::max();
    CommandLine::Program program;
    program.name = "packlead-sim";
    program.summary =
        "Runs the Packlead population model without display; with --merge, joins the\n"
        "runs CSV files of a batch's shards (each a --runs batch over a seed range).\n";
    program.operands = "[SHARD.csv]...";
    // The parser lets any number of operands through, whatever the mode; check_combination refuses
    // them when --merge is absent, with a message that says what they are for.
    program.max_operands = std::numeric_limits<std::size_t>::max();
    // For the quantiles of 10 runs, q1 is at rank ceil(2.5) = 3, the third smallest value, and p90
    // at rank 9. They are thus values that occurred, not averages of two neighbours.
    program.notes =
        "The summary line on standard output reads:\n"
        "  seed=S initial=I steps=K encounters=E applied=A current=C min=m max=M mean=X records=R extinct=yes|no\n"
        "With --runs or --merge it reads, over the runs' encounters (a p-quantile is\n"
        "the value at the rank ceil(p * N) of the N sorted values):\n"
        "  runs=N extinct=E min=.. q1=.. median=.. q3=.. p90=.. max=.. mean=..\n";
    // The setters hold a reference to `o`, so the Options object must outlive the parser, and its
    // values are there only once parse has run. Each setter checks its own value alone; how the
    // options fit together is left to check_combination, since they may come in any order.
    return CommandLine::Parser(
        program, {
                     {"seed", 0, "N",
                      "seed of the random engine, 0 to 4294967295 (default:\n"
                      "from the system's random device; the summary shows\n"
                      "the value used)",
                      [&o](const Value& v) { o.seed = static_cast<std::uint32_t>(v.number(0, max_seed)); }},
                     {"population", 0, "N",
                      "initial population: the model is reset to N dogs\n"
                      "before the run (default: the model's own 39 dogs)",
                      [&o](const Value& v) {
                          // The range check comes before the cast, so the number fits. A
                          // population of 0 is accepted, and stays distinct from the option not
                          // being given, which leaves the optional empty.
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
                      "the size of the pictures in all, 1 to 8192 pixels\n"
                      "each way (default: 1000x300 for --history-png,\n"
                      "800x500 for --runs-png)",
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
                      "with --runs or --merge: one CSV row per run in seed\n"
                      "order ('-' for standard output):\n"
                      "seed,steps,encounters,extinct,min,max,mean,records,\n"
                      "initial,encounter_limit (the last two: the runs'\n"
                      "settings; the limit is empty without --encounters)",
                      [&o](const Value& v) { o.runs_csv_path = v.file(); }},
                     {"runs-png", 0, "FILE",
                      "with --runs or --merge: draw the batch's survival\n"
                      "curve into a PNG file: the fraction of runs still\n"
                      "alive against encounters (log axis), with the\n"
                      "quartiles and p90 marked",
                      [&o](const Value& v) { o.runs_picture_path = v.file(); }},
                     {"merge", 0, "",
                      "join the shards SHARD.csv... (runs CSV files of one\n"
                      "batch, in any order) and print the batch's summary\n"
                      "line; with --seed and --runs the shards must hold\n"
                      "exactly that range; --runs-csv writes the joined rows",
                      [&o](const Value&) { o.merge = true; }},
                 });
}

}  // namespace Packlead::Sim
