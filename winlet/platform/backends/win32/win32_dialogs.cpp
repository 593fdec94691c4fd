// The Win32 backend's message boxes: the yes/no question and the notice, owned by the top-level
// window of the window that asks.
#include "winlet/platform/backends/win32/win32_backend.h"

#include <string>
#include <string_view>

#include "winlet/platform/backends/win32/win32_native.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::win32 {

// ---------------------------------------------------------------------------------------------
// Message boxes

namespace {

// A message box's owner must be a top-level window.
HWND owner_window(const NativeWindow* owner) {
    const NativeWindow* top = top_of(owner);
    return top ? hwnd_of(top) : nullptr;
}

}  // namespace

void Win32Backend::message_box_yes_no(NativeWindow* owner, std::wstring_view text, std::wstring_view caption_text,
                                      std::function<void(bool)> answer) {
    const std::wstring t = copy_of(text), c = copy_of(caption_text);
    answer(MessageBoxW(owner_window(owner), t.c_str(), c.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES);
}

void Win32Backend::message_box_ok(NativeWindow* owner, std::wstring_view text, std::wstring_view caption_text,
                                  std::function<void()> closed) {
    const std::wstring t = copy_of(text), c = copy_of(caption_text);
    MessageBoxW(owner_window(owner), t.c_str(), c.c_str(), MB_OK | MB_ICONERROR);
    closed();
}

}  // namespace Winlet::platform::win32
