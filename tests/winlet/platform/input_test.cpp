// Input through the headless backend: focus, the mouse with implicit and explicit capture, keys,
// and the edit-box stand-ins.

#include "tests/winlet/platform/recorder.h"

namespace Winlet::platform::testing {
namespace {

using Input = Recorder;

TEST_F(Input, SetFocusSendsKillThenSetAndFollowsReentrantMoves) {
    WindowHandle a = make(L"a");
    WindowHandle b = make(L"b");
    WindowHandle edit = make_edit("edit", b, 0);
    EXPECT_EQ(set_focus(a), nullptr);
    EXPECT_EQ(take(), (Log{"a:set_focus 0"}));
    EXPECT_EQ(set_focus(a), a);  // already there: nothing
    EXPECT_EQ(take(), Log{});
    // b hands the focus on to its edit box while it gets it, as the toolkit does.
    on(b, Msg::set_focus, [&](WindowHandle, Msg, WParam, LParam) {
        set_focus(edit);
        return LResult(0);
    });
    EXPECT_EQ(set_focus(b), a);
    EXPECT_EQ(get_focus(), edit);
    EXPECT_EQ(take(), (Log{"a:kill_focus b", "b:set_focus a", "b:kill_focus edit", "edit:set_focus b"}));
    EXPECT_EQ(backend->active_window(), b);
    EXPECT_TRUE(backend->edit_state(edit).focused);
}

TEST_F(Input, ActivationMovesTheFocusUnlessItIsAlreadyInTheWindow) {
    WindowHandle a = make(L"a");
    WindowHandle b = make(L"b");
    WindowHandle edit = make_edit("edit", b, 0);
    show_window(a, ShowCommand::show);
    show_window(b, ShowCommand::show);
    set_focus(edit);
    take();
    backend->activate(b);  // the focus is in b's edit box already
    EXPECT_EQ(take(), Log{});
    backend->activate(a);
    EXPECT_EQ(take(), (Log{"edit:kill_focus a", "a:set_focus edit"}));
    EXPECT_EQ(backend->stacking().back(), a);
    backend->deactivate();
    EXPECT_EQ(take(), (Log{"a:kill_focus 0"}));
    EXPECT_EQ(get_focus(), nullptr);
    bring_window_to_top(b);
    EXPECT_EQ(take(), (Log{"b:set_focus 0"}));
    EXPECT_EQ(backend->stacking().back(), b);
}

// Two visible windows side by side, a at (100, 100) and b at (400, 100), each 200 x 150; a has the
// focus.
class Mouse : public Recorder {
protected:
    void SetUp() override {
        Recorder::SetUp();
        a = make(L"a", ws_overlapped_window, nullptr, {100, 100, 300, 250});
        b = make(L"b", ws_overlapped_window, nullptr, {400, 100, 600, 250});
        show_window(a, ShowCommand::show);
        show_window(b, ShowCommand::show);
        set_focus(a);
        backend->pump();
        take();
    }
    WindowHandle a = nullptr, b = nullptr;
};

TEST_F(Mouse, MovesGoToTheWindowUnderThePointerInClientCoordinates) {
    backend->move_pointer(a, {10, 20});
    backend->move_pointer(b, {5, 6});
    backend->move_pointer({0, 0});  // the desktop: nobody
    EXPECT_EQ(take(), (Log{"a:mouse_move 0 10,20", "b:mouse_move 0 5,6"}));
}

TEST_F(Mouse, APressActivatesAndGrabsUntilTheRelease) {
    backend->move_pointer(b, {10, 10});
    backend->press();
    Point b_origin = client_to_screen(b, {0, 0});
    Point inside_a = client_to_screen(a, {20, 30});
    backend->move_pointer(inside_a);  // dragged over a: b keeps getting the pointer
    backend->release();
    backend->move_pointer(inside_a);
    EXPECT_EQ(take(), (Log{"b:mouse_move 0 10,10", "a:kill_focus b", "b:set_focus a", "b:lbutton_down 1 10,10",
                           "b:mouse_move 1 " + std::to_string(inside_a.x - b_origin.x) + ",30",
                           "b:lbutton_up 0 " + std::to_string(inside_a.x - b_origin.x) + ",30", "a:mouse_move 0 20,30"}));
}

TEST_F(Mouse, CaptureTakesEveryMouseMessageWithNegativeCoordinates) {
    EXPECT_EQ(set_capture(b), nullptr);
    EXPECT_EQ(get_capture(), b);
    backend->move_pointer(a, {10, 20});
    backend->press();
    backend->release();
    Point p = client_to_screen(a, {10, 20});
    Point origin = client_to_screen(b, {0, 0});
    std::string at = std::to_string(p.x - origin.x) + "," + std::to_string(p.y - origin.y);
    EXPECT_LT(p.x - origin.x, 0);
    EXPECT_EQ(take(), (Log{"b:mouse_move 0 " + at, "b:lbutton_down 1 " + at, "b:lbutton_up 0 " + at}));
    release_capture();
    backend->move_pointer(a, {1, 1});
    EXPECT_EQ(take(), (Log{"a:mouse_move 0 1,1"}));
}

TEST_F(Mouse, PopupsLieAboveTheirWindowAndDoNotTakeTheFocus) {
    Point p = client_to_screen(a, {50, 50});
    WindowHandle popup = make(L"popup", ws_popup, a, {p.x, p.y, p.x + 30, p.y + 20});
    show_window(popup, ShowCommand::show);
    backend->pump();
    take();
    backend->click(a, {55, 55});
    EXPECT_EQ(take(), (Log{"popup:mouse_move 0 5,5", "popup:lbutton_down 1 5,5", "popup:lbutton_up 0 5,5"}));
    EXPECT_EQ(get_focus(), a);
    EXPECT_EQ(backend->popups_of(a), (std::vector<WindowHandle>{popup}));
}

TEST_F(Mouse, KeysGoToTheFocusedWindow) {
    backend->key(vk::enter, L'\r');
    set_focus(b);
    take();
    backend->key('A', L'a');
    EXPECT_EQ(take(), (Log{"b:key_down 65", "b:character 97", "b:key_up 65"}));
}

class Edits : public Recorder {
protected:
    void SetUp() override {
        Recorder::SetUp();
        main = make(L"main");
        show_window(main, ShowCommand::show);
        backend->pump();
    }
    WindowHandle main = nullptr;
};

TEST_F(Edits, TypingHonoursDigitsOnlyReadOnlyAndDisabled) {
    struct Case {
        std::uint32_t style;
        bool enabled;
        const wchar_t* typed;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, true, L"a1 b", L"a1 b"},
        {es_number, true, L"12a3-", L"123"},
        {es_number | es_right, true, L"42\b7", L"47"},
        {es_multiline | es_readonly | ws_vscroll, true, L"xyz", L""},
        {0, false, L"abc", L""},
    };
    for (const Case& c : cases) {
        WindowHandle edit = make_edit("edit", main, c.style);
        enable_window(edit, c.enabled);
        EXPECT_EQ(is_window_enabled(edit), c.enabled);
        set_focus(edit);
        take();
        backend->type(c.typed);
        EXPECT_EQ(get_window_text(edit), c.text) << c.typed;
        EXPECT_EQ(take(), Log{});  // the edit box handles characters itself
        destroy_window(edit);
        take();
    }
}

TEST_F(Edits, TabReachesTheEditProcedureAndNeverTheText) {
    WindowHandle edit = make_edit("edit", main, 0);
    set_focus(edit);
    take();
    backend->key(vk::tab, L'\t');
    backend->key('B', L'b');
    EXPECT_EQ(take(), (Log{"edit:character 9"}));  // key down and up stay inside the edit box
    EXPECT_EQ(get_window_text(edit), L"b");
    // Unsubclassed, Tab goes to default_edit_proc, which drops it.
    set_window_proc(edit, default_edit_proc);
    backend->character(L'\t');
    EXPECT_EQ(get_window_text(edit), L"b");
}

TEST_F(Edits, TextSelectionFontAndClickFocus) {
    WindowHandle edit = make_edit("edit", main, es_right, {10, 10, 60, 30});
    set_window_text(edit, L"hello");
    EXPECT_EQ(get_window_text(edit), L"hello");
    set_edit_selection(edit, 1, -1);
    headless::EditState state = backend->edit_state(edit);
    EXPECT_EQ(state.selection_start, 1);
    EXPECT_EQ(state.selection_end, 5);
    EXPECT_EQ(state.rect, (Bounds{10, 10, 60, 30}));
    FontHandle font = create_font({"DejaVu Sans", 9});
    send_message(edit, Msg::set_font, WParam(font), 1);
    EXPECT_EQ(backend->edit_state(edit).font, font);
    take();
    backend->click(main, {20, 20});  // on the edit box: it takes the focus, no mouse messages
    EXPECT_EQ(take(), (Log{"main:set_focus 0", "main:kill_focus edit", "edit:set_focus main"}));
    backend->type(L"J");
    EXPECT_EQ(get_window_text(edit), L"hJ");  // the selection was replaced
    move_window(edit, 5, 5, 30, 10, false);
    EXPECT_EQ(backend->edit_state(edit).rect, (Bounds{5, 5, 35, 15}));
    EXPECT_EQ(backend->edits_of(main), (std::vector<WindowHandle>{edit}));
    destroy_window(edit);
    delete_object(font);
}

}  // namespace
}  // namespace Winlet::platform::testing
