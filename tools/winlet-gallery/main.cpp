// The Winlet gallery: a small desktop program on the GTK backend that shows every ready-made control
// of the toolkit, for people to look at and for the end-to-end tests to drive. It prints a line for
// each command it handles and exits with 0 once its window is closed.

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/app_icon.h"
#include "gallery_window.h"
#include "winlet/display_system.h"
#include "winlet/platform/gtk/gtk_backend.h"
#include "winlet/platform/platform.h"

namespace {

const char usage[] =
    "Usage: winlet-gallery [OPTION]...\n"
    "Shows every ready-made control of the Winlet toolkit in a window on the GTK backend; prints a\n"
    "line for each command it handles and exits with 0 once its window is closed.\n"
    "\n"
    "  -h, --help   show this text and exit\n";

// The options as every Packlead program takes them (getopt_long): only --help. Returns the exit code
// when the program is to end at once.
std::optional<int> parse_arguments(int argc, char** argv) {
    static const option long_options[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
    bool help = false;
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":h", long_options, nullptr)) != -1;) {
        if (c == 'h') {
            help = true;
        } else if (optopt == 'h') {
            std::fprintf(stderr, "winlet-gallery: --help: takes no value\n");
            return 2;
        } else {
            const std::string given = optopt != 0 ? std::string("-") + char(optopt) : std::string(argv[optind - 1]);
            std::fprintf(stderr, "winlet-gallery: unknown option '%s' (try 'winlet-gallery --help')\n", given.c_str());
            return 2;
        }
    }
    if (optind < argc) {
        std::fprintf(stderr, "winlet-gallery: unexpected argument '%s' (try 'winlet-gallery --help')\n", argv[optind]);
        return 2;
    }
    if (help) {
        std::fputs(usage, stdout);
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "winlet-gallery: cannot write standard output: %s\n", std::strerror(errno));
            return 1;
        }
        return 0;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> exit_code = parse_arguments(argc, argv)) return *exit_code;
    namespace pf = Winlet::platform;
    if (!pf::gtk::install()) {
        std::fprintf(stderr, "winlet-gallery: cannot open a display (is DISPLAY set?)\n");
        return 1;
    }
    Winlet::_internal::OsState::instance().class_name = L"CanvasHost";
    Winlet::DisplaySystem& display = Winlet::DisplaySystem::instance();
    display.app_name = L"Winlet Gallery";

    // The icon outlives every window that shows it: the loop below ends only when they are gone.
    Packlead::AppIcon icon;
    icon.realise();
    display.app_icon = &icon;

    tetherref<Gallery::GalleryWindow> window =
        Winlet::DisplaySystem::open_main_window<Gallery::GalleryWindow>(L"Gallery");
    if (!window || window->handle() == nullptr) {
        std::fprintf(stderr, "winlet-gallery: cannot open the main window\n");
        return 1;
    }
    window->print_layout();
    Gallery::say(L"window " + std::to_wstring(pf::gtk::x11_window_id(window->handle())));
    Gallery::say(L"ready");

    pf::Message message;
    while (pf::get_message(message))
        pf::dispatch_message(message);
    Gallery::say(L"exit");
    return 0;
}
