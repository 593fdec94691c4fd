#pragma once
// The command line of packlead-soak: how long, how fast and with which seed it drives which program.

#include <cstdint>
#include <string>
#include <variant>

namespace Packlead::Soak {

struct Options {
    double seconds = 60;
    std::uint32_t seed = 1;
    std::string log;
    double rate = 10;
    std::string program;
};

// The options as every Packlead program takes them (the shared command line: --seed 5 or --seed=5,
// -- ends the options); the one program to drive is the operand. The exit code when the program is
// to end at once (after --help or a refused argument), else the options.
std::variant<Options, int> parse(int argc, char** argv);

}  // namespace Packlead::Soak
