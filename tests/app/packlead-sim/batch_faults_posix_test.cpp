// A batch that goes wrong, as a user or a scheduler makes it go wrong: a worker killed, the batch
// itself stopped by SIGINT or SIGTERM, a file that cannot be written to the end. Each must end the
// batch promptly with its own exit code and message, no summary line, no worker left behind and no
// output file that looks complete.
#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef PACKLEAD_SIM_PATH
#error "PACKLEAD_SIM_PATH must name the packlead-sim executable"
#endif

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Packlead::Testing::file_bytes;

// The batch of the faults: long enough on any machine (tens of seconds of work) that it is still
// running when the fault comes.
const std::vector<std::string> long_batch = {"--seed", "1", "--runs", "2000", "--jobs", "4"};

// The children of process `parent` (from each process's stat line: its fourth field is its parent).
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

// Whether process `pid` still runs (a zombie that nobody has reaped yet has ended).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class BatchFaultTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return scratch.file(name); }

    // Starts packlead-sim with `args`, its output into files, optionally with a file size limit.
    pid_t start(const std::vector<std::string>& args, std::optional<rlim_t> file_size_limit = std::nullopt) {
        std::vector<std::string> words = {PACKLEAD_SIM_PATH};
        words.insert(words.end(), args.begin(), args.end());
        const pid_t pid = fork();
        if (pid == 0) {
            if (file_size_limit) {
                const rlimit limit{*file_size_limit, *file_size_limit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (!std::freopen(path("stdout").c_str(), "w", stdout) ||
                !std::freopen(path("stderr").c_str(), "w", stderr))
                _exit(120);
            std::vector<char*> argv;
            for (auto& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    // Waits for the started program; its exit code, or 128 + the signal that ended it.
    static int wait_for(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The workers of the started batch, once it has started them all.
    static std::vector<pid_t> workers_of(pid_t batch, std::size_t count) {
        for (int i = 0; i < 500; ++i) {
            const std::vector<pid_t> workers = children_of(batch);
            if (workers.size() >= count) return workers;
            std::this_thread::sleep_for(10ms);
        }
        return {};
    }

    // No file in the folder but the program's own output files.
    std::vector<std::string> files_left() const {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "stdout" && name != "stderr") left.push_back(name);
        }
        return left;
    }

    static void expect_all_ended(const std::vector<pid_t>& workers) {
        // Orphaned workers are reaped by whoever adopts them; give that a moment.
        for (const pid_t worker : workers) {
            for (int i = 0; i < 200 && running(worker); ++i)
                std::this_thread::sleep_for(10ms);
            EXPECT_FALSE(running(worker)) << "worker " << worker << " is still running";
        }
    }

    Packlead::Testing::ScratchFolder scratch{"packlead-faults-test-"};
};

TEST_F(BatchFaultTest, AKilledWorkerEndsTheBatchAtOnceNamingASeedThatDidNotComeBack) {
    std::vector<std::string> args = long_batch;
    args.insert(args.end(), {"--runs-csv", path("out.csv")});
    // A kill by the user or the system, and a scheduler's or a user's SIGTERM to one worker.
    for (const int signal : {SIGKILL, SIGTERM}) {
        const pid_t batch = start(args);
        const std::vector<pid_t> workers = workers_of(batch, 4);
        ASSERT_EQ(workers.size(), 4u);
        std::this_thread::sleep_for(300ms);
        kill(workers[1], signal);
        const auto killed_at = std::chrono::steady_clock::now();
        EXPECT_EQ(wait_for(batch), 1) << signal;
        // The whole batch takes tens of seconds; its end comes with the fault, not after the queue.
        EXPECT_LT(std::chrono::steady_clock::now() - killed_at, 10s) << signal;
        const std::string err = file_bytes(path("stderr"));
        EXPECT_NE(err.find("a worker was ended by signal " + std::to_string(signal)), std::string::npos) << err;
        EXPECT_NE(err.find("did not come back, the first of them seed "), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_EQ(file_bytes(path("stdout")), "") << "no summary line";
        EXPECT_EQ(files_left(), std::vector<std::string>{}) << "no output file";
        expect_all_ended(workers);
    }
}

TEST_F(BatchFaultTest, SigintAndSigtermStopEveryWorkerWithTheConventionalExitCode) {
    struct Case {
        int signal;
        int exit_code;
        const char* named;
    };
    for (const Case c : {Case{SIGINT, 130, "SIGINT"}, Case{SIGTERM, 143, "SIGTERM"}}) {
        std::vector<std::string> args = long_batch;
        args.insert(args.end(), {"--runs-csv", path("out.csv")});
        const pid_t batch = start(args);
        const std::vector<pid_t> workers = workers_of(batch, 4);
        ASSERT_EQ(workers.size(), 4u);
        std::this_thread::sleep_for(300ms);
        kill(batch, c.signal);
        EXPECT_EQ(wait_for(batch), c.exit_code);
        const std::string err = file_bytes(path("stderr"));
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_EQ(file_bytes(path("stdout")), "");
        EXPECT_EQ(files_left(), std::vector<std::string>{});
        expect_all_ended(workers);
    }
    // A single run stops as well, with its trace unfinished and removed.
    const pid_t single =
        start({"--seed", "1", "--population", "3", "--encounters", "2000000000", "--trace", path("t.csv")});
    std::this_thread::sleep_for(300ms);
    kill(single, SIGTERM);
    EXPECT_EQ(wait_for(single), 143);
    EXPECT_EQ(files_left(), std::vector<std::string>{});
}

// A full disk, as a file size limit: every write that fails names the file and the reason, and
// leaves no file behind.
TEST_F(BatchFaultTest, AWriteThatFailsNamesTheFileAndTheReasonAndLeavesNoFile) {
    const std::string out = path("out");
    const std::vector<std::vector<std::string>> cases = {
        {"--seed", "1", "--runs", "60", "--population", "3", "--encounters", "2000", "--runs-csv", out},
        {"--seed", "1", "--encounters", "20000", "--trace", out},
        {"--seed", "1", "--encounters", "20000", "--history", out},
        {"--seed", "1", "--runs", "6", "--population", "3", "--encounters", "2000", "--runs-png", out},
        {"--seed", "1", "--runs", "2", "--population", "3", "--encounters", "2000", "--history-png", out + "%u"},
    };
    for (const auto& args : cases) {
        const pid_t program = start(args, 1024);
        EXPECT_EQ(wait_for(program), 1) << args[args.size() - 2];
        const std::string err = file_bytes(path("stderr"));
        EXPECT_NE(err.find(args[args.size() - 2] + ": cannot write '" + out), std::string::npos) << err;
        EXPECT_NE(err.find(std::strerror(EFBIG)), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_EQ(file_bytes(path("stdout")), "");
        EXPECT_EQ(files_left(), std::vector<std::string>{}) << err;
    }
    // The merge, too: a joined file cut by the limit.
    const pid_t shard = start(
        {"--seed", "1", "--runs", "60", "--population", "3", "--encounters", "2000", "--runs-csv", path("shard.csv")});
    ASSERT_EQ(wait_for(shard), 0);
    const pid_t merge = start({"--merge", "--runs-csv", out, path("shard.csv")}, 1024);
    EXPECT_EQ(wait_for(merge), 1);
    EXPECT_NE(file_bytes(path("stderr")).find(std::strerror(EFBIG)), std::string::npos);
    EXPECT_EQ(files_left(), std::vector<std::string>{"shard.csv"});
}

}  // namespace
