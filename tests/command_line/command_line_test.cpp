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
    // Optional, so that a handler that did not run (nullopt) can be told from one that took the
    // number 0.
    std::optional<std::uint64_t> seed;
    std::optional<std::uint64_t> count;
    std::optional<std::string> file;
    bool fast = false;
};

// The handlers keep a reference to taken, so the caller must declare its Taken before the parser
// and keep it alive through each parse. With max_operands left at 0 the parser refuses a stray
// word; with 1 or more it takes operands and the usage line shows them.
CL::Parser test_parser(Taken& taken, std::size_t max_operands = 0) {
    CL::Program program;
    program.name = "tester";
    program.summary = "Tests the command line.\n";
    program.notes = "Notes after the options.\n";
    program.operands = max_operands > 0 ? "[FILE]" : "";
    program.max_operands = max_operands;
    // The order of the options is part of what the tests expect: the help text lists them in it,
    // and the message for the ambiguous --f names --file before --fast. --help and --version are
    // not declared here, yet the rows below count on them, so the parser brings them itself. The
    // line break in the seed's description tests how help continues a text on a second line.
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

// The values after error have defaults, so a row names them only as far as it needs: {"-n", "3"}
// must spell out nullopt for seed to reach count. On a refused row seed and count are not
// compared.
struct Row {
    std::vector<std::string> args;
    CL::Action action;
    std::string error;  // the whole message, with the program's name, on standard error
    std::optional<std::uint64_t> seed = std::nullopt;
    std::optional<std::uint64_t> count = std::nullopt;
    std::vector<std::string> operands = {};
};

// The brackets keep argument borders and empty arguments visible in a failure message: {"--file",
// ""} becomes [--file][].
std::string label_of(const std::vector<std::string>& args) {
    std::string label;
    for (const std::string& a : args)
        label += "[" + a + "]";
    return label;
}

// Gives argv as a program gets it: the name first, then the arguments.
struct Argv {
    // The strings must be complete before a pointer is taken: a later insertion could reallocate
    // the vector, and a short string holds its characters inside the object that would move. For
    // the same reason a copy of an Argv would still point into the strings of the one it was
    // copied from.
    explicit Argv(const std::vector<std::string>& args) : strings{"tester"} {
        strings.insert(strings.end(), args.begin(), args.end());
        for (std::string& s : strings)
            pointers.push_back(s.data());
        // C promises a program that argv[argc] is null, so the list ends the same way here.
        pointers.push_back(nullptr);
    }
    // Counts the strings, not the pointers, which have the closing null as well: {"--seed", "5"}
    // gives 3, while pointers holds 4.
    int argc() const { return static_cast<int>(strings.size()); }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

// The text a file received.
std::string contents(std::FILE* file) {
    // The position stands behind the text just written, and a stream open for both needs a
    // reposition between writing and reading. The file must therefore be readable, as one from
    // tmpfile is.
    std::rewind(file);
    std::string text;
    // An int, because EOF has to stay distinct from the byte 0xFF, which a char could confuse with
    // it.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

constexpr int bad = CL::exit_bad_arguments;
// Ends the messages about an argument that fits no option or operand, or fits several options.
// Errors in an option's value name the option instead and end without this hint.
const std::string try_help = " (try 'tester --help')\n";

TEST(CommandLine, ArgumentVectorsGiveTheirOutcomeMessageAndExitCode) {
    using A = CL::Action;
    // A long name may be shortened while it stays unique: --se is --seed and --fi is --file, but
    // --f fits two. When an option is repeated the last value counts, so -n3 --count=4 gives 4.
    // Handlers run beside --version too, hence seed 1 in that row. In a group of short options
    // only the unknown letter is named: -fx reports -x. The number of 23 nines does not fit 64
    // bits and must still be called out of range, not wrap round. -2 gets its own message for
    // --count because only that option passes number() a text for negatives.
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
        // A new Taken and parser for each row, so that a value from one row cannot satisfy the
        // next.
        Taken taken;
        const CL::Parser parser = test_parser(taken);
        Argv argv(row.args);
        const CL::Outcome outcome = parser.parse(argv.argc(), argv.pointers.data());
        EXPECT_EQ(outcome.action, row.action) << label << ": " << outcome.error;
        // parse gets writable pointers, so this checks that the program's name was not written
        // over.
        EXPECT_EQ(argv.strings[0], "tester") << label;
        if (row.action != A::refuse) {
            EXPECT_EQ(taken.seed, row.seed) << label;
            EXPECT_EQ(taken.count, row.count) << label;
            // test_parser allows no operands here, so an accepted row cannot have any.
            EXPECT_TRUE(outcome.operands.empty()) << label;
        }
        // A run has no text to print, so conclude is tried only for help, version and refusals.
        if (row.action == A::run) continue;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out != nullptr && err != nullptr);
        // conclude writes to the streams it is handed, which lets the test read both back; in a
        // program they would be the standard ones.
        const int exit_code = parser.conclude(outcome, out, err);
        const std::string written = contents(out);
        const std::string error = contents(err);
        std::fclose(out);
        std::fclose(err);
        EXPECT_EQ(exit_code, row.action == A::refuse ? bad : CL::exit_success) << label;
        // Rows for help and version have an empty error, so for them this checks that nothing
        // reached the error stream.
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
    // The option and its value stand between the operands: they must be left out, and a and b must
    // keep their order.
    const std::vector<std::string> args = {"a", "--seed", "3", "b"};
    Argv argv(args);
    // Copies the pointers, not the text, so the comparison below also notices an argv that was
    // reordered, as GNU getopt_long does to bring operands to the end.
    const std::vector<char*> before = argv.pointers;
    // The second round would give a, b, a, b if the parser kept operands from the first.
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
    // The outcome holds the bare message. conclude puts "tester: " before it and a line break
    // after it, as the expected texts of the first test show.
    EXPECT_EQ(refused.error, "unexpected argument 'c' (try 'tester --help')");

    CL::Program program;
    program.name = "tester";
    program.operands = "FOLDER";
    // Equal limits mean exactly one operand. The message for a missing one takes its name from
    // program.operands.
    program.min_operands = program.max_operands = 1;
    const CL::Parser needs_one(program, {});
    Argv none({});
    const CL::Outcome missing = needs_one.parse(none.argc(), none.pointers.data());
    EXPECT_EQ(missing.action, CL::Action::refuse);
    EXPECT_EQ(missing.error, "missing FOLDER (try 'tester --help')");
    // A missing operand does not stand in the way of --help, unlike a surplus one, which is
    // refused even beside it.
    Argv help({"--help"});
    EXPECT_EQ(needs_one.parse(help.argc(), help.pointers.data()).action, CL::Action::help);
}

TEST(CommandLine, HelpListsEveryOptionAndVersionNamesTheLicence) {
    Taken taken;
    const CL::Parser parser = test_parser(taken, 1);
    // The whole text is compared, so the layout counts: descriptions start after 24 characters,
    // continued lines too, and an option without a letter is indented by six so that the long
    // names line up.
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
    // The number comes from version.h, so a new version needs no change here.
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
        // Opening this Linux device succeeds, but writing to it fails for lack of space. A short
        // text may first sit in the stream's buffer, so conclude has to flush it to learn of the
        // failure before it returns.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        // Made by hand with only the action set, since conclude needs no parse before it for these
        // two.
        CL::Outcome outcome;
        outcome.action = action;
        EXPECT_EQ(parser.conclude(outcome, full, err), CL::exit_failure);
        // A search backwards from position 0 can match only at the start, so this tests the
        // prefix. The reason after it is the system's wording and is left open.
        EXPECT_EQ(contents(err).rfind("tester: cannot write standard output: ", 0), 0u);
        std::fclose(full);
        std::fclose(err);
    }
#endif
}

}  // namespace

// What a message makes of an argument: in quotes, on one line, cut when long, with control characters
// and bytes that are not UTF-8 escaped and every script as it is. The same through the parser's own
// messages, whose exit code stays 2.
TEST(CommandLine, MessagesQuoteArgumentsOnOneLineWithTheirControlsAndBadBytesEscaped) {
    // Digits only, so as a seed it is out of range rather than not a number, and it is long enough
    // to be cut.
    const std::string sevens(131000, '7');
    std::string han;  // 70 characters of 3 bytes
    for (int i = 0; i < 70; ++i)
        han += "\u65e5";
    // A long argument shows its first 40 and last 20 characters. Counted in characters, not bytes:
    // 70 of them, 210 bytes, become 40, three dots and 20, with no character split.
    std::string han_shown;
    for (int i = 0; i < 40; ++i)
        han_shown += "\u65e5";
    han_shown += "...";
    for (int i = 0; i < 20; ++i)
        han_shown += "\u65e5";
    // Exactly the longest argument shown whole. One more letter makes 61, and the cut then leaves
    // 40 a's, the dots, 19 a's and the b.
    const std::string sixty(60, 'a');
    struct Case {
        std::string argument;
        std::string shown;
    };
    // Line breaks and tabs get their short escapes, other ASCII controls and bytes that are not
    // valid UTF-8 get \x and two digits each. Well-formed characters that could still disturb a
    // terminal line, U+009B and the direction override U+202E, are shown by code point.
    // Backslashes stay single, so a Windows path reads as typed. The literal after \x9b is split
    // because a hex escape would swallow the digits 31.
    const std::vector<Case> cases = {
        {"plain", "'plain'"},
        {"", "''"},
        {sixty, "'" + sixty + "'"},
        {sixty + "b", "'" + std::string(40, 'a') + "..." + std::string(19, 'a') + "b'"},
        {sevens, "'" + std::string(40, '7') + "..." + std::string(20, '7') + "'"},
        {han, "'" + han_shown + "'"},
        {"a\nb", "'a\\nb'"},
        {"tab\there\r", "'tab\\there\\r'"},
        {"\x1b[31mred\x1b[0m", "'\\x1b[31mred\\x1b[0m'"},
        {"bell\x07 del\x7f", "'bell\\x07 del\\x7f'"},
        {"\xff\xfe", "'\\xff\\xfe'"},
        {"cut \xc3", "'cut \\xc3'"},
        {"overlong \xc0\xaf", "'overlong \\xc0\\xaf'"},
        {"surrogate \xed\xa0\x80", "'surrogate \\xed\\xa0\\x80'"},
        {"beyond \xf4\x90\x80\x80", "'beyond \\xf4\\x90\\x80\\x80'"},
        {"csi \xc2\x9b"
         "31m",
         "'csi \\u009b31m'"},
        {"turned \xe2\x80\xae"
         "txt.exe",
         "'turned \\u202etxt.exe'"},
        {"d\u00f6g-\u00fc-\u65e5\u672c", "'d\u00f6g-\u00fc-\u65e5\u672c'"},
        {"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430",
         "'\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430'"},
        {"\U0001f415 \uff15 \u00a0", "'\U0001f415 \uff15 \u00a0'"},
        {"C:\\Users\\J\u00fcrgen\\run.csv", "'C:\\Users\\J\u00fcrgen\\run.csv'"},
    };
    for (const Case& c : cases) {
        // Thirty bytes are enough to find the case and keep the 131000 digits out of the failure
        // output.
        const std::string label = c.argument.substr(0, 30);
        EXPECT_EQ(CL::quoted(c.argument), c.shown) << label;
        Taken taken;
        const CL::Parser parser = test_parser(taken);
        Argv argv({"--seed", c.argument});
        const CL::Outcome outcome = parser.parse(argv.argc(), argv.pointers.data());
        // None of the arguments is a number from 0 to 4294967295, so --seed must refuse each one,
        // and its message then has to quote the argument.
        ASSERT_EQ(outcome.action, CL::Action::refuse) << label;
        std::FILE* err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        // A refusal writes nothing to its output stream, so the real stdout can be passed.
        EXPECT_EQ(parser.conclude(outcome, stdout, err), bad) << label;
        // Only a text made of digits alone can be out of range here. The empty text also has no
        // character outside the digits, so it needs its own test to count as not a number.
        const std::string reason =
            c.argument.find_first_not_of("0123456789") == std::string::npos && !c.argument.empty()
                ? " is out of range (0 to 4294967295)\n"
                : " is not a number\n";
        EXPECT_EQ(contents(err), "tester: --seed: " + c.shown + reason) << label;
        std::fclose(err);
    }

    // The other messages that echo an argument: an unknown option (a letter outside ASCII whole), an
    // ambiguous one, an operand too many.
    const std::vector<Row> rows = {
        {{"--bogus\n=1"}, CL::Action::refuse, "tester: unknown option '--bogus\\n=1'" + try_help},
        {{"-\u00f6"}, CL::Action::refuse, "tester: unknown option '-\u00f6'" + try_help},
        {{"-f\u65e5"}, CL::Action::refuse, "tester: unknown option '-\u65e5'" + try_help},
        {{"--f\x1b"}, CL::Action::refuse, "tester: unknown option '--f\\x1b'" + try_help},
        {{"\xff" + sevens},
         CL::Action::refuse,
         "tester: unexpected argument '\\xff" + std::string(39, '7') + "..." + std::string(20, '7') + "'" + try_help},
    };
    // In these rows a letter of several bytes is named whole after -f, and --f with an escape
    // character behind it is unknown rather than ambiguous, since it begins neither --file nor
    // --fast. An escaped byte counts as one character towards the cut: \xff and 39 sevens make up
    // the first 40.
    for (const Row& row : rows) {
        Taken taken;
        const CL::Parser parser = test_parser(taken);
        Argv argv(row.args);
        const CL::Outcome outcome = parser.parse(argv.argc(), argv.pointers.data());
        std::FILE* err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(parser.conclude(outcome, stdout, err), bad) << label_of(row.args);
        EXPECT_EQ(contents(err), row.error) << label_of(row.args);
        std::fclose(err);
    }
}

// Windows gives the arguments in UTF-16: each becomes UTF-8, and back to the same UTF-16, a lone
// surrogate (which a Windows file name may hold) too.
TEST(CommandLine, ArgumentsInUtf16BecomeUtf8AndBackUnchanged) {
    struct Case {
        std::u16string wide;
        std::string utf8;
    };
    // A proper pair becomes one character of four bytes, while a lone surrogate is encoded by
    // itself in three: D83D gives ED A0 BD. Strict UTF-8 forbids that form, and quoted() escapes
    // such bytes, but the conversion must keep them or the name could not be turned back. The
    // literal is split before b because b is a hex digit and would join the escape.
    const std::vector<Case> cases = {
        {u"--seed", "--seed"},
        {u"", ""},
        {u"d\u00f6g-\u00fc-\u65e5\u672c.csv", "d\u00f6g-\u00fc-\u65e5\u672c.csv"},
        {u"1000\u00d7300", "1000\u00d7300"},
        {u"\uff15", "\uff15"},
        {u"\u0395\u041a\U0001f415", "\u0395\u041a\U0001f415"},
        {u"\xd83d", "\xed\xa0\xbd"},  // a high surrogate alone
        {u"a\xdc15"
         "b",
         "a\xed\xb0\x95"
         "b"},                                          // a low surrogate alone
        {u"\xdc15\xd83d", "\xed\xb0\x95\xed\xa0\xbd"},  // in the wrong order: two lone ones
    };
    std::vector<std::u16string> all;
    for (const Case& c : cases) {
        EXPECT_EQ(CL::utf8_from_utf16(c.wide), c.utf8) << c.utf8;
        EXPECT_EQ(CL::utf16_from_utf8(c.utf8), c.wide) << c.utf8;
        all.push_back(c.wide);
    }
    // Takes the list as it stands, with no program name added: the first case becomes argv()[0],
    // and the empty one must keep its place.
    CL::Arguments arguments = CL::Arguments::from_utf16(all);
    // Stops the test on a wrong count, so that the loop below does not read past the end of argv.
    ASSERT_EQ(arguments.argc(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(std::string(arguments.argv()[i]), cases[i].utf8);
    // The list ends with null, as a C program's argv does.
    EXPECT_EQ(arguments.argv()[cases.size()], nullptr);
    // Bytes that are no UTF-8 at all (never in a Windows name) become U+FFFD each.
    EXPECT_EQ(CL::utf16_from_utf8("a\xff\xc3"), u"a\ufffd\ufffd");
}
