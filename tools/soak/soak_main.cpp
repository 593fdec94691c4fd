// packlead-soak: drives the real packlead program on an X display for a while with the seeded stream
// of user actions, and checks all the time that it stays alive, reports no fault on its standard
// error and still answers; at the end it closes the program as a user does and expects exit code 0.
//
//   packlead-soak [--seconds N] [--seed S] [--log FILE] [--rate ACTIONS_PER_SECOND] PACKLEAD
//   packlead-soak --help
//
// Run it on a private display with a window manager: tools/with-xvfb.sh packlead-soak ... PACKLEAD.
// Every action goes to the log with its time since the start, what was done or why it was skipped,
// so that a failure can be replayed from the seed and the log. Exit code 0 when everything held, 1
// on a fault, 2 on bad arguments, 77 when the display cannot be used.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "tools/soak/soak.h"
#include "tools/soak/soak_options.h"
#include "tools/soak/x11_driver.h"

namespace {

using namespace Packlead::Soak;

constexpr int exit_usage = 2;
constexpr int exit_skip = 77;

}  // namespace

int main(int argc, char** argv) {
    const std::variant<Options, int> parsed = parse(argc, argv);
    if (const int* exit_code = std::get_if<int>(&parsed)) return *exit_code;
    const Options* options = &std::get<Options>(parsed);
    if (access(options->program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "packlead-soak: '%s' is not a program that can be run\n", options->program.c_str());
        return exit_usage;
    }
    std::string error;
    auto driver = X11Driver::open("", error);
    if (!driver) {
        std::fprintf(stderr, "packlead-soak: %s\n", error.c_str());
        return exit_skip;
    }
    std::FILE* log = stdout;
    if (!options->log.empty()) {
        log = std::fopen(options->log.c_str(), "w");
        if (log == nullptr) {
            std::fprintf(stderr, "packlead-soak: cannot write %s\n", options->log.c_str());
            return exit_usage;
        }
    }
    // Standard error goes next to the log, or to a temporary file.
    std::string error_path;
    if (!options->log.empty()) {
        error_path = options->log + ".stderr";
    } else {
        char name[] = "/tmp/packlead-soak-stderr.XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) ::close(fd);
        error_path = name;
    }
    setenv("PACKLEAD_SOAK_STDERR", error_path.c_str(), 1);
    Soak soak(*options, *driver, log, error_path);
    const int status = soak.run();
    if (options->log.empty()) std::remove(error_path.c_str());
    if (log != stdout) std::fclose(log);
    return status;
}
