// The Win32 backend's edit boxes: their making, text, state, selection and font, and the procedure of the
// subclassed EDIT controls, which reports Tab and the focus to the core.
#include "winlet/platform/backends/win32/win32_backend.h"

#include <windowsx.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "winlet/platform/backends/win32/win32_native.h"
#include "winlet/platform/core/objects.h"
#include "winlet/platform/core/window_core.h"
#include "winlet/platform/platform.h"
#include "winlet/platform/raster/gdi/gdi_driver.h"

namespace Winlet::platform::win32 {

// ---------------------------------------------------------------------------------------------
// Making an edit box (create_native's part for edit boxes): an EDIT control, subclassed.

void Win32Backend::create_edit_box(NativeWindow& window) {
    auto data = std::make_unique<WindowData>();
    HWND parent = hwnd_of(window.parent);
    if (!parent) fail("an edit box without a native parent");
    const bool multiline = (window.style & es_multiline) != 0;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER |
                  (window.style & (ES_RIGHT | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_NUMBER | WS_VSCROLL));
    // One line scrolls sideways; several lines wrap at words and scroll down.
    style |= multiline ? ES_AUTOVSCROLL : ES_AUTOHSCROLL;
    if (!window.enabled) style |= WS_DISABLED;
    const std::wstring text = multiline ? with_crlf(window.text) : window.text;
    HWND hwnd = CreateWindowExW(0, L"EDIT", text.c_str(), style, window.position.x, window.position.y, window.client.w,
                                window.client.h, parent, nullptr, instance, nullptr);
    if (!hwnd) fail("cannot make an edit box");
    data->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&window));
    auto previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_proc)));
    if (!edit_class_proc) edit_class_proc = previous;
    window.native = std::move(data);
    edit_set_font(window);
}

// ---------------------------------------------------------------------------------------------
// Edit boxes

void Win32Backend::edit_set_text(NativeWindow& edit, std::wstring_view text) {
    HWND hwnd = hwnd_of(&edit);
    if (!hwnd) return;
    const std::wstring native = (edit.style & es_multiline) ? with_crlf(text) : copy_of(text);
    SetWindowTextW(hwnd, native.c_str());
}

std::wstring Win32Backend::edit_text(const NativeWindow& edit) {
    HWND hwnd = hwnd_of(&edit);
    if (!hwnd) return {};
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(std::size_t(std::max(length, 0)) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd, text.data(), int(text.size()));
    text.resize(std::size_t(std::max(copied, 0)));
    return text;
}

void Win32Backend::edit_set_enabled(NativeWindow& edit) {
    if (HWND hwnd = hwnd_of(&edit)) EnableWindow(hwnd, edit.enabled ? TRUE : FALSE);
}

void Win32Backend::edit_set_selection(NativeWindow& edit, int start, int end) {
    if (HWND hwnd = hwnd_of(&edit)) SendMessageW(hwnd, EM_SETSEL, WPARAM(start), LPARAM(end));
}

void Win32Backend::edit_set_font(NativeWindow& edit) {
    WindowData* data = data_of(edit);
    if (!data) return;
    const FontSpec spec = Objects::instance().fonts.contains(edit.font) ? edit.font->spec : caption_font();
    HFONT font = gdi::create_hfont(spec);
    SendMessageW(data->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (data->font) DeleteObject(data->font);
    data->font = font;
}

// ---------------------------------------------------------------------------------------------
// The edit boxes' window procedure

LRESULT CALLBACK Win32Backend::edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (current) current->native_message_during_wait();
    NativeWindow* edit = record_of(hwnd);
    if (!edit || !current || !is_window(edit)) return CallWindowProcW(edit_class_proc, hwnd, msg, wparam, lparam);
    return current->handle_edit(*edit, hwnd, msg, wparam, lparam);
}

LRESULT Win32Backend::handle_edit(NativeWindow& edit, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    NativeWindow* record = &edit;
    switch (msg) {
        case WM_KEYDOWN:
            if (wparam == VK_TAB) {
                core().edit_tab(record);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wparam == L'\t') return 0;  // Tab never becomes part of the text
            break;
        case WM_SETFOCUS: {
            const LRESULT result = CallWindowProcW(edit_class_proc, hwnd, msg, wparam, lparam);
            // The core's own focus changes come back here too; the core ignores those.
            if (native_calls == 0 && is_window(record)) core().edit_focused(record);
            return result;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: {
            // The window holding the capture sees the pointer over its edit boxes too, and a press
            // there; the edit box handles the mouse as well.
            POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            ClientToScreen(hwnd, &screen);
            const Msg kind = msg == WM_MOUSEMOVE     ? Msg::mouse_move
                             : msg == WM_LBUTTONDOWN ? Msg::lbutton_down
                                                     : Msg::lbutton_up;
            core().mouse_event(record, kind, (wparam & MK_LBUTTON) ? mk_lbutton : 0, {int(screen.x), int(screen.y)});
            if (!is_window(record)) return 0;
            break;
        }
        default:
            break;
    }
    return CallWindowProcW(edit_class_proc, hwnd, msg, wparam, lparam);
}

}  // namespace Winlet::platform::win32
