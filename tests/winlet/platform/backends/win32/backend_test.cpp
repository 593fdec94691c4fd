// The Win32 backend on a real display (Wine on Xvfb): native windows, edit boxes, input, timers,
// icons, the caption font and the message boxes, seen from both sides, the platform's messages and
// the Win32 state of the windows.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "winlet/platform/desktop.h"
#include "winlet/platform/platform.h"
#include "winlet/platform/backends/win32/win32_backend.h"

namespace Winlet::platform::testing {
namespace {

struct Received {
    WindowHandle window;
    Msg msg;
    WParam wparam;
    LParam lparam;
};
std::vector<Received> received;
// The recording procedure ends the message loop after this many timer messages.
int quit_after_ticks = 0;

LResult record(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    received.push_back({window, msg, wparam, lparam});
    if (msg == Msg::timer && quit_after_ticks > 0 && --quit_after_ticks == 0) post_quit_message(0);
    if (msg == Msg::close) return default_window_proc(window, msg, wparam, lparam);
    return 0;
}

std::vector<Msg> messages_of(WindowHandle window) {
    std::vector<Msg> result;
    for (const Received& r : received)
        if (r.window == window) result.push_back(r.msg);
    return result;
}

class Win32Backend : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(install_desktop_backend()) << desktop_failure_message();
        register_class({L"Win32BackendTest", record, nullptr});
        received.clear();
        quit_after_ticks = 0;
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

TEST_F(Win32Backend, CreationSendsNothingAndMakesAHiddenNativeWindowOfTheClientSize) {
    WindowHandle window = make();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(received.empty()) << "USER's creation messages must not reach the procedure";
    HWND hwnd = win32::native_handle(window);
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    RECT frame;
    GetWindowRect(hwnd, &frame);
    EXPECT_EQ(get_window_rect(window), (Bounds{int(frame.left), int(frame.top), int(frame.right), int(frame.bottom)}));
    POINT origin{5, 7};
    ClientToScreen(hwnd, &origin);
    EXPECT_EQ(client_to_screen(window, {5, 7}), (Point{int(origin.x), int(origin.y)}));

    show_window(window, ShowCommand::show);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    move_window(window, 120, 90, 250, 150, false);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 250);
    EXPECT_EQ(client.bottom, 150);
    EXPECT_EQ(get_client_rect(window), (Bounds{0, 0, 250, 150}));
    destroy_window(window);
    EXPECT_FALSE(IsWindow(hwnd));
}

// The part of the screen a window made with a default size gets as its client area.
Size default_client() { return {GetSystemMetrics(SM_CXSCREEN) * 3 / 4, GetSystemMetrics(SM_CYSCREEN) * 3 / 4}; }

Size native_client(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return {int(client.right), int(client.bottom)};
}

TEST_F(Win32Backend, TheClientAreaHasTheSizeAskedForOrThreeQuartersOfTheScreenByDefault) {
    constexpr std::uint32_t ws_thick_frame = WS_THICKFRAME, ws_caption = WS_CAPTION;
    struct Case {
        const char* name;
        std::uint32_t style;
        int w, h;   // cw_usedefault for a default size
        Size moved; // the client size move_window gives it next
    };
    const Case cases[] = {
        {"sizable, explicit", ws_overlapped_window, 300, 200, {260, 170}},
        {"sizable, default", ws_overlapped_window, cw_usedefault, 0, {500, 320}},
        {"fixed frame, explicit", ws_overlapped_window & ~ws_thick_frame, 420, 260, {380, 300}},
        {"fixed frame, default", ws_overlapped_window & ~ws_thick_frame, cw_usedefault, 0, {640, 400}},
        {"caption only, explicit", ws_caption, 333, 111, {222, 144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowHandle window =
            create_window({L"Win32BackendTest", L"sized", c.style, cw_usedefault, 0, c.w, c.h, nullptr});
        ASSERT_NE(window, nullptr);
        HWND hwnd = win32::native_handle(window);
        const Size expected = c.w == cw_usedefault ? default_client() : Size{c.w, c.h};
        EXPECT_EQ(native_client(hwnd), expected);
        EXPECT_EQ(get_client_rect(window), (Bounds{0, 0, expected.w, expected.h}));
        // The frame's rectangle is what the window has on the screen, around that client area.
        const Bounds frame = get_window_rect(window);
        EXPECT_GT(frame.width(), expected.w);
        EXPECT_GT(frame.height(), expected.h);

        show_window(window, ShowCommand::show);
        move_window(window, 60, 50, c.moved.w, c.moved.h, false);
        drain();
        EXPECT_EQ(native_client(hwnd), c.moved);
        EXPECT_EQ(get_client_rect(window), (Bounds{0, 0, c.moved.w, c.moved.h}));
        // The frame around the client area stays the same whatever its size.
        EXPECT_EQ(get_window_rect(window).width() - c.moved.w, frame.width() - expected.w);
        EXPECT_EQ(get_window_rect(window).height() - c.moved.h, frame.height() - expected.h);
        destroy_window(window);
    }
}

// The colour the painting procedure fills the whole invalid part of a window with.
constexpr ColorRef paint_colour = rgb(40, 160, 90);

// The client size whose paint ends the message loop of record_and_paint's window.
Size awaited_size;
// The timer that ends it if that paint never comes.
constexpr std::uintptr_t give_up_timer = 99;

// Records like record() and paints what is invalid in paint_colour. A paint of the window at the
// awaited size, or the timer give_up_timer, ends the message loop.
LResult record_and_paint(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    received.push_back({window, msg, wparam, lparam});
    if (msg == Msg::timer && wparam == give_up_timer) {
        kill_timer(window, give_up_timer);
        post_quit_message(1);
        return 0;
    }
    if (msg != Msg::paint) return 0;
    PaintInfo info;
    DcHandle dc = begin_paint(window, info);
    BrushHandle brush = create_solid_brush(paint_colour);
    PenHandle pen = create_pen(PenStyle::null, 1, 0);
    BrushHandle old_brush = select_object(dc, brush);
    PenHandle old_pen = select_object(dc, pen);
    // A null pen leaves out the right and bottom edges: one more pixel reaches them.
    rectangle(dc, info.invalid.left, info.invalid.top, info.invalid.right + 1, info.invalid.bottom + 1);
    select_object(dc, old_brush);
    select_object(dc, old_pen);
    end_paint(window, info);
    delete_object(brush);
    delete_object(pen);
    if (get_client_rect(window) == Bounds{0, 0, awaited_size.w, awaited_size.h}) post_quit_message(0);
    return 0;
}

TEST_F(Win32Backend, ResizesFromOutsideReachTheCoreEveryTimeAndARepaintFollows) {
    register_class({L"Win32BackendPaintTest", record_and_paint, nullptr});
    WindowHandle window = create_window(
        {L"Win32BackendPaintTest", L"resized from outside", ws_overlapped_window, 40, 40, 300, 200, nullptr});
    ASSERT_NE(window, nullptr);
    HWND hwnd = win32::native_handle(window);
    show_window(window, ShowCommand::show);
    bring_window_to_top(window);
    drain();
    // Larger and smaller in turn: a smaller window has nothing newly uncovered that USER would ask
    // to paint, so only the core's own repaint shows the new size.
    const Size sizes[] = {{500, 300}, {420, 260}, {640, 400}, {560, 340}, {300, 200}};
    for (const Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        received.clear();
        RECT frame{0, 0, size.w, size.h};
        AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
        // Another thread resizes the window, as the window manager does under Wine: the change
        // reaches the window procedure from inside the wait for the next message. The resizer does
        // not wait for it to be handled.
        std::thread resizer([&] {
            SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
        });
        resizer.join();
        // The program's message loop runs until the window is painted at the new size.
        awaited_size = size;
        set_timer(window, give_up_timer, 5000);
        Message message;
        while (get_message(message)) dispatch_message(message);
        kill_timer(window, give_up_timer);
        EXPECT_EQ(message.wparam, 0u) << "no paint at the new size within 5 s";
        EXPECT_EQ(get_client_rect(window), (Bounds{0, 0, size.w, size.h}));
        EXPECT_EQ(native_client(hwnd), size);
        // The core said that the window changed, and it was repainted afterwards.
        std::vector<Msg> seen = messages_of(window);
        const auto move = std::find(seen.begin(), seen.end(), Msg::move);
        ASSERT_NE(move, seen.end()) << "no Msg::move";
        ASSERT_NE(std::find(move, seen.end(), Msg::paint), seen.end()) << "no Msg::paint after the Msg::move";
        // The new corners show the paint on the screen once the frame it came in is over.
        pump_for(std::chrono::milliseconds(50));
        HDC hdc = GetDC(hwnd);
        EXPECT_EQ(GetPixel(hdc, size.w - 1, size.h - 1), COLORREF(paint_colour));
        EXPECT_EQ(GetPixel(hdc, size.w - 1, 0), COLORREF(paint_colour));
        EXPECT_EQ(GetPixel(hdc, 0, size.h - 1), COLORREF(paint_colour));
        ReleaseDC(hwnd, hdc);
    }
    destroy_window(window);
}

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

TEST_F(Win32Backend, TheNativeCloseBecomesCloseAndOwnedWindowsGoFirst) {
    WindowHandle owner = make();
    WindowHandle owned = make(owner);
    WindowHandle popup = make(owner, ws_popup, 10, 10, 40, 20);
    WindowHandle edit = create_edit(owner, {5, 5, 80, 25}, L"text", 0);
    const HWND hwnds[] = {win32::native_handle(owner), win32::native_handle(owned), win32::native_handle(popup),
                          win32::native_handle(edit)};
    EXPECT_EQ(GetWindow(hwnds[1], GW_OWNER), hwnds[0]);
    EXPECT_EQ(GetWindow(hwnds[2], GW_OWNER), hwnds[0]);
    EXPECT_EQ(GetParent(hwnds[3]), hwnds[0]);
    show_window(owner, ShowCommand::show);
    received.clear();
    SendMessageW(hwnds[0], WM_CLOSE, 0, 0);
    EXPECT_EQ(messages_of(owner), (std::vector<Msg>{Msg::close, Msg::destroy, Msg::nc_destroy}));
    EXPECT_EQ(messages_of(owned), (std::vector<Msg>{Msg::destroy, Msg::nc_destroy}));
    EXPECT_EQ(messages_of(popup), (std::vector<Msg>{Msg::destroy, Msg::nc_destroy}));
    // The owned windows are gone before their owner hears of its own destruction.
    auto position = [](WindowHandle w, Msg m) {
        for (std::size_t i = 0; i < received.size(); ++i)
            if (received[i].window == w && received[i].msg == m) return i;
        return received.size();
    };
    EXPECT_LT(position(owned, Msg::nc_destroy), position(owner, Msg::destroy));
    EXPECT_LT(position(popup, Msg::nc_destroy), position(owner, Msg::destroy));
    for (HWND hwnd : hwnds) EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(is_window(edit));
}

TEST_F(Win32Backend, KeysArriveWithTheirVirtualKeyCodesAndCharacters) {
    struct Case {
        UINT native;
        WPARAM code;
        Msg msg;
    };
    const Case cases[] = {
        {WM_KEYDOWN, 'K', Msg::key_down},       {WM_KEYUP, 'K', Msg::key_up},         {WM_CHAR, 'k', Msg::character},
        {WM_KEYDOWN, '5', Msg::key_down},       {WM_KEYDOWN, VK_SPACE, Msg::key_down}, {WM_KEYDOWN, VK_LEFT, Msg::key_down},
        {WM_KEYDOWN, VK_DOWN, Msg::key_down},   {WM_KEYDOWN, VK_RETURN, Msg::key_down}, {WM_KEYDOWN, VK_ESCAPE, Msg::key_down},
        {WM_CHAR, L'\u00e9', Msg::character},
    };
    WindowHandle window = make();
    HWND hwnd = win32::native_handle(window);
    for (const Case& c : cases) {
        received.clear();
        SendMessageW(hwnd, c.native, c.code, 1);
        ASSERT_EQ(received.size(), 1u) << c.native << " " << c.code;
        EXPECT_EQ(received[0].msg, c.msg);
        EXPECT_EQ(received[0].wparam, c.code);
    }
    EXPECT_EQ(WParam(VK_SPACE), WParam(vk::space));
    EXPECT_EQ(WParam(VK_LEFT), WParam(vk::left));
    EXPECT_EQ(WParam(VK_TAB), WParam(vk::tab));
}

TEST_F(Win32Backend, MouseMessagesCarryClientPointsAndTheCaptureIsNative) {
    WindowHandle window = make();
    HWND hwnd = win32::native_handle(window);
    show_window(window, ShowCommand::show);
    received.clear();
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, 25));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(12, 25));
    ASSERT_EQ(messages_of(window), (std::vector<Msg>{Msg::lbutton_down, Msg::mouse_move, Msg::lbutton_up}));
    EXPECT_EQ(received[0].wparam, mk_lbutton);
    EXPECT_EQ(point_x(received[0].lparam), 10);
    EXPECT_EQ(point_y(received[0].lparam), 20);
    EXPECT_EQ(received[1].wparam, mk_lbutton);
    EXPECT_EQ(point_y(received[1].lparam), 25);
    EXPECT_EQ(received[2].wparam, 0u);

    set_capture(window);
    EXPECT_EQ(GetCapture(), hwnd);
    release_capture();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Win32Backend, EditBoxesAreNativeEditControlsWithTheirStyles) {
    struct Case {
        std::uint32_t style;
        LONG_PTR set, clear;
    };
    const Case cases[] = {
        {0, ES_AUTOHSCROLL, ES_NUMBER | ES_RIGHT | ES_MULTILINE | ES_READONLY | WS_VSCROLL},
        {es_number, ES_NUMBER | ES_AUTOHSCROLL, ES_RIGHT | ES_MULTILINE},
        {es_right, ES_RIGHT, ES_NUMBER | ES_MULTILINE},
        // The read-only view wraps at words (no sideways scrolling) and scrolls down.
        {es_multiline | es_readonly | ws_vscroll, ES_MULTILINE | ES_READONLY | WS_VSCROLL, ES_AUTOHSCROLL | ES_NUMBER},
    };
    WindowHandle window = make();
    for (const Case& c : cases) {
        WindowHandle edit = create_edit(window, {5, 5, 120, 60}, L"x", c.style);
        HWND hwnd = win32::native_handle(edit);
        ASSERT_TRUE(IsWindow(hwnd));
        wchar_t name[16] = {};
        GetClassNameW(hwnd, name, 16);
        EXPECT_EQ(std::wstring(name), L"Edit");
        const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        EXPECT_EQ(style & c.set, c.set) << "style " << c.style;
        EXPECT_EQ(style & c.clear, 0) << "style " << c.style;
        EXPECT_TRUE(style & WS_CHILD);
        EXPECT_TRUE(style & WS_VISIBLE);  // made visible; it shows once its (hidden) parent does
        destroy_window(edit);
        EXPECT_FALSE(IsWindow(hwnd));
    }
    // Texts go through as UTF-16, both ways.
    WindowHandle edit = create_edit(window, {5, 5, 120, 25}, L"", 0);
    const std::wstring text = L"Gr\u00f6\u00dfe \u2713 \U0001F415";
    set_window_text(edit, text);
    EXPECT_EQ(get_window_text(edit), text);
    wchar_t native[64] = {};
    GetWindowTextW(win32::native_handle(edit), native, 64);
    EXPECT_EQ(std::wstring(native), text);
    enable_window(edit, false);
    EXPECT_FALSE(IsWindowEnabled(win32::native_handle(edit)));
}

TEST_F(Win32Backend, TabInAnEditBoxGoesToItsProcedureNotIntoTheText) {
    WindowHandle window = make();
    WindowHandle edit = create_edit(window, {5, 5, 120, 25}, L"ab", 0);
    set_window_proc(edit, record);
    HWND hwnd = win32::native_handle(edit);
    SendMessageW(hwnd, EM_SETSEL, 2, 2);
    received.clear();
    SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 1);
    SendMessageW(hwnd, WM_CHAR, L'\t', 1);
    SendMessageW(hwnd, WM_KEYUP, VK_TAB, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].window, edit);
    EXPECT_EQ(received[0].msg, Msg::character);
    EXPECT_EQ(received[0].wparam, WParam(vk::tab));
    EXPECT_EQ(get_window_text(edit), L"ab");
    // Other characters are the edit box's own.
    received.clear();
    SendMessageW(hwnd, WM_CHAR, L'c', 1);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(get_window_text(edit), L"abc");
}

TEST_F(Win32Backend, TimersTickAndNeverLeaveMoreThanOneTickWaiting) {
    WindowHandle window = make();
    set_timer(window, 7, 1);
    quit_after_ticks = 5;
    Message message;
    while (get_message(message)) dispatch_message(message);
    int ticks = 0;
    for (const Received& r : received) ticks += r.msg == Msg::timer && r.wparam == 7;
    EXPECT_EQ(ticks, 5);

    // The program is busy for fifty intervals: one tick waits for it, not fifty.
    received.clear();
    Sleep(50);
    drain();
    ticks = 0;
    for (const Received& r : received) ticks += r.msg == Msg::timer;
    EXPECT_LE(ticks, 1);
    EXPECT_GE(ticks, 1);

    // A killed timer fires no more, not even a tick that was already posted.
    Sleep(5);
    kill_timer(window, 7);
    received.clear();
    Sleep(20);
    drain();
    EXPECT_TRUE(messages_of(window).empty());
}

TEST_F(Win32Backend, TheClassIconBecomesTheWindowsSmallAndBigIcon) {
    DcHandle dc = create_compatible_dc(nullptr);
    BitmapHandle colour = create_compatible_bitmap(dc, 32, 32), mask = create_compatible_bitmap(dc, 32, 32);
    select_object(dc, mask);
    BrushHandle white = create_solid_brush(rgb(255, 255, 255));
    select_object(dc, white);
    select_object(dc, create_pen(PenStyle::null, 1, 0));
    rectangle(dc, 0, 0, 17, 33);  // the left half is transparent
    IconHandle icon = create_icon(colour, mask);
    ASSERT_NE(icon, nullptr);
    register_class({L"Win32BackendIconTest", record, icon});
    WindowHandle window = create_window({L"Win32BackendIconTest", L"icon", ws_overlapped_window, 0, 0, 100, 100, nullptr});
    HWND hwnd = win32::native_handle(window);
    for (WPARAM which : {WPARAM(ICON_SMALL), WPARAM(ICON_BIG)}) {
        auto native = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, which, 0));
        ASSERT_NE(native, nullptr) << which;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(native, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, 32);
        EXPECT_EQ(bitmap.bmHeight, 32);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    destroy_window(window);
    delete_dc(dc);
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

TEST_F(Win32Backend, PopupsShowWithoutTakingTheActivation) {
    WindowHandle window = make();
    show_window(window, ShowCommand::show);
    bring_window_to_top(window);
    drain();
    HWND hwnd = win32::native_handle(window);
    ASSERT_EQ(GetActiveWindow(), hwnd);
    WindowHandle popup = make(window, ws_popup, 150, 120, 60, 20);
    HWND popup_hwnd = win32::native_handle(popup);
    EXPECT_TRUE(GetWindowLongPtrW(popup_hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    show_window(popup, ShowCommand::show);
    drain();
    EXPECT_TRUE(IsWindowVisible(popup_hwnd));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    RECT r;
    GetWindowRect(popup_hwnd, &r);
    EXPECT_EQ((Bounds{int(r.left), int(r.top), int(r.right), int(r.bottom)}), (Bounds{150, 120, 210, 140}));
    EXPECT_EQ(get_focus(), window);
}

TEST_F(Win32Backend, TheQuestionIsOwnedByTheWindowAndAnswersYesOrNo) {
    struct Case {
        int button;
        bool yes;
    };
    WindowHandle window = make();
    show_window(window, ShowCommand::show);
    HWND hwnd = win32::native_handle(window);
    for (const Case c : {Case{IDYES, true}, Case{IDNO, false}}) {
        HWND owner_seen = nullptr;
        // Answers the box from another thread as soon as it is on the screen.
        std::thread answer([&] {
            for (int i = 0; i < 500; ++i) {
                if (HWND box = FindWindowW(L"#32770", L"Question caption")) {
                    owner_seen = GetWindow(box, GW_OWNER);
                    PostMessageW(box, WM_COMMAND, WPARAM(c.button), 0);
                    return;
                }
                Sleep(10);
            }
        });
        const bool yes = message_box_yes_no(window, L"Proceed?", L"Question caption");
        answer.join();
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(owner_seen, hwnd);
    }
}

}  // namespace
}  // namespace Winlet::platform::testing
