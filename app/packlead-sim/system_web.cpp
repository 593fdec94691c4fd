// packlead-sim's system services in the browser build, which runs under node: a single run has all
// it needs, but there are no worker processes (no fork, no other program started) and no signals.
// A batch (--runs) and a picture (--history-png, --runs-png) end with an error that names the native
// build, which has them.
#include "app/packlead-sim/system.h"

#include "app/packlead-sim/batch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Packlead::Sim::System {

void prepare_standard_streams() {}

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

SiblingRun run_sibling(const std::string& name, char**) {
    SiblingRun run;
    run.path = name;
    run.error =
        "this build runs in a JavaScript engine, which starts no other program: draw pictures with the "
        "native packlead-sim";
    return run;
}

// Memory of this process alone: no worker ever shares it (run_workers refuses to start them).
void* map_shared(std::size_t bytes) { return std::calloc(bytes, 1); }

void unmap_shared(void* block, std::size_t) { std::free(block); }

void install_stop_handlers() {}

int stop_signal() { return 0; }

void set_unfinished_file(const char*) {}

std::FILE* open_file(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool replace_file(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

std::vector<WorkerEnd> run_workers(void*, std::size_t, unsigned, const std::function<int()>&,
                                   const std::function<void(const std::string&)>&, int, const std::function<void()>&,
                                   const std::function<bool()>&) {
    throw RunFailure{
        "a batch runs in worker processes, which this build (in a JavaScript engine) cannot start: "
        "run batches with the native packlead-sim"};
}

void* worker_block(std::size_t) { return nullptr; }
bool started_as_worker() { return false; }

unsigned available_cores() { return 1; }

std::optional<std::uint64_t> available_memory() { return std::nullopt; }

}  // namespace Packlead::Sim::System
