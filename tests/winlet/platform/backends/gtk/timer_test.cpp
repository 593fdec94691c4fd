// A fast timer that draws on every tick while the window keeps presenting frames: GTK runs the
// timers below the redraw priority, so frames still come when ticks come back to back.

#include <gtest/gtest.h>

#include <cstdio>

#include "display_harness.h"
#include "winlet/platform/backends/gtk/gtk_backend.h"
#include "winlet/platform/desktop.h"

namespace Winlet::platform::gtk_test {
namespace {

TEST(GtkTimer, AOneMillisecondTimerDrawsOnEveryTickWhileFramesKeepComing) {
    RecordingWindow window({300, 300, 300 + 300, 300 + 100});
    int ticks = 0;
    window.on_message = [&](const Message& m) {
        if (m.msg != Msg::timer || m.wparam != 7) return;
        ++ticks;
        // Enough drawing per tick that ticks come back to back: a timer at the redraw priority or
        // above would then leave no room for frames.
        DcHandle dc = get_dc(m.window);
        for (int i = 0; i < 500; ++i) {
            const int x = (ticks * 3 + i * 7) % 280, y = (i * 13) % 80;
            fill(dc, {x, y, x + 20, y + 20}, (ticks + i) % 2 ? rgb(0, 0, 255) : rgb(255, 255, 0));
        }
        release_dc(m.window, dc);
    };
    ASSERT_TRUE(set_timer(window.handle(), 7, 1));
    run_loop_for(100);  // let the timer settle in
    const int ticks_before = ticks;
    const std::uint64_t frames_before = presented_frames(window.handle());
    const std::uint32_t start = tick_count();
    run_loop_for(1000);
    const std::uint32_t elapsed = tick_count() - start;
    const int tick_count_in_run = ticks - ticks_before;
    const std::uint64_t frames = presented_frames(window.handle()) - frames_before;
    kill_timer(window.handle(), 7);
    std::printf("1 ms timer over %u ms: %d ticks, %llu frames\n", elapsed, tick_count_in_run,
                static_cast<unsigned long long>(frames));
    EXPECT_GT(tick_count_in_run, 100);
    EXPECT_GT(frames, 10u);
}

}  // namespace
}  // namespace Winlet::platform::gtk_test
