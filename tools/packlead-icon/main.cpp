// packlead-icon: writes the application's icon as a PNG file, painted by the same code as the
// window icon, on the headless backend (no display needed). The build runs it to make the icons it
// installs.
//
//   packlead-icon SIZE FILE    SIZE from 16 to 1024; the picture is drawn at SIZE x SIZE

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app_icon.h"
#include "winlet/drawing.h"
#include "winlet/platform/headless/headless.h"
#include "winlet/platform/platform.h"

namespace pf = Winlet::platform;

int main(int argc, char** argv) {
    char* end = nullptr;
    const long size = argc == 3 ? std::strtol(argv[1], &end, 10) : 0;
    if (argc != 3 || end == argv[1] || *end != '\0' || size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: packlead-icon SIZE FILE   (SIZE from 16 to 1024)\n");
        return 2;
    }
    pf::headless::install();

    // As the window icon is made: a memory context with its default pen and brush, a full paint.
    const pf::DcHandle screen = pf::get_dc(nullptr);
    const pf::DcHandle memory = pf::create_compatible_dc(screen);
    const int n = static_cast<int>(size);
    const pf::BitmapHandle image = pf::create_compatible_bitmap(screen, n, n);
    const pf::BitmapHandle original = pf::select_object(memory, image);
    {
        Winlet::Canvas canvas;
        canvas.parms = std::make_unique<Winlet::_internal::win_canvas_parms>();
        canvas.parms->dc = memory;
        canvas.area.set(0, 0, n, n);
        canvas.full = true;
        Packlead::AppIcon icon;
        icon.paint(canvas, Winlet::Rect{0, 0, n, n});
    }
    pf::select_object(memory, original);
    const bool written = pf::headless::save_png(image, argv[2]);
    pf::delete_object(image);
    pf::delete_dc(memory);
    pf::release_dc(nullptr, screen);
    if (!written) {
        std::fprintf(stderr, "packlead-icon: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
