// packlead-sim's system services on Windows. Windows cannot copy a running process, so a batch's
// workers are new runs of this same program with the same command line: they inherit the handle of
// an unnamed file mapping that holds the shared state and the result table, and learn its value from
// an environment variable. The workers are held in a job object, which ends them with this process
// however it ends and tells of each one's end at once. Stop requests come from the console (Ctrl+C,
// Ctrl+Break, the console closing). The picture program is started as a process of its own and
// waited for, since Windows has nothing that replaces the running program. File names are UTF-8 in
// the program, as its arguments are (command_line/), and UTF-16 for the system.
#include "app/packlead-sim/system.h"

#include "app/packlead-sim/batch.h"
#include "app/packlead-sim/worker_watch.h"
#include "command_line/text.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <string_view>
#include <utility>

namespace Packlead::Sim::System {

namespace {

// The environment variable that tells a worker the value of its inherited mapping handle.
constexpr wchar_t worker_variable[] = L"PACKLEAD_SIM_WORKER_BLOCK";

// wchar_t is a UTF-16 unit on Windows.
std::string to_utf8(std::wstring_view text) {
    return CommandLine::utf8_from_utf16(std::u16string(text.begin(), text.end()));
}

std::wstring to_wide(std::string_view text) {
    const std::u16string wide = CommandLine::utf16_from_utf8(text);
    return std::wstring(wide.begin(), wide.end());
}

// The system's text for an error code, without its line end ("The system cannot find the file specified").
std::string error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(code) : to_utf8(text);
}

// This program's own file name.
std::wstring own_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A process started with this process's standard handles and command line, and every inheritable
// handle (the shared mapping among them).
class ChildStart {
public:
    ChildStart() {
        // Copies that are surely inheritable, whatever this process was given.
        const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (int i = 0; i < 3; ++i) {
            const HANDLE own = GetStdHandle(which[i]);
            if (own != nullptr && own != INVALID_HANDLE_VALUE &&
                !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &handles_[i], 0, TRUE,
                                 DUPLICATE_SAME_ACCESS))
                handles_[i] = nullptr;
        }
        const wchar_t* line = GetCommandLineW();
        command_line_.assign(line, line + std::wcslen(line));
        command_line_.push_back(L'\0');
    }
    ChildStart(const ChildStart&) = delete;
    ChildStart& operator=(const ChildStart&) = delete;
    ~ChildStart() {
        for (const HANDLE h : handles_)
            if (h != nullptr) CloseHandle(h);
    }

    // The new process, or nothing with *error set. A process started `suspended` runs only once its
    // thread is resumed. Now and then a process that Wine starts cannot map the memory it shares with
    // Wine's server at the fixed address it needs, and the start fails; a second one then succeeds. A
    // start that failed left nothing behind, so a failed start is tried once more.
    std::optional<PROCESS_INFORMATION> start(const std::wstring& program, bool suspended, std::string* error) {
        std::optional<PROCESS_INFORMATION> process = start_once(program, suspended, error);
        return process ? process : start_once(program, suspended, error);
    }

private:
    std::optional<PROCESS_INFORMATION> start_once(const std::wstring& program, bool suspended, std::string* error) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = handles_[0];
        startup.hStdOutput = handles_[1];
        startup.hStdError = handles_[2];
        PROCESS_INFORMATION process{};
        // CreateProcessW may write to the command line, so each start gets a fresh copy.
        std::wstring line(command_line_.begin(), command_line_.end());
        const DWORD flags = suspended ? CREATE_SUSPENDED : 0;
        if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                            &process)) {
            *error = error_text(GetLastError());
            return std::nullopt;
        }
        return process;
    }

    HANDLE handles_[3] = {nullptr, nullptr, nullptr};
    std::vector<wchar_t> command_line_;
};

// The mappings behind the blocks that map_shared gave out, so that run_workers can hand them on and
// unmap_shared can close them.
std::vector<std::pair<void*, HANDLE>> mappings;

HANDLE mapping_of(void* block) {
    for (const auto& [address, handle] : mappings)
        if (address == block) return handle;
    return nullptr;
}

// An exit code that is an exception's status (0xC0000005 for an access violation) rather than a value
// the program returned.
bool is_exception_status(DWORD code) { return (code & 0xF0000000u) == 0xC0000000u; }

std::string hex_status(DWORD code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

// The stop request's signal number (0 until one came), and the completion port that wakes the wait
// of run_workers: the console's handler posts to it, and the batch's job reports there each worker
// that ends. Unlike a wait on the workers' handles, a wait on the port takes any number of workers
// (WaitForMultipleObjects takes at most MAXIMUM_WAIT_OBJECTS handles) without a thread of its own.
// What a packet says is not read: the checks after each wake-up find what happened.
std::atomic<int> requested_stop{0};
HANDLE wake_port = nullptr;

bool make_wake_port() {
    if (wake_port == nullptr) wake_port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    return wake_port != nullptr;
}

void wake() {
    if (wake_port != nullptr) PostQueuedCompletionStatus(wake_port, 0, 0, nullptr);
}

// The console's events, as the signals a POSIX system sends for them: Ctrl+C is SIGINT; Ctrl+Break
// and the console closing, the user logging off and the system shutting down are SIGTERM.
int signal_of(DWORD event) { return event == CTRL_C_EVENT ? 2 : 15; }

// Runs on a thread the system starts for the event. For Ctrl+C and Ctrl+Break, returning TRUE keeps
// the process running, and the main thread stops the work itself. After the other events the system
// ends the process as soon as the handler returns (or after a few seconds at most), so this one waits
// instead: the main thread stops the workers, removes the unfinished files and exits meanwhile.
BOOL WINAPI on_console_event(DWORD event) {
    int none = 0;
    requested_stop.compare_exchange_strong(none, signal_of(event));
    wake();
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
    return TRUE;
}

// The errno value closest to a Windows error code, for the messages made with strerror.
int errno_of(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_CURRENT_DIRECTORY:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return EEXIST;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return EINVAL;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

}  // namespace

void prepare_standard_streams() {
    // The progress line rewrites itself with "\r" and an erase-line sequence, which a console shows
    // only once it is asked to.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(error, &mode)) SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

// GetConsoleMode succeeds only for a console; _isatty would also take the NUL device for a terminal.
bool standard_error_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

SiblingRun run_sibling(const std::string& name, char**) {
    const std::wstring self = own_path();
    const std::wstring folder = self.substr(0, self.find_last_of(L"\\/") + 1);
    const std::wstring program = folder + std::wstring(name.begin(), name.end()) + L".exe";
    SiblingRun run;
    run.path = to_utf8(program);
    ChildStart start;
    const std::optional<PROCESS_INFORMATION> process = start.start(program, false, &run.error);
    if (!process) return run;
    CloseHandle(process->hThread);
    WaitForSingleObject(process->hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process->hProcess, &code);
    CloseHandle(process->hProcess);
    run.exit_code = static_cast<int>(code);
    return run;
}

void* map_shared(std::size_t bytes) {
    // The handle is inheritable, so that the workers started later get it.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const auto size = static_cast<std::uint64_t>(bytes);
    const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, &inheritable, PAGE_READWRITE,
                                              static_cast<DWORD>(size >> 32), static_cast<DWORD>(size), nullptr);
    if (mapping == nullptr) return nullptr;
    void* block = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, bytes);
    if (block == nullptr) {
        CloseHandle(mapping);
        return nullptr;
    }
    mappings.emplace_back(block, mapping);
    return block;
}

void unmap_shared(void* block, std::size_t) {
    UnmapViewOfFile(block);
    const auto found =
        std::find_if(mappings.begin(), mappings.end(), [block](const auto& m) { return m.first == block; });
    if (found != mappings.end()) {
        CloseHandle(found->second);
        mappings.erase(found);
    }
}

void install_stop_handlers() {
    make_wake_port();
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

int stop_signal() { return requested_stop.load(); }

// A worker on Windows is ended by its job, which gives it no moment to remove a file; a picture it was
// writing stays under its temporary name, which never looks finished.
void set_unfinished_file(const char*) {}

std::FILE* open_file(const std::string& path, const char* mode) {
    return _wfopen(to_wide(path).c_str(), to_wide(mode).c_str());
}

bool remove_file(const std::string& path) { return _wremove(to_wide(path).c_str()) == 0; }

bool replace_file(const std::string& from, const std::string& to) {
    // MoveFileEx replaces the file in one step, where rename refuses an existing one; written through,
    // the new name is on the disk when the call returns.
    if (MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = errno_of(GetLastError());
    return false;
}

unsigned long process_id() { return static_cast<unsigned long>(GetCurrentProcessId()); }

namespace {

// The exit code of a worker that run_workers ends itself; such a worker is marked stopped, and its
// code is never reported.
constexpr UINT stopped_exit_code = 1;

// A job whose processes end when its last handle closes. This process holds the only one, so the
// workers put in it end with the batch and with this process however it ends, since the system closes
// the handles of a process that ends. A worker that crashes ends at once, without the system's crash
// dialog, which would keep it alive until someone closed it. The job tells the wake-up port of each
// worker that ends.
HANDLE make_worker_job() {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT port{job, wake_port};
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
        !SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &port, sizeof port)) {
        const DWORD error = GetLastError();
        CloseHandle(job);
        SetLastError(error);
        return nullptr;
    }
    return job;
}

// The batch's workers, in start order, each running in the job. Whatever worker still runs when the
// object goes, by an exception too, is ended with it.
class Workers {
public:
    explicit Workers(HANDLE job) : job_(job) {}
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers() {
        stop_all();
        for (const HANDLE process : processes_)
            CloseHandle(process);
        CloseHandle(job_);
    }

    // Starts one more worker; false with *error set when it cannot be started.
    bool start(ChildStart& child, const std::wstring& program, std::string* error) {
        std::optional<PROCESS_INFORMATION> process = child.start(program, true, error);
        if (!process) return false;
        // The worker runs only once it is in the job, so that none is ever outside it.
        std::string failure;
        if (!AssignProcessToJobObject(job_, process->hProcess))
            failure = "cannot put it in the batch's job: " + error_text(GetLastError());
        else if (ResumeThread(process->hThread) == static_cast<DWORD>(-1))
            failure = error_text(GetLastError());
        CloseHandle(process->hThread);
        if (!failure.empty()) {
            TerminateProcess(process->hProcess, stopped_exit_code);
            CloseHandle(process->hProcess);
            *error = failure;
            return false;
        }
        processes_.push_back(process->hProcess);
        return true;
    }

    std::size_t count() const { return processes_.size(); }
    HANDLE process(std::size_t i) const { return processes_[i]; }
    // Ends every worker still running, at once.
    void stop_all() { TerminateJobObject(job_, stopped_exit_code); }

private:
    HANDLE job_;
    std::vector<HANDLE> processes_;
};

// Starts `count` workers, or fewer when one cannot be started (then `cannot_start` is told why) or a
// stop request comes. Each is a new run of `program` that finds the mapping's handle in its
// environment.
void start_workers(Workers& workers, HANDLE mapping, const std::wstring& program, unsigned count,
                   const std::function<void(const std::string&)>& cannot_start) {
    // The variable is set only while the workers are started, so that nothing else this process
    // starts takes itself for a worker.
    const std::wstring value = std::to_wstring(reinterpret_cast<std::uintptr_t>(mapping));
    if (!SetEnvironmentVariableW(worker_variable, value.c_str()))
        throw RunFailure{"cannot start the workers: " + error_text(GetLastError())};
    ChildStart child;
    for (unsigned j = 0; j < count && requested_stop.load() == 0; ++j) {
        std::string error;
        if (!workers.start(child, program, &error)) {
            // The workers already started stop at their next seed.
            cannot_start("cannot start a worker: " + error);
            break;
        }
    }
    SetEnvironmentVariableW(worker_variable, nullptr);
}

// The last handler of an exception that nothing else handled, in a worker: the process ends with
// the exception's status as its exit code.
LONG WINAPI end_at_once(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// How a worker that has ended ended: an exception's status, or the code it exited with.
WorkerEnd end_of(HANDLE process) {
    WorkerEnd end;
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code))
        end.abnormal = "lost: " + error_text(GetLastError());
    else if (is_exception_status(code))
        end.abnormal = "ended by exception " + hex_status(code);
    else
        end.exit_code = static_cast<int>(code);
    return end;
}

// Waits until every worker has ended, noticing each end at once and ticking every `interval_ms`. A
// worker that ends by an exception, with a code other than 0, or with 0 while work is left (it was
// ended from outside) ends the others; so does a stop request.
std::vector<WorkerEnd> watch_workers(Workers& workers, int interval_ms, const std::function<void()>& tick,
                                     const std::function<bool()>& work_left) {
    WorkerWatch watch(workers.count(), interval_ms, tick, work_left);
    const auto ended = [&workers](std::size_t i, WorkerEnd& end) {
        const DWORD state = WaitForSingleObject(workers.process(i), 0);
        if (state == WAIT_TIMEOUT) return false;
        if (state == WAIT_FAILED)
            end.abnormal = "lost: " + error_text(GetLastError());
        else
            end = end_of(workers.process(i));
        return true;
    };
    const auto stop_all = [&workers] { workers.stop_all(); };
    // The system does not promise to deliver every message of a job, so the wait is never longer than
    // a second: a worker's end whose message was lost is still seen by the next look.
    while (watch.look(ended, requested_stop.load() != 0, stop_all)) {
        DWORD bytes = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = nullptr;
        GetQueuedCompletionStatus(wake_port, &bytes, &key, &overlapped, static_cast<DWORD>(watch.wait_ms()));
    }
    return std::move(watch).ends();
}

}  // namespace

std::vector<WorkerEnd> run_workers(void* block, std::size_t, unsigned count, const std::function<int()>&,
                                   const std::function<void(const std::string&)>& cannot_start, int interval_ms,
                                   const std::function<void()>& tick, const std::function<bool()>& work_left) {
    const HANDLE mapping = mapping_of(block);
    const std::wstring program = own_path();
    if (mapping == nullptr || program.empty() || !make_wake_port())
        throw RunFailure{"cannot start the workers: " + error_text(GetLastError())};
    const HANDLE job = make_worker_job();
    if (job == nullptr)
        throw RunFailure{"cannot start the workers: cannot make their job: " + error_text(GetLastError())};
    Workers workers(job);
    start_workers(workers, mapping, program, count, cannot_start);
    return watch_workers(workers, interval_ms, tick, work_left);
}

bool started_as_worker() { return GetEnvironmentVariableW(worker_variable, nullptr, 0) > 0; }

void* worker_block(std::size_t bytes) {
    // A worker that crashes ends at once with the exception's status: no dialog or debugger keeps it
    // alive (Wine starts its debugger whatever the error mode says, and prints its report on the
    // batch's standard output).
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(end_at_once);
    wchar_t value[32];
    const DWORD length = GetEnvironmentVariableW(worker_variable, value, 32);
    if (length == 0 || length >= 32) return nullptr;
    wchar_t* end = nullptr;
    const unsigned long long handle = std::wcstoull(value, &end, 10);
    if (end != value + length || handle == 0) return nullptr;
    return MapViewOfFile(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle)), FILE_MAP_ALL_ACCESS, 0, 0,
                         bytes);
}

// The processors of the process's affinity where it is limited to fewer, else all active ones.
unsigned available_cores() {
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0) {
        const auto allowed = static_cast<DWORD>(std::popcount(static_cast<std::uint64_t>(process_mask)));
        if (allowed < active && process_mask != system_mask) return allowed;
    }
    return active > 0 ? static_cast<unsigned>(active) : 1;
}

std::optional<std::uint64_t> available_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return static_cast<std::uint64_t>(status.ullAvailPhys);
}

}  // namespace Packlead::Sim::System
