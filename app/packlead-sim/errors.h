// packlead-sim's errors: the types its parts throw, and the exit code each one ends the program with.
#pragma once

#include "command_line/command_line.h"

#include <string>

namespace Packlead::Sim {

inline constexpr int exit_bad_arguments = CommandLine::exit_bad_arguments;
inline constexpr int exit_failure = CommandLine::exit_failure;

// An error in the arguments: reported on one line, exit code 2.
using ArgumentError = CommandLine::BadArgument;

// A file that cannot be opened is a bad argument (exit code 2); a failed write is not (exit code 1).
struct OpenError {
    std::string message;
};
struct WriteError {
    std::string message;
};

}  // namespace Packlead::Sim
