// Button and StaticText: the looks of each state, the mouse state table, Enter and latching.

#include "winlet/controls/button.h"

#include <gtest/gtest.h>

#include "host_window.h"
#include "winlet/controls/static_text.h"

namespace Winlet::testing {
namespace {

namespace pf = platform;

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb grey{240, 240, 240};
constexpr Rgb disabled_grey{180, 180, 180};

// The button under test, away from the decoy that takes the window's initial focus (whose frame
// would be drawn over the button's own pixels).
constexpr Rect button_area{20, 40, 100, 30};

class ButtonTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        decoy = &host().add<Button>(Rect{300, 300, 60, 24});
        button = &host().add<Button>(button_area);
        button->text = L"Run";
        host().relayout();
        ASSERT_EQ(host().focused_control, decoy);
    }
    // A client point inside the button, away from its caption.
    static pf::Point inside() { return {button_area.x + 8, button_area.y + 8}; }

    Button* decoy = nullptr;
    Button* button = nullptr;
};

// The looks with the scheme every window starts with: what each state shows is the default
// scheme's colour for it.
struct LookCase {
    const char* name;
    std::int32_t state;
    bool disabled;
    bool hovered;
    Rgb outline;       // the area's outermost pixels
    Rgb inner_corner;  // (x + 1, y + 1): the second outline of the pressed look, else the face
    Rgb left_line;     // (x + 2, y + h / 2): the sunken line of the pressed look, else the face
    Rgb face;          // a face pixel near the bottom-right corner
    Rgb caption;       // the darkest caption pixel
};

class ButtonLookTest : public ButtonTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ButtonLookTest, DrawsTheStatesFace) {
    const LookCase& c = GetParam();
    button->state = c.state;
    if (c.disabled) button->set_enabled(false);
    button->invalidate(true);
    host().repaint_now();
    if (c.hovered) {
        backend->move_pointer(handle(), inside());
        ASSERT_EQ(DisplaySystem::instance().tooltip_popup.hover_target, button);
    }

    const Rect& a = button_area;
    EXPECT_EQ(at(a.x, a.y), c.outline);
    EXPECT_EQ(at(a.x + a.w - 1, a.y + a.h - 1), c.outline);
    EXPECT_EQ(at(a.x + a.w - 1, a.y + 5), c.outline);
    EXPECT_EQ(at(a.x + 1, a.y + 1), c.inner_corner);
    EXPECT_EQ(at(a.x + 2, a.y + a.h / 2), c.left_line);
    EXPECT_EQ(at(a.x + a.w - 3, a.y + a.h - 3), c.face);
    EXPECT_EQ(darkest(Rect{a.x + 30, a.y + 5, 40, 20}), c.caption);
    // Nothing is drawn outside the area.
    EXPECT_EQ(at(a.x - 1, a.y + 5), grey);
    EXPECT_EQ(at(a.x + a.w, a.y + 5), grey);
}

INSTANTIATE_TEST_SUITE_P(
    States, ButtonLookTest,
    ::testing::Values(LookCase{"released", Button::released, false, false, black, grey, grey, grey, black},
                      LookCase{"hovered", Button::released, false, true, black, grey, grey, grey, black},
                      LookCase{"pressed", Button::pressed, false, false, black, black, black, white, black},
                      LookCase{"latched", Button::latched, false, false, black, black, black, white, black},
                      LookCase{"disabled", Button::released, true, false, disabled_grey, grey, grey, grey,
                               disabled_grey},
                      LookCase{"disabled_pressed", Button::pressed, true, false, disabled_grey, disabled_grey,
                               disabled_grey, white, disabled_grey}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

// With the default scheme the three face colours are the same grey and the outline is the
// context's own black; a scheme whose six colours all differ shows which entry each part of each
// look takes, the hover face included (which a disabled or held button does not show).
TEST_F(ButtonTest, EachLookTakesItsColoursFromTheScheme) {
    ColourScheme scheme;
    scheme.foreground = Rgb{0, 0, 160};
    scheme.foreground_disabled = Rgb{150, 90, 30};
    scheme.face_pressed = Rgb{255, 255, 200};
    scheme.face = Rgb{200, 240, 200};
    scheme.face_hover = Rgb{200, 200, 250};
    scheme.background = Rgb{230, 200, 230};
    button->set_colours(scheme);

    struct Case {
        const char* name;
        std::int32_t state;
        bool disabled;
        bool hovered;
        Rgb line;  // outline, and the sunken lines of the pressed look
        Rgb face;
    };
    const Case cases[] = {
        {"released", Button::released, false, false, scheme.foreground, scheme.face},
        {"released hovered", Button::released, false, true, scheme.foreground, scheme.face_hover},
        {"disabled", Button::released, true, false, scheme.foreground_disabled, scheme.background},
        {"disabled hovered", Button::released, true, true, scheme.foreground_disabled, scheme.background},
        {"pressed hovered", Button::pressed, false, true, scheme.foreground, scheme.face_pressed},
        {"latched", Button::latched, false, false, scheme.foreground, scheme.face_pressed},
        {"disabled pressed", Button::pressed, true, false, scheme.foreground_disabled, scheme.face_pressed},
    };
    const Rect& a = button_area;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->state = c.state;
        button->set_enabled(!c.disabled);
        DisplaySystem::instance().tooltip_popup.hover_target = c.hovered ? button : nullptr;
        button->invalidate(true);
        host().repaint_now();

        const bool sunken = c.state != Button::released;
        EXPECT_EQ(at(a.x, a.y), c.line);
        EXPECT_EQ(at(a.x + a.w - 1, a.y + a.h - 1), c.line);
        // The pressed look's second outline from (x + 1, y + 1), and its two lines: down the left
        // at x + 2 from y + h - 1 (end point left out) and along the top at y + 2 to x + w - 1.
        EXPECT_EQ(at(a.x + 1, a.y + a.h / 2), sunken ? c.line : c.face);
        EXPECT_EQ(at(a.x + a.w / 2, a.y + 1), sunken ? c.line : c.face);
        EXPECT_EQ(at(a.x + 2, a.y + a.h - 3), sunken ? c.line : c.face);
        EXPECT_EQ(at(a.x + a.w - 2, a.y + 2), sunken ? c.line : c.face);
        EXPECT_EQ(at(a.x + 3, a.y + 3), c.face);
        EXPECT_EQ(at(a.x + a.w - 2, a.y + a.h - 2), c.face);
        EXPECT_EQ(darkest(Rect{a.x + 30, a.y + 5, 40, 20}), c.line);
    }
}

TEST_F(ButtonTest, PressedCaptionMovesOnePixelRightAndDown) {
    const Rect& a = button_area;
    auto caption_box = [&] {
        int left = 1000, top = 1000;
        for (int y = a.y + 3; y < a.y + a.h - 2; ++y)
            for (int x = a.x + 3; x < a.x + a.w - 2; ++x) {
                const Rgb p = at(x, y);
                if (p.red < 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
            }
        return std::pair{left, top};
    };
    const auto released = caption_box();
    button->state = Button::pressed;
    button->invalidate(true);
    host().repaint_now();
    const auto pressed = caption_box();
    EXPECT_EQ(pressed.first, released.first + 1);
    EXPECT_EQ(pressed.second, released.second + 1);
}

TEST_F(ButtonTest, HoverFaceShowsWhenTheSchemeHasOne) {
    ColourScheme scheme;
    scheme.face_hover = Rgb{200, 220, 255};
    button->set_colours(scheme);
    const Rect& a = button_area;
    const pf::Point face{a.x + a.w - 3, a.y + a.h - 3};
    EXPECT_EQ(at(face.x, face.y), grey);

    backend->move_pointer(handle(), inside());
    EXPECT_EQ(DisplaySystem::instance().tooltip_popup.hover_target, button);
    EXPECT_EQ(at(face.x, face.y), scheme.face_hover);

    backend->move_pointer(handle(), pf::Point{400, 200});
    EXPECT_EQ(at(face.x, face.y), grey);
}

TEST_F(ButtonTest, PressDragOutAndInThenReleaseInsideGivesOneCommand) {
    const pf::Point outside{button_area.x + button_area.w + 20, button_area.y + 8};
    const pf::Point face{button_area.x + button_area.w - 3, button_area.y + button_area.h - 3};

    backend->move_pointer(handle(), inside());
    backend->press();
    EXPECT_EQ(button->state, Button::pressed);
    EXPECT_EQ(host().focused_control, button);
    EXPECT_EQ(at(face.x, face.y), white);

    backend->move_pointer(handle(), outside);
    EXPECT_EQ(button->state, Button::released);
    EXPECT_EQ(at(face.x, face.y), grey);

    backend->move_pointer(handle(), inside());
    EXPECT_EQ(button->state, Button::pressed);
    EXPECT_EQ(at(face.x, face.y), white);
    EXPECT_TRUE(host().commands.empty());

    backend->release();
    EXPECT_EQ(button->state, Button::released);
    EXPECT_EQ(host().commands, std::vector<Control*>{button});
}

TEST_F(ButtonTest, ReleaseOutsideGivesNoCommand) {
    backend->move_pointer(handle(), inside());
    backend->press();
    backend->move_pointer(handle(), pf::Point{button_area.x + 4, button_area.y + button_area.h + 10});
    backend->release();
    EXPECT_EQ(button->state, Button::released);
    EXPECT_TRUE(host().commands.empty());
}

TEST_F(ButtonTest, DisabledButtonOrParentIgnoresTheMouse) {
    // One panel whose button is disabled, and one that is disabled itself.
    Panel& left = host().add<Panel>(Rect{150, 100, 120, 60});
    Button& disabled_button = left.add<Button>(Rect{160, 110, 80, 30});
    Panel& right = host().add<Panel>(Rect{300, 100, 120, 60});
    Button& in_disabled_panel = right.add<Button>(Rect{310, 110, 80, 30});
    host().relayout();
    disabled_button.set_enabled(false);
    right.set_enabled(false);
    host().repaint_now();

    for (Button* target : {&disabled_button, &in_disabled_panel}) {
        const Rect area = target->rect;
        backend->move_pointer(handle(), pf::Point{area.x + 10, area.y + 10});
        backend->press();
        EXPECT_EQ(target->state, Button::released);
        backend->move_pointer(handle(), pf::Point{area.x + 14, area.y + 12});
        EXPECT_EQ(target->state, Button::released);
        backend->release();
        EXPECT_EQ(target->state, Button::released);
        EXPECT_NE(host().focused_control, target);
        EXPECT_EQ(at(area.x, area.y), disabled_grey);
        EXPECT_EQ(at(area.x + area.w - 3, area.y + area.h - 3), grey);
    }
    EXPECT_TRUE(host().commands.empty());
}

TEST_F(ButtonTest, EnterClicksTheFocusedButtonOnKeyUp) {
    host().set_focus(button);
    backend->key_down(pf::vk::enter);
    EXPECT_EQ(button->state, Button::pressed);
    backend->character(L'\r');
    EXPECT_TRUE(host().commands.empty());
    backend->key_up(pf::vk::enter);
    EXPECT_EQ(button->state, Button::released);
    EXPECT_EQ(host().commands, std::vector<Control*>{button});
}

TEST_F(ButtonTest, ClickingALatchedButtonReleasesItAndFiresOnce) {
    button->state = Button::latched;
    button->invalidate(true);
    host().repaint_now();
    backend->move_pointer(handle(), inside());
    backend->press();
    backend->move_pointer(handle(), pf::Point{inside().x + 2, inside().y + 1});
    EXPECT_EQ(button->state, Button::pressed);
    backend->release();
    EXPECT_EQ(button->state, Button::released);
    EXPECT_EQ(host().commands, std::vector<Control*>{button});
}

TEST_F(ButtonTest, DragLeavesALatchedButtonAlone) {
    // Held by the mouse elsewhere, then latched by the application: dragging across it changes
    // nothing.
    button->state = Button::latched;
    button->on_mouse(MouseAction::drag, 500, 500);
    EXPECT_EQ(button->state, Button::latched);
    button->on_mouse(MouseAction::drag, inside().x, inside().y);
    EXPECT_EQ(button->state, Button::latched);
}

TEST_F(ControlsTest, StaticTextShowsABlackCaptionOnTheDefaultGrey) {
    StaticText& label = host().add<StaticText>(Rect{10, 10, 200, 30});
    label.text = L"W";
    host().relayout();
    EXPECT_EQ(at(10, 10), grey);
    EXPECT_EQ(at(209, 39), grey);
    EXPECT_EQ(darkest(Rect{10, 10, 200, 30}), black);
}

TEST_F(ControlsTest, StaticTextCentresItsCaptionOnTheBackground) {
    ColourScheme scheme;
    scheme.background = Rgb{200, 230, 200};
    StaticText& label = host().add<StaticText>(Rect{10, 10, 200, 30});
    label.set_colours(scheme);
    label.text = L"W";
    host().relayout();
    EXPECT_EQ(at(10, 10), scheme.background);
    EXPECT_EQ(at(209, 39), scheme.background);
    // "W" is 13 pixels wide: it sits in columns 103..115.
    EXPECT_EQ(darkest(Rect{10, 10, 93, 30}), scheme.background);
    EXPECT_EQ(darkest(Rect{103, 10, 13, 30}), black);
    EXPECT_EQ(darkest(Rect{116, 10, 94, 30}), scheme.background);

    label.set_text(L"");
    host().repaint_now();
    EXPECT_EQ(darkest(Rect{10, 10, 200, 30}), scheme.background);
}

}  // namespace
}  // namespace Winlet::testing
