// Synthetic input for the headless backend: pointer, keyboard and window-manager events, turned
// into messages through the shared core exactly as the desktop backend turns native events.

#include <cwctype>

#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/backends/headless/headless_edit.h"
#include "winlet/platform/core/window_core.h"

namespace Winlet::platform::headless {

// The stack is searched from its back, so of two overlapping windows the later entry wins. A
// window takes only points inside its client area, with the far edges left out: a client 100 wide
// covers x from 0 to 99. Hidden and iconic windows let the point through, and null means that no
// client area was hit.
WindowHandle HeadlessBackend::window_at(Point screen) const {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        NativeWindow* window = *it;
        if (!window->visible || window->iconic) continue;
        Point origin = window->kind == WindowKind::top_level
                           ? const_cast<HeadlessBackend*>(this)->client_origin(*window)
                           : window->position;
        int x = screen.x - origin.x, y = screen.y - origin.y;
        if (x < 0 || y < 0 || x >= window->client.w || y >= window->client.h) continue;
        // Edit boxes lie over their window; the one made last is on top.
        std::vector<WindowHandle> edits = edits_of(window);
        // x and y are relative to the client here, and so is the edit box's position: a box at
        // (10, 20) of size 50 by 20 takes x 10 to 59 and y 20 to 39. Disabled boxes are still
        // returned, which is why press looks at `enabled` itself.
        for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
            NativeWindow* edit = *e;
            if (edit->visible && x >= edit->position.x && y >= edit->position.y &&
                x < edit->position.x + edit->client.w && y < edit->position.y + edit->client.h)
                return edit;
        }
        return window;
    }
    return nullptr;
}

void HeadlessBackend::move_pointer(Point screen) {
    if (busy.hold([this, screen] { move_pointer(screen); })) return;
    pointer_at = screen;
    // From press to release the moves go to the window that took the press, even when the pointer
    // has left it. If that window has gone, the one under the pointer takes over, and the target
    // may be null.
    NativeWindow* target = button_down && alive(grab) ? grab : window_at(screen);
    core().mouse_event(target, Msg::mouse_move, button_down ? mk_lbutton : 0, screen);
}

void HeadlessBackend::move_pointer(WindowHandle window, Point client) {
    move_pointer(core().client_to_screen(window, client));
}

void HeadlessBackend::press() {
    if (busy.hold([this] { press(); })) return;
    button_down = true;
    NativeWindow* under = window_at(pointer_at);
    // The grab is set even when nothing was hit, which clears an older one; release then falls
    // back to the window under the pointer.
    grab = under;
    if (!under) return;
    NativeWindow* top = top_of(under);
    if (top && top->kind == WindowKind::top_level) {
        raise_in_stack(top);
        core().window_activated(top);
    }
    // Activation sends messages to the program, whose handlers may destroy the window that was
    // pressed, so it is checked again before it is used.
    if (!alive(under)) return;
    if (under->kind == WindowKind::edit) {
        // A window holding the capture gets the press too (as on the desktop); the edit box
        // then takes the focus.
        core().mouse_event(under, Msg::lbutton_down, mk_lbutton, pointer_at);
        if (alive(under) && under->enabled) core().edit_focused(under);
        return;
    }
    core().mouse_event(under, Msg::lbutton_down, mk_lbutton, pointer_at);
}

void HeadlessBackend::release() {
    if (busy.hold([this] { release(); })) return;
    button_down = false;
    NativeWindow* target = alive(grab) ? grab : window_at(pointer_at);
    // The grab is cleared before the message goes out, so a handler that feeds in further input
    // finds no button down and no grab.
    grab = nullptr;
    core().mouse_event(target, Msg::lbutton_up, 0, pointer_at);
}

void HeadlessBackend::click(WindowHandle window, Point client) {
    move_pointer(window, client);
    press();
    release();
}

// The focus window is looked up when the event runs, not when it was held back. Edit boxes get no
// key messages; their input comes through character.
void HeadlessBackend::key_down(int vk) {
    if (busy.hold([this, vk] { key_down(vk); })) return;
    NativeWindow* focus = core().focus();
    if (focus && focus->kind != WindowKind::edit) core().key_event(focus, Msg::key_down, WParam(vk));
}

void HeadlessBackend::key_up(int vk) {
    if (busy.hold([this, vk] { key_up(vk); })) return;
    NativeWindow* focus = core().focus();
    if (focus && focus->kind != WindowKind::edit) core().key_event(focus, Msg::key_up, WParam(vk));
}

void HeadlessBackend::character(wchar_t ch) {
    if (busy.hold([this, ch] { character(ch); })) return;
    NativeWindow* focus = core().focus();
    if (!focus) return;
    if (focus->kind != WindowKind::edit) {
        core().key_event(focus, Msg::character, WParam(ch));
    } else if (ch == wchar_t(vk::tab)) {
        core().edit_tab(focus);
    } else {
        type_into(*focus, ch);
    }
}

// A zero ch stands for a key that yields no character. Each of the three steps finds the focus
// anew, so if the key_down handler moves the focus, the character and the key_up go to the new
// window.
void HeadlessBackend::key(int vk, wchar_t ch) {
    key_down(vk);
    if (ch) character(ch);
    key_up(vk);
}

void HeadlessBackend::type(std::wstring_view text) {
    for (wchar_t ch : text)
        character(ch);
}

void HeadlessBackend::type_into(NativeWindow& edit, wchar_t ch) {
    auto* state = HeadlessEdit::of(edit);
    if (!state || !edit.enabled || (edit.style & es_readonly)) return;
    // Both branches replace the range from start to end. With "abcd" and the selection 1 to 3,
    // typing x gives "axd" with the caret at 2, and backspace gives "ad" with the caret at 1.
    // Backspace at position 0 with no selection erases nothing.
    auto start = std::size_t(state->selection_start), end = std::size_t(state->selection_end);
    if (ch == 8) {
        // Backspace deletes the selection, or the character before the caret.
        if (start == end && start > 0) --start;
        edit.text.erase(start, end - start);
    } else {
        if (ch < 32) return;                                                  // control characters are not text
        if ((edit.style & es_number) && !(ch >= L'0' && ch <= L'9')) return;  // refused, as natively
        edit.text.replace(start, end - start, 1, ch);
        ++start;
    }
    state->selection_start = state->selection_end = int(start);
}

void HeadlessBackend::activate(WindowHandle window) {
    if (busy.hold([this, window] { activate(window); })) return;
    // (Input held back behind busy work may name a window that has gone since.)
    if (!alive(window)) return;
    NativeWindow* top = top_of(window);
    if (!alive(top)) return;
    raise_in_stack(top);
    core().window_activated(top);
}

void HeadlessBackend::deactivate() {
    if (busy.hold([this] { deactivate(); })) return;
    if (WindowHandle active = active_window()) core().window_deactivated(active);
}

void HeadlessBackend::request_close(WindowHandle window) {
    if (busy.hold([this, window] { request_close(window); })) return;
    core().close_requested(window);
}

void HeadlessBackend::minimize(WindowHandle window) {
    if (busy.hold([this, window] { minimize(window); })) return;
    if (!alive(window) || window->iconic) return;
    core().window_deactivated(window);
    core().iconic_changed(window, true);
}

void HeadlessBackend::restore(WindowHandle window) {
    if (busy.hold([this, window] { restore(window); })) return;
    // A window that is not iconic is left alone, so it gets no activation from here either. The
    // iconic state is changed first and activate comes last, which checks again that the window is
    // alive.
    if (!alive(window) || !window->iconic) return;
    core().iconic_changed(window, false);
    activate(window);
}

// The position is that of the frame while the size is that of the client area. Popups and edit
// boxes are ignored.
void HeadlessBackend::user_move(WindowHandle window, Point frame_position, Size client) {
    if (busy.hold([this, window, frame_position, client] { user_move(window, frame_position, client); })) return;
    if (alive(window) && window->kind == WindowKind::top_level) core().configured(window, frame_position, client);
}

}  // namespace Winlet::platform::headless
