#pragma once
// The desktop backend of this build: GTK 3 on X11 on Linux (gtk/), the Win32 window manager on
// Windows (win32/). The program's start-up calls install_desktop_backend() and nothing else needs to
// know which one it is; each build links exactly one of them (the target winlet_platform_desktop).

#include <cstdint>
#include <string>

#include "winlet/platform/core/types.h"

namespace Winlet::platform {

// Opens the desktop's display and installs its backend as the platform's backend. False, with
// nothing installed, when no display can be opened; desktop_failure_message() then says why, naming the
// display that was tried where there is one.
bool install_desktop_backend();
std::string desktop_failure_message();

// Connects standard output and standard error to the console the program was started from, where
// the desktop starts its programs without one (a Windows program of the GUI subsystem has no
// console of its own), so that --help, --version and error messages appear where the user typed
// the command. Streams that already lead somewhere (a file, a pipe) stay as they are. Called first
// thing in main; on Linux it has nothing to do.
void connect_standard_streams();

// How many times the window's picture has reached the screen since it was created: the frames the
// compositor drew (GTK), or the copies of the backing store into the window (Win32). 0 for anything
// that is not a top-level window or popup of this backend. For measuring tools and tests.
std::uint64_t presented_frames(WindowHandle window);

}  // namespace Winlet::platform
