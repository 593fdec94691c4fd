// winlet-win32-timer-rate: how many ticks a second the Win32 backend's timers give.
//
//   winlet-win32-timer-rate [SECONDS] [DELAY_MS...]
//
// For each delay (by default 1, 3, 7, 15 and 500 ms) it sets one timer on a hidden window, runs the
// message loop for SECONDS (default 3) and prints the ticks per second and the longest gap between
// two ticks. Then, at the first delay, it keeps the loop busy for 100 ms on every 50th tick and
// prints how many ticks came within 1 ms of the end of such a stall: the tick that waited in the
// queue and the latest one that fell due during the stall, two at most (the missed ones are
// skipped).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "winlet/platform/desktop.h"
#include "winlet/platform/platform.h"

namespace pf = Winlet::platform;

namespace {

struct Run {
    unsigned delay = 1;
    unsigned ticks = 0;
    std::uint32_t started = 0, last = 0, longest_gap = 0;
    std::uint32_t duration = 0;  // ms
    bool stall = false;          // every 50th tick keeps the loop busy for 100 ms
    std::uint32_t stall_end = 0;
    unsigned after_stall = 0, most_after_stall = 0;
    unsigned stalls = 0;
};

Run* running = nullptr;

void busy_for(std::uint32_t ms) {
    const std::uint32_t start = pf::tick_count();
    while (pf::tick_count() - start < ms) {}
}

pf::LResult procedure(pf::WindowHandle window, pf::Msg msg, pf::WParam wparam, pf::LParam lparam) {
    if (msg != pf::Msg::timer || running == nullptr) return pf::default_window_proc(window, msg, wparam, lparam);
    Run& run = *running;
    const std::uint32_t now = pf::tick_count();
    if (run.ticks > 0) run.longest_gap = std::max(run.longest_gap, now - run.last);
    run.last = now;
    ++run.ticks;
    // Timers fire inside get_message, which only returns for paints and the quit message.
    if (now - run.started >= run.duration) pf::post_quit_message(0);
    if (run.stall) {
        if (run.stall_end != 0 && now - run.stall_end <= 1) {
            ++run.after_stall;
            run.most_after_stall = std::max(run.most_after_stall, run.after_stall);
        }
        if (run.ticks % 50 == 0) {
            busy_for(100);
            ++run.stalls;
            run.stall_end = pf::tick_count();
            run.after_stall = 0;
        }
    }
    return 0;
}

void measure(pf::WindowHandle window, Run& run, double seconds) {
    running = &run;
    run.duration = std::uint32_t(seconds * 1000);
    run.started = pf::tick_count();
    pf::set_timer(window, 1, run.delay);
    pf::Message message;
    while (pf::get_message(message))
        pf::dispatch_message(message);
    pf::kill_timer(window, 1);
    run.ticks = std::max(run.ticks, 1u) - 1;  // the tick that ended the run is not counted
    std::fflush(stdout);
    running = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    std::vector<unsigned> delays;
    for (int i = 2; i < argc; ++i)
        delays.push_back(unsigned(std::atoi(argv[i])));
    if (delays.empty()) delays = {1, 3, 7, 15, 500};
    if (!pf::install_desktop_backend()) {
        std::fprintf(stderr, "winlet-win32-timer-rate: %s\n", pf::desktop_failure_message().c_str());
        return 1;
    }
    pf::register_class({L"TimerRate", procedure, nullptr});
    pf::WindowHandle window =
        pf::create_window({L"TimerRate", L"timer rate", pf::ws_overlapped_window, 0, 0, 100, 100, nullptr});
    for (unsigned delay : delays) {
        Run run;
        run.delay = delay;
        measure(window, run, seconds);
        std::printf("delay %u ms: %.1f ticks/s (ideal %.1f), longest gap %u ms\n", delay, run.ticks / seconds,
                    1000.0 / delay, run.longest_gap);
    }
    Run stalled;
    stalled.delay = delays.front();
    stalled.stall = true;
    measure(window, stalled, seconds);
    std::printf("delay %u ms with a 100 ms stall every 50 ticks: %u stalls, at most %u tick(s) within 1 ms after one\n",
                stalled.delay, stalled.stalls, stalled.most_after_stall);
    pf::destroy_window(window);
    return 0;
}
