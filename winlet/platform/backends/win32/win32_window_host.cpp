// The Win32 backend's windows: making and ending the native side of top-level windows, popups and
// edit boxes, showing, raising, moving and presenting them, capture and focus. The window procedures
// that turn USER's messages into the core's events are in win32_input.cpp.
#include "winlet/platform/backends/win32/win32_backend.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "winlet/platform/backends/win32/win32_native.h"
#include "winlet/platform/core/objects.h"
#include "winlet/platform/core/window_core.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::win32 {

namespace {

// A native icon from an icon's image (premultiplied alpha): a 32-bpp colour bitmap with straight
// alpha, and a mask that is set where the picture is transparent.
HICON make_icon(const Image& picture) {
    const int w = picture.width(), h = picture.height();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour || !bits) return nullptr;
    const int mask_stride = (w + 15) / 16 * 2;  // monochrome rows are whole 16-bit words
    std::vector<unsigned char> mask_bits(std::size_t(mask_stride) * std::size_t(h), 0);
    auto* out = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = picture.row(y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            std::uint32_t straight = 0;
            if (a != 0) {
                auto un = [&](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
                straight = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
            } else {
                mask_bits[std::size_t(y) * std::size_t(mask_stride) + std::size_t(x / 8)] |=
                    static_cast<unsigned char>(0x80 >> (x % 8));
            }
            out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = straight;
        }
    }
    GdiFlush();
    HBITMAP mask = CreateBitmap(w, h, 1, 1, mask_bits.data());
    ICONINFO icon_info{};
    icon_info.fIcon = TRUE;
    icon_info.hbmMask = mask;
    icon_info.hbmColor = colour;
    HICON icon = mask ? CreateIconIndirect(&icon_info) : nullptr;
    if (mask) DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Windows

void Win32Backend::create_native(NativeWindow& window) {
    NativeCall call(*this);
    if (window.kind == WindowKind::edit) {
        create_edit_box(window);
        return;
    }
    auto data = std::make_unique<WindowData>();
    const bool popup = window.kind == WindowKind::popup;
    DWORD style = popup ? WS_POPUP : (window.style & ~(WS_VISIBLE | WS_CHILD | WS_POPUP));
    style |= WS_CLIPCHILDREN;  // the backing store is never drawn over the edit boxes
    const DWORD ex_style = popup ? (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW) : 0;
    HWND owner = hwnd_of(window.parent);
    int x = window.position.x, y = window.position.y, w = window.client.w, h = window.client.h;
    if (popup) {
        if (window.default_position) window.position = {0, 0}, x = 0, y = 0;
    } else {
        // A default size is a client area of three quarters of the screen, as on the other
        // backends; CW_USEDEFAULT would make the frame that size and leave a smaller client area.
        if (window.default_size) window.client = default_client_size();
        // The record has the client size; the window is made with the frame around it.
        const Size outer = frame_size(style, ex_style, window.client);
        w = outer.w;
        h = outer.h;
        if (window.default_position) x = CW_USEDEFAULT, y = 0;
    }
    HWND hwnd = CreateWindowExW(ex_style, popup ? popup_class_name : top_level_class_name, window.text.c_str(), style,
                                x, y, w, h, owner, nullptr, instance, nullptr);
    if (!hwnd) fail("cannot make a window");
    data->hwnd = hwnd;
    if (!popup) {
        // USER adds styles of its own to a top-level window (WS_CLIPSIBLINGS, WS_EX_WINDOWEDGE, a
        // caption to an overlapped one): if they change the frame, the size is put right with the
        // styles the window has.
        if (!(client_size(hwnd) == window.client)) {
            const Size outer = frame_of(hwnd, window.client);
            SetWindowPos(hwnd, nullptr, 0, 0, outer.w, outer.h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // What the system chose or allowed.
        RECT frame, client;
        GetWindowRect(hwnd, &frame);
        GetClientRect(hwnd, &client);
        if (window.default_position) window.position = {int(frame.left), int(frame.top)};
        window.client = {int(client.right), int(client.bottom)};
        if (const Image* picture = icon_image(window.icon)) {
            data->icon = make_icon(*picture);
            if (data->icon) {
                SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(data->icon));
                SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(data->icon));
            }
        }
    }
    window.native = std::move(data);
    // Only now does the window procedure know the window: nothing USER sent during the creation
    // reached the core.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&window));
}

void Win32Backend::destroy_native(NativeWindow& window) {
    NativeCall call(*this);
    if (HWND hwnd = hwnd_of(&window); hwnd && GetCapture() == hwnd) ReleaseCapture();
    // WindowData's destructor takes the window from the window procedure, then destroys it.
    window.native.reset();
}

void Win32Backend::set_visible(NativeWindow& window, bool visible) {
    NativeCall call(*this);
    HWND hwnd = hwnd_of(&window);
    if (!hwnd) return;
    if (!visible) {
        ShowWindow(hwnd, SW_HIDE);
        return;
    }
    switch (window.kind) {
        case WindowKind::edit:
            ShowWindow(hwnd, SW_SHOW);
            break;
        case WindowKind::popup:
            ShowWindow(hwnd, SW_SHOWNOACTIVATE);
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            break;
        case WindowKind::top_level:
            ShowWindow(hwnd, window.iconic ? SW_SHOWMINIMIZED : SW_SHOW);
            break;
    }
}

void Win32Backend::set_iconic(NativeWindow& window, bool iconic) {
    NativeCall call(*this);
    HWND hwnd = hwnd_of(&window);
    if (!hwnd || window.kind != WindowKind::top_level || !window.visible) return;
    ShowWindow(hwnd, iconic ? SW_MINIMIZE : SW_RESTORE);
}

void Win32Backend::raise(NativeWindow& window) {
    NativeCall call(*this);
    HWND hwnd = hwnd_of(&window);
    if (!hwnd) return;
    if (window.kind == WindowKind::popup) {
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    BringWindowToTop(hwnd);
    SetForegroundWindow(hwnd);
}

void Win32Backend::move_native(NativeWindow& window) {
    NativeCall call(*this);
    HWND hwnd = hwnd_of(&window);
    if (!hwnd) return;
    switch (window.kind) {
        case WindowKind::edit:
            MoveWindow(hwnd, window.position.x, window.position.y, window.client.w, window.client.h, TRUE);
            return;
        case WindowKind::popup:
            SetWindowPos(hwnd, nullptr, window.position.x, window.position.y, window.client.w, window.client.h,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        case WindowKind::top_level: {
            // Only what differs is changed, so that a move with the geometry the window has already
            // (the record's after a resize by the window manager, say) sends no request to the window
            // manager that could cross a resize it is making. A minimised window's rectangles are its
            // icon's, so it is always given the whole geometry.
            const bool iconic = IsIconic(hwnd) != FALSE;
            RECT frame;
            GetWindowRect(hwnd, &frame);
            UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
            if (!iconic && frame.left == window.position.x && frame.top == window.position.y) flags |= SWP_NOMOVE;
            if (!iconic && client_size(hwnd) == window.client) flags |= SWP_NOSIZE;
            if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE)) return;
            const Size outer = frame_of(hwnd, window.client);
            SetWindowPos(hwnd, nullptr, window.position.x, window.position.y, outer.w, outer.h, flags);
            // The system may not give the size asked for (a window is never narrower than its caption's
            // buttons): the record learns what it got once this call is over.
            PostMessageW(hwnd, wm_recheck_geometry, 0, 0);
            return;
        }
    }
}

Bounds Win32Backend::frame_rect(const NativeWindow& window) {
    RECT r{};
    if (HWND hwnd = hwnd_of(&window)) GetWindowRect(hwnd, &r);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

Point Win32Backend::client_origin(const NativeWindow& window) {
    POINT p{0, 0};
    if (HWND hwnd = hwnd_of(&window)) ClientToScreen(hwnd, &p);
    return {int(p.x), int(p.y)};
}

void Win32Backend::set_title(NativeWindow& window) {
    if (HWND hwnd = hwnd_of(&window)) SetWindowTextW(hwnd, window.text.c_str());
}

void Win32Backend::blit(const NativeWindow& window, HDC hdc, const RECT& area) {
    const Image* image = window.backing.get();
    if (!image) return;
    const LONG left = std::max<LONG>(area.left, 0), top = std::max<LONG>(area.top, 0);
    const LONG right = std::min<LONG>(area.right, image->width()),
               bottom = std::min<LONG>(area.bottom, image->height());
    if (right <= left || bottom <= top) return;
    // The rows of the area as a DIB of their own: top-down, as wide as the image.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image->width();
    info.bmiHeader.biHeight = -(bottom - top);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(hdc, left, top, DWORD(right - left), DWORD(bottom - top), left, 0, 0, UINT(bottom - top),
                      image->row(int(top)), &info, DIB_RGB_COLORS);
}

namespace {

// The screen shows a new picture at most once a frame; a program that paints a thousand times a
// second (the animation at its fastest) has its changes gathered and copied once a frame, as the
// GTK backend does, instead of one copy of the window for every paint.
constexpr std::chrono::milliseconds frame_interval{16};

}  // namespace

void Win32Backend::present(NativeWindow& window, std::span<const Bounds> areas) {
    HWND hwnd = hwnd_of(&window);
    WindowData* data = data_of(window);
    if (!hwnd || !data || window.kind == WindowKind::edit || !IsWindowVisible(hwnd) || IsIconic(hwnd)) return;
    for (const Bounds& area : areas)
        data->gathered.add(area);
    const auto since_copy = std::chrono::steady_clock::now() - data->last_copy;
    if (since_copy >= frame_interval) {
        present_gathered(window, hwnd);
    } else if (!data->copy_timer_set) {
        // The rest of the frame's changes are copied when the frame is over, if no later present
        // has copied them by then.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(frame_interval - since_copy);
        data->copy_timer_set = SetTimer(hwnd, copy_timer_id, UINT(std::max<long long>(wait.count(), 1)), nullptr) != 0;
        if (!data->copy_timer_set) present_gathered(window, hwnd);
    }
}

void Win32Backend::present_gathered(NativeWindow& window, HWND hwnd) {
    WindowData* data = data_of(window);
    if (!data) return;
    if (data->copy_timer_set) {
        KillTimer(hwnd, copy_timer_id);
        data->copy_timer_set = false;
    }
    data->last_copy = std::chrono::steady_clock::now();
    const std::vector<Bounds> areas = data->gathered.take();
    if (areas.empty() || !IsWindowVisible(hwnd) || IsIconic(hwnd)) return;
    HDC hdc = GetDC(hwnd);
    if (!hdc) return;
    for (const Bounds& area : areas)
        blit(window, hdc, RECT{area.left, area.top, area.right, area.bottom});
    ReleaseDC(hwnd, hdc);
    ++data->frames;
}

// ---------------------------------------------------------------------------------------------
// Capture and focus

void Win32Backend::set_native_capture(NativeWindow* window) {
    HWND hwnd = hwnd_of(window);
    if (hwnd) {
        if (GetCapture() != hwnd) SetCapture(hwnd);
    } else if (GetCapture() && record_of(GetCapture())) {
        ReleaseCapture();
    }
}

void Win32Backend::set_native_focus(NativeWindow& window) {
    const NativeWindow* top = top_of(&window);
    // Popups never take the keyboard.
    if (!top || top->kind == WindowKind::popup) return;
    HWND hwnd = hwnd_of(&window);
    if (!hwnd || GetFocus() == hwnd) return;
    NativeCall call(*this);
    // Focusing a window of the program activates its top-level window, as on the desktop.
    SetFocus(hwnd);
}

}  // namespace Winlet::platform::win32
