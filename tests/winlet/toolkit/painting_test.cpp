// Painting: incremental repaints of dirty controls only, a dirty container's subtree, the repaint
// of every dirty window after a message, back buffers, the rebuilt child lists, inherited colour
// schemes and the red picture of a minimised window.

#include "toolkit_fixture.h"
#include "winlet/controls/button.h"

namespace toolkit_test {
namespace {

constexpr Rgb grey{200, 200, 200};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb green{0, 160, 0};

class PaintingTest : public ToolkitTest {
protected:
    // a and b beside a panel that holds c.
    TestWindow& open_three() {
        return open([](TestWindow& w) {
            w.add("a", Rect{10, 10, 40, 30});
            w.add("b", Rect{60, 10, 40, 30});
            Probe* panel = w.add("panel", Rect{110, 10, 120, 80});
            w.add("c", Rect{120, 20, 40, 30}, panel);
        });
    }
    // The child list of a control, in order; a cycle shows as a list longer than any test builds.
    static std::vector<Control*> children_of(const Control* control) {
        std::vector<Control*> children;
        for (Control* child = control->first_child; child != nullptr && children.size() < 50;
             child = child->next_sibling)
            children.push_back(child);
        return children;
    }
    std::vector<int> paint_counts(const TestWindow& w) const {
        std::vector<int> counts{w.paints};
        for (const auto& probe : w.probes)
            counts.push_back(probe->paints);
        return counts;
    }
};

TEST_F(PaintingTest, OnlyDirtyControlsRepaint) {
    TestWindow& w = open_three();
    const std::vector<int> before = paint_counts(w);  // window, a, b, panel, c
    EXPECT_EQ(before, (std::vector<int>{1, 1, 1, 1, 1}));

    w.probe("c")->colour = blue;
    w.probe("c")->invalidate(true);
    EXPECT_TRUE(w.has_flag(Control::subtree_dirty));
    EXPECT_FALSE(w.has_flag(Control::dirty));
    w.repaint_now();
    EXPECT_EQ(paint_counts(w), (std::vector<int>{1, 1, 1, 1, 2}));
    EXPECT_EQ(pixel(w, 130, 30), colour_of(blue));
    EXPECT_FALSE(w.probe("panel")->has_flag(Control::subtree_dirty));

    // Nothing dirty: nothing painted.
    w.repaint_now();
    EXPECT_EQ(paint_counts(w), (std::vector<int>{1, 1, 1, 1, 2}));

    // The repaint check after a handled message paints what the handling made dirty.
    w.probe("b")->invalidate(true);
    backend->move_pointer(w.handle(), pf::Point{5, 150});
    EXPECT_EQ(paint_counts(w), (std::vector<int>{1, 1, 2, 1, 2}));
}

// A main window with a real button and a lamp that the button's command lights, and an owned
// window whose shortcuts are copies of the main window's: its keys press the main window's button.
TEST_F(PaintingTest, AMessageToAnOwnedWindowRepaintsTheOwnerItChanged) {
    struct OwnerWindow : TestWindow {
        OwnerWindow() : TestWindow([](TestWindow& w) { w.add("lamp", Rect{150, 40, 40, 30}); }) {
            run.text = L"Run";
            kids.insert(kids.begin(), Placed{&run, Rect{20, 40, 100, 30}});
        }
        Button run;
    };
    tetherref<OwnerWindow> owner = DisplaySystem::open_main_window<OwnerWindow>(L"Main");
    ASSERT_NE(owner.get(), nullptr);
    Probe* lamp = owner->probe("lamp");
    owner->on_command_hook = [lamp](CommandEvent*) {
        lamp->colour = blue;
        lamp->invalidate(true);
    };
    owner->shortcuts.push_back(Window::make_shortcut(&owner->run, L"spacebar"));
    const Rect owned_at{500, 100, 200, 150};
    tetherref<TestWindow> owned =
        owner->open_owned_window<TestWindow>(owned_at, L"Owned", TestWindow::Build{}, owned_at);
    ASSERT_NE(owned.get(), nullptr);
    owned->shortcuts = owner->shortcuts;
    backend->activate(owned->handle());
    backend->pump();
    const pf::ColorRef face = pixel(*owner.get(), 117, 67);  // inside the button, off its caption
    ASSERT_EQ(face, pf::rgb(240, 240, 240));
    ASSERT_EQ(pixel(*owner.get(), 160, 50), colour_of(grey));

    // A clean window is left alone by the messages of another.
    const int presents = backend->present_count(owner->handle());
    backend->move_pointer(owned->handle(), pf::Point{50, 50});
    EXPECT_EQ(backend->present_count(owner->handle()), presents);

    // No message reaches the owner and nothing is pumped: the owned window's handling repaints it.
    backend->key_down(pf::vk::space);
    EXPECT_EQ(owner->run.state, Button::pressed);
    EXPECT_EQ(pixel(*owner.get(), 117, 67), pf::rgb(255, 255, 255));  // the pressed face
    backend->key_up(pf::vk::space);
    EXPECT_EQ(pixel(*owner.get(), 117, 67), face);
    EXPECT_EQ(pixel(*owner.get(), 160, 50), colour_of(blue));
    EXPECT_FALSE(owner->has_flag(Control::subtree_dirty));

    // Closing the owned window tells the owner, whose answer shows at once too.
    owner->on_notify_hook = [lamp](NotifyCode code) {
        if (code == notify::owned_closed) {
            lamp->colour = green;
            lamp->invalidate(true);
        }
    };
    backend->request_close(owned->handle());
    EXPECT_EQ(owned.get(), nullptr);
    EXPECT_EQ(pixel(*owner.get(), 160, 50), colour_of(green));
}

// A container that paints itself paints its background over its children, so it paints them again
// too; its siblings, and its place among them, are left alone.
TEST_F(PaintingTest, AContainerInvalidatedAloneRepaintsItsChildrenAndNotItsSiblings) {
    TestWindow& w = open([](TestWindow& w) {
        w.add("a", Rect{10, 10, 40, 30});
        Probe* panel = w.add("panel", Rect{60, 10, 150, 80}, nullptr, blue);
        w.add("c", Rect{70, 20, 40, 30}, panel);
        w.add("d", Rect{120, 20, 40, 30}, panel);
        w.add("b", Rect{220, 10, 40, 30});
    });
    Probe* panel = w.probe("panel");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        panel->invalidate(true);
        w.repaint_now();
        // window, a, panel, c, d, b
        EXPECT_EQ(paint_counts(w), (std::vector<int>{1, 1, 1 + round, 1 + round, 1 + round, 1}));
        EXPECT_EQ(pixel(w, 80, 30), colour_of(grey));  // c, painted over the panel's blue
        EXPECT_EQ(pixel(w, 130, 30), colour_of(grey));
        EXPECT_EQ(pixel(w, 65, 80), colour_of(blue));
        EXPECT_EQ(children_of(&w), (std::vector<Control*>{w.probe("a"), panel, w.probe("b")}));
        EXPECT_EQ(children_of(panel), (std::vector<Control*>{w.probe("c"), w.probe("d")}));
        EXPECT_EQ(w.probe("c")->parent, panel);
    }
    backend->click(w.handle(), pf::Point{230, 20});
    EXPECT_EQ(without_hover(w.journal).front(), "b press 230,20");
    w.journal.clear();
    backend->click(w.handle(), pf::Point{130, 30});
    EXPECT_EQ(without_hover(w.journal).front(), "d press 130,30");
}

// A window that paints itself repaints every control, and its own list follows the order of its
// paint, whatever it was before: no child is lost, none is linked twice.
TEST_F(PaintingTest, AWindowInvalidatedItselfRepaintsEveryControlAndRelinksThemInPaintOrder) {
    TestWindow& w = open_three();
    Probe* a = w.probe("a");
    Probe* b = w.probe("b");
    Probe* panel = w.probe("panel");
    w.invalidate(true);
    w.repaint_now();
    EXPECT_EQ(paint_counts(w), (std::vector<int>{2, 2, 2, 2, 2}));
    EXPECT_EQ(pixel(w, 20, 20), colour_of(grey));
    EXPECT_EQ(pixel(w, 130, 30), colour_of(grey));  // c inside the panel

    // The window paints its children in another order, and a twice.
    std::swap(w.kids[0], w.kids[2]);  // panel, b, a
    w.kids.push_back(w.kids[2]);      // panel, b, a, a
    w.invalidate(true);
    w.repaint_now();
    EXPECT_EQ(children_of(&w), (std::vector<Control*>{panel, b, a}));
    EXPECT_EQ(w.last_child, a);
    EXPECT_EQ(children_of(panel), (std::vector<Control*>{w.probe("c")}));
    struct Hit {
        pf::Point at;
        std::string first_entry;
    };
    for (const Hit& hit :
         {Hit{{20, 20}, "a press 20,20"}, Hit{{70, 20}, "b press 70,20"}, Hit{{200, 60}, "panel press 200,60"}}) {
        w.journal.clear();
        backend->click(w.handle(), hit.at);
        const Journal entries = without_hover(w.journal);
        ASSERT_FALSE(entries.empty()) << hit.first_entry;
        EXPECT_EQ(entries.front(), hit.first_entry);
    }
}

TEST_F(PaintingTest, PaintMessagesRepaintEverything) {
    TestWindow& w = open_three();
    pf::invalidate_rect(w.handle(), nullptr, false);
    backend->pump();
    EXPECT_EQ(paint_counts(w), (std::vector<int>{2, 2, 2, 2, 2}));
}

TEST_F(PaintingTest, ABackBufferedControlPaintsInItsOwnCoordinatesAndReblits) {
    Winlet::DisplaySystem::instance().buffers_in_place = false;
    Probe* buffered = nullptr;
    TestWindow& w = open([&](TestWindow& w) {
        buffered = w.add("buffered", Rect{50, 60, 80, 40}, nullptr, green);
        buffered->enable_buffer();
    });
    EXPECT_EQ(buffered->paints, 1);
    EXPECT_FALSE(buffered->last_area.differs(Rect{0, 0, 80, 40}));
    EXPECT_EQ(buffered->buffer->w, 80);
    EXPECT_EQ(pixel(w, 60, 70), colour_of(green));

    // Spoil the window's picture, then ask for the buffered control's subtree only: its buffer is
    // copied back without painting.
    pf::DcHandle dc = pf::get_dc(w.handle());
    pf::set_pixel(dc, 60, 70, pf::rgb(1, 2, 3));
    pf::release_dc(w.handle(), dc);
    buffered->invalidate(false);
    w.repaint_now();
    EXPECT_EQ(buffered->paints, 1);
    EXPECT_EQ(pixel(w, 60, 70), colour_of(green));
}

TEST_F(PaintingTest, AReleasedBufferIsRebuiltAtTheControlsSizeAndRepainted) {
    Winlet::DisplaySystem::instance().buffers_in_place = false;
    Probe* buffered = nullptr;
    TestWindow& w = open([&](TestWindow& w) {
        buffered = w.add("buffered", Rect{50, 60, 80, 40}, nullptr, green);
        buffered->enable_buffer();
    });
    buffered->release_buffer();
    EXPECT_EQ(buffered->buffer->w, 0);
    // Even when only its subtree was marked, the control draws into the new bitmap, which would
    // otherwise be copied to the window black.
    buffered->invalidate(false);
    w.repaint_now();
    EXPECT_EQ(buffered->paints, 2);
    EXPECT_EQ(buffered->buffer->w, 80);
    EXPECT_EQ(buffered->buffer->h, 40);
    EXPECT_EQ(pixel(w, 60, 70), colour_of(green));
}

// Painting in place, the control paints in its own coordinates straight onto the window, and asked
// for its subtree only it paints nothing: the window still holds its picture. A released buffer
// (or a window whose picture may have changed under it) makes it paint all of it again.
TEST_F(PaintingTest, ABufferedControlPaintingInPlacePaintsOnlyWhatTheWindowDoesNotHold) {
    Probe* buffered = nullptr;
    TestWindow& w = open([&](TestWindow& w) {
        buffered = w.add("buffered", Rect{50, 60, 80, 40}, nullptr, green);
        buffered->enable_buffer();
    });
    EXPECT_EQ(buffered->paints, 1);
    EXPECT_FALSE(buffered->last_area.differs(Rect{0, 0, 80, 40}));
    EXPECT_EQ(buffered->buffer->parms->dc, nullptr);  // no image of its own
    EXPECT_EQ(pixel(w, 60, 70), colour_of(green));
    EXPECT_EQ(pixel(w, 49, 70), pixel(w, 10, 10));  // nothing outside its area

    buffered->invalidate(false);
    w.repaint_now();
    EXPECT_EQ(buffered->paints, 1);
    EXPECT_EQ(pixel(w, 60, 70), colour_of(green));

    buffered->release_buffer();
    buffered->invalidate(false);
    w.repaint_now();
    EXPECT_EQ(buffered->paints, 2);
    EXPECT_EQ(pixel(w, 60, 70), colour_of(green));
}

TEST_F(PaintingTest, AFullPassRebuildsTheChildListInPaintOrder) {
    TestWindow& w = open_three();
    Probe* panel = w.probe("panel");
    Probe* c = w.probe("c");
    panel->kids.push_back(Placed{w.add("d", Rect{170, 20, 40, 30}), Rect{170, 20, 40, 30}});
    w.kids.pop_back();  // d is painted by the panel, not by the window
    pf::invalidate_rect(w.handle(), nullptr, false);
    backend->pump();
    EXPECT_EQ(panel->first_child, c);
    EXPECT_EQ(c->next_sibling, w.probe("d"));
    EXPECT_EQ(w.probe("d")->parent, panel);

    // A child that its parent no longer paints drops out of the tree and out of hit testing.
    panel->kids.erase(panel->kids.begin());
    pf::invalidate_rect(w.handle(), nullptr, false);
    backend->pump();
    EXPECT_EQ(panel->first_child, w.probe("d"));
    EXPECT_EQ(w.probe("d")->next_sibling, nullptr);
    w.journal.clear();
    backend->click(w.handle(), pf::Point{130, 30});
    EXPECT_EQ(without_hover(w.journal), (Journal{"panel press 130,30", "window press 130,30", "panel release 130,30"}));
}

TEST_F(PaintingTest, ALayoutChangeInsideOneChildLeavesItsSiblingsInTheTree) {
    TestWindow& w = open([](TestWindow& w) {
        Probe* panel = w.add("panel", Rect{10, 10, 100, 80});
        w.add("inner", Rect{20, 20, 30, 30}, panel);
        w.add("b", Rect{120, 10, 40, 30});
        w.add("c", Rect{170, 10, 40, 30});
    });
    // The panel lays its child out anew in an incremental repaint.
    Probe* panel = w.probe("panel");
    panel->kids.front().rect = Rect{60, 40, 30, 30};
    panel->invalidate(true);
    w.repaint_now();
    EXPECT_EQ(w.probe("inner")->rect.x, 60);
    EXPECT_EQ(w.first_child, panel);
    EXPECT_EQ(panel->next_sibling, w.probe("b"));
    EXPECT_EQ(w.probe("b")->next_sibling, w.probe("c"));
    backend->click(w.handle(), pf::Point{180, 20});
    EXPECT_EQ(without_hover(w.journal).front(), "c press 180,20");
}

TEST_F(PaintingTest, ChildrenInheritTheSchemeOfTheirParent) {
    TestWindow& w = open_three();
    EXPECT_EQ(w.inherited_scheme, &DisplaySystem::instance().default_scheme);
    EXPECT_EQ(w.probe("a")->effective_scheme(), &DisplaySystem::instance().default_scheme);
    ColourScheme own;
    own.face = Rgb{1, 2, 3};
    w.probe("panel")->set_colours(own);
    pf::invalidate_rect(w.handle(), nullptr, false);
    backend->pump();
    EXPECT_EQ(w.probe("c")->effective_scheme(), w.probe("panel")->own_scheme.get());
    EXPECT_EQ(w.probe("c")->scheme().face, (Rgb{1, 2, 3}));
    EXPECT_EQ(w.probe("a")->scheme().face, (Rgb{240, 240, 240}));
}

TEST_F(PaintingTest, AMinimisedWindowPaintsRedAndKeepsItsFlags) {
    TestWindow& w = open_three();
    backend->minimize(w.handle());
    w.probe("a")->invalidate(true);
    w.repaint_now();
    EXPECT_EQ(pixel(w, 20, 20), pf::rgb(255, 0, 0));
    EXPECT_EQ(pixel(w, 299, 199), pf::rgb(255, 0, 0));
    EXPECT_EQ(w.probe("a")->paints, 1);
    EXPECT_TRUE(w.probe("a")->has_flag(Control::dirty));

    backend->restore(w.handle());
    backend->pump();
    EXPECT_EQ(pixel(w, 20, 20), colour_of(grey));
    EXPECT_EQ(pixel(w, 5, 5), pf::rgb(240, 240, 240));
}

// A window left at the size the system chooses has not been painted before open_owned shows and
// updates it; a repaint asked for earlier (here by its opened handling) must wait for that paint
// instead of painting an area of width cw_usedefault.
TEST_F(PaintingTest, RepaintNowBeforeTheFirstPaintDrawsNothing) {
    struct RepaintsWhenOpened : TestWindow {
        RepaintsWhenOpened() {
            rect.set(pf::cw_usedefault, 0, pf::cw_usedefault, 0);
            add("a", Rect{10, 10, 40, 30});
        }
        bool on_notify(NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override {
            if (code == notify::opened) {
                probe("a")->invalidate(true);
                repaint_now();
                paints_when_opened = paints + probe("a")->paints;
            }
            return TestWindow::on_notify(code, info, detail, extra);
        }
        int paints_when_opened = -1;
    };
    TestWindow& main = open();
    tetherref<RepaintsWhenOpened> w = main.open_owned_window<RepaintsWhenOpened>(L"Owned");
    ASSERT_NE(w.get(), nullptr);
    EXPECT_EQ(w->paints_when_opened, 0);
    // The update after showing paints it once, at the client size the system gave it.
    EXPECT_EQ(w->paints, 1);
    EXPECT_EQ(w->probe("a")->paints, 1);
    EXPECT_FALSE(w->rect.differs(Rect{0, 0, 640, 480}));
    EXPECT_EQ(pixel(*w.get(), 20, 20), colour_of(grey));
}

}  // namespace
}  // namespace toolkit_test
