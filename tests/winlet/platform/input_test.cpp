// Input in the shared core, through the headless backend: the focus messages and their order, the
// exact order of a press's messages, the pointer over the desktop, and the edit-box stand-ins' own
// state. What every backend must do with keys, the mouse, the capture and edit boxes is in contract/.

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
    EXPECT_EQ(take(),
              (Log{"b:mouse_move 0 10,10", "a:kill_focus b", "b:set_focus a", "b:lbutton_down 1 10,10",
                   "b:mouse_move 1 " + std::to_string(inside_a.x - b_origin.x) + ",30",
                   "b:lbutton_up 0 " + std::to_string(inside_a.x - b_origin.x) + ",30", "a:mouse_move 0 20,30"}));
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
