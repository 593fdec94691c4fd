// The standard streams of a GUI-subsystem program: Windows gives such a program no console, so
// output to stdout and stderr would vanish when it is started from a command prompt. Where a
// stream leads nowhere, it is connected to the console of the process that started the program,
// if that has one.

#include <windows.h>

#include <cstdio>

#include "winlet/platform/desktop.h"

namespace Winlet::platform {

namespace {

// True if the handle leads to a file, a pipe or a console.
bool leads_somewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void connect_standard_streams() {
    const bool out = leads_somewhere(STD_OUTPUT_HANDLE), err = leads_somewhere(STD_ERROR_HANDLE);
    if (out && err) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IOLBF, 4096);
    if (!err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace Winlet::platform
