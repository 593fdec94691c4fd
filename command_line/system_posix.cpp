// The command line's system services on POSIX systems: the arguments and the streams are bytes as
// they are.
#include "command_line/system.h"

#include <string>
#include <vector>

namespace Packlead::CommandLine {

Arguments program_arguments(int argc, char** argv) { return Arguments(std::vector<std::string>(argv, argv + argc)); }

void prepare_standard_streams() {}

bool put_text(std::FILE* stream, std::string_view text) { return put_bytes(stream, text); }

}  // namespace Packlead::CommandLine
