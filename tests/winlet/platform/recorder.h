/*
 * Turns the message traffic of the windows under test into a list of strings that a test compares
 * with what it expects. Both window procedures work the same way: they record the message, run the
 * reaction registered for that window and message, and fall back to the default procedure if there
 * is none. The log, the window names and the reactions are function-local statics, because a
 * window procedure is a plain function with no fixture object to reach. SetUp installs a fresh
 * headless backend and then empties all three. A test then creates its windows, acts on them and
 * compares the log.
 */
#pragma once
// Test helper: windows of a class whose procedure writes every message it gets into a log
// ("name:message wparam"), and can run a test's own reaction to a message first.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::testing {

// There is no default case, so a compiler can warn when Msg gains a value without a name here; at
// run time such a value is logged as "?".
inline const char* name_of(Msg msg) {
    switch (msg) {
        case Msg::destroy:
            return "destroy";
        case Msg::nc_destroy:
            return "nc_destroy";
        case Msg::move:
            return "move";
        case Msg::set_focus:
            return "set_focus";
        case Msg::kill_focus:
            return "kill_focus";
        case Msg::paint:
            return "paint";
        case Msg::close:
            return "close";
        case Msg::key_down:
            return "key_down";
        case Msg::key_up:
            return "key_up";
        case Msg::character:
            return "character";
        case Msg::timer:
            return "timer";
        case Msg::mouse_move:
            return "mouse_move";
        case Msg::lbutton_down:
            return "lbutton_down";
        case Msg::lbutton_up:
            return "lbutton_up";
        case Msg::show_window:
            return "show_window";
        case Msg::set_font:
            return "set_font";
        case Msg::quit:
            return "quit";
    }
    return "?";
}

class Recorder : public ::testing::Test {
protected:
    using Reaction = std::function<LResult(WindowHandle, Msg, WParam, LParam)>;

    void SetUp() override {
        backend = &headless::install();
        log().clear();
        reactions().clear();
        names().clear();
        // From the second test on the name is taken and the call returns false, so the result is
        // ignored. The class survives the change of backend.
        register_class({L"Recorded", &Recorder::procedure, nullptr});  // once per process
    }
    // Reactions may capture locals of the test body by reference, and those are gone by now.
    // Dropping them keeps a later message from calling into them.
    void TearDown() override {
        reactions().clear();
        log().clear();
    }

    // A hidden window of the recording class; its log name is its title.
    WindowHandle make(const std::wstring& name, std::uint32_t style = ws_overlapped_window,
                      WindowHandle parent = nullptr, Bounds rect = {100, 100, 300, 250}) {
        CreateInfo info;
        info.class_name = L"Recorded";
        info.title = name;
        info.style = style;
        info.x = rect.left;
        info.y = rect.top;
        // The default rect {100, 100, 300, 250} gives 200 by 150. For a window with a frame this
        // is the client area, and the frame is added around it.
        info.w = rect.width();
        info.h = rect.height();
        info.parent = parent;
        WindowHandle window = create_window(info);
        // The name is entered after create_window returns, so a message sent during creation would
        // be logged under "?". Each wide character is narrowed to a char, so titles should be
        // plain ASCII.
        names()[window] = std::string(name.begin(), name.end());
        return window;
    }
    // An edit box whose procedure records too, passing everything on to default_edit_proc.
    WindowHandle make_edit(const std::string& name, WindowHandle parent, std::uint32_t style,
                           Bounds rect = {10, 10, 90, 30}) {
        WindowHandle edit = create_edit(parent, rect, L"", style);
        names()[edit] = name;
        // The procedure is replaced after creation, so messages are recorded from here on.
        set_window_proc(edit, &Recorder::edit_procedure);
        return edit;
    }

    // What happens when window gets msg (before it is logged); returns the result.
    void on(WindowHandle window, Msg msg, Reaction reaction) { reactions()[{window, msg}] = std::move(reaction); }

    // The log since the last call, then cleared.
    std::vector<std::string> take() {
        std::vector<std::string> result;
        // Swapping with an empty vector hands over the entries and empties the log in one step.
        result.swap(log());
        return result;
    }

    static std::vector<std::string>& log() {
        static std::vector<std::string> entries;
        return entries;
    }
    // Entries stay when a window is destroyed, so its last messages still carry its name.
    static std::map<WindowHandle, std::string>& names() {
        static std::map<WindowHandle, std::string> table;
        return table;
    }
    // Null gives "0", as in "main:kill_focus 0" when no window takes the focus; a window that was
    // never named gives "?".
    static std::string name(WindowHandle window) {
        if (!window) return "0";
        auto found = names().find(window);
        return found == names().end() ? "?" : found->second;
    }

    headless::HeadlessBackend* backend = nullptr;

private:
    // The key is the pair of window and message, so a second call of on for the same pair replaces
    // the first reaction.
    static std::map<std::pair<WindowHandle, Msg>, Reaction>& reactions() {
        static std::map<std::pair<WindowHandle, Msg>, Reaction> table;
        return table;
    }

    static void record(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
        std::string entry = name(window) + ":" + name_of(msg);
        switch (msg) {
            // For focus messages wparam holds the handle of the other window, which is logged by
            // name because handle values differ from run to run.
            case Msg::set_focus:
            case Msg::kill_focus:
                entry += " " + name(reinterpret_cast<WindowHandle>(wparam));
                break;
            // The point is packed in lparam: wparam 1 at point 5, 6 becomes "main:lbutton_down 1
            // 5,6".
            case Msg::mouse_move:
            case Msg::lbutton_down:
            case Msg::lbutton_up:
                entry += " " + std::to_string(wparam) + " " + std::to_string(point_x(lparam)) + "," +
                         std::to_string(point_y(lparam));
                break;
            case Msg::key_down:
            case Msg::key_up:
            case Msg::character:
            case Msg::timer:
            case Msg::show_window:
                entry += " " + std::to_string(wparam);
                break;
            default:
                break;
        }
        log().push_back(entry);
    }

    // The flag is separate from the result because 0 is also a valid answer of a reaction.
    static LResult react(WindowHandle window, Msg msg, WParam wparam, LParam lparam, bool& reacted) {
        auto found = reactions().find({window, msg});
        reacted = found != reactions().end();
        if (!reacted) return 0;
        Reaction reaction = found->second;  // a copy: the reaction may replace itself
        return reaction(window, msg, wparam, lparam);
    }

    static LResult procedure(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
        // Recording comes first, so messages that a reaction sends appear in the log after the one
        // that caused them.
        record(window, msg, wparam, lparam);
        bool reacted = false;
        LResult result = react(window, msg, wparam, lparam, reacted);
        // A reaction replaces the default handling altogether; one that still wants it has to call
        // default_window_proc itself.
        return reacted ? result : default_window_proc(window, msg, wparam, lparam);
    }

    static LResult edit_procedure(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
        record(window, msg, wparam, lparam);
        bool reacted = false;
        LResult result = react(window, msg, wparam, lparam, reacted);
        return reacted ? result : default_edit_proc(window, msg, wparam, lparam);
    }
};

using Log = std::vector<std::string>;

}  // namespace Winlet::platform::testing
