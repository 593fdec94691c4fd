#pragma once
// Text that the programs take from the user and give back: the arguments, which every program holds
// as UTF-8 whatever the system gave, and the arguments and file names that messages quote.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Packlead::CommandLine {

// The longest text a message quotes whole, in characters (a character: a UTF-8 sequence, or one
// byte that is not part of one). A longer text shows its first 40 characters and its last 20 with
// "..." between them: a message stays one line of a terminal, and a file name keeps its end.
inline constexpr std::size_t quoted_length = 60;
inline constexpr std::size_t quoted_head = 40;
inline constexpr std::size_t quoted_tail = 20;

// An argument or a file name as a message shows it: in single quotes, cut as above, with what would
// reach the terminal as something else than itself escaped: tab, line feed and carriage return as
// \t, \n and \r, the other control characters and DEL as \xHH (ESC is \x1b), the C1 controls and the
// bidirectional formatting characters as \uHHHH, and a byte that is not part of a valid UTF-8
// sequence as \xHH (\xff). Other text, in any script, stays as it is; a backslash too, so that a
// Windows path reads as typed. Every message that echoes an argument or a path goes through here.
std::string quoted(std::string_view text);

// UTF-16 to UTF-8, and back. A Windows name may hold a surrogate that is not part of a pair; it
// becomes the three bytes UTF-8 would give its code point (as WTF-8 does), and those bytes become
// that surrogate again, so that every name the system gives can be opened by the name it becomes.
std::string utf8_from_utf16(std::u16string_view text);
std::u16string utf16_from_utf8(std::string_view text);

// The program's arguments as UTF-8 strings, with an argv over them (argv()[argc()] is null) that the
// parser takes. On Windows they come from the UTF-16 command line (CommandLineToArgvW): the narrow
// argv of the C runtime holds only what the ANSI code page can say.
class Arguments {
public:
    explicit Arguments(std::vector<std::string> strings);
    static Arguments from_utf16(const std::vector<std::u16string>& strings);
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    Arguments(Arguments&&) = default;
    Arguments& operator=(Arguments&&) = default;

    int argc() const { return static_cast<int>(strings_.size()); }
    char** argv() { return pointers_.data(); }
    const std::vector<std::string>& strings() const { return strings_; }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

}  // namespace Packlead::CommandLine
