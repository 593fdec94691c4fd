#pragma once
// The command lines of Packlead's programs, one convention for all: GNU-style options parsed with
// getopt_long (glibc's, or MinGW-w64's on Windows), so that `--seed=5` and `--seed 5` both work,
// a unique prefix such as `--enc` names its option, `--` ends the options, and `-h`/`--help` and
// `-V`/`--version` are always there. A program describes its options in a table; the parser runs
// getopt_long over it and gives every option's value to the option's handler. The messages for
// unknown options and missing or bad values, the exit codes and the help and version texts are
// the same for every program. A message quotes an argument or a file name with quoted() (text.h),
// which keeps it to one line of a terminal.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/text.h"

namespace Packlead::CommandLine {

inline constexpr int exit_success = 0;
// The help or the version could not be written (for example to a full disk).
inline constexpr int exit_failure = 1;
// An argument was refused.
inline constexpr int exit_bad_arguments = 2;

// An argument the program refuses: an option's handler, or a check of the program after parsing,
// throws it. The message names the option or the argument ("--seed: 'x' is not a number"), without
// the program's name, which comes in front when it is reported.
struct BadArgument {
    std::string message;
};

// An option's value as given, with the option's name ("--seed") for the messages.
struct Value {
    std::string_view option;
    std::string_view text;

    // A decimal number from `min` to `max`. Anything else is refused with a message that names the
    // option and the value: not a number, or out of range. A negative value ("-5") is out of range
    // too, unless `negative_note` says why it is wrong ("a population is 0 or more").
    std::uint64_t number(std::uint64_t min, std::uint64_t max, std::string_view negative_note = {}) const;
    // A file name, which must not be empty.
    std::string file() const;
};

struct Option {
    std::string name;        // the long name, without "--"
    char short_name = 0;     // a short option letter, or 0 for none
    std::string value_name;  // the value's name in the help ("N", "FILE"), or empty: the option takes none
    std::string help;        // what it does; '\n' starts a new line of the description
    std::function<void(const Value&)> take;  // called in command-line order; may throw BadArgument
};

// What the program is called and what its help says around the options.
struct Program {
    std::string name;      // "packlead-sim"
    std::string summary;   // the lines after the usage line
    std::string notes;     // the lines after the options; may be empty
    std::string operands;  // the operands in the usage line ("FOLDER"), or empty
    std::size_t min_operands = 0;
    std::size_t max_operands = 0;
};

enum class Action {
    run,      // the arguments are good: the program does its work
    help,     // -h or --help: print the help, exit code 0
    version,  // -V or --version: print the version, exit code 0
    refuse,   // an argument is wrong: the message, exit code 2
};

struct Outcome {
    Action action = Action::run;
    std::string error;                  // with Action::refuse: the message, without the program's name
    std::vector<std::string> operands;  // the arguments that are not options, in order
};

class Parser {
public:
    // The options in the order of the help; -h/--help and -V/--version are added after them.
    Parser(Program program, std::vector<Option> options);

    // Parses the arguments (argv is not changed) and calls the options' handlers. Every argument is
    // parsed before help or version is chosen, so that a wrong argument beside --help is still refused.
    Outcome parse(int argc, char* const* argv) const;

    std::string help_text() const;
    std::string version_text() const;

    // Does what a finished parse asks for and returns the program's exit code: writes the help or
    // the version to `out` (exit code 0, or 1 with a message on `err` when the write fails), or the
    // error to `err` (exit code 2). Not for Action::run.
    int conclude(const Outcome& outcome, std::FILE* out = stdout, std::FILE* err = stderr) const;
    // Reports an argument error the program found itself, after parsing, and returns exit code 2.
    int refuse(const std::string& message, std::FILE* err = stderr) const;

    const Program& program() const { return program_; }
    const std::vector<Option>& options() const { return options_; }

private:
    std::string try_help() const;

    Program program_;
    std::vector<Option> options_;
};

// Writes `text` to `out` and flushes it; when that fails, reports it as "NAME: cannot write standard
// output: REASON" on `err` and returns false.
bool write_text(std::string_view program_name, const std::string& text, std::FILE* out, std::FILE* err);

}  // namespace Packlead::CommandLine
