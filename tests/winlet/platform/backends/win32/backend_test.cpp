// What only the Win32 backend has, on a real display (Wine on Xvfb): presents gathered into one copy
// a frame, the caption font of the non-client metrics, and USER's own capture. Everything the
// backends share is in the backend contract (contract/, with win32_target.cpp).

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "winlet/platform/backends/win32/win32_backend.h"
#include "winlet/platform/desktop.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::testing {
namespace {

LResult quiet(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    if (msg == Msg::close) return default_window_proc(window, msg, wparam, lparam);
    return 0;
}

class Win32Backend : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(install_desktop_backend()) << desktop_failure_message();
        register_class({L"Win32BackendTest", quiet, nullptr});
    }

    WindowHandle make(WindowHandle parent = nullptr, std::uint32_t style = ws_overlapped_window, int x = 100,
                      int y = 80, int w = 300, int h = 200) {
        return create_window({L"Win32BackendTest", L"test window", style, x, y, w, h, parent});
    }

    // Dispatches every native message that is waiting, without waiting for more.
    static void drain() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // Dispatches the native messages that come within the time given.
    static void pump_for(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            drain();
            Sleep(1);
        }
    }
};

// Presents of one frame are gathered into one copy to the screen: a burst of a hundred paints through
// window DCs reaches the screen in at most two copies (the first at once, the rest when the frame is
// over), and the screen then shows the last of them.
TEST_F(Win32Backend, PresentsWithinAFrameAreGatheredAndTheLastReachesTheScreen) {
    WindowHandle window = make();
    HWND hwnd = win32::native_handle(window);
    show_window(window, ShowCommand::show);
    pump_for(std::chrono::milliseconds(100));
    const std::uint64_t frames_before = presented_frames(window);
    ColorRef last = 0;
    for (int i = 0; i < 100; ++i) {
        last = rgb(i, 255 - i, 2 * i);
        DcHandle dc = get_dc(window);
        BrushHandle brush = create_solid_brush(last);
        PenHandle pen = create_pen(PenStyle::null, 1, 0);
        BrushHandle old_brush = select_object(dc, brush);
        PenHandle old_pen = select_object(dc, pen);
        rectangle(dc, 0, 0, 301, 201);
        select_object(dc, old_brush);
        select_object(dc, old_pen);
        release_dc(window, dc);
        delete_object(brush);
        delete_object(pen);
    }
    EXPECT_LE(presented_frames(window) - frames_before, 1u) << "a burst is copied once, at its start";
    pump_for(std::chrono::milliseconds(60));
    EXPECT_LE(presented_frames(window) - frames_before, 2u);
    EXPECT_GE(presented_frames(window) - frames_before, 1u);
    HDC hdc = GetDC(hwnd);
    EXPECT_EQ(GetPixel(hdc, 150, 100), COLORREF(last));
    EXPECT_EQ(GetPixel(hdc, 299, 199), COLORREF(last));
    ReleaseDC(hwnd, hdc);
    destroy_window(window);
}

// The core's capture is USER's capture too, so that USER sends the mouse to the window holding it.
TEST_F(Win32Backend, TheCaptureIsNative) {
    WindowHandle window = make();
    show_window(window, ShowCommand::show);
    set_capture(window);
    EXPECT_EQ(GetCapture(), win32::native_handle(window));
    release_capture();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Win32Backend, TheCaptionFontIsTheNonClientMetricsCaptionFont) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    const LOGFONTW& native = metrics.lfCaptionFont;
    ASSERT_LT(native.lfHeight, 0);
    const FontSpec font = caption_font();
    char family[LF_FACESIZE * 4] = {};
    WideCharToMultiByte(CP_UTF8, 0, native.lfFaceName, -1, family, sizeof(family), nullptr, nullptr);
    EXPECT_EQ(font.family, family);
    EXPECT_DOUBLE_EQ(font.points, -native.lfHeight * 72.0 / 96.0);
    EXPECT_EQ(font.bold, native.lfWeight >= FW_SEMIBOLD);
    EXPECT_EQ(font.italic, native.lfItalic != 0);
}

// Posted messages come before input on Windows: ticks that take longer than their interval must still
// leave room for the keys (and the paints) that wait, or a modal loop opened meanwhile (the close
// question during the animation) would never see them.
int slow_ticks = 0;
int keys_seen = 0;
LResult slow_ticking(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    if (msg == Msg::timer) {
        ++slow_ticks;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
        while (std::chrono::steady_clock::now() < until) {}
        return 0;
    }
    if (msg == Msg::key_down) ++keys_seen;
    return quiet(window, msg, wparam, lparam);
}

// Dispatches native messages one at a time for the time given (the ticks never leave the queue empty).
void dispatch_for(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            Sleep(1);
        }
    }
}

TEST_F(Win32Backend, TicksLongerThanTheirIntervalLeaveRoomForTheKeys) {
    register_class({L"Win32SlowTicks", slow_ticking, nullptr});
    WindowHandle window =
        create_window({L"Win32SlowTicks", L"slow ticks", ws_overlapped_window, 100, 80, 300, 200, nullptr});
    ASSERT_NE(window, nullptr);
    show_window(window, ShowCommand::show);
    HWND hwnd = win32::native_handle(window);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    pump_for(std::chrono::milliseconds(300));
    ASSERT_EQ(GetFocus(), hwnd) << "the window did not take the keyboard";
    slow_ticks = keys_seen = 0;
    ASSERT_TRUE(set_timer(window, 7, 1));
    dispatch_for(std::chrono::milliseconds(100));
    const int ticks_before = slow_ticks;
    INPUT key[2] = {};
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wVk = key[1].ki.wVk = 'A';
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, key, sizeof(INPUT)), 2u);
    dispatch_for(std::chrono::milliseconds(1000));
    kill_timer(window, 7);
    EXPECT_EQ(keys_seen, 1) << "the key never came between the ticks";
    EXPECT_GT(slow_ticks, ticks_before + 50) << "the ticks stopped";
    destroy_window(window);
}

}  // namespace
}  // namespace Winlet::platform::testing
