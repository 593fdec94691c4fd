// Starts the program with CreateProcessW: its command line is built so that the C runtime's parser
// gives the program exactly `args`, and its standard handles are the NUL device and the two files.
#include "support/program_run.h"

#include <windows.h>

#include <stdexcept>

namespace Packlead::Testing {

namespace {

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// One argument as the C runtime reads it back: in double quotes, with a quote inside preceded by a
// backslash and the backslashes before a quote (or before the closing quote) doubled.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            out.append(2 * backslashes + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// A file handle the child inherits, or INVALID_HANDLE_VALUE.
HANDLE inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool create_process(const std::wstring& application, const std::wstring& command_line, DWORD flags,
                    const wchar_t* folder, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::wstring line = command_line;  // CreateProcessW may write to it
        if (CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, folder, &startup,
                           &process))
            return true;
    }
    return false;
}

int run_program(const std::string& program, const std::vector<std::string>& args, const std::string& out_path,
                const std::string& err_path) {
    const std::wstring application = wide(program);
    std::wstring line = quoted(application);
    for (const auto& arg : args)
        line += L" " + quoted(wide(arg));

    const HANDLE input = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE output = inheritable(wide(out_path), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE error = inheritable(wide(err_path), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    const bool started = output != INVALID_HANDLE_VALUE && error != INVALID_HANDLE_VALUE &&
                         create_process(application, line, 0, nullptr, startup, process);
    const DWORD start_error = GetLastError();
    for (const HANDLE h : {input, output, error})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!started) throw std::runtime_error("cannot start " + program + ": error " + std::to_string(start_error));
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace Packlead::Testing
