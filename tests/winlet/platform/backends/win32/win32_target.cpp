// The backend contract on the Win32 backend, under Wine on a private Xvfb: the mouse is real input
// (SetCursorPos and SendInput, so USER routes it, activates and captures as it does for a user),
// keys are the messages USER gives the window with the keyboard focus (WM_KEYDOWN, WM_CHAR,
// WM_KEYUP sent to GetFocus(), as TranslateMessage would make them), the window manager's actions
// are what it does to the native window (SetForegroundWindow, SetWindowPos from another thread,
// SC_CLOSE), the question box is answered from another thread, and the native side is what USER and
// GDI say about the HWND.

#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "tests/winlet/platform/contract/contract_target.h"
#include "winlet/platform/backends/win32/win32_backend.h"
#include "winlet/platform/core/backend.h"
#include "winlet/platform/desktop.h"

namespace Winlet::platform::contract {
namespace {

// The platform's key codes are Windows' own.
static_assert(VK_TAB == vk::tab && VK_RETURN == vk::enter && VK_ESCAPE == vk::escape && VK_SPACE == vk::space);
static_assert(VK_LEFT == vk::left && VK_UP == vk::up && VK_RIGHT == vk::right && VK_DOWN == vk::down);

HWND hwnd_of(WindowHandle window) { return win32::native_handle(window); }

void send_mouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

class Win32Target final : public ContractTarget {
public:
    ~Win32Target() override {
        if (answerer.joinable()) answerer.join();
    }

    std::string install() override {
        if (!install_desktop_backend()) return desktop_failure_message();
        return "";
    }

    std::string lacks(Feature feature) const override {
        if (feature == Feature::focus_through_disabling)
            return "USER takes the keyboard focus from an edit box that is disabled, and the Win32 backend does not "
                   "give it "
                   "back when the box is enabled again (the core still has the focus there); a difference of this "
                   "backend today";
        return "";
    }

    bool run_until(const std::function<bool()>& done, unsigned timeout_ms) override {
        return run_message_loop_until(done, timeout_ms);
    }
    void stall(unsigned ms) override {
        const std::uint32_t start = tick_count();
        while (tick_count() - start < ms) {}
    }

    void wait_shown(WindowHandle window) override {
        run_until([&] { return IsWindowVisible(hwnd_of(window)) && presented_frames(window) > 0; }, 2000);
    }
    void activate(WindowHandle window, WindowHandle focus) override {
        SetForegroundWindow(hwnd_of(window));
        run_until([&] { return get_focus() == focus && GetActiveWindow() == hwnd_of(window); }, 2000);
    }
    // As the window manager does under Wine: another thread resizes the window, and the change
    // reaches the window procedure from inside the wait for the next message.
    void resize_by_user(WindowHandle window, Size client) override {
        HWND hwnd = hwnd_of(window);
        RECT frame{0, 0, client.w, client.h};
        AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
        std::thread resizer([&] {
            SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
        });
        resizer.join();
    }
    // What the close box does: the system command, which the default procedure turns into WM_CLOSE.
    void press_close_box(WindowHandle window) override { PostMessageW(hwnd_of(window), WM_SYSCOMMAND, SC_CLOSE, 0); }

    // USER gives a disabled window no input.
    void key(int vk, wchar_t character) override {
        HWND focus = GetFocus();
        if (!focus || !IsWindowEnabled(focus)) return;
        SendMessageW(focus, WM_KEYDOWN, WPARAM(vk), 1);
        if (character) SendMessageW(focus, WM_CHAR, WPARAM(character), 1);
        SendMessageW(focus, WM_KEYUP, WPARAM(vk), LPARAM(0xC0000001u));
    }
    void type(std::wstring_view text) override {
        for (wchar_t c : text) {
            HWND focus = GetFocus();
            if (focus && IsWindowEnabled(focus)) SendMessageW(focus, WM_CHAR, WPARAM(c), 1);
        }
    }
    // Each step is handled before the next comes, as a user's hand is slower than the program.
    void press(WindowHandle window, Point client) override { mouse_at(window, client, MOUSEEVENTF_LEFTDOWN); }
    void drag(WindowHandle window, Point client) override { mouse_at(window, client, 0); }
    void release(WindowHandle window, Point client) override { mouse_at(window, client, MOUSEEVENTF_LEFTUP); }
    void move_pointer(WindowHandle window, Point client) override { mouse_at(window, client, 0); }

    // Answers the box from another thread as soon as it is on the screen.
    void answer_question(WindowHandle owner, std::wstring_view caption, bool yes) override {
        if (answerer.joinable()) answerer.join();
        seen = {};
        HWND owner_hwnd = hwnd_of(owner);
        const std::wstring title(caption);
        answerer = std::thread([this, owner_hwnd, title, yes] {
            for (int i = 0; i < 500; ++i) {
                if (HWND box = FindWindowW(L"#32770", title.c_str())) {
                    seen.shown = true;
                    seen.owned_by_owner = GetWindow(box, GW_OWNER) == owner_hwnd;
                    wchar_t text[256] = {};
                    GetDlgItemTextW(box, 0xFFFF, text, 256);  // the message box's static text
                    seen.text = text;
                    PostMessageW(box, WM_COMMAND, WPARAM(yes ? IDYES : IDNO), 0);
                    return;
                }
                Sleep(10);
            }
        });
    }
    QuestionSeen question_seen() override {
        if (answerer.joinable()) answerer.join();
        return seen;
    }

    std::optional<Size> native_client_size(WindowHandle window) override {
        RECT client{};
        if (!GetClientRect(hwnd_of(window), &client)) return std::nullopt;
        return Size{int(client.right), int(client.bottom)};
    }
    std::optional<Point> native_client_origin(WindowHandle window) override {
        POINT origin{0, 0};
        if (!ClientToScreen(hwnd_of(window), &origin)) return std::nullopt;
        return Point{int(origin.x), int(origin.y)};
    }
    std::optional<bool> native_visible(WindowHandle window) override {
        return IsWindowVisible(hwnd_of(window)) != FALSE;
    }
    std::optional<bool> native_active(WindowHandle window) override { return GetActiveWindow() == hwnd_of(window); }
    std::optional<bool> natively_owned_by(WindowHandle owned, WindowHandle owner) override {
        return GetWindow(hwnd_of(owned), GW_OWNER) == hwnd_of(owner);
    }
    std::uintptr_t native_id(WindowHandle window) override { return reinterpret_cast<std::uintptr_t>(hwnd_of(window)); }
    bool native_exists(std::uintptr_t id) override { return id != 0 && IsWindow(reinterpret_cast<HWND>(id)); }
    // The screen's device context: what is on the screen at those points, whichever window shows it.
    std::optional<std::vector<ColorRef>> screen_pixels(WindowHandle window, const std::vector<Point>& client) override {
        HDC screen = GetDC(nullptr);
        std::vector<ColorRef> result;
        for (const Point p : client) {
            const Point at = client_to_screen(window, p);
            result.push_back(ColorRef(GetPixel(screen, at.x, at.y)));
        }
        ReleaseDC(nullptr, screen);
        return result;
    }
    std::optional<EditLook> edit_look(WindowHandle edit) override {
        HWND hwnd = hwnd_of(edit);
        wchar_t name[16] = {};
        GetClassNameW(hwnd, name, 16);
        if (std::wstring(name) != L"Edit") return std::nullopt;
        const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        EditLook look;
        look.right_aligned = (style & ES_RIGHT) != 0;
        look.multi_line = (style & ES_MULTILINE) != 0;
        look.read_only = (style & ES_READONLY) != 0;
        look.vertical_scroll_bar = (style & WS_VSCROLL) != 0;
        look.wraps = look.multi_line && !(style & ES_AUTOHSCROLL) && !(style & WS_HSCROLL);
        return look;
    }
    // The big icon (the small one must be there too), read back from its bitmaps.
    std::optional<std::vector<std::uint32_t>> window_icon(WindowHandle window) override {
        HWND hwnd = hwnd_of(window);
        if (!SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)) return std::vector<std::uint32_t>{};
        auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
        ICONINFO info{};
        if (!icon || !GetIconInfo(icon, &info)) return std::vector<std::uint32_t>{};
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        const int w = bitmap.bmWidth, h = bitmap.bmHeight;
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof(format.bmiHeader);
        format.bmiHeader.biWidth = w;
        format.bmiHeader.biHeight = -h;  // top row first
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        std::vector<std::uint32_t> colour(std::size_t(w) * std::size_t(h)), mask(colour.size());
        HDC dc = GetDC(nullptr);
        GetDIBits(dc, info.hbmColor, 0, UINT(h), colour.data(), &format, DIB_RGB_COLORS);
        GetDIBits(dc, info.hbmMask, 0, UINT(h), mask.data(), &format, DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        std::vector<std::uint32_t> result(colour.size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            const bool transparent = (mask[i] & 0xFFFFFF) != 0 || (colour[i] >> 24) == 0;
            result[i] = transparent ? 0 : 0xFF000000u | (colour[i] & 0xFFFFFF);
        }
        return result;
    }
    // One pointer shape for the whole program: the cursor USER shows.
    std::optional<CursorShape> cursor_over(WindowHandle) override {
        HCURSOR cursor = GetCursor();
        if (cursor == LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT))) return CursorShape::busy;
        if (cursor == LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW))) return CursorShape::arrow;
        return std::nullopt;
    }
    Size default_client_size() override {
        return {GetSystemMetrics(SM_CXSCREEN) * 3 / 4, GetSystemMetrics(SM_CYSCREEN) * 3 / 4};
    }
    Size native_screen_size() override { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

private:
    void mouse_at(WindowHandle window, Point client, DWORD buttons) {
        const Point at = client_to_screen(window, client);
        SetCursorPos(at.x, at.y);
        send_mouse(MOUSEEVENTF_MOVE | buttons);  // a move of nothing: the event at the cursor
        run_for(30);
    }

    QuestionSeen seen;
    std::thread answerer;
};

std::unique_ptr<ContractTarget> make_win32_target() { return std::make_unique<Win32Target>(); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Win32, BackendContract, ::testing::Values(TargetKind{"win32", &make_win32_target}), kind_name);

}  // namespace Winlet::platform::contract
