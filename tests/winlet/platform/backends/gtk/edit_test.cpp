// Native edit boxes and the keyboard on the display: typing into a digits-only box, Tab handed to
// the edit box's procedure, and keys reaching the window (not GTK's focus navigation) while the
// window itself has the keyboard focus.

#include <gtest/gtest.h>

#include <vector>

#include "display_harness.h"

namespace Winlet::platform::gtk_test {
namespace {

std::vector<Message> edit_messages;

LResult recording_edit_proc(WindowHandle edit, Msg msg, WParam wparam, LParam lparam) {
    edit_messages.push_back({edit, msg, wparam, lparam});
    if (msg == Msg::character && wparam == WParam(vk::tab)) {
        // As the toolkit does: the Tab moves the keyboard focus back to the window.
        set_focus(get_user_data(edit) ? static_cast<WindowHandle>(get_user_data(edit)) : nullptr);
        return 0;
    }
    return default_edit_proc(edit, msg, wparam, lparam);
}

bool xdotool(const std::string& arguments) { return run_command("xdotool " + arguments).status == 0; }

TEST(GtkEdit, ADigitsOnlyBoxTakesTypedDigitsAndRefusesALetter) {
    RecordingWindow window({200, 200, 200 + 300, 200 + 120});
    WindowHandle edit = create_edit(window.handle(), {20, 20, 140, 37}, L"", es_number | es_right);
    ASSERT_NE(edit, nullptr);
    set_focus(edit);
    window.activate(edit);
    ASSERT_EQ(get_focus(), edit);

    ASSERT_TRUE(xdotool("type --delay 30 12x3"));
    run_loop_until([&] { return get_window_text(edit) == L"123"; }, 2000);
    EXPECT_EQ(get_window_text(edit), L"123");

    // The program may still set any text; the filter is for typing only.
    set_window_text(edit, L"ab7");
    EXPECT_EQ(get_window_text(edit), L"ab7");
    destroy_window(edit);
}

// The toolkit keeps the capture while the pointer hovers over its window; a click into an edit box
// must reach the window then (ending the hover and a tooltip waiting to show), and the edit box must
// still take the focus and the typing that follows.
TEST(GtkEdit, TheCaptureWindowSeesThePointerAndAClickOverAnEditBoxThatStillTakesTheFocus) {
    RecordingWindow window({220, 210, 220 + 300, 210 + 120});
    WindowHandle edit = create_edit(window.handle(), {20, 20, 140, 37}, L"", es_number);
    ASSERT_NE(edit, nullptr);
    window.activate();
    const std::string id = std::to_string(window.x11_id());
    ASSERT_TRUE(xdotool("mousemove --window " + id + " 60 60"));
    run_loop_for(50);
    set_capture(window.handle());
    window.messages.clear();

    ASSERT_TRUE(xdotool("mousemove --window " + id + " 40 28"));
    ASSERT_TRUE(run_loop_until([&] { return !window.of_kind(Msg::mouse_move).empty(); }, 2000))
        << "a move over the edit box did not reach the capture window";
    const LParam over = window.of_kind(Msg::mouse_move).back().lparam;
    EXPECT_EQ(point_x(over), 40);
    EXPECT_EQ(point_y(over), 28);

    ASSERT_TRUE(xdotool("click 1"));
    ASSERT_TRUE(run_loop_until([&] { return !window.of_kind(Msg::lbutton_up).empty(); }, 2000));
    ASSERT_EQ(window.of_kind(Msg::lbutton_down).size(), 1u);
    EXPECT_EQ(point_x(window.of_kind(Msg::lbutton_down)[0].lparam), 40);
    ASSERT_TRUE(run_loop_until([&] { return get_focus() == edit; }, 2000)) << "the click did not focus the edit box";
    release_capture();
    ASSERT_TRUE(xdotool("type --delay 20 42"));
    run_loop_until([&] { return get_window_text(edit) == L"42"; }, 2000);
    EXPECT_EQ(get_window_text(edit), L"42");

    // Without a capture the edit box's mouse messages go to no window.
    window.messages.clear();
    ASSERT_TRUE(xdotool("mousemove --window " + id + " 50 29 click 1"));
    run_loop_for(150);
    EXPECT_TRUE(window.of_kind(Msg::lbutton_down).empty());
    EXPECT_TRUE(window.of_kind(Msg::mouse_move).empty());
    destroy_window(edit);
}

TEST(GtkEdit, ADisabledBoxTakesNoTypingAndASelectionIsReplacedByIt) {
    RecordingWindow window({210, 190, 210 + 300, 190 + 120});
    WindowHandle edit = create_edit(window.handle(), {20, 20, 140, 37}, L"500", es_number);
    ASSERT_NE(edit, nullptr);
    set_focus(edit);
    window.activate(edit);

    enable_window(edit, false);
    EXPECT_FALSE(is_window_enabled(edit));
    ASSERT_TRUE(xdotool("type --delay 30 1"));
    run_loop_for(150);
    EXPECT_EQ(get_window_text(edit), L"500") << "a disabled edit box took a key";

    // Disabling took GTK's focus out of the entry; the core still has it there, so the next key
    // brings GTK's focus back.
    enable_window(edit, true);
    EXPECT_EQ(get_focus(), edit);
    set_edit_selection(edit, 1, -1);  // "00": from the second character to the end
    ASSERT_TRUE(xdotool("type --delay 30 7"));
    run_loop_until([&] { return get_window_text(edit) != L"500"; }, 2000);
    EXPECT_EQ(get_window_text(edit), L"57");
    destroy_window(edit);
}

TEST(GtkEdit, TabInAnEditBoxReachesItsProcedureAndHandsTheKeysBackToTheWindow) {
    RecordingWindow window({220, 180, 220 + 300, 180 + 150});
    WindowHandle edit = create_edit(window.handle(), {20, 20, 140, 37}, L"45", 0);
    WindowHandle other = create_edit(window.handle(), {20, 60, 140, 77}, L"", 0);
    ASSERT_TRUE(edit && other);
    EXPECT_EQ(set_window_proc(edit, recording_edit_proc), &default_edit_proc);
    set_user_data(edit, window.handle());
    edit_messages.clear();
    set_focus(edit);
    window.activate(edit);
    ASSERT_EQ(get_focus(), edit);

    ASSERT_TRUE(xdotool("key Tab"));
    ASSERT_TRUE(run_loop_until([&] { return get_focus() == window.handle(); }, 2000));
    std::vector<WParam> characters;
    for (const Message& m : edit_messages)
        if (m.msg == Msg::character) characters.push_back(m.wparam);
    EXPECT_EQ(characters, std::vector<WParam>{9});
    EXPECT_EQ(get_window_text(edit), L"45") << "the Tab character never reaches the edit box";

    // The keys now belong to the window, not to either edit box.
    window.messages.clear();
    ASSERT_TRUE(xdotool("type --delay 30 9"));
    ASSERT_TRUE(run_loop_until([&] { return !window.of_kind(Msg::key_up).empty(); }, 2000));
    EXPECT_EQ(window.of_kind(Msg::character).size(), 1u);
    EXPECT_EQ(get_window_text(edit), L"45");
    EXPECT_EQ(get_window_text(other), L"");
    destroy_window(other);
    destroy_window(edit);
}

TEST(GtkKeys, KeysReachTheWindowWithTheirCodesAndGtkNavigationStaysOut) {
    RecordingWindow window({240, 160, 240 + 300, 160 + 150});
    // An edit box that GTK's own Tab and arrow navigation would move the focus into.
    WindowHandle edit = create_edit(window.handle(), {20, 20, 140, 37}, L"", 0);
    window.activate();
    ASSERT_EQ(get_focus(), window.handle());

    struct Case {
        const char* key;
        WParam code;
        WParam character;  // 0: none
    };
    const Case cases[] = {
        {"a", 65, 'a'},        {"shift+b", 66, 'B'},    {"5", 53, '5'},    {"space", 32, ' '},
        {"Return", 13, 13},    {"Tab", 9, 9},           {"Escape", 27, 27}, {"Left", 37, 0},
        {"Up", 38, 0},         {"Right", 39, 0},        {"Down", 40, 0},
    };
    for (const Case& c : cases) {
        window.messages.clear();
        ASSERT_TRUE(xdotool(std::string("key ") + c.key));
        const bool released = run_loop_until([&] {
            for (const Message& m : window.of_kind(Msg::key_up))
                if (m.wparam == c.code) return true;
            return false;
        }, 2000);
        ASSERT_TRUE(released) << c.key;
        std::vector<WParam> downs, characters;
        for (const Message& m : window.messages) {
            if (m.msg == Msg::key_down && m.wparam != 16) downs.push_back(m.wparam);
            if (m.msg == Msg::character) characters.push_back(m.wparam);
        }
        EXPECT_EQ(downs, std::vector<WParam>{c.code}) << c.key;
        EXPECT_EQ(characters, c.character ? std::vector<WParam>{c.character} : std::vector<WParam>{}) << c.key;
        EXPECT_EQ(get_focus(), window.handle()) << c.key << " moved the keyboard focus";
    }
    EXPECT_EQ(get_window_text(edit), L"") << "no key reached the edit box";
    destroy_window(edit);
}

}  // namespace
}  // namespace Winlet::platform::gtk_test
