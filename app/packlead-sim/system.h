// What packlead-sim needs from the operating system: memory shared with worker processes, the
// workers themselves, the handing over to the picture program, and a few facts about the machine and
// the standard streams. Each system has one file of its own (system_posix.cpp, system_win32.cpp),
// chosen by CMake; everything else of the program is the same on all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Packlead::Sim::System {

// Puts the standard streams into the state the program's output expects, after
// CommandLine::prepare_standard_streams (which makes them write their bytes unchanged on Windows): on
// Windows a console shows the progress line's escape sequences; elsewhere nothing needs doing.
void prepare_standard_streams();

// Whether standard error is a terminal (the progress line is shown only there).
bool standard_error_is_terminal();

// Runs the program `name` (without the system's ".exe") from the same folder as this program, with
// this program's arguments. On POSIX systems it replaces this process, so there the call returns only
// when it could not be started; on Windows this process waits for it and returns its exit code.
struct SiblingRun {
    std::string path;  // the program's full file name
    int exit_code = -1;
    std::string error;  // why it could not be started, or empty
};
SiblingRun run_sibling(const std::string& name, char** argv);

// `bytes` bytes of zeroed memory that this process shares with the worker processes it starts
// afterwards, or nullptr when the system does not give them.
void* map_shared(std::size_t bytes);
void unmap_shared(void* block, std::size_t bytes);

// How a worker process ended: its exit code, or, when it did not exit by itself, how it was ended
// ("ended by signal 11 (Segmentation fault)"). `stopped` marks a worker that run_workers ended itself
// because the batch was ending early (another worker's fault, or a stop request).
struct WorkerEnd {
    int exit_code = 0;
    std::string abnormal;
    bool stopped = false;
};

// Starts `count` worker processes over the shared `block` of `bytes` bytes and waits until all of them
// have ended, calling `tick` every `interval_ms` meanwhile (never when `interval_ms` is 0). Returns
// how each worker that was started ended, in start order.
//
// Each worker runs `body` and exits with what it returns. On POSIX systems a worker is a copy of this
// process made by fork, which calls `body` at once. On Windows, which has no fork, it is a new run of
// the same program with the same command line, whose environment names the block: it parses the same
// arguments, finds worker_block() set and runs the same batch's work there, so that `body` itself is
// never called in it.
//
// A worker's end is noticed at once. When one ends by a signal or an exception, with an exit code other
// than 0, or with 0 while `work_left()` is still true (a worker leaves by itself only once every seed is
// taken, so it was ended from outside), every other worker is ended at once (and marked stopped), so
// that a fault ends the batch promptly. So is every worker when a stop request comes (stop_signal()
// becomes non-zero). Workers also end when this process ends, however it ends.
//
// When a worker cannot be started, no more are started and `cannot_start` is called with the reason
// (so that the ones already running can stop early); the call still waits for those. Throws RunFailure
// when none of this can be set up.
std::vector<WorkerEnd> run_workers(void* block, std::size_t bytes, unsigned count, const std::function<int()>& body,
                                   const std::function<void(const std::string&)>& cannot_start, int interval_ms,
                                   const std::function<void()>& tick, const std::function<bool()>& work_left);

// Stop requests. install_stop_handlers, called once at the start of the program, makes SIGINT and
// SIGTERM (on Windows: Ctrl+C, and Ctrl+Break or the console closing) set a flag instead of ending the
// process, so that the program can stop its workers and remove its unfinished files first; it also
// makes a write beyond the file size limit fail with an error instead of ending the process.
// stop_signal() is 0 until a request came, then the number of its signal (SIGINT 2, SIGTERM 15), after
// which the program exits with 128 plus that number.
void install_stop_handlers();
int stop_signal();

// The temporary file that this process is writing now (a worker's picture), or nullptr. A worker that
// is stopped (by a stop request, or because another worker failed) removes it before it ends, so
// that a stopped batch leaves no unfinished file behind. The name must stay valid while it is set.
void set_unfinished_file(const char* path);

// Files by their names, which are UTF-8 on every system: on Windows through the system's UTF-16
// calls, since the C library's narrow ones read a name in the ANSI code page, which cannot say most
// characters. As fopen and remove, with errno set when they fail.
std::FILE* open_file(const std::string& path, const char* mode);
bool remove_file(const std::string& path);

// Renames the finished file `from` to `to`, replacing `to` when it exists; false with errno set when
// the system refuses.
bool replace_file(const std::string& from, const std::string& to);

// The number of this process, for names of temporary files.
unsigned long process_id();

// In a worker process that run_workers started as a new run of the program, the shared block of
// `bytes` bytes of its batch; nullptr in every other process. `bytes` is the size of the block the
// starting process made (both compute it from the same arguments).
void* worker_block(std::size_t bytes);
// Whether this process was started as such a worker.
bool started_as_worker();

// The number of processors this process may run on.
unsigned available_cores();

// Bytes of memory that this process can still expect to get, or nothing when unknown.
std::optional<std::uint64_t> available_memory();

}  // namespace Packlead::Sim::System
