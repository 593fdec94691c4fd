// The Win32 backend (see win32_backend.h for the checklist): its making and ending, timers, time,
// the screen, the pointer's shape and the wait for events, and the desktop entry points of
// desktop.h. Windows are in win32_window_host.cpp, edit boxes in win32_edit_host.cpp, message boxes
// in win32_dialogs.cpp.
#include "winlet/platform/backends/win32/win32_backend.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "winlet/platform/backends/win32/win32_native.h"
#include "winlet/platform/core/window_core.h"
#include "winlet/platform/desktop.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::win32 {

void fail(const char* what) {
    std::fprintf(stderr, "Winlet Win32 backend: %s (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
    std::abort();
}

HWND native_handle(WindowHandle window) { return is_window(window) ? hwnd_of(window) : nullptr; }

// ---------------------------------------------------------------------------------------------
// Making and ending the backend

std::unique_ptr<Win32Backend> Win32Backend::make(std::string& failure) {
    std::unique_ptr<Win32Backend> backend(new Win32Backend);
    if (!backend->open(failure)) return nullptr;
    return backend;
}

bool Win32Backend::open(std::string& failure) {
    instance = GetModuleHandleW(nullptr);
    QueryPerformanceFrequency(&frequency);
    auto register_one = [&](const wchar_t* name, WNDPROC procedure, UINT style) -> ATOM {
        WNDCLASSEXW info{};
        info.cbSize = sizeof(info);
        info.style = style;
        info.lpfnWndProc = procedure;
        info.hInstance = instance;
        info.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        info.lpszClassName = name;
        ATOM atom = RegisterClassExW(&info);
        // A backend installed again in the same process finds its classes registered already.
        if (!atom && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
            WNDCLASSEXW known{};
            known.cbSize = sizeof(known);
            atom = ATOM(GetClassInfoExW(instance, name, &known));
        }
        return atom;
    };
    top_level_class = register_one(top_level_class_name, window_proc, 0);
    popup_class = register_one(popup_class_name, window_proc, CS_DROPSHADOW);
    message_class = register_one(message_class_name, message_proc, 0);
    if (!top_level_class || !popup_class || !message_class) {
        failure = "cannot register the window classes (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    messages = CreateWindowExW(0, message_class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!messages) {
        failure = "cannot make the message window (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    timers = std::make_unique<TimerThread>(messages, wm_timer_tick);
    if (!timers->running()) {
        failure = "cannot start the timer thread (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    current = this;
    return true;
}

Win32Backend::~Win32Backend() {
    // The windows the core still holds are freed after this backend is gone (with the core): from
    // now on nothing of theirs may reach it.
    for (NativeWindow* window : core().windows())
        if (HWND hwnd = hwnd_of(window)) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (current == this) current = nullptr;
    timers.reset();
    if (messages) DestroyWindow(messages);
}

// ---------------------------------------------------------------------------------------------
// Timers, time, screen, the pointer, waiting

void Win32Backend::start_timer(NativeWindow& window, std::uintptr_t id, unsigned interval_ms) {
    timers->start(&window, id, interval_ms);
}

void Win32Backend::stop_timer(NativeWindow& window, std::uintptr_t id) { timers->stop(&window, id); }

std::uint32_t Win32Backend::tick_count() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const std::int64_t f = std::max<std::int64_t>(frequency.QuadPart, 1);
    return std::uint32_t(counter.QuadPart / f * 1000 + counter.QuadPart % f * 1000 / f);
}

Size Win32Backend::screen_size() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The pointer keeps the shape until the next WM_SETCURSOR, which USER sends only once the program
// reads its messages again, the usual way to show that it is busy.
void Win32Backend::set_cursor_shape(CursorShape shape) {
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(shape == CursorShape::busy ? IDC_WAIT : IDC_ARROW)));
}

void Win32Backend::native_message_during_wait() {
    if (!waiting || wake_posted) return;
    wake_posted = true;
    PostMessageW(messages, wm_wake, 0, 0);
}

void Win32Backend::wait_events() {
    MSG msg;
    const bool outer_waiting = waiting;
    waiting = true;
    wake_posted = false;
    bool got = false;
    for (;;) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            got = true;
            break;
        }
        // A resize that reached the window without a WM_WINDOWPOSCHANGED for it (seen under Wine
        // when the window manager resizes a window right as it is shown) would leave the window
        // unpainted at its new size until the next event: the sizes are compared now and then
        // while nothing else happens.
        if (MsgWaitForMultipleObjectsEx(0, nullptr, 250, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT) {
            for (NativeWindow* window : core().windows())
                if (window->kind == WindowKind::top_level && window->visible && !window->iconic)
                    if (HWND hwnd = hwnd_of(window); hwnd && !IsIconic(hwnd) && !(client_size(hwnd) == window->client))
                        geometry(*window, hwnd);
            break;
        }
    }
    waiting = outer_waiting;
    wake_posted = false;
    if (!got) return;
    if (msg.message == WM_QUIT) {
        // Nothing of the platform posts WM_QUIT natively; one that comes from elsewhere ends the
        // program as the close box of every window would: it is put back for the next wait.
        PostQuitMessage(int(msg.wParam));
        Sleep(1);
        return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace Winlet::platform::win32

namespace Winlet::platform {

std::uint64_t presented_frames(WindowHandle window) {
    if (!is_window(window) || window->kind == WindowKind::edit) return 0;
    const win32::WindowData* data = win32::data_of(*window);
    return data ? data->frames : 0;
}

}  // namespace Winlet::platform

// ---------------------------------------------------------------------------------------------
// The desktop entry points

namespace Winlet::platform {

namespace {

std::string& failure_text() {
    static std::string text;
    return text;
}

}  // namespace

bool install_desktop_backend() {
    std::string failure;
    std::unique_ptr<win32::Win32Backend> backend = win32::Win32Backend::make(failure);
    if (!backend) {
        failure_text() = failure.empty() ? "cannot start the Win32 backend" : failure;
        return false;
    }
    install_backend(std::move(backend));
    return true;
}

std::string desktop_failure_message() { return failure_text().empty() ? "the Win32 backend started" : failure_text(); }

}  // namespace Winlet::platform
