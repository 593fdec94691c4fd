// The command line's system services on Windows: the arguments from the UTF-16 command line, binary
// standard streams, and text for a console through the console's UTF-16 call.
#include "command_line/system.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <string>
#include <vector>

namespace Packlead::CommandLine {

Arguments program_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return Arguments(std::vector<std::string>(argv, argv + argc));
    std::vector<std::u16string> strings;
    for (int i = 0; i < count; ++i)
        strings.emplace_back(wide[i], wide[i] + std::wcslen(wide[i]));
    LocalFree(wide);
    return Arguments::from_utf16(strings);
}

void prepare_standard_streams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool put_text(std::FILE* stream, std::string_view text) {
    const int descriptor = _fileno(stream);
    const auto handle = descriptor >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)) : INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        // What the C runtime holds for the console goes first, so that the order stays.
        std::fflush(stream);
        const std::u16string wide = utf16_from_utf8(text);
        for (std::size_t at = 0; at < wide.size();) {
            // WriteConsoleW may take fewer characters than asked (and takes at most some thousands).
            std::size_t ask = std::min<std::size_t>(wide.size() - at, 8192);
            if (ask > 1 && at + ask < wide.size() && wide[at + ask - 1] >= 0xD800 && wide[at + ask - 1] <= 0xDBFF)
                --ask;  // a surrogate pair stays whole
            DWORD written = 0;
            if (!WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(wide.data() + at), static_cast<DWORD>(ask),
                               &written, nullptr) ||
                written == 0) {
                errno = EIO;
                return false;
            }
            at += written;
        }
        return true;
    }
    return put_bytes(stream, text);
}

}  // namespace Packlead::CommandLine
