// Writes PNG files of headless windows and bitmaps into the folder named by WINLET_SHOT_DIR.

#include "support/png_dump.h"

#include <cstdlib>

#include "winlet/platform/backends/headless/headless.h"

namespace Winlet::tools {

namespace {

// The file to write, or empty when no folder is set.
std::string target(const std::string& name) {
    const char* folder = std::getenv("WINLET_SHOT_DIR");
    if (!folder || !*folder || name.empty()) return {};
    std::string path = folder;
    if (path.back() != '/') path += '/';
    return path + name + ".png";
}

}  // namespace

bool dump_png(platform::WindowHandle window, const std::string& name) {
    std::string path = target(name);
    return !path.empty() && platform::headless::save_png(window, path);
}

bool dump_png(platform::BitmapHandle bitmap, const std::string& name) {
    std::string path = target(name);
    return !path.empty() && platform::headless::save_png(bitmap, path);
}

}  // namespace Winlet::tools
