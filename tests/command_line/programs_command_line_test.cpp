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
#ifndef PACKLEAD_ICON_PATH
#error "PACKLEAD_ICON_PATH must name the packlead-icon executable"
#endif
#ifndef WINLET_SNAPSHOT_PATH
#error "WINLET_SNAPSHOT_PATH must name the winlet-snapshot executable"
#endif

namespace {

// The bytes a program wrote: UTF-8 with "\n" line ends on Windows as on Linux.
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
        EXPECT_EQ(help.out.find('\r'), std::string::npos) << name_of(tool);
        EXPECT_EQ(run(tool, {"-h"}).out, help.out) << name_of(tool);
        for (const std::string unknown : {"--bogus", "-x"})
            expect_refused(run(tool, {unknown}), "'" + unknown + "'", label_of(tool, {unknown}));
    }
    // The snapshot tool's folder is its operand; "--help" does not become one (in the folder the tools
    // ran in, the test's own).
    EXPECT_FALSE(std::filesystem::exists("--help"));
}

namespace fs = std::filesystem;

// A path from a UTF-8 name, which std::filesystem would read in the ANSI code page on Windows.
fs::path u8_path(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }
std::string u8_name(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// The names in a folder, in UTF-8 and sorted.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(u8_path(folder)))
        names.push_back(u8_name(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// The first bytes of a file, read by its UTF-8 name.
std::string head_of(const std::string& name) {
    std::ifstream in(u8_path(name), std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    return in ? head : "";
}

// The tools that write files take their names in any script, on Windows too (where the narrow argv
// would hold '?' for what the ANSI code page cannot say), write the files by those names and name
// them in their output and messages as given.
TEST_F(ProgramsCommandLine, ToolsWriteFilesNamedInAnyScript) {
    const std::string png_signature = "\x89PNG\r\n\x1a\n";
    const std::string folder = dir_ + "/\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u65e5\u672c\u8a9e \U0001f415";
    // packlead-icon at its own size and at a size it draws twice as large and reduces.
    ASSERT_TRUE(fs::create_directory(u8_path(folder)));
    const std::vector<std::pair<std::string, std::string>> icons = {{"32", "d\u00f6g-\u65e5\u672c.png"},
                                                                    {"24", "\u043a\u043e\u0442 \U0001f43e.png"}};
    for (const auto& [size, name] : icons) {
        const ProgramRun r = run(PACKLEAD_ICON_PATH, {size, folder + "/" + name});
        EXPECT_EQ(r.exit_code, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out + r.err, "") << name;
        EXPECT_EQ(head_of(folder + "/" + name), png_signature) << name;
    }
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{icons[0].second, icons[1].second}));
    const ProgramRun refused = run(PACKLEAD_ICON_PATH, {"32", "nowhere-J\u00fcrgen/\u65e5\u672c.png"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err,
              "packlead-icon: cannot write 'nowhere-J\u00fcrgen/\u65e5\u672c.png': No such file or directory\n");

    // winlet-snapshot makes its folder and prints each file's name as it wrote it.
    const std::string snapshots = folder + "/\u0441\u043d\u0438\u043c\u043a\u0438 \u03b1\u03b2";
    const ProgramRun shot = run(WINLET_SNAPSHOT_PATH, {snapshots});
    EXPECT_EQ(shot.exit_code, 0) << shot.err;
    EXPECT_EQ(shot.err, "");
    const std::vector<std::string> files = {"app-icon-colour.png", "app-icon-mask.png", "app-icon.png",
                                            "sample-canvas.png", "sample-window.png"};
    std::string listed;
    for (const std::string& file : files) {
        listed += u8_name(u8_path(snapshots) / file) + "\n";
        EXPECT_EQ(head_of(snapshots + "/" + file), png_signature) << file;
    }
    EXPECT_EQ(shot.out, listed);
    EXPECT_EQ(names_in(snapshots), files);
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
