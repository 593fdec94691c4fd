#pragma once
// The Win32 backend: the native side of every platform operation on the Windows window manager.
//
// Checklist of what it implements (see backend.h):
// - top-level windows (WS_OVERLAPPEDWINDOW or the style asked for, owned by their owner's window so
//   that they stay above it) and popups (WS_POPUP, never activated: WS_EX_NOACTIVATE and
//   SW_SHOWNOACTIVATE), whose client areas show the backing store (SetDIBitsToDevice in WM_PAINT and
//   in present());
// - native EDIT controls as children for the edit boxes (ES_RIGHT, ES_NUMBER, and the read-only
//   multi-line view with a vertical scroll bar and word wrap), subclassed so that Tab reaches the
//   toolkit instead of the text, with the font of their FontObject (WM_SETFONT);
// - native input to the core's event entry points: the mouse (screen coordinates; SetCapture while
//   the core holds the capture), keys (WM_KEYDOWN, WM_CHAR, WM_KEYUP with Windows' own virtual-key
//   codes), activation (WM_ACTIVATE), the close box (WM_CLOSE), minimising and restoring, moves and
//   resizes (WM_WINDOWPOSCHANGED);
// - no message reaches the core while USER creates or destroys a window natively: a window is known
//   to the window procedure only from the end of CreateWindowExW to the start of DestroyWindow, and
//   activation and geometry changes that USER reports during the backend's own calls are posted to
//   be looked at again once the call is over;
// - timers from a thread of their own (win32_timers.h), so that 1 ms timers tick every millisecond;
// - the yes/no and OK message boxes (MessageBoxW, owned by the window), icons (CreateIconIndirect
//   from the icon's image with alpha and a mask, as ICON_SMALL and ICON_BIG), the screen size, the
//   tick count (the caption font, SPI_GETNONCLIENTMETRICS, is the GDI driver's, so that headless
//   drawing uses it too);
// - waiting: GetMessageW and DispatchMessageW of one native message; a message that GetMessageW
//   hands to a window procedure itself (a sent one) ends the wait too.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "winlet/platform/backends/win32/win32_timers.h"
#include "winlet/platform/core/backend.h"

namespace Winlet::platform::win32 {

// The native window of a top-level window, popup or edit box (null for anything else), for tests and
// tools that look at it from the Win32 side.
HWND native_handle(WindowHandle window);

class Win32Backend final : public Backend {
public:
    // The backend, or null with a message saying why it could not be made.
    static std::unique_ptr<Win32Backend> make(std::string& failure);
    ~Win32Backend() override;

    void create_native(NativeWindow& window) override;
    void destroy_native(NativeWindow& window) override;
    void set_visible(NativeWindow& window, bool visible) override;
    void set_iconic(NativeWindow& window, bool iconic) override;
    void raise(NativeWindow& window) override;
    void move_native(NativeWindow& window) override;
    Bounds frame_rect(const NativeWindow& window) override;
    Point client_origin(const NativeWindow& window) override;
    void set_title(NativeWindow& window) override;
    void present(NativeWindow& window, std::span<const Bounds> areas) override;

    void set_native_capture(NativeWindow* window) override;
    void set_native_focus(NativeWindow& window) override;

    void start_timer(NativeWindow& window, std::uintptr_t id, unsigned interval_ms) override;
    void stop_timer(NativeWindow& window, std::uintptr_t id) override;
    std::uint32_t tick_count() override;
    Size screen_size() override;
    void set_cursor_shape(CursorShape shape) override;
    void message_box_yes_no(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                            std::function<void(bool)> answer) override;
    void message_box_ok(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                        std::function<void()> closed) override;
    void wait_events() override;

    void edit_set_text(NativeWindow& edit, std::wstring_view text) override;
    std::wstring edit_text(const NativeWindow& edit) override;
    void edit_set_enabled(NativeWindow& edit) override;
    void edit_set_selection(NativeWindow& edit, int start, int end) override;
    void edit_set_font(NativeWindow& edit) override;

    // Whether the timers have the high-resolution waitable timer (for reports).
    bool high_resolution_timers() const { return timers && timers->high_resolution(); }

private:
    Win32Backend() = default;
    bool open(std::string& failure);

    static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK message_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

    LRESULT handle(NativeWindow& window, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    // create_native for an edit box.
    void create_edit_box(NativeWindow& window);
    LRESULT handle_edit(NativeWindow& edit, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    // The mouse and keys: true when msg is one of theirs (it is then handled).
    bool input(NativeWindow& window, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    void mouse(NativeWindow& window, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    // WM_MOUSELEAVE: the pointer left the client area.
    void mouse_left(NativeWindow& window, HWND hwnd);
    // The window became the active window or stopped being it.
    void activation(NativeWindow& window, HWND hwnd, bool active);
    // The window manager may have moved, resized, minimised or restored the window.
    void geometry(NativeWindow& window, HWND hwnd);
    // Called by the window procedures first. GetMessageW hands the messages that are sent to the
    // program's windows (under Wine also the moves and resizes it learns from the X server) to
    // the window procedures itself, and goes on waiting unless a message was posted: what they
    // gave the core to do (a repaint, a posted message) would wait for the next native event.
    // During wait_events this posts a message to the message window, once, so that the wait ends.
    void native_message_during_wait();
    // Copies the part area of the backing store (client coordinates) to a DC on the window.
    static void blit(const NativeWindow& window, HDC hdc, const RECT& area);
    // Copies what present() has gathered for the window since its last copy onto the screen.
    static void present_gathered(NativeWindow& window, HWND hwnd);

    // Marks the backend's own native calls: what USER reports during them is looked at afterwards.
    class NativeCall {
    public:
        explicit NativeCall(Win32Backend& backend) : backend(backend) { ++backend.native_calls; }
        ~NativeCall() { --backend.native_calls; }
        NativeCall(const NativeCall&) = delete;
        NativeCall& operator=(const NativeCall&) = delete;

    private:
        Win32Backend& backend;
    };

    HINSTANCE instance = nullptr;
    ATOM top_level_class = 0, popup_class = 0, message_class = 0;
    HWND messages = nullptr;  // the message-only window that receives the timers' ticks
    std::unique_ptr<TimerThread> timers;
    // Ticks taken from the queue while input or a paint waited, fired once nothing else waits.
    std::vector<WPARAM> held_ticks;
    int native_calls = 0;
    bool waiting = false;      // wait_events is waiting for a message
    bool wake_posted = false;  // a wm_wake is on its way for this wait
    LARGE_INTEGER frequency{};
};

}  // namespace Winlet::platform::win32
