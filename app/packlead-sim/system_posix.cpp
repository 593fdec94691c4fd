// packlead-sim's system services on POSIX systems (Linux): workers made by fork over an anonymous
// shared mapping, watched through SIGCHLD and waitpid so that a worker's end is noticed at once, stop
// requests by SIGINT and SIGTERM, and the picture program started by execv in place of this one.
#include "app/packlead-sim/system.h"

#include "app/packlead-sim/batch.h"
#include "app/packlead-sim/worker_watch.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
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

namespace {

// The stop request's signal, and the pipe whose write end the signal handlers (the stop request's,
// and SIGCHLD's while workers run) write a byte to, so that a wait in poll wakes at once.
volatile std::sig_atomic_t requested_stop = 0;
int wake_pipe[2] = {-1, -1};

void wake() {
    if (wake_pipe[1] >= 0) {
        const int saved = errno;
        const char byte = 0;
        // A full pipe already holds a wake-up; nothing is lost when this write fails.
        [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
        errno = saved;
    }
}

extern "C" void on_stop_signal(int signal) {
    if (requested_stop == 0) requested_stop = signal;
    wake();
}

extern "C" void on_child_ended(int) { wake(); }

// The file that this process is writing now, removed when a worker is stopped.
const char* volatile unfinished_file = nullptr;

// A worker's end by SIGTERM or SIGINT: its unfinished file goes first, then the worker ends by the
// same signal, as its parent expects.
extern "C" void on_worker_stop(int signal) {
    if (const char* path = unfinished_file) unlink(path);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void drain_wake_pipe() {
    char bytes[64];
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {}
}

bool make_wake_pipe() {
    if (wake_pipe[0] >= 0) return true;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    wake_pipe[0] = ends[0];
    wake_pipe[1] = ends[1];
    return true;
}

// "ended by signal 9 (Killed)", or, for a worker that exited, its exit code; empty for a normal end.
WorkerEnd end_of(int status) {
    WorkerEnd end;
    if (WIFSIGNALED(status))
        end.abnormal = "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    else if (WIFEXITED(status))
        end.exit_code = WEXITSTATUS(status);
    return end;
}

// SIGCHLD wakes the wait of run_workers while it runs; the previous action comes back afterwards.
class ChildSignal {
public:
    ChildSignal() {
        struct sigaction action {};
        action.sa_handler = on_child_ended;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        sigaction(SIGCHLD, &action, &previous_);
    }
    ChildSignal(const ChildSignal&) = delete;
    ChildSignal& operator=(const ChildSignal&) = delete;
    ~ChildSignal() { sigaction(SIGCHLD, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

}  // namespace

void install_stop_handlers() {
    make_wake_pipe();
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A write beyond the file size limit then fails with EFBIG, which the program reports, instead of
    // ending the process with its files half written.
    signal(SIGXFSZ, SIG_IGN);
}

int stop_signal() { return requested_stop; }

void set_unfinished_file(const char* path) { unfinished_file = path; }

std::FILE* open_file(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool replace_file(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

std::vector<WorkerEnd> run_workers(void*, std::size_t, unsigned count, const std::function<int()>& body,
                                   const std::function<void(const std::string&)>& cannot_start, int interval_ms,
                                   const std::function<void()>& tick, const std::function<bool()>& work_left) {
    if (!make_wake_pipe()) throw RunFailure{std::string("cannot start the workers: ") + std::strerror(errno)};
    const ChildSignal child_signal;
    const pid_t parent = getpid();
    std::vector<pid_t> workers;
    for (unsigned j = 0; j < count; ++j) {
        if (requested_stop != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            // A worker ends with its batch, and a stop request ends it at once (without its unfinished
            // file); it leaves without the exit handlers of the process it was copied from.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            struct sigaction stop {};
            stop.sa_handler = on_worker_stop;
            sigemptyset(&stop.sa_mask);
            sigaction(SIGINT, &stop, nullptr);
            sigaction(SIGTERM, &stop, nullptr);
            signal(SIGCHLD, SIG_DFL);
            _exit(body());
        }
        if (pid < 0) {
            // The workers already started stop at their next seed.
            cannot_start(std::string("cannot start a worker: ") + std::strerror(errno));
            break;
        }
        workers.push_back(pid);
    }

    WorkerWatch watch(workers.size(), interval_ms, tick, work_left);
    const auto ended = [&workers](std::size_t i, WorkerEnd& end) {
        int status = 0;
        const pid_t pid = waitpid(workers[i], &status, WNOHANG);
        if (pid == 0 || (pid < 0 && errno == EINTR)) return false;
        if (pid < 0)
            end.abnormal = std::string("lost: ") + std::strerror(errno);
        else
            end = end_of(status);
        return true;
    };
    // Ends every worker still running: the batch is over. SIGTERM lets a worker remove the file it is
    // writing; one that has not ended a second later (a stopped process, say) is killed.
    const auto send_all = [&](int signal) {
        for (std::size_t i = 0; i < workers.size(); ++i)
            if (watch.running(i)) kill(workers[i], signal);
    };
    std::optional<std::chrono::steady_clock::time_point> stopped_at;
    const auto stop_all = [&] {
        send_all(SIGTERM);
        stopped_at = std::chrono::steady_clock::now();
    };
    // Each round drains the wake-ups first, so that one that comes during the look wakes the wait.
    for (drain_wake_pipe(); watch.look(ended, requested_stop != 0, stop_all); drain_wake_pipe()) {
        if (stopped_at && std::chrono::steady_clock::now() - *stopped_at > std::chrono::seconds(1)) {
            send_all(SIGKILL);
            stopped_at.reset();
        }
        pollfd wake_up{wake_pipe[0], POLLIN, 0};
        poll(&wake_up, 1, stopped_at ? std::min(watch.wait_ms(), 100) : watch.wait_ms());
    }
    return std::move(watch).ends();
}

// A forked worker calls its body directly and never asks for the block.
void* worker_block(std::size_t) { return nullptr; }
bool started_as_worker() { return false; }

unsigned available_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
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
        if (line.rfind("0::", 0) != 0) continue;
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
                if (!available || room < *available) available = room;
            }
        }
        break;
    }
    return available;
}

}  // namespace Packlead::Sim::System
