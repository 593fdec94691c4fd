// Runs the program through the shell, each argument in single quotes.
#include "support/program_run.h"

#include <sys/wait.h>

#include <cstdlib>

namespace Packlead::Testing {

namespace {

// A single-quoted shell word: a quote inside becomes '\''.
std::string quoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

int run_program(const std::string& program, const std::vector<std::string>& args, const std::string& out_path,
                const std::string& err_path) {
    std::string command = quoted(program);
    for (const auto& arg : args)
        command += " " + quoted(arg);
    command += " >" + quoted(out_path) + " 2>" + quoted(err_path) + " </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace Packlead::Testing
