// Input in the shared core, through the headless backend: the focus messages and their order, the
// exact order of a press's messages, the pointer over the desktop, and the edit-box stand-ins' own
// state. What every backend must do with keys, the mouse, the capture and edit boxes is in contract/.

#include "tests/winlet/platform/recorder.h"

namespace Winlet::platform::testing {
namespace {

using Input = Recorder;

// The second window named in each entry is the message's wparam, the other side of the move; "0"
// stands for no window. set_focus returns the window that had the focus before the call, which is
// null the first time.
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
        // This nested call runs to its end inside b's set_focus message, so b loses the focus
        // again before the outer set_focus has returned.
        set_focus(edit);
        return LResult(0);
    });
    // The result is still a, the holder when the outer call began, although the focus ends up in
    // the edit box. The active window is b, not the edit box inside it.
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
    // Activating a also raises it: the back of stacking() is the topmost window. The edit box, not
    // b, gets the kill_focus, since it held the focus.
    backend->activate(a);
    EXPECT_EQ(take(), (Log{"edit:kill_focus a", "a:set_focus edit"}));
    EXPECT_EQ(backend->stacking().back(), a);
    // With nothing active nobody has the focus, so the next window to be raised sees "0" as the
    // previous holder.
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
        // The pump delivers the paints that showing queued, and take() then drops everything
        // logged so far, so each test starts with an empty log.
        backend->pump();
        take();
    }
    WindowHandle a = nullptr, b = nullptr;
};

TEST_F(Mouse, MovesGoToTheWindowUnderThePointerInClientCoordinates) {
    backend->move_pointer(a, {10, 20});
    backend->move_pointer(b, {5, 6});
    // Without a window argument the point is in screen coordinates. Nothing lies at (0, 0), so no
    // third entry is logged.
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

// Busy work run later, as a page runs it: until it has run, the input is held, no timer fires and
// nothing is painted; then the input comes in order. A held key that starts busy work again keeps
// the input behind it held until that work has run too.
TEST_F(Mouse, BusyWorkRunLaterHoldsTheInputTicksAndPaintsUntilItHasRun) {
    using Shapes = std::vector<CursorShape>;
    backend->set_busy_later(true);
    ASSERT_TRUE(set_timer(a, 3, 10));
    backend->cursor_shapes.clear();
    on(a, Msg::key_down, [](WindowHandle, Msg, WParam key, LParam) {
        if (key == 'J') run_busy([] { log().push_back("second work"); });
        return LResult(0);
    });
    run_busy([] { log().push_back("first work"); });
    EXPECT_TRUE(backend->busy_waiting());
    EXPECT_EQ(backend->cursor_shapes, Shapes{CursorShape::busy});
    backend->key('J');
    backend->click(b, {5, 6});
    invalidate_rect(a, nullptr, true);
    backend->advance(50);
    EXPECT_EQ(backend->pump(), 0);
    EXPECT_EQ(take(), Log{}) << "something came in while the work waited";

    ASSERT_TRUE(backend->run_busy_later());
    EXPECT_EQ(take(), (Log{"first work", "a:key_down 74"}));
    EXPECT_EQ(backend->cursor_shapes, (Shapes{CursorShape::busy, CursorShape::arrow, CursorShape::busy}));
    ASSERT_TRUE(backend->run_busy_later());
    EXPECT_EQ(take(), (Log{"second work", "a:key_up 74", "b:mouse_move 0 5,6", "a:kill_focus b", "b:set_focus a",
                           "b:lbutton_down 1 5,6", "b:lbutton_up 0 5,6"}));
    EXPECT_EQ(backend->cursor_shapes,
              (Shapes{CursorShape::busy, CursorShape::arrow, CursorShape::busy, CursorShape::arrow}));
    EXPECT_FALSE(backend->run_busy_later()) << "nothing waits any more";
    EXPECT_FALSE(backend->busy_waiting());
    EXPECT_EQ(backend->pump(), 1);
    backend->advance(10);
    const Log after = take();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], "a:paint");
    EXPECT_EQ(after[1], "a:timer 3") << "the timer goes on after the work";
}

// Busy work within busy work runs too, and the arrow comes back only after the outermost: at once,
// and later.
TEST_F(Mouse, BusyWorkWithinBusyWorkKeepsTheBusyPointerUntilTheOutermostEnds) {
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "later" : "at once");
        backend->set_busy_later(later);
        backend->cursor_shapes.clear();
        std::vector<std::string> order;
        run_busy([&] {
            order.push_back("outer");
            run_busy([&] { order.push_back("inner"); });
            order.push_back("outer ends");
            EXPECT_EQ(backend->cursor_shapes, std::vector<CursorShape>{CursorShape::busy});
        });
        if (later) {
            EXPECT_TRUE(backend->run_busy_later());
        }
        EXPECT_EQ(order,
                  (std::vector<std::string>{"outer", later ? "outer ends" : "inner", later ? "inner" : "outer ends"}));
        EXPECT_EQ(backend->cursor_shapes, (std::vector<CursorShape>{CursorShape::busy, CursorShape::arrow}));
    }
}

// SetUp leaves its own messages in the log, so each test calls take() before it checks anything.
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
    // An end of -1 selects up to the end of the text, which is 5 for "hello".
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
    // Nobody had the focus, so the click first activates main, which takes it from "0", and then
    // the edit box takes it from main.
    EXPECT_EQ(take(), (Log{"main:set_focus 0", "main:kill_focus edit", "edit:set_focus main"}));
    // Characters 1 to 5 are still selected after the click, so J replaces "ello".
    backend->type(L"J");
    EXPECT_EQ(get_window_text(edit), L"hJ");  // the selection was replaced
    // Takes a position and a size, while the state reports edges: 5 + 30 = 35 and 5 + 10 = 15.
    move_window(edit, 5, 5, 30, 10, false);
    EXPECT_EQ(backend->edit_state(edit).rect, (Bounds{5, 5, 35, 15}));
    EXPECT_EQ(backend->edits_of(main), (std::vector<WindowHandle>{edit}));
    // The edit box still uses the font, so it goes first.
    destroy_window(edit);
    delete_object(font);
}

}  // namespace
}  // namespace Winlet::platform::testing
