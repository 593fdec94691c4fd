// packlead-sim's system services on Windows. Windows cannot copy a running process, so a batch's
// workers are new runs of this same program with the same command line: they inherit the handle of
// an unnamed file mapping that holds the shared state and the result table, and learn its value from
// an environment variable. The picture program is started as a process of its own and waited for,
// since Windows has nothing that replaces the running program.
#include "tools/packlead-sim/system.h"

#include "tools/packlead-sim/batch.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cwchar>
#include <utility>

namespace Packlead::Sim::System {

namespace {

// The environment variable that tells a worker the value of its inherited mapping handle.
constexpr wchar_t worker_variable[] = L"PACKLEAD_SIM_WORKER_BLOCK";

std::string to_utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// The system's text for an error code, without its line end ("The system cannot find the file specified").
std::string error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(code) : to_utf8(text);
}

// This program's own file name.
std::wstring own_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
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
                !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &handles_[i], 0, TRUE, DUPLICATE_SAME_ACCESS))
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
            if (h != nullptr)
                CloseHandle(h);
    }

    // The new process's handle, or nullptr with *error set.
    HANDLE start(const std::wstring& program, std::string* error) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = handles_[0];
        startup.hStdOutput = handles_[1];
        startup.hStdError = handles_[2];
        PROCESS_INFORMATION process{};
        // CreateProcessW may write to the command line, so each start gets a fresh copy.
        std::wstring line(command_line_.begin(), command_line_.end());
        if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
            *error = error_text(GetLastError());
            return nullptr;
        }
        CloseHandle(process.hThread);
        return process.hProcess;
    }

private:
    HANDLE handles_[3] = {nullptr, nullptr, nullptr};
    std::vector<wchar_t> command_line_;
};

// The mappings behind the blocks that map_shared gave out, so that run_workers can hand them on and
// unmap_shared can close them.
std::vector<std::pair<void*, HANDLE>> mappings;

HANDLE mapping_of(void* block) {
    for (const auto& [address, handle] : mappings)
        if (address == block)
            return handle;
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

}  // namespace

void prepare_standard_streams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The progress line rewrites itself with "\r" and an erase-line sequence, which a console shows
    // only once it is asked to.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(error, &mode))
        SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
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
    const HANDLE process = start.start(program, &run.error);
    if (process == nullptr)
        return run;
    WaitForSingleObject(process, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    run.exit_code = static_cast<int>(code);
    return run;
}

void* map_shared(std::size_t bytes) {
    // The handle is inheritable, so that the workers started later get it.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const auto size = static_cast<std::uint64_t>(bytes);
    const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, &inheritable, PAGE_READWRITE,
                                              static_cast<DWORD>(size >> 32), static_cast<DWORD>(size), nullptr);
    if (mapping == nullptr)
        return nullptr;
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
    const auto found = std::find_if(mappings.begin(), mappings.end(), [block](const auto& m) { return m.first == block; });
    if (found != mappings.end()) {
        CloseHandle(found->second);
        mappings.erase(found);
    }
}

std::vector<WorkerEnd> run_workers(void* block, std::size_t, unsigned count, const std::function<int()>&,
                                   const std::function<void(const std::string&)>& cannot_start, int interval_ms,
                                   const std::function<void()>& tick) {
    const HANDLE mapping = mapping_of(block);
    const std::wstring program = own_path();
    if (mapping == nullptr || program.empty())
        throw RunFailure{"cannot start the workers: " + error_text(GetLastError())};

    // The variable is set only while the workers are started, so that nothing else this process
    // starts takes itself for a worker.
    const std::wstring value = std::to_wstring(reinterpret_cast<std::uintptr_t>(mapping));
    if (!SetEnvironmentVariableW(worker_variable, value.c_str()))
        throw RunFailure{"cannot start the workers: " + error_text(GetLastError())};
    std::vector<HANDLE> workers;
    {
        ChildStart start;
        for (unsigned j = 0; j < count; ++j) {
            std::string error;
            const HANDLE process = start.start(program, &error);
            if (process == nullptr) {
                // The workers already started stop at their next seed.
                cannot_start("cannot start a worker: " + error);
                break;
            }
            workers.push_back(process);
        }
    }
    SetEnvironmentVariableW(worker_variable, nullptr);

    // Waits for the workers that are still running, at most MAXIMUM_WAIT_OBJECTS of them at a time,
    // ticking whenever an interval passes without one ending.
    std::vector<HANDLE> running = workers;
    const DWORD timeout = interval_ms > 0 ? static_cast<DWORD>(interval_ms) : INFINITE;
    while (!running.empty()) {
        const DWORD watched = static_cast<DWORD>(std::min<std::size_t>(running.size(), MAXIMUM_WAIT_OBJECTS));
        const DWORD result = WaitForMultipleObjects(watched, running.data(), FALSE, timeout);
        if (result == WAIT_TIMEOUT) {
            tick();
        } else if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + watched) {
            running.erase(running.begin() + (result - WAIT_OBJECT_0));
        } else {
            // The wait itself failed: wait for each in turn instead.
            for (const HANDLE process : running)
                WaitForSingleObject(process, INFINITE);
            running.clear();
        }
    }

    std::vector<WorkerEnd> ends;
    for (const HANDLE process : workers) {
        DWORD code = 1;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        WorkerEnd end;
        if (is_exception_status(code))
            end.abnormal = "ended by exception " + hex_status(code);
        else
            end.exit_code = static_cast<int>(code);
        ends.push_back(end);
    }
    return ends;
}

bool started_as_worker() { return GetEnvironmentVariableW(worker_variable, nullptr, 0) > 0; }

void* worker_block(std::size_t bytes) {
    wchar_t value[32];
    const DWORD length = GetEnvironmentVariableW(worker_variable, value, 32);
    if (length == 0 || length >= 32)
        return nullptr;
    wchar_t* end = nullptr;
    const unsigned long long handle = std::wcstoull(value, &end, 10);
    if (end != value + length || handle == 0)
        return nullptr;
    return MapViewOfFile(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle)), FILE_MAP_ALL_ACCESS, 0, 0, bytes);
}

// The processors of the process's affinity where it is limited to fewer, else all active ones.
unsigned available_cores() {
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0) {
        const auto allowed = static_cast<DWORD>(std::popcount(static_cast<std::uint64_t>(process_mask)));
        if (allowed < active && process_mask != system_mask)
            return allowed;
    }
    return active > 0 ? static_cast<unsigned>(active) : 1;
}

std::optional<std::uint64_t> available_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.ullAvailPhys);
}

}  // namespace Packlead::Sim::System
