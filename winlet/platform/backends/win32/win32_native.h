#pragma once
// What the files of the Win32 backend share: the private messages and window classes, the backend
// whose window procedures run, what the backend keeps for each window, and small helpers on native
// handles and sizes. For this backend's own files only.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "winlet/platform/core/backend.h"
#include "winlet/platform/core/gathered_areas.h"

namespace Winlet::platform::win32 {

class Win32Backend;

// Private messages. The timers' ticks go to the message window; the other two are posted to a window
// by itself when USER reported a change during one of the backend's own calls.
inline constexpr UINT wm_timer_tick = WM_APP + 1;
inline constexpr UINT wm_recheck_activation = WM_APP + 2;
inline constexpr UINT wm_recheck_geometry = WM_APP + 3;
// Posted to the message window to end a wait (see Win32Backend::native_message_during_wait).
inline constexpr UINT wm_wake = WM_APP + 4;
// The window timer that copies a window's gathered changes to the screen once a frame.
inline constexpr UINT_PTR copy_timer_id = 1;
// The message window's timer that fires the ticks held back while input or a paint waited.
inline constexpr UINT_PTR held_ticks_timer_id = 2;

inline constexpr const wchar_t* top_level_class_name = L"WinletWindow";
inline constexpr const wchar_t* popup_class_name = L"WinletPopup";
inline constexpr const wchar_t* message_class_name = L"WinletMessages";

// The backend whose window procedures run (there is one desktop backend per process).
inline Win32Backend* current = nullptr;

// The window procedure of the EDIT class, which the subclassed edit boxes hand their messages on to.
inline WNDPROC edit_class_proc = nullptr;

// What the backend keeps for each window.
struct WindowData : BackendWindowData {
    HWND hwnd = nullptr;
    HICON icon = nullptr;  // top-level windows: the class icon as a native icon
    HFONT font = nullptr;  // edit boxes: the font they show
    bool tracking_leave = false;
    std::uint64_t frames = 0;  // copies of the backing store into the window
    // What present() was asked to show and has not yet copied (empty when nothing waits), when
    // the last copy was made, and whether a timer is set to copy what waits.
    GatheredAreas gathered;
    std::chrono::steady_clock::time_point last_copy{};
    bool copy_timer_set = false;

    WindowData() = default;
    WindowData(const WindowData&) = delete;
    WindowData& operator=(const WindowData&) = delete;
    ~WindowData() override {
        if (hwnd && IsWindow(hwnd)) {
            // From here on USER's messages to the window go to the default procedures.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            DestroyWindow(hwnd);
        }
        if (icon) DestroyIcon(icon);
        if (font) DeleteObject(font);
    }
};

inline WindowData* data_of(const NativeWindow& window) { return dynamic_cast<WindowData*>(window.native.get()); }

inline HWND hwnd_of(const NativeWindow* window) {
    if (!window) return nullptr;
    const WindowData* data = data_of(*window);
    return data ? data->hwnd : nullptr;
}

inline NativeWindow* record_of(HWND hwnd) {
    return reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The top-level window (or popup) an edit box belongs to.
inline const NativeWindow* top_of(const NativeWindow* window) {
    while (window && window->kind == WindowKind::edit)
        window = window->parent;
    return window;
}

inline std::wstring copy_of(std::wstring_view text) { return std::wstring(text); }

// Multi-line edit controls break lines only at CR LF.
inline std::wstring with_crlf(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

// The size of a client area three quarters as wide and as high as the screen: what a window made
// with a default size gets, as on the GTK backend.
inline Size default_client_size() {
    return {GetSystemMetrics(SM_CXSCREEN) * 3 / 4, GetSystemMetrics(SM_CYSCREEN) * 3 / 4};
}

// The size of a window with the styles whose client area has the size client.
inline Size frame_size(DWORD style, DWORD ex_style, Size client) {
    RECT frame{0, 0, client.w, client.h};
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    return {int(frame.right - frame.left), int(frame.bottom - frame.top)};
}

// The same for the styles a window has.
inline Size frame_of(HWND hwnd, Size client) {
    return frame_size(DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), client);
}

inline Size client_size(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return {int(client.right), int(client.bottom)};
}

// Reports a failure the backend cannot go on after, with the system's error, and ends the program.
[[noreturn]] void fail(const char* what);

}  // namespace Winlet::platform::win32
