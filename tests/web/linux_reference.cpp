// The Dog Action window as the Linux build draws it without a display: the seed, the client size
// and the keys of the browser's end-to-end test (page_test.mjs), then the window's picture as a PNG
// file, for the test to compare the diagram's pixels with the page's.
//   linux_reference SEED WIDTH HEIGHT KEYS OUT.png
// KEYS is a string of key letters (J, S, B, D, K: as typed). Built by tools/build-web.sh against the
// Linux build in build/ (it is no program of either build).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/packlead/app_icon.h"
#include "app/packlead/start_up.h"
#include "dog_action/dog_action_window.h"
#include "model/dog_model.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/display_system.h"

namespace pf = Winlet::platform;

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: linux_reference SEED WIDTH HEIGHT KEYS OUT.png\n", stderr);
        return 2;
    }
    pf::headless::HeadlessBackend& backend = pf::headless::install();
    Packlead::AppIcon icon;
    Packlead::prepare_toolkit(icon);
    Packlead::DogModel model(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    auto window = Winlet::DisplaySystem::open_main_window<Packlead::DogAction::DogActionWindow>(L"Action view", &model);
    if (!window || !window->handle()) return 1;
    const pf::WindowHandle main = window->handle();
    const pf::Bounds frame = pf::get_window_rect(main);
    backend.user_move(main, {frame.left, frame.top}, {std::atoi(argv[2]), std::atoi(argv[3])});
    backend.activate(main);
    backend.pump();
    for (const char key : std::string(argv[4])) {
        const char upper = static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key);
        backend.key(upper, static_cast<wchar_t>(key >= 'A' && key <= 'Z' ? key + 32 : key));
        backend.pump();
    }
    backend.pump();
    if (!pf::headless::save_png(main, argv[5])) {
        std::perror(argv[5]);
        return 1;
    }
    model.listener = nullptr;
    return 0;
}
