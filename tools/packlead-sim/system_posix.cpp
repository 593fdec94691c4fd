// packlead-sim's system services on POSIX systems (Linux): workers made by fork over an anonymous
// shared mapping, waited for through a pipe that every worker holds open, and the picture program
// started by execv in place of this one.
#include "tools/packlead-sim/system.h"

#include "tools/packlead-sim/batch.h"

#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <thread>

namespace Packlead::Sim::System {

void prepare_standard_streams() {}

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

SiblingRun run_sibling(const std::string& name, char** argv) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string program = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string();
    SiblingRun run;
    run.path = program.substr(0, program.rfind('/') + 1) + name;
    execv(run.path.c_str(), argv);
    run.error = std::strerror(errno);
    return run;
}

void* map_shared(std::size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void unmap_shared(void* block, std::size_t bytes) { munmap(block, bytes); }

std::vector<WorkerEnd> run_workers(void*, std::size_t, unsigned count, const std::function<int()>& body,
                                   const std::function<void(const std::string&)>& cannot_start, int interval_ms,
                                   const std::function<void()>& tick) {
    // Every worker holds the write end of this pipe; it reads as closed once all of them are gone.
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        throw RunFailure{std::string("cannot start the workers: ") + std::strerror(errno)};
    std::vector<pid_t> workers;
    for (unsigned j = 0; j < count; ++j) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipe_ends[0]);
            // The worker leaves without the exit handlers of the process it was copied from.
            _exit(body());
        }
        if (pid < 0) {
            // The workers already started stop at their next seed.
            cannot_start(std::string("cannot start a worker: ") + std::strerror(errno));
            break;
        }
        workers.push_back(pid);
    }
    close(pipe_ends[1]);

    // Waits until every worker has closed its end, ticking meanwhile.
    pollfd watch{pipe_ends[0], POLLIN, 0};
    const int timeout = interval_ms > 0 ? interval_ms : -1;
    for (;;) {
        const int ready = poll(&watch, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 0)
            break;  // closed by all (or poll failed: the waits below still collect every worker)
        tick();
    }
    close(pipe_ends[0]);

    std::vector<WorkerEnd> ends;
    for (const pid_t pid : workers) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        WorkerEnd end;
        if (WIFSIGNALED(status))
            end.abnormal = "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
        else if (WIFEXITED(status))
            end.exit_code = WEXITSTATUS(status);
        ends.push_back(end);
    }
    return ends;
}

// A forked worker calls its body directly and never asks for the block.
void* worker_block(std::size_t) { return nullptr; }
bool started_as_worker() { return false; }

unsigned available_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
}

// The system's available memory, lowered by the limit of the process's control group where there is one.
std::optional<std::uint64_t> available_memory() {
    std::optional<std::uint64_t> available;
    {
        std::ifstream meminfo("/proc/meminfo");
        std::string key;
        std::uint64_t kib = 0;
        std::string unit;
        while (meminfo >> key >> kib >> unit) {
            if (key == "MemAvailable:") {
                available = kib * 1024;
                break;
            }
        }
    }
    std::ifstream cgroup_file("/proc/self/cgroup");
    std::string line;
    while (std::getline(cgroup_file, line)) {
        if (line.rfind("0::", 0) != 0)
            continue;
        const std::string dir = "/sys/fs/cgroup" + line.substr(3);
        std::ifstream max_file(dir + "/memory.max");
        std::ifstream current_file(dir + "/memory.current");
        std::string max_text;
        std::uint64_t current = 0;
        if (max_file >> max_text && max_text != "max" && current_file >> current) {
            std::uint64_t limit = 0;
            const auto [end, ec] = std::from_chars(max_text.data(), max_text.data() + max_text.size(), limit);
            (void)end;
            if (ec == std::errc()) {
                const std::uint64_t room = limit > current ? limit - current : 0;
                if (!available || room < *available)
                    available = room;
            }
        }
        break;
    }
    return available;
}

}  // namespace Packlead::Sim::System
