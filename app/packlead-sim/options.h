// packlead-sim's options: the settings a command line gives, the table of options that fills them in,
// and the check of the options that only make sense together.
#pragma once

#include "command_line/command_line.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Packlead::Sim {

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
    std::optional<std::string> runs_picture_path;  // --runs-png
    bool merge = false;
    std::vector<std::string> shards;  // the operands: the shard files of a merge
};

// The command line: the options, with the help's text for each. Parsing it fills in `o`, which must
// outlive the parser.
CommandLine::Parser command_line(Options& o);

// The options that only make sense together, or not at all together; throws ArgumentError.
void check_combination(const Options& options);

}  // namespace Packlead::Sim
