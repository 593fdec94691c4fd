#pragma once
// The command line of packlead-soak: how long, how fast and with which seed it drives which program.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Packlead::Soak {

// What the program's windows are made by, which decides how its message boxes take an answer and
// how long its first window may take: GTK on Linux, or USER under Wine (packlead.exe started
// through tools/wine-exec.sh).
enum class Platform : std::uint8_t { gtk, wine };

struct Options {
    double seconds = 60;
    std::uint32_t seed = 1;
    std::string log;
    double rate = 10;
    Platform platform = Platform::gtk;
    std::string program;
    std::vector<std::string> arguments;  // given to the program before --seed S
};

// The options as every Packlead program takes them (the shared command line: --seed 5 or --seed=5,
// -- ends the options); the program to drive is the first operand, the others its first arguments. The exit code when the program is
// to end at once (after --help or a refused argument), else the options.
std::variant<Options, int> parse(int argc, char** argv);

}  // namespace Packlead::Soak
