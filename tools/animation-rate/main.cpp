// packlead-animation-rate: runs the Dog Action window's animation on the real display for a while and
// reports how many encounters it showed per second and where the time went.
//
//   packlead-animation-rate [SECONDS] [DELAY_MS] [history] [after=ENCOUNTERS]
//   (defaults: 10 seconds at 1 ms, from the start of the run)
//
// With "history" the Population History window is opened first and follows the animation; with
// "after=N" the run (seed 218) is taken N encounters on before the window opens, for a long history.
//
// The window is opened as the program opens it (seeded, so that runs compare), the speed is set
// with the Faster and Slower buttons' commands and the animation is started with Run. Every shown
// encounter is one repaint of the window; at delays below 12 ms each timer tick runs 12 - delay
// encounters and shows the last.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/packlead/app_icon.h"
#include "app/packlead/start_up.h"
#include "command_line/command_line.h"
#include "command_line/system.h"
#include "dog_action/dog_action_window.h"
#include "model/dog_model.h"
#include "process_time.h"
#include "winlet/platform/desktop.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/display_system.h"

namespace {

namespace pf = Winlet::platform;

using Clock = std::chrono::steady_clock;

using Packlead::AnimationRate::process_cpu_seconds;

// Ends the measurement: a control of the main window with a one-shot timer of its own, because the
// message loop does not return between timer ticks while the animation runs.
class Stopwatch final : public Winlet::Control {
public:
    Stopwatch(Winlet::Window& window, std::function<void()> on_end) : timer(this), on_end(std::move(on_end)) {
        parent = &window;
    }
    ~Stopwatch() override { parent = nullptr; }

    void paint(Winlet::Canvas&, const Winlet::Rect&) override {}
    bool on_timer(Winlet::TimerEvent* event) override {
        if (event->timer != &timer) return false;
        timer.stop();
        on_end();
        if (Winlet::Window* window = root()) pf::destroy_window(window->handle());
        return true;
    }

    Winlet::TimerSlot timer;
    std::function<void()> on_end;
};

void send(Packlead::DogAction::DogActionWindow& window, Winlet::Control& source) {
    Winlet::CommandEvent event{&source};
    window.on_command(&event);
}

// What to measure: the operands, in this order.
struct Settings {
    double seconds = 10.0;
    int delay = 1;
    bool with_history = false;
    long long before = 0;  // encounters the run is taken on before the window opens
};

// The settings from the operands, or nothing when one of them is not understood.
std::optional<Settings> settings_of(const std::vector<std::string>& operands) {
    Settings settings;
    const std::size_t count = operands.size();
    if (count > 0) settings.seconds = std::atof(operands[0].c_str());
    if (count > 1) settings.delay = std::atoi(operands[1].c_str());
    bool bad = settings.seconds <= 0 || settings.delay < 1;
    for (std::size_t i = 2; i < count; ++i) {
        const std::string& option = operands[i];
        char* end = nullptr;
        if (option == "history")
            settings.with_history = true;
        else if (option.rfind("after=", 0) == 0 &&
                 (settings.before = std::strtoll(option.c_str() + 6, &end, 10)) >= 0 &&
                 settings.before <= 2'000'000'000 && end != option.c_str() + 6 && *end == '\0')
            continue;
        else
            bad = true;
    }
    if (bad) return std::nullopt;
    return settings;
}

// Dispatches messages until `done` holds (or the loop ends).
template <class Done>
void dispatch_until(Done done) {
    pf::Message message;
    while (!done() && pf::get_message(message))
        pf::dispatch_message(message);
}

// Brings the open window into the measured state: painted (its controls join the window's tree
// with its first paint; the timer ticks on the window the diagram is part of), with the history
// window open if asked, at the delay, running.
void prepare(Packlead::DogAction::DogActionWindow& main_window, const Settings& settings) {
    dispatch_until([&] { return main_window.diagram.root() != nullptr; });
    if (settings.with_history) {
        send(main_window, main_window.bottom_bar.history_button);
        dispatch_until([&] {
            return !main_window.history_window || main_window.history_window->scrolling_view.root() != nullptr;
        });
    }
    while (main_window.diagram.delay_ms > settings.delay)
        send(main_window, main_window.top_bar.speed_buttons.second_button);
    while (main_window.diagram.delay_ms < settings.delay)
        send(main_window, main_window.top_bar.speed_buttons.first_button);
    send(main_window, main_window.top_bar.run_button);
}

// What a measurement saw.
struct Measured {
    std::uint64_t frames = 0;
    std::int32_t encounters = 0;
    double cpu = 0;
    double wall = 0;
};

// Lets the animation run for the settings' time and counts what it did meanwhile.
Measured measure(Packlead::DogAction::DogActionWindow& main_window, const Packlead::DogModel& model,
                 const Settings& settings) {
    const std::int32_t encounters_before = model.encounter_count;
    const std::uint64_t frames_before = pf::presented_frames(main_window.handle());
    const double cpu_before = process_cpu_seconds();
    Measured measured;
    const Clock::time_point start = Clock::now();
    Stopwatch stopwatch(main_window, [&] {
        measured.wall = std::chrono::duration<double>(Clock::now() - start).count();
        measured.cpu = process_cpu_seconds() - cpu_before;
        measured.frames = pf::presented_frames(main_window.handle()) - frames_before;
        measured.encounters = model.encounter_count - encounters_before;
    });
    stopwatch.timer.start(static_cast<std::uint32_t>(settings.seconds * 1000));
    dispatch_until([] { return false; });
    return measured;
}

// The measurement's line, through the command line's text output, which a console shows as it is.
void report(const Settings& settings, const Measured& measured) {
    const int per_tick = settings.delay < 12 ? 12 - settings.delay : 1;
    const double shown = double(measured.encounters) / per_tick;
    const double wall = measured.wall;
    std::string line = settings.with_history ? "with the history window, " : "";
    if (settings.before > 0) line += "after " + std::to_string(settings.before) + " encounters, ";
    char numbers[400];
    std::snprintf(numbers, sizeof numbers,
                  "delay %d ms, %.1f s: %d encounters, %.0f shown (%.0f per second), %llu frames on the screen "
                  "(%.0f per second), CPU %.0f %% of the time, %.3f ms of CPU per shown encounter\n",
                  settings.delay, wall, measured.encounters, shown, shown / wall,
                  static_cast<unsigned long long>(measured.frames), double(measured.frames) / wall,
                  100.0 * measured.cpu / wall, shown > 0 ? 1000.0 * measured.cpu / shown : 0.0);
    Packlead::CommandLine::put_text(stdout, line + numbers);
}

}  // namespace

int main(int argc, char** argv) {
    pf::connect_standard_streams();
    namespace CommandLine = Packlead::CommandLine;
    CommandLine::prepare_standard_streams();
    CommandLine::Arguments arguments = CommandLine::program_arguments(argc, argv);
    CommandLine::Program program;
    program.name = "packlead-animation-rate";
    program.summary =
        "Runs the Dog Action window's animation on the display for SECONDS (default 10) at a delay of\n"
        "DELAY_MS (default 1) and reports how many encounters it showed per second and where the time\n"
        "went. With \"history\" the Population History window is opened first and follows the animation;\n"
        "with \"after=N\" the run (seed 218) is taken N encounters on before the window opens.\n";
    program.operands = "[SECONDS] [DELAY_MS] [history] [after=ENCOUNTERS]";
    program.max_operands = 4;
    const CommandLine::Parser parser(program, {});
    const CommandLine::Outcome outcome = parser.parse(arguments.argc(), arguments.argv());
    if (outcome.action != CommandLine::Action::run) return parser.conclude(outcome);
    const std::optional<Settings> settings = settings_of(outcome.operands);
    if (!settings)
        return parser.refuse(
            "the settings are [SECONDS] [DELAY_MS] [history] [after=ENCOUNTERS] (try 'packlead-animation-rate "
            "--help')");

    if (!pf::install_desktop_backend()) {
        CommandLine::put_text(stderr, "packlead-animation-rate: " + pf::desktop_failure_message() + "\n");
        return 1;
    }
    Packlead::AppIcon icon;
    Packlead::prepare_toolkit(icon);

    Packlead::DogModel model(218);
    for (long long i = 0; i < settings->before && model.step() != Packlead::Outcome::too_few_dogs; ++i) {}
    auto window = Winlet::DisplaySystem::open_main_window<Packlead::DogAction::DogActionWindow>(L"Action view", &model);
    if (!window || window->handle() == nullptr) {
        CommandLine::put_text(stderr, "packlead-animation-rate: cannot create the main window\n");
        return 1;
    }
    prepare(*window.get(), *settings);
    report(*settings, measure(*window.get(), model, *settings));
    return 0;
}
