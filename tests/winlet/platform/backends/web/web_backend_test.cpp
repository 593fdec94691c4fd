// What the web backend alone has: its frame loop (every tick that is due in each frame, no burst
// after a pause), the copies of only what changed to the canvases, and the page's digits-only
// edit box. Frames are given the page's time by hand here, so that a second of animation frames
// takes no second.

#include <gtest/gtest.h>

#include <emscripten.h>

#include <string>
#include <vector>

#include "winlet/platform/backends/web/web_backend.h"
#include "winlet/platform/core/window_core.h"
#include "winlet/platform/desktop.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::web {
namespace {

int ticks = 0;
// The keys and presses the window got, in order ("key 65", "press").
std::vector<std::string> inputs;

LResult counting_proc(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    if (msg == Msg::timer) ++ticks;
    if (msg == Msg::key_down) inputs.push_back("key " + std::to_string(wparam));
    if (msg == Msg::lbutton_down) inputs.push_back("press");
    return default_window_proc(window, msg, wparam, lparam);
}

// clang-format off
// The user's key on the page, and a press and release on the window's canvas.
EM_JS(void, page_key, (int letter), {
    const key = String.fromCharCode(letter);
    for (const type of ["keydown", "keyup"])
        document.dispatchEvent(new KeyboardEvent(type, { key: key.toLowerCase(), code: "Key" + key, bubbles: true }));
});
EM_JS(void, page_click, (int id), {
    const canvas = Module.winletPage.element(id).querySelector("canvas:not(.winlet-icon)");
    const r = canvas.getBoundingClientRect();
    for (const type of ["pointerdown", "pointerup"])
        canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, clientX: r.left + 20, clientY: r.top + 20,
                                                      button: 0, pointerId: 1, pointerType: "mouse", isPrimary: true }));
});
EM_JS(int, page_busy_style, (int id), {
    const canvas = Module.winletPage.element(id).querySelector("canvas:not(.winlet-icon)");
    return getComputedStyle(canvas).cursor === "wait" ? 1 : 0;
});
// clang-format on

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

// Busy work waits for the page to show the busy pointer: the pointer's style is set at once, and
// until the page calls back, frames fire no tick and copy nothing (the canvas keeps its pixels) and
// the page's keys and presses are held. Then the work runs, the arrow comes back, the held input
// comes in the order it came, and the next frame shows what the work painted.
TEST_F(WebBackendTest, BusyWorkWaitsForThePageWithTheTicksTheCopiesAndTheInputHeld) {
    backend->set_frame_budget(1e9);
    ASSERT_TRUE(set_timer(window, 1, 1));
    inputs.clear();
    const auto paint = [this](ColorRef colour) {
        DcHandle dc = get_dc(window);
        BrushHandle brush = create_solid_brush(colour);
        BrushHandle old = select_object(dc, brush);
        select_object(dc, create_pen(PenStyle::null, 1, 0));
        rectangle(dc, 0, 0, 301, 201);
        select_object(dc, old);
        delete_object(brush);
        release_dc(window, dc);
    };
    paint(rgb(10, 200, 30));
    backend->frame(start + 16);
    const std::uint64_t copies = presented_frames(window);
    const int id = backend->id_of(*window);

    int runs = 0;
    int ticks_at_work = -1;
    run_busy([&] {
        ++runs;
        ticks_at_work = ticks;
        inputs.push_back("work");
        paint(rgb(200, 10, 20));
    });
    EXPECT_EQ(runs, 0) << "the work ran before the page could show the busy pointer";
    EXPECT_EQ(page_busy_style(id), 1);
    paint(rgb(20, 20, 220));  // something to copy while the work waits
    const int ticks_before = ticks;
    page_key('A');
    page_click(id);
    page_key('B');
    for (int k = 2; k <= 10; ++k)
        backend->frame(start + 16 * k);
    EXPECT_EQ(ticks, ticks_before) << "ticks fired while the work waited";
    EXPECT_EQ(presented_frames(window), copies) << "the canvas changed while the work waited";
    EXPECT_EQ(inputs, std::vector<std::string>{}) << "input came in while the work waited";

    ASSERT_TRUE(backend->run_busy_work());
    EXPECT_FALSE(backend->run_busy_work()) << "nothing waits any more";
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ticks_at_work, ticks_before);
    EXPECT_EQ(page_busy_style(id), 0);
    EXPECT_EQ(inputs, (std::vector<std::string>{"work", "key 65", "press", "key 66"}));
    backend->frame(start + 16 * 11);
    EXPECT_GT(ticks, ticks_before) << "the timer goes on after the work";
    EXPECT_EQ(presented_frames(window), copies + 1);
    EXPECT_EQ(backend->busy_waiting(), false);
}

}  // namespace
}  // namespace Winlet::platform::web
