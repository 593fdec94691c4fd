#pragma once
// Saving what tests draw, so that anyone can look at it: with the environment variable
// WINLET_SHOT_DIR set to a folder, dump_png writes <folder>/<name>.png; without it, nothing is
// written. Works on the headless backend (windows) and on any bitmap.

#include <string>

#include "winlet/platform/platform.h"

namespace Winlet::tools {

// True if a file was written.
bool dump_png(platform::WindowHandle window, const std::string& name);
bool dump_png(platform::BitmapHandle bitmap, const std::string& name);

}  // namespace Winlet::tools
