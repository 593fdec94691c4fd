#pragma once
// What a program's command line needs from the system: the arguments as UTF-8, and standard output
// and standard error that carry the same bytes on every system and show text on a console. Each
// system has one file of its own (system_posix.cpp, system_win32.cpp), chosen by CMake; the entry
// point of every program calls these first.

#include <cstdio>
#include <string_view>

#include "command_line/text.h"

namespace Packlead::CommandLine {

// The program's arguments in UTF-8, the program's name first. On POSIX systems they are argv's bytes
// as they are. On Windows they come from the UTF-16 command line (GetCommandLineW,
// CommandLineToArgvW): argv holds them in the ANSI code page, which turns every character it cannot
// say into a '?' or into another character ("dög-日本.csv" into "d?g-??.csv", a fullwidth digit into
// a digit).
Arguments program_arguments(int argc, char** argv);

// On Windows, makes standard output and standard error write their bytes unchanged: "\n" ends a line
// there as on Linux, so that the same arguments give the same bytes. Nothing needs doing elsewhere.
void prepare_standard_streams();

// Writes UTF-8 text to `stream` and flushes it; false, with errno set, when that fails. On Windows a
// stream that is a console gets the text through the console's UTF-16 call (WriteConsoleW), which
// shows every character: bytes written to a console are read in its code page, one byte at a time
// by some C runtimes. Messages, the help and the version go through here.
bool put_text(std::FILE* stream, std::string_view text);

// The bytes of `text` to `stream` through the C library, flushed; false, with errno set, when that
// fails. put_text for every stream that is not a console.
bool put_bytes(std::FILE* stream, std::string_view text);

}  // namespace Packlead::CommandLine
