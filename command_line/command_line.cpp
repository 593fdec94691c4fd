/*
 * Turns an argument array into an Outcome and then into output and an exit code. The constructor
 * completes the option table; parse translates it for getopt_long, runs each option's handler as
 * the scan meets it, and turns a BadArgument thrown by one into a refusal. conclude writes the
 * help, the version or the error through put_text. getopt_long keeps its scan in process-wide
 * variables (optind, optopt, optarg, opterr), so two parses must not run at the same time.
 */
#include "command_line/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "command_line/system.h"
#include "command_line/text.h"
#include "command_line/version.h"

namespace Packlead::CommandLine {

namespace {

// Options without a short letter get getopt_long values above every character.
constexpr int first_long_only_value = 256;
// The description column of the help: option names longer than this get their own line.
constexpr std::size_t help_column = 24;

}  // namespace

// Takes the sign off first and judges it after the digits are read, so "-0" counts as 0 while "-5"
// is refused. "+5", " 5" and "5x" are not numbers.
std::uint64_t Value::number(std::uint64_t min, std::uint64_t max, std::string_view negative_note) const {
    const std::string name(option);
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    // With only digits let through, overflow is the one way left for from_chars to fail.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        throw BadArgument{name + ": " + quoted(text) + " is not a number"};
    std::uint64_t value = 0;
    const auto ec = std::from_chars(digits.data(), digits.data() + digits.size(), value).ec;
    // On overflow from_chars leaves value at 0, so the error code has to be kept: by value alone,
    // a number with thirty digits would pass as 0 when min is 0.
    const bool beyond = ec == std::errc::result_out_of_range || value > max;
    if (negative && (value != 0 || beyond) && !negative_note.empty())
        throw BadArgument{name + ": " + quoted(text) + " is negative (" + std::string(negative_note) + ")"};
    if (beyond || (negative && value != 0) || value < min)
        throw BadArgument{name + ": " + quoted(text) + " is out of range (" + std::to_string(min) + " to " +
                          std::to_string(max) + ")"};
    return value;
}

// The empty text of "--out=" gets past getopt_long as a value that is present, so it is refused
// here.
std::string Value::file() const {
    if (text.empty()) throw BadArgument{std::string(option) + ": missing file name"};
    return std::string(text);
}

Parser::Parser(Program program, std::vector<Option> options)
    : program_(std::move(program)), options_(std::move(options)) {
    // These two must stay last and in this order, because parse finds them by position. Their null
    // handlers are never called. A program's own option must not use 'h' or 'V': index_of returns
    // the first match, so that option would also receive --help or --version.
    options_.push_back({"help", 'h', "", "show this text and exit", nullptr});
    options_.push_back({"version", 'V', "", "show the version and exit", nullptr});
}

std::string Parser::try_help() const { return " (try '" + program_.name + " --help')"; }

// Handlers run during the scan, so those of earlier options have already taken effect when a later
// argument is refused.
Outcome Parser::parse(int argc, char* const* argv) const {
    const std::size_t help_index = options_.size() - 2;
    const std::size_t version_index = options_.size() - 1;

    // The table for getopt_long, and the option each of its values stands for. A leading ':' makes
    // it return ':' for a missing value; opterr = 0 keeps its own messages off standard error.
    std::string short_options = ":";
    std::vector<option> table;
    // Entry i of the table describes options_[i]; index_of relies on this to lead from a
    // getopt_long value back to the option.
    for (std::size_t i = 0; i < options_.size(); ++i) {
        const Option& o = options_[i];
        // The cast keeps letters within 1 to 255, clear of the long-only values: the option at
        // index 3 without a letter gets 259.
        const int value =
            o.short_name != 0 ? static_cast<unsigned char>(o.short_name) : first_long_only_value + static_cast<int>(i);
        if (o.short_name != 0) {
            short_options += o.short_name;
            if (!o.value_name.empty()) short_options += ':';
        }
        // The name pointers borrow from options_, which does not change during the scan. The null
        // flag makes getopt_long return the value itself.
        table.push_back({o.name.c_str(), o.value_name.empty() ? no_argument : required_argument, nullptr, value});
    }
    // getopt_long stops at this all-zero entry; index_of leaves it out.
    table.push_back({nullptr, 0, nullptr, 0});
    const auto index_of = [&](int value) -> std::ptrdiff_t {
        for (std::size_t i = 0; i < table.size() - 1; ++i)
            if (table[i].val == value) return static_cast<std::ptrdiff_t>(i);
        return -1;
    };

    // getopt_long moves the operands behind the options in the array it is given: it gets a copy.
    std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    Outcome outcome;
    bool help = false;
    bool version = false;
    // The message is built before the operands are cleared, so it may quote one of them.
    const auto refuse = [&outcome](std::string message) {
        outcome.action = Action::refuse;
        outcome.error = std::move(message);
        outcome.operands.clear();
        return outcome;
    };

    // optind = 0 starts a new scan in both glibc and MinGW-w64, whatever an earlier one left behind.
    opterr = 0;
    optind = 0;
    for (;;) {
        const int c = getopt_long(argc, args.data(), short_options.c_str(), table.data(), nullptr);
        if (c == -1) break;
        if (c == '?' || c == ':') {
            // glibc and MinGW-w64 report these cases with different codes and leave optopt as the
            // option's value where they know the option, 0 for an unknown or ambiguous long option.
            const std::ptrdiff_t known = optopt != 0 ? index_of(optopt) : -1;
            // The option exists but was used wrongly: "--help=1" gives "--help: takes no value".
            // The long name is shown even when the short letter was typed.
            if (known >= 0) {
                const Option& o = options_[static_cast<std::size_t>(known)];
                return refuse("--" + o.name + (o.value_name.empty() ? ": takes no value" : ": missing value"));
            }
            if (optopt != 0) {
                std::string letter(1, static_cast<char>(optopt));
                // getopt_long reads letters byte by byte: the first byte of a letter outside ASCII
                // stands for the whole letter, which the argument it came from still holds.
                if (static_cast<unsigned char>(optopt) >= 0x80) {
                    // getopt_long steps optind past a group of letters only after its last byte,
                    // so the argument is at optind while bytes remain and at optind - 1
                    // afterwards.
                    for (const int i : {optind, optind - 1}) {
                        const std::string_view arg = i >= 1 && i < argc ? args[static_cast<std::size_t>(i)] : "";
                        const std::size_t at = arg.size() > 1 && arg[0] == '-' && arg[1] != '-'
                                                   ? arg.find(letter[0], 1)
                                                   : std::string_view::npos;
                        if (at == std::string_view::npos) continue;
                        std::size_t end = at + 1;
                        // Takes in the continuation bytes (10xxxxxx): for "-é", bytes 2D C3 A9, at
                        // is 1 and end becomes 3, so both bytes of the letter are quoted.
                        while (end < arg.size() && (static_cast<unsigned char>(arg[end]) & 0xC0) == 0x80)
                            ++end;
                        letter = arg.substr(at, end - at);
                        break;
                    }
                }
                return refuse("unknown option " + quoted("-" + letter) + try_help());
            }
            // An unknown or ambiguous long option: getopt_long has gone past it.
            const std::string_view given = optind >= 1 && optind <= argc ? args[optind - 1] : "";
            // Cuts "--enc=x" to "enc". The name is empty when nothing stands before the '=', and
            // an empty name must not match, since it is a prefix of every option.
            const std::string_view name = given.substr(0, given.find('=')).substr(given.size() >= 2 ? 2 : 0);
            std::vector<std::string> candidates;
            for (const Option& o : options_)
                if (!name.empty() && std::string_view(o.name).substr(0, name.size()) == name)
                    candidates.push_back("--" + o.name);
            // Two or more matches mean an ambiguous prefix; three are listed as "--seed, --size or
            // --step".
            if (candidates.size() > 1) {
                std::string list;
                for (std::size_t i = 0; i < candidates.size(); ++i)
                    list += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + candidates[i];
                return refuse("option " + quoted(given) + " is ambiguous: " + list + "?" + try_help());
            }
            return refuse("unknown option " + quoted(given) + try_help());
        }
        // c is one of the values put in the table, so index_of finds it and the cast never sees
        // -1.
        const std::size_t i = static_cast<std::size_t>(index_of(c));
        if (i == help_index) {
            help = true;
        } else if (i == version_index) {
            version = true;
        } else {
            const Option& o = options_[i];
            const std::string option_name = "--" + o.name;
            try {
                // The option's name is a view of a local string, so a handler must copy it to keep
                // it. optarg is null for an option without a value, which becomes an empty text.
                o.take(Value{option_name, optarg != nullptr ? std::string_view(optarg) : std::string_view()});
            } catch (const BadArgument& error) {
                return refuse(error.message);
            }
        }
    }
    for (int i = optind; i < argc; ++i)
        outcome.operands.emplace_back(args[static_cast<std::size_t>(i)]);
    // Surplus operands are refused even beside --help, but missing ones only without it, so that
    // "--help" alone works for a program that needs an operand. Help wins when both help and
    // version are given.
    if (outcome.operands.size() > program_.max_operands)
        return refuse("unexpected argument " + quoted(outcome.operands[program_.max_operands]) + try_help());
    if (help) {
        outcome.action = Action::help;
    } else if (version) {
        outcome.action = Action::version;
    } else if (outcome.operands.size() < program_.min_operands) {
        return refuse("missing " + program_.operands + try_help());
    }
    return outcome;
}

std::string Parser::help_text() const {
    std::string text = "Usage: " + program_.name + " [OPTION]...";
    if (!program_.operands.empty()) text += " " + program_.operands;
    text += "\n" + program_.summary + "\n";
    for (const Option& o : options_) {
        // As GNU programs list them: the long names in one column, a short letter before its own.
        std::string names = o.short_name != 0 ? std::string("  -") + o.short_name + ", " : "      ";
        names += "--" + o.name;
        if (!o.value_name.empty()) names += " " + o.value_name;
        const std::string indent(help_column, ' ');
        // At least two spaces must separate the names from the description. "  -h, --help" has 12
        // characters and gets 12 spaces; names of 23 or more push the description to the next
        // line.
        if (names.size() + 2 > help_column)
            text += names + "\n" + indent;
        else
            text += names + std::string(help_column - names.size(), ' ');
        for (const char ch : o.help) {
            text += ch;
            if (ch == '\n') text += indent;
        }
        text += '\n';
    }
    if (!program_.notes.empty()) text += "\n" + program_.notes;
    return text;
}

std::string Parser::version_text() const {
    return program_.name + " " + Packlead::version +
           "\n"
           "Copyright 2026 the Packlead developers\n"
           "License: MIT <https://opensource.org/licenses/MIT>\n";
}

// Action::run writes nothing and yields exit_success.
int Parser::conclude(const Outcome& outcome, std::FILE* out, std::FILE* err) const {
    switch (outcome.action) {
        case Action::help:
            return write_text(program_.name, help_text(), out, err) ? exit_success : exit_failure;
        case Action::version:
            return write_text(program_.name, version_text(), out, err) ? exit_success : exit_failure;
        case Action::refuse:
            return refuse(outcome.error, err);
        case Action::run:
            break;
    }
    return exit_success;
}

// The exit code stays the same even if the message cannot be written.
int Parser::refuse(const std::string& message, std::FILE* err) const {
    put_text(err, program_.name + ": " + message + "\n");
    return exit_bad_arguments;
}

bool write_text(std::string_view program_name, const std::string& text, std::FILE* out, std::FILE* err) {
    if (put_text(out, text)) return true;
    // The message, with its errno text, is complete before put_text runs and can change errno.
    put_text(err, std::string(program_name) + ": cannot write standard output: " + std::strerror(errno) + "\n");
    return false;
}

// Flushing is part of the test, because fwrite may only fill the buffer and a full disk then shows
// up in fflush. errno is cleared first so that an old value is not reported as the reason.
bool put_bytes(std::FILE* stream, std::string_view text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // Saved here because fflush may overwrite the reason fwrite failed.
    const int write_error = errno;
    const bool flushed = std::fflush(stream) == 0;
    // ferror also catches a failure left on the stream by an earlier write.
    if (written && flushed && std::ferror(stream) == 0) return true;
    const int reason = written ? errno : write_error;
    // Callers print errno, so a failure that set none is reported as EIO rather than 0.
    errno = reason != 0 ? reason : EIO;
    return false;
}

}  // namespace Packlead::CommandLine
