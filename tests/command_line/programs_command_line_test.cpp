// The command lines of the built packlead and of the tools beside it, none of which needs a display
// for them: help and version, unknown options and wrong values, and a help that cannot be written.
// (packlead-sim has its own tests in tests/app/packlead-sim/sim_test.cpp.)
#include <gtest/gtest.h>

#include "command_line/version.h"
#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifndef PACKLEAD_PATH
#error "PACKLEAD_PATH must name the packlead executable"
#endif
#ifndef PACKLEAD_TOOLS
#error "PACKLEAD_TOOLS must name the tools' executables, separated by |"
#endif

namespace {

// The bytes a program wrote. The tools write text with "\r\n" line ends on Windows, which the checks
// below allow; packlead writes "\n" ones there as on Linux, which its test checks.
std::string read_file(const std::string& path) { return Packlead::Testing::file_bytes(path); }

struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

class ProgramsCommandLine : public ::testing::Test {
protected:
    // Runs the program with the arguments, its standard output into `out_path` (a file of the test's
    // folder when empty).
    ProgramRun run(const std::string& program, const std::vector<std::string>& args, std::string out_path = "") const {
        const bool to_file = out_path.empty();
        if (to_file) out_path = dir_ + "/stdout";
        ProgramRun result;
        result.exit_code = Packlead::Testing::run_program(program, args, out_path, dir_ + "/stderr");
        result.out = to_file ? read_file(out_path) : "";
        result.err = read_file(dir_ + "/stderr");
        return result;
    }

    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

    Packlead::Testing::ScratchFolder scratch{"packlead-command-line-test-"};
    const std::string& dir_ = scratch.path();
};

std::string name_of(const std::string& path) { return std::filesystem::path(path).stem().string(); }

std::string label_of(const std::string& program, const std::vector<std::string>& args) {
    std::string label = name_of(program);
    for (const std::string& a : args)
        label += " [" + a + "]";
    return label;
}

std::vector<std::string> tools() {
    std::vector<std::string> paths;
    std::stringstream list(PACKLEAD_TOOLS);
    for (std::string path; std::getline(list, path, '|');)
        paths.push_back(path);
    return paths;
}

// An error: exit code 2, nothing on standard output, one line on standard error that names `named`.
void expect_refused(const ProgramRun& r, const std::string& named, const std::string& label) {
    EXPECT_EQ(r.exit_code, 2) << label;
    EXPECT_EQ(r.out, "") << label;
    ASSERT_FALSE(r.err.empty()) << label;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << label << ": " << r.err;
    EXPECT_NE(r.err.find(named), std::string::npos) << label << ": " << r.err;
}

TEST_F(ProgramsCommandLine, PackleadAnswersHelpAndVersionAndRefusesBadArguments) {
    const std::string packlead = PACKLEAD_PATH;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--seed=5", "-h"}}) {
        const ProgramRun r = run(packlead, args);
        EXPECT_EQ(r.exit_code, 0) << label_of(packlead, args);
        EXPECT_EQ(r.out.rfind("Usage: packlead [OPTION]...\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--seed N"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--version"}, {"-V"}}) {
        const ProgramRun r = run(packlead, args);
        EXPECT_EQ(r.exit_code, 0) << label_of(packlead, args);
        const std::string first_lines =
            std::string("packlead ") + Packlead::version + "\nCopyright 2026 the Packlead developers\nLicense: MIT";
        EXPECT_EQ(r.out.rfind(first_lines, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--bogus"}, "'--bogus'"},
        {{"-x"}, "'-x'"},
        {{"--seed"}, "--seed"},
        {{"--seed=x"}, "'x'"},
        {{"--seed", "4294967296"}, "'4294967296'"},
        {{"--seed", "5", "extra"}, "'extra'"},
        {{"--", "--seed", "5"}, "'--seed'"},
        {{"--help=yes"}, "--help"},
    };
    for (const auto& [args, named] : refused)
        expect_refused(run(packlead, args), named, label_of(packlead, args));
}

// packlead reads its arguments as typed, in any script, and writes its help, version and messages
// with the bytes it writes on Linux: UTF-8, "\n" line ends, an argument quoted on one line.
TEST_F(ProgramsCommandLine, PackleadTakesArgumentsInAnyScriptAndWritesLinuxLineEnds) {
    const std::string packlead = PACKLEAD_PATH;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"}, {"--version"}}) {
        const ProgramRun r = run(packlead, args);
        EXPECT_EQ(r.exit_code, 0) << label_of(packlead, args);
        EXPECT_EQ(r.out.find('\r'), std::string::npos) << label_of(packlead, args);
        EXPECT_EQ(r.out.back(), '\n') << label_of(packlead, args);
    }
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        // A fullwidth digit is no digit: not seed 5.
        {{"--seed", "\uff15"}, "packlead: --seed: '\uff15' is not a number\n"},
        {{"--seed=d\u00f6g-\u65e5\u672c-\U0001f415"},
         "packlead: --seed: 'd\u00f6g-\u65e5\u672c-\U0001f415' is not a number\n"},
        {{"--seed", "1\n2"}, "packlead: --seed: '1\\n2' is not a number\n"},
        {{"--seed", std::string(5000, '8')},
         "packlead: --seed: '" + std::string(40, '8') + "..." + std::string(20, '8') +
             "' is out of range (0 to 4294967295)\n"},
        {{"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430"},
         "packlead: unexpected argument '\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac "
         "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430' (try 'packlead --help')\n"},
        {{"-\u00fc"}, "packlead: unknown option '-\u00fc' (try 'packlead --help')\n"},
    };
    for (const auto& [args, message] : refused) {
        const ProgramRun r = run(packlead, args);
        EXPECT_EQ(r.exit_code, 2) << label_of(packlead, args);
        EXPECT_EQ(r.out, "") << label_of(packlead, args);
        EXPECT_EQ(r.err, message) << label_of(packlead, args);
    }
}

TEST_F(ProgramsCommandLine, EveryToolAnswersHelpAndRefusesUnknownOptions) {
    const std::vector<std::string> paths = tools();
    ASSERT_GE(paths.size(), 2u);
    for (const std::string& tool : paths) {
        const ProgramRun help = run(tool, {"--help"});
        EXPECT_EQ(help.exit_code, 0) << name_of(tool) << ": " << help.err;
        EXPECT_EQ(help.out.rfind("Usage: " + name_of(tool) + " ", 0), 0u) << name_of(tool) << ": " << help.out;
        EXPECT_EQ(help.err, "") << name_of(tool);
        EXPECT_EQ(run(tool, {"-h"}).out, help.out) << name_of(tool);
        for (const std::string unknown : {"--bogus", "-x"})
            expect_refused(run(tool, {unknown}), "'" + unknown + "'", label_of(tool, {unknown}));
    }
    // The snapshot tool's folder is its operand; "--help" does not become one (in the folder the tools
    // ran in, the test's own).
    EXPECT_FALSE(std::filesystem::exists("--help"));
}

// A help or version text that cannot be written is exit code 1 and a message on standard error.
TEST_F(ProgramsCommandLine, AHelpThatCannotBeWrittenIsExitCode1) {
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full";
#else
    std::vector<std::pair<std::string, std::string>> cases = {{PACKLEAD_PATH, "--help"}, {PACKLEAD_PATH, "--version"}};
    for (const std::string& tool : tools())
        cases.push_back({tool, "--help"});
    for (const auto& [program, option] : cases) {
        const ProgramRun r = run(program, {option}, "/dev/full");
        EXPECT_EQ(r.exit_code, 1) << label_of(program, {option});
        EXPECT_NE(r.err.find("cannot write standard output"), std::string::npos)
            << label_of(program, {option}) << ": " << r.err;
    }
#endif
}

}  // namespace
