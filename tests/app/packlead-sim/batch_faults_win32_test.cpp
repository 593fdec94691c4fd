// packlead-sim's batch when something goes wrong, on Windows: a worker ended from outside (with exit
// code 0, with another code, with an exception's status), a worker that crashes, and the console's
// stop requests. Each case starts a batch that would take many seconds, waits until its workers run,
// does the harm, and checks how the batch ended: at once, as a failure that names a seed (or as a
// stop), with no worker left running and no output file left, complete or temporary. Last, the
// finished file taking the place of an old one, which Windows's rename refuses.
#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#ifndef PACKLEAD_SIM_PATH
#error "PACKLEAD_SIM_PATH must name the packlead-sim executable"
#endif

namespace {

// A batch long enough (about 20 s on 8 cores) that one which ends within the test's limits ended early.
constexpr unsigned batch_jobs = 8;
constexpr unsigned batch_runs = 2000;
std::wstring batch_arguments(unsigned jobs = batch_jobs, unsigned runs = batch_runs) {
    return L" --seed 1 --runs " + std::to_wstring(runs) + L" --jobs " + std::to_wstring(jobs) + L" --runs-csv out.csv";
}

// Generous limits, for a loaded machine; the cases end long before them.
constexpr DWORD workers_start_ms = 60'000;
constexpr DWORD batch_end_ms = 120'000;

std::wstring wide(const std::string& text) { return std::filesystem::path(text).wstring(); }

// When a process was started; zero when it cannot be asked.
ULONGLONG start_time(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The processes that `parent`, started at `parent_start`, started and that still run. The system's
// list names each process's parent by number only, and numbers are soon used again (by other tests'
// programs too): a process that names the number but was started before `parent` is another's. A
// process that has ended can stay in the list while a handle to it is open, so each one is asked.
std::vector<DWORD> running_children(DWORD parent, ULONGLONG parent_start) {
    std::vector<DWORD> children;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parent || entry.th32ProcessID == parent) continue;
        const HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (child == nullptr) continue;
        if (WaitForSingleObject(child, 0) == WAIT_TIMEOUT && start_time(child) >= parent_start)
            children.push_back(entry.th32ProcessID);
        CloseHandle(child);
    }
    CloseHandle(snapshot);
    return children;
}

// Of the processes `ids`, the one started last.
DWORD newest(const std::vector<DWORD>& ids) {
    DWORD found = 0;
    ULONGLONG latest = 0;
    for (const DWORD id : ids) {
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        if (process == nullptr) continue;
        const ULONGLONG started = start_time(process);
        CloseHandle(process);
        if (found == 0 || started > latest) {
            found = id;
            latest = started;
        }
    }
    return found;
}

void terminate_process(DWORD id, UINT code) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
    if (process == nullptr) return;
    TerminateProcess(process, code);
    CloseHandle(process);
}

// A run of packlead-sim.exe in a scratch folder of its own, with nothing on standard input and its
// standard output and standard error in files there. Whatever of it still runs at the end of a case
// (after a failed check) is ended.
class SimRun {
public:
    SimRun() = default;
    SimRun(const SimRun&) = delete;
    SimRun& operator=(const SimRun&) = delete;
    ~SimRun() {
        if (process_ == nullptr) return;
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            for (const DWORD child : running_children())
                terminate_process(child, 1);
            TerminateProcess(process_, 1);
        }
        CloseHandle(process_);
    }

    // Starts the run with `arguments` (after the program's name, each preceded by a space) and
    // CreateProcess's creation `flags`; false when it cannot be started.
    bool start(const std::wstring& arguments, DWORD flags = 0) {
        if (folder_.path().empty() || process_ != nullptr) return false;
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        const auto open = [&](const std::wstring& path, DWORD access, DWORD disposition) {
            return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               &inheritable, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        };
        const HANDLE input = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
        const HANDLE output = open(wide(folder_.file("stdout")), GENERIC_WRITE, CREATE_ALWAYS);
        const HANDLE error = open(wide(folder_.file("stderr")), GENERIC_WRITE, CREATE_ALWAYS);
        const std::wstring program = wide(PACKLEAD_SIM_PATH);
        const std::wstring line = L"\"" + program + L"\"" + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = error;
        PROCESS_INFORMATION process{};
        const std::wstring directory = wide(folder_.path());
        if (output != INVALID_HANDLE_VALUE && error != INVALID_HANDLE_VALUE &&
            Packlead::Testing::create_process(program, line, flags, directory.c_str(), startup, process)) {
            CloseHandle(process.hThread);
            process_ = process.hProcess;
            id_ = process.dwProcessId;
            start_time_ = start_time(process_);
        }
        for (const HANDLE h : {input, output, error})
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        return process_ != nullptr;
    }

    // The processes the run started that still run.
    std::vector<DWORD> running_children() const { return ::running_children(id_, start_time_); }
    // The name of a file in the run's folder, where it runs.
    std::string file(const std::string& name) const { return folder_.file(name); }

    // The workers, once all `count` of them run; empty when they do not within the limit, or when
    // the run ends first.
    std::vector<DWORD> workers(std::size_t count) const {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < workers_start_ms && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            std::vector<DWORD> children = running_children();
            if (children.size() == count) return children;
            Sleep(20);
        }
        return {};
    }

    // The exit code, once the run has ended; -1 when it did not end within the limit.
    long long exit_code() const {
        if (WaitForSingleObject(process_, batch_end_ms) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

    std::string out() const { return Packlead::Testing::file_bytes(folder_.file("stdout")); }
    std::string err() const { return Packlead::Testing::file_bytes(folder_.file("stderr")); }

    // The files in the run's folder other than its standard output and standard error: what the
    // batch left (out.csv, out.csv.tmp-PID).
    std::vector<std::string> left_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "stdout" && name != "stderr") names.push_back(name);
        }
        return names;
    }

private:
    Packlead::Testing::ScratchFolder folder_{"packlead-sim-faults-"};
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
    ULONGLONG start_time_ = 0;
};

// The number of runs of a batch of `runs` that the failure message says did not come back (0 when it
// says none), after checking that the message is the one line of such a failure, with `cause` before it.
unsigned long missing_runs(const std::string& err, const std::string& cause, unsigned runs = batch_runs) {
    const std::regex line("packlead-sim: " + cause + "(\\d+) of " + std::to_string(runs) +
                          " runs did not come back, the first of them seed (\\d+)\n");
    std::smatch match;
    if (!std::regex_match(err, match, line)) return 0;
    const unsigned long first_seed = std::stoul(match[2].str());
    EXPECT_GE(first_seed, 1u);
    EXPECT_LE(first_seed, runs);
    return std::stoul(match[1].str());
}

// The batch's workers and runs, how one worker is ended from outside, and the cause the batch's
// message gives for it.
struct OutsideEnd {
    unsigned jobs;
    unsigned runs;
    UINT exit_code;
    std::string cause;
};

TEST(BatchFaults, AWorkerEndedFromOutsideEndsTheBatchAtOnceAsAFailureNamingASeed) {
    const std::vector<OutsideEnd> cases = {
        // A worker leaves with 0 by itself only once every seed is taken; while work is left, 0 means
        // it was ended.
        {batch_jobs, batch_runs, 0, ""},
        {batch_jobs, batch_runs, 3, "a worker failed with exit code 3; "},
        {batch_jobs, batch_runs, 0xC0000005u, "a worker was ended by exception 0xC0000005; "},
        // More workers than one wait of the system can watch (MAXIMUM_WAIT_OBJECTS, 64); the one
        // ended is the last started. They take seconds to start, while the first ones work, so the
        // batch is longer.
        {80, 10 * batch_runs, 3, "a worker failed with exit code 3; "},
    };
    for (const OutsideEnd& end : cases) {
        SCOPED_TRACE(std::to_string(end.jobs) + " workers, one ended with exit code " + std::to_string(end.exit_code));
        SimRun sim;
        ASSERT_TRUE(sim.start(batch_arguments(end.jobs, end.runs)));
        const std::vector<DWORD> workers = sim.workers(end.jobs);
        ASSERT_EQ(workers.size(), end.jobs) << sim.err();
        // Into the batch's work, so that the worker dies in the middle of a run.
        Sleep(500);
        terminate_process(newest(workers), end.exit_code);

        EXPECT_EQ(sim.exit_code(), 1) << sim.err();
        // The other workers were stopped: most of the seeds were never run. Had they gone on, only
        // the run the ended worker was in would be missing.
        EXPECT_GT(missing_runs(sim.err(), end.cause, end.runs), end.runs / 2) << sim.err();
        EXPECT_EQ(sim.out(), "");
        EXPECT_TRUE(sim.running_children().empty());
        EXPECT_TRUE(sim.left_files().empty()) << sim.left_files().front();
    }
}

TEST(BatchFaults, AWorkerThatCrashesEndsTheBatchAtOnce) {
    SimRun sim;
    ASSERT_TRUE(sim.start(batch_arguments()));
    const std::vector<DWORD> workers = sim.workers(batch_jobs);
    ASSERT_EQ(workers.size(), batch_jobs) << sim.err();
    Sleep(500);
    // A thread of the worker's own that starts at an address where nothing is mapped: an access
    // violation that nothing in the worker handles.
    const HANDLE worker = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                          PROCESS_VM_WRITE | PROCESS_VM_READ | SYNCHRONIZE,
                                      FALSE, workers[5]);
    ASSERT_NE(worker, nullptr);
    const auto nowhere = reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<std::uintptr_t>(0x10));
    const HANDLE thread = CreateRemoteThread(worker, nullptr, 0, nowhere, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr) << "error " << GetLastError();
    CloseHandle(thread);
    EXPECT_EQ(WaitForSingleObject(worker, batch_end_ms), WAIT_OBJECT_0);
    DWORD worker_code = 0;
    GetExitCodeProcess(worker, &worker_code);
    CloseHandle(worker);
    EXPECT_EQ(worker_code, 0xC0000005u);

    EXPECT_EQ(sim.exit_code(), 1) << sim.err();
    EXPECT_GT(missing_runs(sim.err(), "a worker was ended by exception 0xC0000005; "), batch_runs / 2) << sim.err();
    EXPECT_EQ(sim.out(), "");
    EXPECT_TRUE(sim.running_children().empty());
    EXPECT_TRUE(sim.left_files().empty()) << sim.left_files().front();
}

// This process goes on when a Ctrl+C is sent to its whole console.
BOOL WINAPI keep_running(DWORD event) { return event == CTRL_C_EVENT ? TRUE : FALSE; }

// Gives this process a console of its own when it has none that takes console events (Wine gives a
// program started from a Linux shell without a terminal a stand-in that refuses them), so that the
// batch, which shares it, can be sent them.
bool have_console() {
    DWORD processes[4];
    if (GetConsoleProcessList(processes, 4) > 0) return true;
    FreeConsole();
    return AllocConsole() && GetConsoleProcessList(processes, 4) > 0;
}

// Ctrl+Break cannot be tested so under Wine, whose GenerateConsoleCtrlEvent sends Ctrl+C alone.
TEST(BatchFaults, CtrlCStopsEveryWorkerAndLeavesNoFile) {
    ASSERT_TRUE(have_console()) << "error " << GetLastError();
    // Ctrl+C cannot be sent to one process group alone, and a new group ignores it: it goes to the
    // whole console, this process too, which the handler keeps running.
    ASSERT_TRUE(SetConsoleCtrlHandler(keep_running, TRUE));
    SimRun sim;
    ASSERT_TRUE(sim.start(batch_arguments()));
    ASSERT_EQ(sim.workers(batch_jobs).size(), batch_jobs) << sim.err();
    Sleep(500);
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "error " << GetLastError();

    EXPECT_EQ(sim.exit_code(), 130) << sim.err();
    EXPECT_EQ(sim.err(), "packlead-sim: stopped by SIGINT before the end; no output file was completed\n");
    EXPECT_EQ(sim.out(), "");
    EXPECT_TRUE(sim.running_children().empty());
    EXPECT_TRUE(sim.left_files().empty()) << sim.left_files().front();
    SetConsoleCtrlHandler(keep_running, FALSE);
}

// A finished file takes the place of one of its name, which rename alone refuses on Windows; one
// that cannot be replaced (open without sharing its deletion, as an editor may keep it) is an error
// that names it, and leaves the old file as it was and no temporary one.
TEST(BatchFaults, TheFinishedFileReplacesAnOldOneOrFailsNamingIt) {
    const std::wstring arguments = L" --seed 1 --runs 20 --jobs 4 --runs-csv out.csv";
    const auto write_old_file = [](const std::string& path) {
        std::FILE* old = std::fopen(path.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::fputs("old\n", old);
        std::fclose(old);
    };
    {
        SimRun sim;
        write_old_file(sim.file("out.csv"));
        ASSERT_TRUE(sim.start(arguments));
        EXPECT_EQ(sim.exit_code(), 0) << sim.err();
        EXPECT_EQ(Packlead::Testing::file_bytes(sim.file("out.csv"))
                      .rfind("seed,steps,encounters,extinct,min,max,mean,records,initial,encounter_limit\n1,", 0),
                  0u);
        EXPECT_EQ(sim.left_files(), std::vector<std::string>{"out.csv"});
    }
    {
        SimRun sim;
        write_old_file(sim.file("out.csv"));
        const HANDLE kept =
            CreateFileW(wide(sim.file("out.csv")).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(kept, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(sim.start(arguments));
        EXPECT_EQ(sim.exit_code(), 1) << sim.err();
        CloseHandle(kept);
        EXPECT_EQ(sim.err(), "packlead-sim: --runs-csv: cannot write 'out.csv': Permission denied\n");
        EXPECT_EQ(sim.out(), "");
        EXPECT_EQ(Packlead::Testing::file_bytes(sim.file("out.csv")), "old\n");
        EXPECT_EQ(sim.left_files(), std::vector<std::string>{"out.csv"});
    }
}

}  // namespace
