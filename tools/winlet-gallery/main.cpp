// The Winlet gallery: a small desktop program on the GTK backend that shows every ready-made control
// of the toolkit, for people to look at and for the end-to-end tests to drive. It prints a line for
// each command it handles and exits with 0 once its window is closed.

#include <cstdio>
#include <optional>
#include <string>

#include "app/packlead/app_icon.h"
#include "command_line/command_line.h"
#include "gallery_window.h"
#include "winlet/platform/backends/gtk/gtk_backend.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/display_system.h"

namespace {

// The options as every Packlead program takes them: only -h/--help and -V/--version. Returns the exit
// code when the program is to end at once.
std::optional<int> parse_arguments(int argc, char** argv) {
    namespace CommandLine = Packlead::CommandLine;
    CommandLine::Program program;
    program.name = "winlet-gallery";
    program.summary =
        "Shows every ready-made control of the Winlet toolkit in a window on the GTK backend; prints a\n"
        "line for each command it handles and exits with 0 once its window is closed.\n";
    const CommandLine::Parser parser(program, {});
    const CommandLine::Outcome outcome = parser.parse(argc, argv);
    if (outcome.action != CommandLine::Action::run) return parser.conclude(outcome);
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
