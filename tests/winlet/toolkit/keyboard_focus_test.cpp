// Keyboard routing and focus: the Tab order with its wrap-around, Enter and shortcut clicks,
// set_enabled moving the focus, and the focus frame in pixels.

#include "toolkit_fixture.h"

#include <algorithm>

namespace toolkit_test {
namespace {

// The pixel tests below look for this colour to tell whether a focus frame is drawn.
constexpr pf::ColorRef frame_grey = pf::rgb(120, 120, 120);

// In the journals a focused control logs key down, character and key up as notify 8, 9 and 10,
// followed by the key or character code. A key message that goes on to the window is logged there
// as notify 9, whichever of the three it was.
class KeyboardFocusTest : public ToolkitTest {
protected:
    // a, a panel (not focusable) with b and c, d (not focusable), e.
    TestWindow& open_tab_tree() {
        // Rect is x, y, width, height in window coordinates, for nested controls too: b at 70, 20
        // lies inside the panel, which starts at 60, 10. In the Tab order this tree reads a, b, c,
        // e.
        return open([](TestWindow& w) {
            w.add("a", Rect{10, 10, 40, 30})->flags |= Control::focusable;
            Probe* panel = w.add("panel", Rect{60, 10, 120, 60});
            w.add("b", Rect{70, 20, 40, 30}, panel)->flags |= Control::focusable;
            w.add("c", Rect{120, 20, 40, 30}, panel)->flags |= Control::focusable;
            w.add("d", Rect{190, 10, 40, 30});
            w.add("e", Rect{240, 10, 40, 30})->flags |= Control::focusable;
        });
    }
    std::string focused_name(const Window& w) const { return Probe::name_of(w.focused_control); }
    // One key call sends the key down, the character and the key up.
    void tab() { backend->key(pf::vk::tab, L'\t'); }
};

TEST_F(KeyboardFocusTest, FirstPaintFocusesTheFirstEligibleControlWithoutFocusGained) {
    // The window is opened here without the fixture's open, and the journal is checked from its
    // opening on.
    tetherref<TestWindow> w = DisplaySystem::open_main_window<TestWindow>(L"Main", [](TestWindow& w) {
        w.add("plain", Rect{10, 10, 40, 30});
        w.add("a", Rect{60, 10, 40, 30})->flags |= Control::focusable;
    });
    EXPECT_EQ(focused_name(*w.get()), "a");
    EXPECT_TRUE(w->probe("a")->has_flag(Control::focused));
    // An empty journal means that the first focus is set silently; a later change of focus logs
    // notify 5.
    EXPECT_EQ(w->journal, Journal{});
    // Its frame is drawn one pixel inside its rectangle.
    EXPECT_EQ(pixel(*w.get(), 61, 11), frame_grey);
    // The control covers x 60 to 99 and y 10 to 39, so one pixel inside its far corner is 98, 38.
    EXPECT_EQ(pixel(*w.get(), 98, 38), frame_grey);
    EXPECT_NE(pixel(*w.get(), 60, 10), frame_grey);
}

TEST_F(KeyboardFocusTest, TabCharacterWalksThePreOrderAndWrapsAround) {
    TestWindow& w = open_tab_tree();
    ASSERT_EQ(focused_name(w), "a");
    // The panel and d are passed over because they are not focusable, and after e the walk starts
    // again at a.
    const std::vector<std::string> order{"b", "c", "e", "a", "b"};
    for (const std::string& expected : order) {
        w.journal.clear();
        tab();
        EXPECT_EQ(focused_name(w), expected);
        // The focused control sees the three key messages; only the character moves the focus.
        const std::string from = w.journal.front().substr(0, w.journal.front().find(' '));
        // In the first round from is "a" and expected is "b": a gets the key down and the
        // character, the focus moves, and b gets notify 5 and then the key up. The character has
        // no window entry because the focus move uses it up.
        EXPECT_EQ(w.journal, (Journal{from + " notify 8 9", "window notify 9 9", from + " notify 9 9",
                                      expected + " notify 5", expected + " notify 10 9", "window notify 9 9"}));
    }
    // Exactly one control carries the focused flag.
    int flagged = 0;
    // Looks at all the controls, since a flag left behind on an earlier one would not show in
    // focused_name.
    for (const auto& probe : w.probes)
        flagged += probe->has_flag(Control::focused) ? 1 : 0;
    EXPECT_EQ(flagged, 1);
}

// b and c sit in a group that is the last child of another group: after c the Tab goes on to what
// follows the outer group, not back to the start of the window.
TEST_F(KeyboardFocusTest, TabLeavesNestedGroupsThatEndTogether) {
    TestWindow& w = open([](TestWindow& w) {
        w.add("a", Rect{10, 10, 40, 30})->flags |= Control::focusable;
        Probe* outer = w.add("outer", Rect{60, 10, 120, 80});
        // c is the last child of inner and inner the last of outer, so finding d means climbing
        // two levels.
        Probe* inner = w.add("inner", Rect{65, 15, 110, 70}, outer);
        w.add("b", Rect{70, 20, 40, 30}, inner)->flags |= Control::focusable;
        w.add("c", Rect{120, 20, 40, 30}, inner)->flags |= Control::focusable;
        w.add("d", Rect{190, 10, 40, 30})->flags |= Control::focusable;
    });
    ASSERT_EQ(focused_name(w), "a");
    std::vector<std::string> visited;
    for (int i = 0; i < 5; ++i) {
        tab();
        visited.push_back(focused_name(w));
    }
    // d follows c here, and the wrap to a comes after d.
    EXPECT_EQ(visited, (std::vector<std::string>{"b", "c", "d", "a", "b"}));
}

TEST_F(KeyboardFocusTest, TabSkipsDisabledControlsAndControlsInDisabledParents) {
    TestWindow& w = open_tab_tree();
    // With c disabled the walk from b leaves the panel and goes on to e.
    w.probe("c")->set_enabled(false);
    tab();
    EXPECT_EQ(focused_name(w), "b");
    tab();
    EXPECT_EQ(focused_name(w), "e");
    // b is still enabled itself, but a disabled parent takes it out of the order. That leaves a
    // and e, so two Tabs from e end at e again.
    w.probe("panel")->set_enabled(false);
    tab();
    tab();
    EXPECT_EQ(focused_name(w), "e");  // a, then straight back to e
}

TEST_F(KeyboardFocusTest, TabKeyDownAndUpDoNotMoveTheFocus) {
    TestWindow& w = open_tab_tree();
    // Sends the two key messages without the character between them. Both reach a and then the
    // window, and neither changes the focus.
    backend->key_down(pf::vk::tab);
    backend->key_up(pf::vk::tab);
    EXPECT_EQ(focused_name(w), "a");
    EXPECT_EQ(w.journal, (Journal{"a notify 8 9", "window notify 9 9", "a notify 10 9", "window notify 9 9"}));
}

TEST_F(KeyboardFocusTest, TabOnTheOnlyEligibleControlKeepsItAndSendsFocusGainedAgain) {
    TestWindow& w = open([](TestWindow& w) { w.add("only", Rect{10, 10, 40, 30})->flags |= Control::focusable; });
    tab();
    EXPECT_EQ(focused_name(w), "only");
    // The walk wraps around to the control it started from. The focus is set again all the same,
    // hence notify 5 between the character and the key up.
    EXPECT_EQ(w.journal, (Journal{"only notify 8 9", "window notify 9 9", "only notify 9 9", "only notify 5",
                                  "only notify 10 9", "window notify 9 9"}));
}

TEST_F(KeyboardFocusTest, EnterClicksTheFocusedControlAtItsCorner) {
    TestWindow& w = open_tab_tree();
    backend->key(pf::vk::enter, L'\r');
    // The control starts at 10, 10 and its border does not belong to it, so the click lands at 11,
    // 11. The press follows the key down and the release follows the key up, and the window sees
    // none of the three messages.
    EXPECT_EQ(w.journal,
              (Journal{"a notify 8 13", "a press 11,11", "a notify 9 13", "a notify 10 13", "a release 11,11"}));
}

TEST_F(KeyboardFocusTest, EnterWithoutFocusedControlEndsAtTheWindow) {
    TestWindow& w = open([](TestWindow& w) { w.add("plain", Rect{10, 10, 40, 30}); });
    // The only control is not focusable, so the first paint found nothing to focus.
    ASSERT_EQ(w.focused_control, nullptr);
    backend->key(pf::vk::enter, L'\r');
    // All three key messages go straight to the window, and there is no press or release.
    EXPECT_EQ(w.journal, (Journal{"window notify 9 13", "window notify 9 13", "window notify 9 13"}));
}

TEST_F(KeyboardFocusTest, AFocusedControlThatConsumesKeysStopsTheRouting) {
    TestWindow& w = open_tab_tree();
    w.probe("a")->consumes_keys = true;
    // The shortcut on e would be clicked by the A key if the key got past the focused control.
    w.shortcuts.push_back(Window::make_shortcut(w.probe("e"), L"A"));
    backend->key('A', L'a');
    backend->key(pf::vk::tab, L'\t');
    EXPECT_EQ(focused_name(w), "a");
    // There are no window entries, no press on e and no notify 5: a consumed key reaches neither
    // the shortcuts nor the Tab handling. The key down and key up carry 65 and the character 97.
    EXPECT_EQ(w.journal, (Journal{"a notify 8 65", "a notify 9 97", "a notify 10 65", "a notify 8 9", "a notify 9 9",
                                  "a notify 10 9"}));
}

TEST_F(KeyboardFocusTest, ShortcutsSkipDisabledTargetsAndClickTheFirstEnabledOne) {
    TestWindow& w = open([](TestWindow& w) {
        w.add("off", Rect{10, 10, 40, 30});
        Probe* panel = w.add("panel", Rect{60, 10, 100, 60});
        w.add("inside", Rect{70, 20, 40, 30}, panel);
        w.add("on", Rect{170, 10, 40, 30});
        w.add("later", Rect{220, 10, 40, 30});
    });
    // All four shortcuts share one key, so their order in the list decides which is tried first.
    for (const char* name : {"off", "inside", "on", "later"})
        w.shortcuts.push_back(Window::make_shortcut(w.probe(name), L"spacebar"));
    // off is disabled itself and inside through its panel, so on is the first that can be clicked;
    // later is not clicked as well.
    w.probe("off")->set_enabled(false);
    w.probe("panel")->set_enabled(false);
    backend->key(pf::vk::space, L' ');
    // on starts at 170, 10 and is clicked one pixel inside. The window gets no key entries, since
    // the shortcut uses the key up.
    EXPECT_EQ(w.journal, (Journal{"on press 171,11", "on release 171,11"}));
}

TEST_F(KeyboardFocusTest, MakeShortcutNamesKeysAndExtendsTheTooltip) {
    // The control belongs to no window; make_shortcut needs just its tooltip.
    Probe target("t", nullptr, Rgb{});
    struct Case {
        const wchar_t* name;
        std::int32_t key;
    };
    // Named keys have their own codes, while a single capital letter stands for its character
    // code, such as 65 for A.
    const Case cases[] = {{L"spacebar", 32},
                          {L"left arrow key", 37},
                          {L"right arrow key", 39},
                          {L"up arrow key", 38},
                          {L"down arrow key", 40},
                          {L"A", 65},
                          {L"Y", 89}};
    for (const Case& c : cases) {
        // Set anew in each round, because make_shortcut appends to the text that is there.
        target.tooltip = L"Run";
        const Shortcut entry = Window::make_shortcut(&target, c.name);
        EXPECT_EQ(entry.target, &target);
        EXPECT_EQ(entry.key, c.key) << "key name " << std::string(c.name, c.name + std::wcslen(c.name));
        // The closing bracket is followed by a space, so A gives "Run (press A) ".
        EXPECT_EQ(target.tooltip, std::wstring(L"Run (press ") + c.name + L") ");
    }
}

// The focus goes to b, the next in the Tab order, and the flag moves with it.
TEST_F(KeyboardFocusTest, DisablingTheFocusedControlMovesTheFocusOn) {
    TestWindow& w = open_tab_tree();
    w.probe("a")->set_enabled(false);
    EXPECT_EQ(focused_name(w), "b");
    EXPECT_FALSE(w.probe("a")->has_flag(Control::focused));
    EXPECT_TRUE(w.probe("b")->has_flag(Control::focused));
}

// With no other control to take it, the focus stays, so a control can be focused and disabled at
// the same time.
TEST_F(KeyboardFocusTest, DisablingTheOnlyEligibleControlLeavesItFocused) {
    TestWindow& w = open([](TestWindow& w) { w.add("only", Rect{10, 10, 40, 30})->flags |= Control::focusable; });
    w.probe("only")->set_enabled(false);
    EXPECT_EQ(focused_name(w), "only");
    EXPECT_TRUE(w.probe("only")->has_flag(Control::focused));
    EXPECT_FALSE(w.probe("only")->is_enabled());
}

TEST_F(KeyboardFocusTest, TheFocusFrameFollowsTheFocusAndTheWindowsActivation) {
    TestWindow& w = open_tab_tree();
    EXPECT_EQ(pixel(w, 11, 11), frame_grey);
    tab();  // the repaint after the key message moves the frame from a to b
    EXPECT_NE(pixel(w, 11, 11), frame_grey);
    // b starts at 70, 20 and is 40 by 30, so its frame runs from 71, 21 to 108, 48.
    EXPECT_EQ(pixel(w, 71, 21), frame_grey);
    EXPECT_EQ(pixel(w, 108, 48), frame_grey);

    backend->deactivate();
    EXPECT_EQ(w.window_flags & Window::active, 0u);
    // The frame is gone at once, without a pump in the test, although b keeps the focus within the
    // window.
    EXPECT_NE(pixel(w, 71, 21), frame_grey);
    backend->activate(w.handle());
    EXPECT_EQ(pixel(w, 71, 21), frame_grey);

    // A full repaint of an inactive window draws no frame either.
    backend->deactivate();
    // The null rect marks the whole window for repainting.
    pf::invalidate_rect(w.handle(), nullptr, false);
    backend->pump();
    EXPECT_NE(pixel(w, 71, 21), frame_grey);
}

TEST_F(KeyboardFocusTest, MovingTheFocusForgetsTheHoverTargetWithoutPointerLeft) {
    TestWindow& w = open_tab_tree();
    backend->move_pointer(w.handle(), pf::Point{250, 20});
    // The pointer at 250, 20 is inside e, which starts at 240, 10. This makes sure that there is a
    // hover target to forget.
    ASSERT_EQ(DisplaySystem::instance().tooltip_popup.hover_target, w.probe("e"));
    w.journal.clear();
    tab();
    EXPECT_EQ(DisplaySystem::instance().tooltip_popup.hover_target, nullptr);
    // Notify 4 is the pointer-left event; the pointer itself has not moved, so e must not get it.
    EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "e notify 4"), 0);
}

TEST_F(KeyboardFocusTest, SetFocusOnAnIneligibleControlKeepsItWithoutTheFlag) {
    TestWindow& w = open_tab_tree();
    // d is not focusable, but set_focus does not refuse it: focused_control points to d, the flag
    // is cleared on a and not set on d, and no notify 5 is sent.
    w.set_focus(w.probe("d"));
    EXPECT_EQ(focused_name(w), "d");
    EXPECT_FALSE(w.probe("d")->has_flag(Control::focused));
    EXPECT_FALSE(w.probe("a")->has_flag(Control::focused));
    EXPECT_EQ(w.journal, Journal{});
}

}  // namespace
}  // namespace toolkit_test
