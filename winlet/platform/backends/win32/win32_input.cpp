// The Win32 backend's input and events: the window procedures, and the messages USER sends them
// turned into the core's event entry points (paints, the close box, the mouse with its leave
// tracking, keys, activation, moves, sizes and minimising).
#include "winlet/platform/backends/win32/win32_backend.h"

#include <windowsx.h>

#include <vector>

#include "winlet/platform/backends/win32/win32_native.h"
#include "winlet/platform/core/window_core.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::win32 {

LRESULT CALLBACK Win32Backend::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (current) current->native_message_during_wait();
    NativeWindow* window = record_of(hwnd);
    if (!window || !current || !is_window(window)) return DefWindowProcW(hwnd, msg, wparam, lparam);
    return current->handle(*window, hwnd, msg, wparam, lparam);
}

// Windows hands out posted messages before input and paints. A tick that takes longer than its
// interval would so be followed by the next one at once, and the keys and paints of a modal loop (a
// message box asked during the animation) would never come. So a tick that finds input or a paint
// waiting is held back, and fired by a window timer, which comes only once nothing else waits, as
// native timers do; until then its timer posts no other tick.
LRESULT CALLBACK Win32Backend::message_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == wm_timer_tick && current && current->timers) {
        if (HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT)) != 0) {
            current->held_ticks.push_back(wparam);
            SetTimer(hwnd, held_ticks_timer_id, USER_TIMER_MINIMUM, nullptr);
            return 0;
        }
        if (auto timer = current->timers->taken(wparam)) current->core().fire_timer(timer->first, timer->second);
        return 0;
    }
    if (msg == WM_TIMER && wparam == held_ticks_timer_id && current && current->timers) {
        KillTimer(hwnd, held_ticks_timer_id);
        std::vector<WPARAM> held;
        held.swap(current->held_ticks);
        for (WPARAM serial : held)
            if (auto timer = current->timers->taken(serial)) current->core().fire_timer(timer->first, timer->second);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

bool Win32Backend::input(NativeWindow& window, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            mouse(window, hwnd, msg, wparam, lparam);
            return true;
        case WM_MOUSELEAVE:
            mouse_left(window, hwnd);
            return true;
        case WM_KEYDOWN:
            core().key_event(&window, Msg::key_down, wparam);
            return true;
        case WM_KEYUP:
            core().key_event(&window, Msg::key_up, wparam);
            return true;
        case WM_CHAR:
            core().key_event(&window, Msg::character, wparam);
            return true;
        default:
            return false;
    }
}

LRESULT Win32Backend::handle(NativeWindow& window, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (input(window, hwnd, msg, wparam, lparam)) return 0;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC hdc = BeginPaint(hwnd, &paint);
            if (hdc) {
                blit(window, hdc, paint.rcPaint);
                if (WindowData* data = data_of(window)) ++data->frames;
            }
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_TIMER:
            if (wparam == copy_timer_id) {
                present_gathered(window, hwnd);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            return 1;  // the backing store covers the whole client area
        case WM_CLOSE:
            core().close_requested(&window);
            return 0;
        case WM_MOUSEACTIVATE:
            if (window.kind == WindowKind::popup) return MA_NOACTIVATE;
            break;
        case WM_ACTIVATE: {
            const bool active = LOWORD(wparam) != WA_INACTIVE;
            if (native_calls > 0)
                PostMessageW(hwnd, wm_recheck_activation, 0, 0);
            else
                activation(window, hwnd, active);
            return 0;
        }
        case wm_recheck_activation:
            activation(window, hwnd, GetActiveWindow() == hwnd);
            return 0;
        case WM_WINDOWPOSCHANGED: {
            // The default procedure sends WM_SIZE and WM_MOVE, which say nothing more.
            const LRESULT result = DefWindowProcW(hwnd, msg, wparam, lparam);
            if (window.kind != WindowKind::top_level) return result;
            if (native_calls > 0)
                PostMessageW(hwnd, wm_recheck_geometry, 0, 0);
            else
                geometry(window, hwnd);
            return result;
        }
        case wm_recheck_geometry:
            if (window.kind == WindowKind::top_level) geometry(window, hwnd);
            return 0;
        case WM_SIZE:
        case WM_MOVE:
            return 0;
        case WM_CTLCOLORSTATIC: {
            // A read-only view reads as text on white, as an editable box does.
            NativeWindow* edit = record_of(reinterpret_cast<HWND>(lparam));
            if (edit && is_window(edit) && edit->kind == WindowKind::edit && edit->enabled) {
                SetBkColor(reinterpret_cast<HDC>(wparam), RGB(255, 255, 255));
                return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

void Win32Backend::mouse(NativeWindow& window, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    POINT client{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    if (msg == WM_MOUSEMOVE) {
        WindowData* data = data_of(window);
        if (data && !data->tracking_leave) {
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
            data->tracking_leave = TrackMouseEvent(&track) != FALSE;
        }
    }
    const Msg kind = msg == WM_MOUSEMOVE     ? Msg::mouse_move
                     : msg == WM_LBUTTONDOWN ? Msg::lbutton_down
                                             : Msg::lbutton_up;
    const WParam buttons = (wparam & MK_LBUTTON) ? mk_lbutton : 0;
    NativeWindow* record = &window;
    core().mouse_event(record, kind, buttons, {int(screen.x), int(screen.y)});
    if (msg != WM_LBUTTONDOWN || !is_window(record)) return;
    // While the window holds the capture it gets the presses over its edit boxes too. The edit box
    // under the pointer must still see the press, to take the focus and place its caret, as it
    // does when nothing holds the capture.
    HWND child = ChildWindowFromPointEx(hwnd, client, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    if (!child || child == hwnd) return;
    NativeWindow* edit = record_of(child);
    if (!edit || !is_window(edit) || edit->kind != WindowKind::edit) return;
    POINT inside = screen;
    ScreenToClient(child, &inside);
    CallWindowProcW(edit_class_proc, child, WM_LBUTTONDOWN, wparam, MAKELPARAM(inside.x, inside.y));
}

void Win32Backend::mouse_left(NativeWindow& window, HWND hwnd) {
    if (WindowData* data = data_of(window)) data->tracking_leave = false;
    // The toolkit holds the capture while the pointer hovers over its window to see it leave; a
    // leave that the capture did not show as a move (the pointer went straight onto another
    // program's window) becomes the last move, where the pointer is now.
    if (get_capture() != &window || GetKeyState(VK_LBUTTON) < 0) return;
    POINT p;
    GetCursorPos(&p);
    POINT client = p;
    ScreenToClient(hwnd, &client);
    RECT area;
    GetClientRect(hwnd, &area);
    if (!PtInRect(&area, client)) core().mouse_event(&window, Msg::mouse_move, 0, {int(p.x), int(p.y)});
}

void Win32Backend::activation(NativeWindow& window, HWND hwnd, bool active) {
    NativeWindow* record = &window;
    if (!active) {
        core().window_deactivated(record);
        return;
    }
    core().window_activated(record);
    if (!is_window(record) || IsIconic(hwnd) || window.kind == WindowKind::popup) return;
    // The keyboard goes where the core has the focus in this window: an edit box, or the window.
    HWND target = hwnd;
    NativeWindow* focus = get_focus();
    if (focus && focus->kind == WindowKind::edit && focus->parent == record)
        if (HWND edit = hwnd_of(focus)) target = edit;
    if (GetFocus() != target) SetFocus(target);
}

void Win32Backend::geometry(NativeWindow& window, HWND hwnd) {
    NativeWindow* record = &window;
    if (!window.visible) return;
    const bool iconic = IsIconic(hwnd) != FALSE;
    if (iconic != window.iconic) {
        core().iconic_changed(record, iconic);
        if (!is_window(record)) return;
    }
    // A minimised window's rectangles are those of its icon, not its own.
    if (iconic) return;
    RECT frame, client;
    GetWindowRect(hwnd, &frame);
    GetClientRect(hwnd, &client);
    core().configured(record, {int(frame.left), int(frame.top)}, {int(client.right), int(client.bottom)});
}

}  // namespace Winlet::platform::win32
