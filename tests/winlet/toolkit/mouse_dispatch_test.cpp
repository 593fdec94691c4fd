// Mouse dispatch through real pointer messages: the capture chain, drags out and back, strict
// containment, overlapping children and back-buffer coordinates.

#include "toolkit_fixture.h"

namespace toolkit_test {
namespace {

// The journals show press, release, drag and hover with the control's name and the point it was
// given.
class MouseDispatchTest : public ToolkitTest {
protected:
    // A window with a panel at (20, 20, 200, 120) holding a button at (40, 40, 60, 30), and a
    // second control beside the panel.
    TestWindow& open_nested() {
        return open([](TestWindow& w) {
            Probe* panel = w.add("panel", Rect{20, 20, 200, 120});
            w.add("button", Rect{40, 40, 60, 30}, panel);
            w.add("other", Rect{240, 20, 40, 40});
        });
    }
    // Without a button held down the same move is a hover, as in the last test.
    void drag_to(TestWindow& w, int x, int y) { backend->move_pointer(w.handle(), pf::Point{x, y}); }
    void press_at(TestWindow& w, int x, int y) {
        // The press happens wherever the pointer is, so it is moved first. That move logs hover
        // entries, which without_hover takes out.
        backend->move_pointer(w.handle(), pf::Point{x, y});
        backend->press();
    }
};

TEST_F(MouseDispatchTest, PressReachesThePathDeepestFirstAndBuildsTheCaptureChain) {
    TestWindow& w = open_nested();
    press_at(w, 50, 50);
    EXPECT_EQ(without_hover(w.journal), (Journal{"button press 50,50", "panel press 50,50", "window press 50,50"}));
    // The chain is stored link by link: the window points to the panel and the panel to the
    // button, so later events can follow it down.
    EXPECT_EQ(w.captured_child, w.probe("panel"));
    EXPECT_EQ(w.probe("panel")->captured_child, w.probe("button"));

    w.journal.clear();
    backend->release();
    // Unlike the press, the release goes to the button alone; afterwards both links are cleared.
    EXPECT_EQ(without_hover(w.journal), (Journal{"button release 50,50"}));
    EXPECT_EQ(w.captured_child, nullptr);
    EXPECT_EQ(w.probe("panel")->captured_child, nullptr);
}

TEST_F(MouseDispatchTest, DragOutAndBackThenReleaseInsideDeliversTheRelease) {
    TestWindow& w = open_nested();
    press_at(w, 50, 50);
    w.journal.clear();
    drag_to(w, 150, 100);  // inside the panel, outside the button
    drag_to(w, 255, 30);   // over the other control
    drag_to(w, 60, 45);    // back inside
    backend->release();
    // While the chain stands, the button gets all the moves, even over the other control, which
    // logs nothing. The release counts because 60, 45 is inside the button again.
    EXPECT_EQ(w.journal,
              (Journal{"button drag 150,100", "button drag 255,30", "button drag 60,45", "button release 60,45"}));
}

TEST_F(MouseDispatchTest, ReleaseOutsideDeliversNoReleaseAndStillEndsTheChain) {
    TestWindow& w = open_nested();
    press_at(w, 50, 50);
    drag_to(w, 255, 30);
    w.journal.clear();
    backend->release();
    // The pointer is over the other control, but that one gets no release either, since it was not
    // pressed.
    EXPECT_EQ(w.journal, Journal{});
    EXPECT_EQ(w.captured_child, nullptr);
    EXPECT_EQ(w.probe("panel")->captured_child, nullptr);

    // The next press starts a new chain at the control under the pointer.
    backend->press();
    // The pointer is still at 255, 30 from the last drag, so the press lands on the other control.
    EXPECT_EQ(without_hover(w.journal), (Journal{"other press 255,30", "window press 255,30"}));
    EXPECT_EQ(w.captured_child, w.probe("other"));
}

TEST_F(MouseDispatchTest, BorderPixelsAreOutsideTheControl) {
    TestWindow& w = open_nested();
    // The button spans x 40..100 and y 40..70; its border lines are x 40, x 100, y 40 and y 70.
    struct Case {
        int x, y;
        bool reaches_button;
    };
    // The button takes x 41 to 99 and y 41 to 69. A click on its border falls through to the panel
    // behind it, so the journal is not empty in those cases.
    const Case cases[] = {{40, 55, false}, {100, 55, false}, {70, 40, false},
                          {70, 70, false}, {41, 41, true},   {99, 69, true}};
    for (const Case& c : cases) {
        w.journal.clear();
        backend->click(w.handle(), pf::Point{c.x, c.y});
        const Journal events = without_hover(w.journal);
        ASSERT_FALSE(events.empty());
        // rfind with position 0 tests whether the entry starts with the text.
        const bool reached = events.front().rfind("button press", 0) == 0;
        EXPECT_EQ(reached, c.reaches_button) << "at " << c.x << "," << c.y;
    }
}

TEST_F(MouseDispatchTest, OfOverlappingChildrenTheEarlierInTheListTakesTheEvent) {
    TestWindow& w = open([](TestWindow& w) {
        w.add("first", Rect{20, 20, 100, 100});
        w.add("second", Rect{60, 60, 100, 100});
    });
    // The point 80, 80 lies in both controls, which span 20 to 120 and 60 to 160. second gets
    // nothing, while the window still sees the press.
    backend->click(w.handle(), pf::Point{80, 80});
    EXPECT_EQ(without_hover(w.journal), (Journal{"first press 80,80", "window press 80,80", "first release 80,80"}));
    w.journal.clear();
    // The point 140, 140 is outside first, so now second takes it.
    backend->click(w.handle(), pf::Point{140, 140});
    EXPECT_EQ(without_hover(w.journal),
              (Journal{"second press 140,140", "window press 140,140", "second release 140,140"}));
}

TEST_F(MouseDispatchTest, AControlWithABackBufferGetsItsOwnCoordinates) {
    // The buffer starts at the control's own corner: 55 - 50 = 5 and 70 - 60 = 10. The window
    // keeps getting its own coordinates for the same press.
    TestWindow& w = open([](TestWindow& w) { w.add("buffered", Rect{50, 60, 80, 40})->enable_buffer(); });
    backend->click(w.handle(), pf::Point{55, 70});
    EXPECT_EQ(without_hover(w.journal),
              (Journal{"buffered press 5,10", "window press 55,70", "buffered release 5,10"}));
}

TEST_F(MouseDispatchTest, HoverReachesThePathAndRecordsTheDeepestControl) {
    TestWindow& w = open_nested();
    drag_to(w, 50, 50);
    // The hover runs from the deepest control outwards like a press, followed by notify 3 to the
    // button as the new hover target.
    EXPECT_EQ(w.journal, (Journal{"button hover 50,50", "panel hover 50,50", "window hover 50,50", "button notify 3"}));
    EXPECT_EQ(DisplaySystem::instance().tooltip_popup.pointer_over, w.probe("button"));
    EXPECT_EQ(DisplaySystem::instance().tooltip_popup.hover_target, w.probe("button"));
    // A hover builds no capture chain; that takes a press.
    EXPECT_EQ(w.captured_child, nullptr);
}

}  // namespace
}  // namespace toolkit_test
