// packlead: the desktop program. It draws the application icon, builds the one population model and
// opens the Dog Action window on it, then runs the message loop until the last window is gone.
//
// Without arguments the model is seeded from the system's random device, so no two runs are alike;
// `--seed N` seeds it with N instead, so that the same key presses repeat the same run.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_icon.h"
#include "app/start_up.h"
#include "app/version.h"
#include "dog_action/dog_action_window.h"
#include "model/dog_model.h"
#include "winlet/display_system.h"
#include "winlet/platform/desktop.h"
#include "winlet/platform/platform.h"

namespace {

namespace pf = Winlet::platform;

constexpr int exit_failure = 1;
constexpr int exit_bad_arguments = 2;

const char usage[] =
    "Usage: packlead [--seed N]\n"
    "Shows a population of dogs that meet at random, one encounter at a time.\n"
    "\n"
    "  --seed N   seed of the random engine, 0 to 4294967295, so that a run can be repeated\n"
    "             (default: from the system's random device)\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "The same seed and the same key presses give the same run as\n"
    "packlead-sim --seed N --encounters K after the same number K of encounters.\n";

struct Options {
    std::optional<std::uint32_t> seed;
    bool help = false;
    bool version = false;
};

// The options, or an error message naming the argument that is wrong.
std::pair<Options, std::string> parse_arguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--seed") {
            if (i + 1 >= argc)
                return {options, "--seed: a number from 0 to 4294967295 is missing"};
            const std::string_view text = argv[++i];
            std::uint64_t value = 0;
            bool valid = !text.empty() && text.size() <= 10;
            for (char ch : text) {
                if (ch < '0' || ch > '9') {
                    valid = false;
                    break;
                }
                value = value * 10 + std::uint64_t(ch - '0');
            }
            if (!valid || value > 4294967295u)
                return {options, "--seed: '" + std::string(text) + "' is not a number from 0 to 4294967295"};
            options.seed = static_cast<std::uint32_t>(value);
        } else {
            return {options, "unknown argument '" + std::string(argument) + "' (see packlead --help)"};
        }
    }
    return {options, std::string()};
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

}  // namespace

int main(int argc, char** argv) {
    pf::connect_standard_streams();
    const auto [options, error] = parse_arguments(argc, argv);
    if (!error.empty()) {
        std::fprintf(stderr, "packlead: %s\n", error.c_str());
        return exit_bad_arguments;
    }
    if (options.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("packlead %s\n", Packlead::version);
        return 0;
    }
    if (!pf::install_desktop_backend()) {
        std::fprintf(stderr, "packlead: %s\n", pf::desktop_failure_message().c_str());
        return exit_failure;
    }
    return run(options);
}
