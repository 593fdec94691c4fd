// What the web backend alone has: its frame loop (every tick that is due in each frame, no burst
// after a pause), the copies of only what changed to the canvases, and the page's digits-only
// edit box. Frames are given the page's time by hand here, so that a second of animation frames
// takes no second.

#include <gtest/gtest.h>

#include <emscripten.h>

#include "winlet/platform/backends/web/web_backend.h"
#include "winlet/platform/core/window_core.h"
#include "winlet/platform/desktop.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::web {
namespace {

int ticks = 0;

LResult counting_proc(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    if (msg == Msg::timer) ++ticks;
    return default_window_proc(window, msg, wparam, lparam);
}

class WebBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &install();
        register_class({L"WebBackendTest", counting_proc, nullptr});
        CreateInfo info;
        info.class_name = L"WebBackendTest";
        info.title = L"Frames";
        info.style = ws_overlapped_window;
        info.x = 50;
        info.y = 50;
        info.w = 300;
        info.h = 200;
        window = create_window(info);
        show_window(window, ShowCommand::show);
        start = emscripten_get_now();
        backend->frame(start);
        ticks = 0;
    }

    WebBackend* backend = nullptr;
    WindowHandle window = nullptr;
    double start = 0;
};

// 60 frames a second with a 1 ms timer: each frame fires every tick that fell due since the last,
// a thousand a second.
TEST_F(WebBackendTest, EveryFrameFiresEveryTickThatIsDue) {
    backend->set_frame_budget(1e9);
    // The ticks' callbacks spend no time: a loaded machine moves no tick on.
    backend->set_work_clock([] { return 0.0; });
    ASSERT_TRUE(set_timer(window, 1, 1));
    start = emscripten_get_now();
    const std::uint64_t frames_before = backend->frames();
    for (int k = 1; k <= 60; ++k)
        backend->frame(start + k * 1000.0 / 60);
    EXPECT_EQ(backend->frames() - frames_before, 60u);
    EXPECT_GE(ticks, 995);
    EXPECT_LE(ticks, 1001);
}

// A frame after a long pause (a hidden page) fires one tick for the time that went by, not the
// ten thousand, and the timer goes on at its rate from there.
TEST_F(WebBackendTest, AFrameAfterAPauseFiresNoBurst) {
    backend->set_frame_budget(1e9);
    // The ticks' callbacks spend no time: a loaded machine moves no tick on.
    backend->set_work_clock([] { return 0.0; });
    ASSERT_TRUE(set_timer(window, 1, 1));
    start = emscripten_get_now();
    backend->frame(start + 16);
    const int before = ticks;
    EXPECT_GE(before, 15);
    backend->frame(start + 10016);
    EXPECT_LE(ticks - before, 101) << "the ticks of the pause were made up";
    const int after_pause = ticks;
    backend->frame(start + 10032);
    EXPECT_GE(ticks - after_pause, 15);
    EXPECT_LE(ticks - after_pause, 17);
}

// Nothing changed: a frame copies nothing. A change: one copy of it, and the canvas shows it.
TEST_F(WebBackendTest, AFrameCopiesOnlyWhatChanged) {
    backend->frame(start + 16);
    const std::uint64_t copies = presented_frames(window);
    backend->frame(start + 32);
    EXPECT_EQ(presented_frames(window), copies);

    DcHandle dc = get_dc(window);
    BrushHandle red = create_solid_brush(rgb(200, 10, 20));
    select_object(dc, red);
    select_object(dc, create_pen(PenStyle::null, 1, 0));
    rectangle(dc, 10, 10, 21, 21);
    release_dc(window, dc);
    backend->frame(start + 48);
    EXPECT_EQ(presented_frames(window), copies + 1);
    backend->frame(start + 64);
    EXPECT_EQ(presented_frames(window), copies + 1);
    delete_object(red);
}

}  // namespace
}  // namespace Winlet::platform::web
