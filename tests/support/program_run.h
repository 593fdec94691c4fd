// Runs a program of the build from a test, the way a user at a shell would: with the given
// arguments, nothing on standard input, and standard output and standard error into files. Each
// system has its own file (program_run_posix.cpp, program_run_win32.cpp), chosen by CMake.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace Packlead::Testing {

// Runs `program` with `args` and waits for it. Returns its exit code; on POSIX systems a program
// ended by a signal gives 128 plus the signal's number, as a shell reports it.
int run_program(const std::string& program, const std::vector<std::string>& args, const std::string& out_path,
                const std::string& err_path);

#ifdef _WIN32
// CreateProcessW with inherited handles, the given creation flags and working folder (null: this
// process's). Now and then a process that Wine starts cannot map the memory it shares with Wine's
// server, and the start fails with nothing left behind; a failed start is therefore tried once more.
bool create_process(const std::wstring& application, const std::wstring& command_line, DWORD flags,
                    const wchar_t* folder, STARTUPINFOW& startup, PROCESS_INFORMATION& process);
#endif

// The bytes of a file (none when it cannot be read), such as what a program wrote.
inline std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace Packlead::Testing
