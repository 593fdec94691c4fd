/*
 * Turns the command line into either filled-in options or an exit code. The options are described
 * to the shared parser as a table of handlers, and each handler writes its value straight into one
 * local Options while the parser runs. A handler refuses a value by throwing
 * CommandLine::BadArgument. The operands are split up only after the parser has said that the
 * program is to run.
 */
#include "tools/soak/soak_options.h"

#include <cmath>
#include <cstdlib>

#include "command_line/command_line.h"

namespace Packlead::Soak {
namespace {

// strtod stops at the first character it cannot use, so end shows whether the text was a number:
// "" leaves it at the start, "5x" leaves it at the x, and both are refused. isfinite refuses
// "inf", "nan" and an overflow such as 1e999. The value is written even when the result is false.
bool parse_number(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value) && value >= 0;
}

}  // namespace

std::variant<Options, int> parse(int argc, char** argv) {
    namespace CommandLine = Packlead::CommandLine;
    Options options;
    // A number of 0 or more, with a fraction if need be.
    auto decimal = [](const CommandLine::Value& value, const char* what) {
        double number = 0;
        // strtod needs a terminating zero, hence the copy; the temporary lives until the call has
        // returned.
        if (!parse_number(std::string(value.text).c_str(), number))
            throw CommandLine::BadArgument{std::string(value.option) + " needs " + what};
        return number;
    };
    CommandLine::Program program;
    program.name = "packlead-soak";
    program.summary =
        "Drives PACKLEAD [ARGUMENT]... --seed S on the display in DISPLAY (run it inside tools/with-xvfb.sh)\n"
        "with the seeded stream of user actions for N seconds (default 60), checking that it stays alive,\n"
        "writes no sanitizer report or GTK critical to standard error and answers keys, then closes it\n"
        "with Yes.\n";
    program.notes =
        "ASAN_OPTIONS is passed on; when it is not set, packlead gets detect_leaks=0 (GTK keeps\n"
        "allocations until exit).\n"
        "packlead.exe under Wine: --platform wine -- sh tools/wine-exec.sh PREFIX packlead.exe\n";
    program.operands = "PACKLEAD [ARGUMENT]...";
    program.min_operands = 1;
    // The largest size_t, in effect no upper limit: whatever follows PACKLEAD is meant for it.
    program.max_operands = static_cast<std::size_t>(-1);
    // The handlers hold references to options and decimal, so both have to outlive the parser.
    const CommandLine::Parser parser(
        program, {{"seconds", 0, "N", "how long the actions go on (default 60)",
                   [&](const CommandLine::Value& value) { options.seconds = decimal(value, "a number"); }},
                  {"seed", 0, "S", "seed of the action stream and of packlead (default 1)",
                   [&](const CommandLine::Value& value) {
                       // The upper bound is 2^32 - 1, the largest std::uint32_t, so a number
                       // within it passes through the cast unchanged.
                       options.seed = static_cast<std::uint32_t>(value.number(0, 4294967295u));
                   }},
                  {"log", 0, "FILE",
                   "one line per action goes there (default: standard output);\npacklead's standard error goes to "
                   "FILE.stderr",
                   [&](const CommandLine::Value& value) { options.log = value.file(); }},
                  {"rate", 0, "R", "at most R actions a second (default 10)",
                   [&](const CommandLine::Value& value) {
                       options.rate = decimal(value, "a number above 0");
                       // decimal() lets 0 through, which is fine for --seconds but not for a rate.
                       if (options.rate <= 0) throw CommandLine::BadArgument{"--rate needs a number above 0"};
                   }},
                  {"platform", 0, "P",
                   "linux (GTK's windows, the default) or wine (packlead.exe's, under Wine):\nhow a question is "
                   "answered and how long the first window may take",
                   [&](const CommandLine::Value& value) {
                       if (value.text == "linux")
                           options.platform = Platform::gtk;
                       else if (value.text == "wine")
                           options.platform = Platform::wine;
                       else
                           throw CommandLine::BadArgument{"--platform needs linux or wine, not '" +
                                                          std::string(value.text) + "'"};
                   }}});
    const CommandLine::Outcome outcome = parser.parse(argc, argv);
    if (outcome.action != CommandLine::Action::run) return parser.conclude(outcome);
    // min_operands = 1 is what front() relies on here. With the operands "packlead a b", program
    // becomes "packlead" and arguments becomes {"a", "b"}.
    options.program = outcome.operands.front();
    options.arguments.assign(outcome.operands.begin() + 1, outcome.operands.end());
    return options;
}

}  // namespace Packlead::Soak
