#pragma once
// The backend contract suite (contract_test.cpp) runs the same cases on every window backend. What
// differs between backends is only how a case acts as the user and the window manager would, and how
// it looks at the native side; that is a ContractTarget. Each test program that has a backend makes
// one target for it and instantiates the suite with it:
//
//   headless  tests/winlet/platform/contract/headless_target.cpp   (test-winlet-platform, every build)
//   GTK       tests/winlet/platform/backends/gtk/gtk_target.cpp     (test-winlet-gtk, on Xvfb)
//   Win32     tests/winlet/platform/backends/win32/win32_target.cpp (test-winlet-win32, under Wine)
//   web       tests/winlet/platform/backends/web/web_target.cpp     (test-winlet-web, in headless Chromium)
//
// To add a backend: write a class derived from ContractTarget beside the backend's own tests, compile
// contract_test.cpp into that test program, and add
//
//   INSTANTIATE_TEST_SUITE_P(Name, BackendContract, ::testing::Values(TargetKind{"name", &make_name_target}),
//                            kind_name);
//
// where make_name_target returns a new target. Every action must go through the backend's native
// input path (synthesised native events or messages, or the headless backend's entry points), never
// through the core's entry points or the platform calls the case is checking. A query the backend
// cannot answer returns std::nullopt; a whole kind of case it cannot have is named by lacks(), with
// the reason, and those cases are skipped with that reason (never passed without checking).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "winlet/platform/platform.h"

namespace Winlet::platform::contract {

// Kinds of case that need something a backend may not have.
enum class Feature {
    screen,          // a screen whose pixels can be read (screen_pixels)
    window_manager,  // a window manager that knows owners (natively_owned_by)
    icon,            // a place where a window's icon is shown (window_icon)
    // move_window giving a window without a sizing border a new native size
    resizing_fixed_frames,
    // the native keyboard focus staying with an edit box that is disabled and enabled again
    focus_through_disabling,
};

// How the native widget of an edit box is set up.
struct EditLook {
    bool right_aligned = false;
    bool multi_line = false;
    bool read_only = false;
    bool vertical_scroll_bar = false;
    bool wraps = false;  // long lines wrap instead of scrolling sideways
};

// What the target saw of the last question box it answered.
struct QuestionSeen {
    bool shown = false;           // the box appeared and was answered
    bool owned_by_owner = false;  // natively owned by (modal over) the window it was asked for
    std::wstring text;            // its text as shown
};

class ContractTarget {
public:
    virtual ~ContractTarget() = default;

    // Installs a fresh backend of this kind. Returns "" or why it could not.
    virtual std::string install() = 0;
    // "" if the backend can do cases of this kind, else why not.
    virtual std::string lacks(Feature) const { return ""; }

    // --- Time and the message loop ----------------------------------------------------------
    // Runs the program's message loop until done() is true (checked every few ms of the backend's
    // clock) or timeout_ms have passed; true if done() became true.
    virtual bool run_until(const std::function<bool()>& done, unsigned timeout_ms) = 0;
    void run_for(unsigned ms) {
        run_until([] { return false; }, ms);
    }
    // The program is busy for ms without returning to its message loop.
    virtual void stall(unsigned ms) = 0;

    // --- The window manager -----------------------------------------------------------------
    // After show_window: waits until the window is on the screen and its first frame shown.
    virtual void wait_shown(WindowHandle window) = 0;
    // The user activates the top-level window; waits until the keyboard focus is on focus.
    virtual void activate(WindowHandle window, WindowHandle focus) = 0;
    // The user (through the window manager) resizes the window to this client size.
    virtual void resize_by_user(WindowHandle window, Size client) = 0;
    // The user clicks the window's close box.
    virtual void press_close_box(WindowHandle window) = 0;

    // --- The user's keyboard and mouse -------------------------------------------------------
    // A key pressed and released where the keyboard focus is: its virtual-key code and, if it
    // makes one, its character (an upper-case letter is typed with shift).
    virtual void key(int vk, wchar_t character) = 0;
    // Types the text (digits, letters, blanks) where the keyboard focus is.
    virtual void type(std::wstring_view text) = 0;
    // The left button pressed, the pointer moved with it down, the button released, at client
    // points of window (which may lie outside it). move_pointer without the button.
    virtual void press(WindowHandle window, Point client) = 0;
    virtual void drag(WindowHandle window, Point client) = 0;
    virtual void release(WindowHandle window, Point client) = 0;
    virtual void move_pointer(WindowHandle window, Point client) = 0;

    // --- The question box --------------------------------------------------------------------
    // Makes the user answer the next yes/no question with this caption, asked for owner;
    // question_seen tells afterwards what was shown.
    virtual void answer_question(WindowHandle owner, std::wstring_view caption, bool yes) = 0;
    virtual QuestionSeen question_seen() = 0;

    // --- The native side ---------------------------------------------------------------------
    // The client area of a top-level window or popup as the native window has it: its size and
    // where its origin is on the screen.
    virtual std::optional<Size> native_client_size(WindowHandle window) = 0;
    virtual std::optional<Point> native_client_origin(WindowHandle window) = 0;
    virtual std::optional<bool> native_visible(WindowHandle window) = 0;
    // The window manager's active window is this one.
    virtual std::optional<bool> native_active(WindowHandle window) = 0;
    virtual std::optional<bool> natively_owned_by(WindowHandle owned, WindowHandle owner) = 0;
    // The native window of the handle still exists (by an id taken from it while it was alive).
    virtual std::uintptr_t native_id(WindowHandle window) = 0;
    virtual bool native_exists(std::uintptr_t id) = 0;
    // What the screen shows at client points of the window, once the frames in hand have been shown.
    virtual std::optional<std::vector<ColorRef>> screen_pixels(WindowHandle window,
                                                               const std::vector<Point>& client) = 0;
    virtual std::optional<EditLook> edit_look(WindowHandle edit) = 0;
    // The 32 x 32 icon the window shows, as 0xAARRGGBB (alpha 0: transparent).
    virtual std::optional<std::vector<std::uint32_t>> window_icon(WindowHandle window) = 0;
    // The pointer shape shown over the window.
    virtual std::optional<CursorShape> cursor_over(WindowHandle window) = 0;
    // The client size a window made with cw_usedefault gets, and the screen's size.
    virtual Size default_client_size() = 0;
    virtual Size native_screen_size() = 0;
};

// A backend for the suite: its name (in the cases' names) and how to make its target.
struct TargetKind {
    const char* name;
    std::unique_ptr<ContractTarget> (*make)();
};
inline void PrintTo(const TargetKind& kind, std::ostream* out) { *out << kind.name; }
inline std::string kind_name(const ::testing::TestParamInfo<TargetKind>& info) { return info.param.name; }

// The suite: a fresh backend from the target per case.
class BackendContract : public ::testing::TestWithParam<TargetKind> {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<ContractTarget> target;
};

// The message loop of a desktop backend, for targets: runs get_message / dispatch_message until done
// or the timeout, with a 5 ms timer on a window of its own to look at done().
bool run_message_loop_until(const std::function<bool()>& done, unsigned timeout_ms);

}  // namespace Winlet::platform::contract
