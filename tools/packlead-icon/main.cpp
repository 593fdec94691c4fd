// packlead-icon: writes the application's icon as a PNG file with an alpha channel, painted by the
// same code as the window icon, on the headless backend (no display needed). The build runs it to
// make the icons it installs.
//
//   packlead-icon SIZE FILE    SIZE from 16 to 1024; the picture is drawn at SIZE x SIZE
//   packlead-icon --help       prints the usage
//
// The drawing's outlines are one pixel wide and its corner roundings a fixed number of pixels, so
// below 32 x 32 they would swallow the head. A size under 32 is therefore drawn at twice the size and
// each 2 x 2 block averaged into one pixel: 16 x 16 is the window icon's own 32 x 32 picture, reduced.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/packlead/app_icon.h"
#include "command_line/command_line.h"
#include "command_line/system.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/core/image.h"
#include "winlet/platform/core/objects.h"
#include "winlet/platform/core/png_file.h"
#include "winlet/platform/core/raster_driver.h"
#include "winlet/platform/platform.h"

namespace pf = Winlet::platform;

namespace {

constexpr const char* usage =
    "usage: packlead-icon SIZE FILE\n"
    "Draws the application icon at SIZE x SIZE pixels (SIZE from 16 to 1024) into the PNG file FILE,\n"
    "with an alpha channel: the icon's background is transparent, as in the window icon. Sizes under 32\n"
    "are drawn at twice the size and reduced.\n"
    "  --help   print this text and exit\n";

// Each 2 x 2 block of source averaged into one pixel of the result. The pixels are premultiplied, so
// the plain average of each channel is the right blend of colour and coverage.
void halve(const pf::Image& source, pf::Image& result) {
    for (int y = 0; y < result.height(); ++y) {
        const std::uint32_t* upper = source.row(2 * y);
        const std::uint32_t* lower = source.row(2 * y + 1);
        std::uint32_t* out = result.row(y);
        for (int x = 0; x < result.width(); ++x) {
            const std::uint32_t four[] = {upper[2 * x], upper[2 * x + 1], lower[2 * x], lower[2 * x + 1]};
            std::uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint32_t sum = 0;
                for (const std::uint32_t p : four)
                    sum += (p >> shift) & 0xFF;
                pixel |= ((sum + 2) / 4) << shift;
            }
            out[x] = pixel;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    namespace CommandLine = Packlead::CommandLine;
    // The arguments as UTF-8 (on Windows from the UTF-16 command line, so that FILE may be named in
    // any script), and messages that a console shows as they are.
    CommandLine::prepare_standard_streams();
    const CommandLine::Arguments arguments = CommandLine::program_arguments(argc, argv);
    const std::vector<std::string>& args = arguments.strings();
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h")
            return CommandLine::write_text("packlead-icon", usage, stdout, stderr) ? 0 : 1;
        if (args[i].size() > 1 && args[i][0] == '-') {
            CommandLine::put_text(stderr,
                                  "packlead-icon: unknown option " + CommandLine::quoted(args[i]) + "\n" + usage);
            return 2;
        }
    }
    char* end = nullptr;
    const long size = args.size() == 3 ? std::strtol(args[1].c_str(), &end, 10) : 0;
    if (args.size() != 3 || end == args[1].c_str() || *end != '\0' || size < 16 || size > 1024) {
        CommandLine::put_text(stderr, usage);
        return 2;
    }
    const std::string& file = args[2];
    pf::headless::install();

    // As the window icon is made (transparent wherever its mask is white: the background around the
    // head, and the white of the eye, as in the window icon).
    const int n = static_cast<int>(size < 32 ? 2 * size : size);
    Packlead::AppIcon app_icon;
    const pf::IconHandle icon = app_icon.draw(n);
    if (!icon) {
        CommandLine::put_text(stderr, "packlead-icon: cannot draw the icon\n");
        return 1;
    }
    bool written = false;
    if (n == size) {
        written = pf::headless::save_png(icon, file);
    } else {
        const std::unique_ptr<pf::Image> reduced = pf::make_image(static_cast<int>(size), static_cast<int>(size));
        halve(*pf::icon_image(icon), *reduced);
        written = pf::write_png(*reduced, reduced->width(), reduced->height(), true, file);
    }
    // The writer leaves the system's reason in errno.
    const int reason = errno;
    pf::destroy_icon(icon);
    if (!written) {
        CommandLine::put_text(
            stderr, "packlead-icon: cannot write " + CommandLine::quoted(file) + ": " + std::strerror(reason) + "\n");
        return 1;
    }
    return 0;
}
