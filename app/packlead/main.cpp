// packlead: the desktop program. It draws the application icon, builds the one population model and
// opens the Dog Action window on it, then runs the message loop until the last window is gone.
//
// Without arguments the model is seeded from the system's random device, so no two runs are alike;
// `--seed N` (or `--seed=N`) seeds it with N instead, so that the same key presses repeat the same
// run. The options are parsed as every Packlead program parses them (command_line/).
//
// The arguments are UTF-8 on every system, and standard output and standard error carry the bytes
// they carry on Linux ("\n" line ends on Windows too); see command_line/system.h.
//
// In a web page (the browser build) the page's address gives the arguments (index.html?seed=N is
// --seed N), and since a page cannot wait, main returns once the window is open: the page's
// animation frames run the message loop (winlet/platform/backends/web/web.h), and when the last
// window has gone the page says that the program has ended.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "app/packlead/app_icon.h"
#include "app/packlead/start_up.h"
#include "command_line/command_line.h"
#include "command_line/system.h"
#include "dog_action/dog_action_window.h"
#include "model/dog_model.h"
#include "winlet/platform/desktop.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/display_system.h"
#if defined(__EMSCRIPTEN__)
#include "dog_action/narrative_win.h"
#include "winlet/platform/backends/web/web.h"
#endif

namespace {

namespace pf = Winlet::platform;
namespace CommandLine = Packlead::CommandLine;

constexpr int exit_failure = 1;

struct Options {
    std::optional<std::uint32_t> seed;
};

// The command line: the options, with the help's text for each.
CommandLine::Parser command_line(Options& options) {
    CommandLine::Program program;
    program.name = "packlead";
    program.summary = "Shows a population of dogs that meet at random, one encounter at a time.\n";
    program.notes =
        "The same seed and the same key presses give the same run as\n"
        "packlead-sim --seed N --encounters K after the same number K of encounters.\n";
    return CommandLine::Parser(program, {
                                            {"seed", 0, "N",
                                             "seed of the random engine, 0 to 4294967295, so that\n"
                                             "a run can be repeated (default: from the system's\n"
                                             "random device)",
                                             [&options](const CommandLine::Value& value) {
                                                 options.seed =
                                                     static_cast<std::uint32_t>(value.number(0, 4294967295u));
                                             }},
                                        });
}

// The model lives in storage that is zero-filled before it is constructed, for the whole run.
class ModelStorage {
public:
    explicit ModelStorage(const std::optional<std::uint32_t>& seed) {
        std::memset(bytes, 0, sizeof bytes);
        model = seed ? ::new (bytes) Packlead::DogModel(*seed) : ::new (bytes) Packlead::DogModel();
    }
    ~ModelStorage() { model->~DogModel(); }
    ModelStorage(const ModelStorage&) = delete;
    ModelStorage& operator=(const ModelStorage&) = delete;

    Packlead::DogModel* model;

private:
    alignas(Packlead::DogModel) unsigned char bytes[sizeof(Packlead::DogModel)];
};

#if defined(__EMSCRIPTEN__)
// The seed paragraph of the narrative names the page's address that repeats the run.
std::wstring open_with_seed(std::uint32_t seed) {
    const std::string page = Winlet::platform::web::page_address();
    const std::wstring address(page.begin(), page.end());
    return L"Open \"" + address + L"?seed=" + std::to_wstring(seed) + L"\" to see it again.";
}

// The page's run: the icon and the model stay for the page's whole life, after main has returned.
int run(const Options& options) {
    static Packlead::AppIcon icon;
    Packlead::prepare_toolkit(icon);
    Packlead::DogAction::set_repeat_instruction(open_with_seed);
    static ModelStorage storage(options.seed);
    Packlead::DogModel& model = *storage.model;
    {
        tetherref<Packlead::DogAction::DogActionWindow> window =
            Winlet::DisplaySystem::open_main_window<Packlead::DogAction::DogActionWindow>(L"Action view", &model);
        if (!window || window->handle() == nullptr) {
            std::fprintf(stderr, "packlead: cannot create the main window\n");
            return exit_failure;
        }
    }
    Winlet::platform::web::run_page([&model](int) {
        model.listener = nullptr;
        Winlet::platform::web::show_ended("Packlead has ended.\nReload the page to start a new run.");
    });
    return 0;
}
#else
int run(const Options& options) {
    // The name, the icon and the default scheme come before the first window.
    Packlead::AppIcon icon;
    Packlead::prepare_toolkit(icon);

    ModelStorage storage(options.seed);
    Packlead::DogModel& model = *storage.model;

    {
        // The toolkit owns the window; the reference is let go at once.
        tetherref<Packlead::DogAction::DogActionWindow> window =
            Winlet::DisplaySystem::open_main_window<Packlead::DogAction::DogActionWindow>(L"Action view", &model);
        if (!window || window->handle() == nullptr) {
            std::fprintf(stderr, "packlead: cannot create the main window\n");
            return exit_failure;
        }
    }

    pf::Message message;
    while (pf::get_message(message))
        pf::dispatch_message(message);
    // The window objects stay with the toolkit until the process ends; the model goes now.
    model.listener = nullptr;
    return static_cast<int>(message.wparam);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    pf::connect_standard_streams();
    CommandLine::prepare_standard_streams();
    CommandLine::Arguments arguments = CommandLine::program_arguments(argc, argv);
    Options options;
    const CommandLine::Parser parser = command_line(options);
    const CommandLine::Outcome outcome = parser.parse(arguments.argc(), arguments.argv());
    if (outcome.action != CommandLine::Action::run) return parser.conclude(outcome);
    if (!pf::install_desktop_backend()) {
        CommandLine::put_text(stderr, "packlead: " + pf::desktop_failure_message() + "\n");
        return exit_failure;
    }
    return run(options);
}
