// Windows in the shared core, through the headless backend: creation, the destroy sequence and its
// re-entrance, showing, minimising, the headless stand-in frame and placement, and the replacement
// of the backend. What every backend must do with them (closing, the question) is in contract/.

#include "tests/winlet/platform/recorder.h"

namespace Winlet::platform::testing {
namespace {

using Windows = Recorder;

// Creation has to be silent, since tests compare whole logs and many start right after make.
TEST_F(Windows, UnknownClassGivesNoWindowAndCreationSendsNothing) {
    CreateInfo info;
    info.class_name = L"NoSuchClass";
    EXPECT_EQ(create_window(info), nullptr);
    WindowHandle main = make(L"main");
    ASSERT_TRUE(is_window(main));
    // A message sent during creation would show up here as "?:...", because make names the window
    // afterwards.
    EXPECT_EQ(take(), Log{});
    EXPECT_FALSE(register_class({L"Recorded", default_window_proc, nullptr}));  // taken
}

// The expected order is depth first, and creation order among the windows of one parent: owned,
// popup, edit. The grandchild goes before owned, and each window gets both its messages before the
// next one starts.
TEST_F(Windows, DestroyTakesEveryWindowOfTheParentFirstEachCompletely) {
    WindowHandle main = make(L"main");
    WindowHandle owned = make(L"owned", ws_overlapped_window, main);
    WindowHandle grandchild = make(L"grandchild", ws_popup, owned);
    WindowHandle popup = make(L"popup", ws_popup, main);
    WindowHandle edit = make_edit("edit", main, 0);
    WindowHandle other = make(L"other");
    ASSERT_TRUE(destroy_window(main));
    EXPECT_EQ(take(),
              (Log{"grandchild:destroy", "grandchild:nc_destroy", "owned:destroy", "owned:nc_destroy", "popup:destroy",
                   "popup:nc_destroy", "edit:destroy", "edit:nc_destroy", "main:destroy", "main:nc_destroy"}));
    for (WindowHandle gone : {main, owned, grandchild, popup, edit})
        EXPECT_FALSE(is_window(gone));
    // A top-level window without a parent is not touched by the destruction of another.
    EXPECT_TRUE(is_window(other));
    EXPECT_FALSE(destroy_window(main));  // a dead handle does nothing
}

TEST_F(Windows, DestroyIsReentrant) {
    WindowHandle main = make(L"main");
    WindowHandle owned = make(L"owned", ws_overlapped_window, main);
    WindowHandle late = nullptr;
    // The owned window goes first, so main has not received its own destroy yet, but it already
    // counts as being destroyed.
    on(owned, Msg::nc_destroy, [&](WindowHandle, Msg, WParam, LParam) {
        EXPECT_FALSE(destroy_window(main));  // already being destroyed: nothing happens
        return LResult(0);
    });
    on(main, Msg::destroy, [&](WindowHandle self, Msg, WParam, LParam) {
        EXPECT_FALSE(destroy_window(self));
        EXPECT_TRUE(is_window(self));
        send_message(self, Msg::key_down, 65, 0);  // still reachable until it is freed
        late = make(L"late", ws_popup, self);      // made during destroy: goes before nc_destroy
        return LResult(0);
    });
    ASSERT_TRUE(destroy_window(main));
    // The nested key_down is logged between destroy and nc_destroy of main. The late popup follows
    // it, so the windows of main are looked for again after its destroy message has been handled.
    EXPECT_EQ(take(), (Log{"owned:destroy", "owned:nc_destroy", "main:destroy", "main:key_down 65", "late:destroy",
                           "late:nc_destroy", "main:nc_destroy"}));
    EXPECT_FALSE(is_window(late));
}

TEST_F(Windows, DestroyDropsFocusCaptureAndTimers) {
    WindowHandle main = make(L"main");
    show_window(main, ShowCommand::show);
    set_focus(main);
    set_capture(main);
    set_timer(main, 7, 10);
    // Drops the messages of showing and focusing, so that the final log covers the destruction
    // alone.
    take();
    destroy_window(main);
    EXPECT_EQ(get_focus(), nullptr);
    EXPECT_EQ(get_capture(), nullptr);
    // The timer has a period of 10, so if it were still alive, advancing by 100 would log
    // "main:timer 7".
    backend->advance(100);
    // The window had the focus, yet no kill_focus is expected while it is being destroyed.
    EXPECT_EQ(take(), (Log{"main:destroy", "main:nc_destroy"}));
}

TEST_F(Windows, ShowHideAndMinimiseSendTheirMessages) {
    WindowHandle main = make(L"main");
    show_window(main, ShowCommand::show);
    show_window(main, ShowCommand::show);  // no change, no message
    set_focus(main);
    take();
    show_window(main, ShowCommand::minimize);
    EXPECT_TRUE(is_iconic(main));
    // The 0 means that no other window takes the focus.
    EXPECT_EQ(take(), (Log{"main:kill_focus 0", "main:move"}));
    // Empties the queue, so that the pump after restoring counts nothing but the new paint.
    backend->pump();
    take();
    show_window(main, ShowCommand::show_normal);
    EXPECT_FALSE(is_iconic(main));
    // The move is sent directly by show_window; the paint waits for the pump, which therefore
    // returns 1.
    EXPECT_EQ(backend->pump(), 1);  // restoring repaints
    EXPECT_EQ(take(), (Log{"main:move", "main:paint"}));
    show_window(main, ShowCommand::hide);
    EXPECT_EQ(take(), (Log{"main:show_window 0"}));

    // There is no kill_focus this time: the first minimise took the focus away and show_normal did
    // not give it back.
    backend->minimize(main);  // the user's minimise gives the same messages
    EXPECT_TRUE(is_iconic(main));
    EXPECT_EQ(take(), (Log{"main:move"}));
    backend->restore(main);
    EXPECT_FALSE(is_iconic(main));
    // Restoring by the user also gives the window the focus, unlike show_normal above. No paint is
    // logged because nothing pumps here.
    EXPECT_EQ(take(), (Log{"main:move", "main:set_focus 0"}));
}

TEST_F(Windows, PopupsLeaveTheScreenWhileTheirWindowIsMinimised) {
    WindowHandle main = make(L"main");
    WindowHandle other = make(L"other");
    show_window(main, ShowCommand::show);
    show_window(other, ShowCommand::show);
    // The two popups differ in their parent: tip belongs to main and foreign to other, so
    // minimising main may affect tip alone.
    WindowHandle tip = make(L"tip", ws_popup, main, {120, 120, 180, 140});
    WindowHandle foreign = make(L"foreign", ws_popup, other, {400, 120, 460, 140});
    show_window(tip, ShowCommand::show);
    show_window(foreign, ShowCommand::show);
    auto on_screen = [&](WindowHandle window) {
        // The stack is kept in a local so that begin and end come from the same vector.
        const std::vector<WindowHandle> stack = backend->stacking();
        return std::find(stack.begin(), stack.end(), window) != stack.end();
    };
    ASSERT_TRUE(on_screen(tip));

    backend->minimize(main);  // by the user
    EXPECT_FALSE(on_screen(tip)) << "a tooltip must not stand alone on the desktop";
    EXPECT_TRUE(on_screen(foreign)) << "another window's popup stays";
    // Leaving the screen this way is temporary: tip comes back without a new show_window call.
    backend->restore(main);
    EXPECT_TRUE(on_screen(tip));

    show_window(main, ShowCommand::minimize);  // by the program
    EXPECT_FALSE(on_screen(tip));
    // A popup shown meanwhile (a tooltip delay ending, say) waits for its window too.
    WindowHandle late = make(L"late", ws_popup, main, {130, 130, 190, 150});
    show_window(late, ShowCommand::show);
    EXPECT_FALSE(on_screen(late));
    show_window(tip, ShowCommand::hide);  // hidden for good: stays hidden on restore
    // Restoring puts back the popups that are still meant to be visible: late was shown while main
    // was minimised, and tip was hidden.
    show_window(main, ShowCommand::show_normal);
    EXPECT_TRUE(on_screen(late));
    EXPECT_FALSE(on_screen(tip));
    EXPECT_TRUE(on_screen(foreign));
}

TEST_F(Windows, GeometryOfTopLevelWindowsPopupsAndEditBoxes) {
    // The rect gives a client area of 300 - 100 = 200 by 200 - 50 = 150. Its left and top are
    // where the outer frame starts, not the client area.
    WindowHandle main = make(L"main", ws_overlapped_window, nullptr, {100, 50, 300, 200});
    EXPECT_EQ(get_client_rect(main), (Bounds{0, 0, 200, 150}));
    // The frame adds a border on the left, right and bottom and the caption at the top, hence two
    // borders in the width but one caption and one border in the height.
    EXPECT_EQ(get_window_rect(main), (Bounds{100, 50, 100 + 200 + 2 * headless::frame_border,
                                             50 + 150 + headless::frame_caption + headless::frame_border}));
    Point origin{100 + headless::frame_border, 50 + headless::frame_caption};
    EXPECT_EQ(client_to_screen(main, {5, 6}), (Point{origin.x + 5, origin.y + 6}));

    // A popup has no frame, so its window rect is the rect it was given and client point 1, 2 lies
    // at 401, 302. The position is in screen coordinates although it has a parent.
    WindowHandle popup = make(L"popup", ws_popup, main, {400, 300, 450, 320});
    EXPECT_EQ(get_window_rect(popup), (Bounds{400, 300, 450, 320}));
    EXPECT_EQ(client_to_screen(popup, {1, 2}), (Point{401, 302}));

    // An edit box is placed relative to the client area of its parent, so both its corners are
    // shifted by origin.
    WindowHandle edit = make_edit("edit", main, 0, {10, 20, 60, 40});
    EXPECT_EQ(client_to_screen(edit, {0, 0}), (Point{origin.x + 10, origin.y + 20}));
    EXPECT_EQ(get_window_rect(edit), (Bounds{origin.x + 10, origin.y + 20, origin.x + 60, origin.y + 40}));

    // With no position or size set, the backend places the window itself, and the client area
    // comes out as 640 by 480.
    CreateInfo defaults;
    defaults.class_name = L"Recorded";
    WindowHandle placed = create_window(defaults);
    EXPECT_EQ(get_client_rect(placed), (Bounds{0, 0, 640, 480}));
    EXPECT_EQ(get_window_rect(placed).left, 40);
    EXPECT_EQ(screen_width(), 1920);
    backend->set_screen_size({800, 600});
    EXPECT_EQ(screen_width(), 800);
    EXPECT_EQ(screen_height(), 600);
}

TEST_F(Windows, MovingKeepsTheDrawingAndRepaintsANewSize) {
    WindowHandle main = make(L"main", ws_overlapped_window, nullptr, {0, 0, 20, 10});
    show_window(main, ShowCommand::show);
    backend->pump();
    DcHandle dc = get_dc(main);
    // The red pixel is drawn outside any paint message, so it survives only if the contents are
    // kept; a repaint would not bring it back.
    set_pixel(dc, 3, 3, rgb(255, 0, 0));
    release_dc(main, dc);
    take();
    move_window(main, 5, 5, 20, 10, false);  // moved only
    EXPECT_EQ(take(), (Log{"main:move"}));
    // Nothing is left to pump, so a mere move asks for no repaint.
    EXPECT_EQ(backend->pump(), 0);
    move_window(main, 5, 5, 30, 12, false);
    EXPECT_EQ(get_client_rect(main), (Bounds{0, 0, 30, 12}));
    // Before the repaint the old drawing is still in place, and the added area, here its last
    // pixel 29, 11, is already white.
    EXPECT_EQ(backend->pixel(main, 3, 3), rgb(255, 0, 0));
    EXPECT_EQ(backend->pixel(main, 29, 11), rgb(255, 255, 255));
    EXPECT_EQ(backend->pump(), 1);
    // The position stayed 5, 5, yet a change of size alone sends move as well.
    EXPECT_EQ(take(), (Log{"main:move", "main:paint"}));
    // The size passed is the current one, so dragging by the user gives a move and no paint.
    backend->user_move(main, {9, 9}, {30, 12});
    EXPECT_EQ(take(), (Log{"main:move"}));
    EXPECT_EQ(get_window_rect(main).left, 9);
}

TEST_F(Windows, ProcedureAndUserDataCanBeReplaced) {
    WindowHandle main = make(L"main");
    int data = 0;
    set_user_data(main, &data);
    EXPECT_EQ(get_user_data(main), &data);
    // The lambda captures nothing, so it converts to a plain WindowProc, both here and in the
    // comparison below.
    auto quiet = [](WindowHandle, Msg, WParam, LParam) -> LResult { return 42; };
    WindowProc previous = set_window_proc(main, quiet);
    EXPECT_NE(previous, nullptr);
    EXPECT_EQ(get_window_proc(main), WindowProc(quiet));
    EXPECT_EQ(send_message(main, Msg::key_down, 1, 0), 42);
    // The new procedure does not record. If the old one had still been called, "main:key_down 1"
    // would be here.
    EXPECT_EQ(take(), Log{});
    // The edit box is made with create_edit directly, because make_edit would replace the very
    // procedure that is checked.
    WindowHandle edit = create_edit(main, {0, 0, 10, 10}, L"x", 0);
    EXPECT_EQ(get_window_proc(edit), WindowProc(default_edit_proc));
}

// Windows belong to the backend that is replaced, while fonts and window classes are kept outside
// it.
TEST_F(Windows, AFreshBackendDropsTheOldWindowsButKeepsFontsAndClasses) {
    WindowHandle main = make(L"main");
    FontHandle font = create_font({"DejaVu Sans", 12});
    headless::install();
    EXPECT_FALSE(is_window(main));
    EXPECT_EQ(take(), Log{});  // no messages to the old procedures
    DcHandle screen = get_dc(nullptr);
    // The font was made before the change of backend and must still be accepted by a dc of the new
    // one.
    FontHandle previous = select_object(screen, font);
    EXPECT_NE(previous, nullptr);
    EXPECT_GT(text_extent(screen, L"W").w, 13);
    // The earlier font goes back into the dc first, so that the font is no longer in use when it
    // is deleted.
    select_object(screen, previous);
    release_dc(nullptr, screen);
    EXPECT_TRUE(delete_object(font));
    // make does not register the class, so a window here shows that the registration is still
    // there.
    EXPECT_NE(make(L"again"), nullptr);
}

// A dc may outlive its window. Drawing through it then has no effect, reading gives 0xFFFFFFFF
// instead of a colour, and it is still handed back with release_dc.
TEST_F(Windows, DcOfADestroyedWindowDrawsNothing) {
    WindowHandle main = make(L"main");
    DcHandle dc = get_dc(main);
    destroy_window(main);
    set_pixel(dc, 0, 0, 0);
    EXPECT_FALSE(rectangle(dc, 0, 0, 5, 5));
    EXPECT_EQ(get_pixel(dc, 0, 0), 0xFFFFFFFFu);
    release_dc(main, dc);
}

TEST_F(Windows, OkNoticesAreRecordedApartFromQuestions) {
    WindowHandle main = make(L"main");
    WindowHandle gone = make(L"gone");
    destroy_window(gone);
    message_box_ok(main, L"That cannot be done.", L"Packlead : Dog Action");
    message_box_ok(gone, L"Nobody owns this one.", L"Packlead");
    // This has to be an ASSERT, since the lines below index both notices.
    ASSERT_EQ(backend->notices().size(), 2u);
    EXPECT_EQ(backend->notices()[0].owner, main);
    EXPECT_EQ(backend->notices()[0].text, L"That cannot be done.");
    EXPECT_EQ(backend->notices()[0].caption, L"Packlead : Dog Action");
    // A notice for a window that no longer exists has no owner.
    EXPECT_EQ(backend->notices()[1].owner, nullptr);
    EXPECT_EQ(backend->notices()[1].text, L"Nobody owns this one.");
    EXPECT_TRUE(backend->questions().empty());
    // A question takes a callback for its answer and goes into its own list, so the count of
    // notices stays at 2.
    message_box_yes_no(main, L"Really?", L"Packlead", [](bool) {});
    EXPECT_EQ(backend->notices().size(), 2u);
    EXPECT_EQ(backend->questions().size(), 1u);
    EXPECT_EQ(backend->find_by_title(L"main"), main);
}

}  // namespace
}  // namespace Winlet::platform::testing
