// The shared command line (command_line/): a table of argument vectors, each with the outcome
// the parser gives, the values the options' handlers took, the message and the exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "command_line/version.h"

namespace {

namespace CL = Packlead::CommandLine;

// What the handlers of the test's options took.
struct Taken {
    std::optional<std::uint64_t> seed;
    std::optional<std::uint64_t> count;
    std::optional<std::string> file;
    bool fast = false;
};

CL::Parser test_parser(Taken& taken, std::size_t max_operands = 0) {
    CL::Program program;
    program.name = "tester";
    program.summary = "Tests the command line.\n";
    program.notes = "Notes after the options.\n";
    program.operands = max_operands > 0 ? "[FILE]" : "";
    program.max_operands = max_operands;
    return CL::Parser(program,
                      {
                          {"seed", 0, "N", "a number\nfrom 0 to 4294967295",
                           [&taken](const CL::Value& v) { taken.seed = v.number(0, 4294967295u); }},
                          {"count", 'n', "N", "1 to 10, not negative",
                           [&taken](const CL::Value& v) { taken.count = v.number(1, 10, "a count is 1 or more"); }},
                          {"file", 0, "FILE", "a file name", [&taken](const CL::Value& v) { taken.file = v.file(); }},
                          {"fast", 'f', "", "no value", [&taken](const CL::Value&) { taken.fast = true; }},
                      });
}

struct Row {
    std::vector<std::string> args;
    CL::Action action;
    std::string error;  // the whole message, with the program's name, on standard error
    std::optional<std::uint64_t> seed = std::nullopt;
    std::optional<std::uint64_t> count = std::nullopt;
    std::vector<std::string> operands = {};
};

std::string label_of(const std::vector<std::string>& args) {
    std::string label;
    for (const std::string& a : args)
        label += "[" + a + "]";
    return label;
}

// Gives argv as a program gets it: the name first, then the arguments.
struct Argv {
    explicit Argv(const std::vector<std::string>& args) : strings{"tester"} {
        strings.insert(strings.end(), args.begin(), args.end());
        for (std::string& s : strings)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(strings.size()); }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

// The text a file received.
std::string contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

constexpr int bad = CL::exit_bad_arguments;
const std::string try_help = " (try 'tester --help')\n";

TEST(CommandLine, ArgumentVectorsGiveTheirOutcomeMessageAndExitCode) {
    using A = CL::Action;
    const std::vector<Row> rows = {
        {{}, A::run, ""},
        {{"--seed=5"}, A::run, "", 5},
        {{"--seed", "5"}, A::run, "", 5},
        {{"--se", "7"}, A::run, "", 7},
        {{"--seed", "1", "--seed", "2"}, A::run, "", 2},
        {{"-n", "3"}, A::run, "", std::nullopt, 3},
        {{"-n3", "--count=4"}, A::run, "", std::nullopt, 4},
        {{"--seed", "4294967295", "--count", "10"}, A::run, "", 4294967295u, 10},
        {{"-h"}, A::help, ""},
        {{"--help"}, A::help, ""},
        {{"--version", "--help"}, A::help, ""},
        {{"-V"}, A::version, ""},
        {{"--seed=1", "--version"}, A::version, "", 1},
        {{"-fV"}, A::version, ""},
        {{"--h"}, A::help, ""},
        // Errors: one line naming the argument, exit code 2, even beside --help.
        {{"--", "--seed"}, A::refuse, "tester: unexpected argument '--seed'" + try_help},
        {{"stray"}, A::refuse, "tester: unexpected argument 'stray'" + try_help},
        {{"--help", "stray"}, A::refuse, "tester: unexpected argument 'stray'" + try_help},
        {{"--bogus"}, A::refuse, "tester: unknown option '--bogus'" + try_help},
        {{"--bogus=1", "--help"}, A::refuse, "tester: unknown option '--bogus=1'" + try_help},
        {{"-x"}, A::refuse, "tester: unknown option '-x'" + try_help},
        {{"-fx"}, A::refuse, "tester: unknown option '-x'" + try_help},
        {{"--f"}, A::refuse, "tester: option '--f' is ambiguous: --file or --fast?" + try_help},
        {{"--fi"}, A::refuse, "tester: --file: missing value\n"},
        {{"--seed"}, A::refuse, "tester: --seed: missing value\n"},
        {{"-n"}, A::refuse, "tester: --count: missing value\n"},
        {{"--help=1"}, A::refuse, "tester: --help: takes no value\n"},
        {{"--fast=yes"}, A::refuse, "tester: --fast: takes no value\n"},
        {{"--seed", "abc"}, A::refuse, "tester: --seed: 'abc' is not a number\n"},
        {{"--seed="}, A::refuse, "tester: --seed: '' is not a number\n"},
        {{"--seed", "12e3"}, A::refuse, "tester: --seed: '12e3' is not a number\n"},
        {{"--seed", "4294967296"}, A::refuse, "tester: --seed: '4294967296' is out of range (0 to 4294967295)\n"},
        {{"--seed", "99999999999999999999999"},
         A::refuse,
         "tester: --seed: '99999999999999999999999' is out of range (0 to 4294967295)\n"},
        {{"--seed", "-1"}, A::refuse, "tester: --seed: '-1' is out of range (0 to 4294967295)\n"},
        {{"--count", "0"}, A::refuse, "tester: --count: '0' is out of range (1 to 10)\n"},
        {{"--count", "11"}, A::refuse, "tester: --count: '11' is out of range (1 to 10)\n"},
        {{"--count", "-2"}, A::refuse, "tester: --count: '-2' is negative (a count is 1 or more)\n"},
        {{"--file", ""}, A::refuse, "tester: --file: missing file name\n"},
    };
    for (const Row& row : rows) {
        const std::string label = label_of(row.args);
        Taken taken;
        const CL::Parser parser = test_parser(taken);
        Argv argv(row.args);
        const CL::Outcome outcome = parser.parse(argv.argc(), argv.pointers.data());
        EXPECT_EQ(outcome.action, row.action) << label << ": " << outcome.error;
        EXPECT_EQ(argv.strings[0], "tester") << label;
        if (row.action != A::refuse) {
            EXPECT_EQ(taken.seed, row.seed) << label;
            EXPECT_EQ(taken.count, row.count) << label;
            EXPECT_TRUE(outcome.operands.empty()) << label;
        }
        if (row.action == A::run) continue;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out != nullptr && err != nullptr);
        const int exit_code = parser.conclude(outcome, out, err);
        const std::string written = contents(out);
        const std::string error = contents(err);
        std::fclose(out);
        std::fclose(err);
        EXPECT_EQ(exit_code, row.action == A::refuse ? bad : CL::exit_success) << label;
        EXPECT_EQ(error, row.error) << label;
        if (row.action == A::help)
            EXPECT_EQ(written, parser.help_text()) << label;
        else if (row.action == A::version)
            EXPECT_EQ(written, parser.version_text()) << label;
        else
            EXPECT_EQ(written, "") << label;
    }
}

// The parse leaves the program's argv as it was, and another parse starts afresh.
TEST(CommandLine, OperandsComeInOrderAndArgvIsLeftAlone) {
    Taken taken;
    const CL::Parser parser = test_parser(taken, 2);
    const std::vector<std::string> args = {"a", "--seed", "3", "b"};
    Argv argv(args);
    const std::vector<char*> before = argv.pointers;
    for (int round = 0; round < 2; ++round) {
        const CL::Outcome outcome = parser.parse(argv.argc(), argv.pointers.data());
        EXPECT_EQ(outcome.action, CL::Action::run) << outcome.error;
        EXPECT_EQ(outcome.operands, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(argv.pointers, before);
        EXPECT_EQ(taken.seed, 3u);
    }
    const std::vector<std::string> three = {"a", "b", "c"};
    Argv too_many(three);
    const CL::Outcome refused = parser.parse(too_many.argc(), too_many.pointers.data());
    EXPECT_EQ(refused.action, CL::Action::refuse);
    EXPECT_EQ(refused.error, "unexpected argument 'c' (try 'tester --help')");

    CL::Program program;
    program.name = "tester";
    program.operands = "FOLDER";
    program.min_operands = program.max_operands = 1;
    const CL::Parser needs_one(program, {});
    Argv none({});
    const CL::Outcome missing = needs_one.parse(none.argc(), none.pointers.data());
    EXPECT_EQ(missing.action, CL::Action::refuse);
    EXPECT_EQ(missing.error, "missing FOLDER (try 'tester --help')");
    Argv help({"--help"});
    EXPECT_EQ(needs_one.parse(help.argc(), help.pointers.data()).action, CL::Action::help);
}

TEST(CommandLine, HelpListsEveryOptionAndVersionNamesTheLicence) {
    Taken taken;
    const CL::Parser parser = test_parser(taken, 1);
    EXPECT_EQ(parser.help_text(),
              "Usage: tester [OPTION]... [FILE]\n"
              "Tests the command line.\n"
              "\n"
              "      --seed N          a number\n"
              "                        from 0 to 4294967295\n"
              "  -n, --count N         1 to 10, not negative\n"
              "      --file FILE       a file name\n"
              "  -f, --fast            no value\n"
              "  -h, --help            show this text and exit\n"
              "  -V, --version         show the version and exit\n"
              "\n"
              "Notes after the options.\n");
    EXPECT_EQ(parser.version_text(), std::string("tester ") + Packlead::version +
                                         "\n"
                                         "Copyright 2026 the Packlead developers\n"
                                         "License: MIT <https://opensource.org/licenses/MIT>\n");
}

// A help or version text that cannot be written is exit code 1, with the reason on standard error.
TEST(CommandLine, AFailedWriteOfHelpOrVersionIsExitCode1) {
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full";
#else
    Taken taken;
    const CL::Parser parser = test_parser(taken);
    for (const CL::Action action : {CL::Action::help, CL::Action::version}) {
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        CL::Outcome outcome;
        outcome.action = action;
        EXPECT_EQ(parser.conclude(outcome, full, err), CL::exit_failure);
        EXPECT_EQ(contents(err).rfind("tester: cannot write standard output: ", 0), 0u);
        std::fclose(full);
        std::fclose(err);
    }
#endif
}

}  // namespace
