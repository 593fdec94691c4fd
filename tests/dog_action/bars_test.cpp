// The two bars of the Dog Action window: what each cell shows and which tooltip it pops up, read off
// the window and its tooltip, and how it starts; how the three composites split their cells, the
// initial-population edit box, and clicks reaching the window.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dog_action/bottom_bar.h"
#include "dog_action/top_bar.h"
#include "view_fixture.h"
#include "winlet/controls/button.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace dog_action_test {
namespace {

using Packlead::DogAction::GuiBits::BottomBar;
using Packlead::DogAction::GuiBits::TopBar;
using Winlet::Button;
using Winlet::Control;
using Winlet::Rect;
using Winlet::Rgb;

// A window holding the two bars as the Dog Action window does: the top bar across the top, the
// bottom bar lower down, each a bar's height high. It records the commands that reach it. The
// bottom bar can be dropped to see what its destruction leaves behind.
class BarsWindow final : public Winlet::Window {
public:
    BarsWindow() { rect = Rect{0, 0, 1300, 140}; }

    TopBar top;
    std::unique_ptr<BottomBar> bottom = std::make_unique<BottomBar>();
    std::vector<Control*> commands;

    void paint(Winlet::Canvas& canvas, const Rect& area) override {
        canvas.fill(area, scheme().background);
        const std::int32_t height = Winlet::bar_height(canvas);
        top.paint_child(canvas, Rect{area.x, area.y, area.w, height}, this);
        if (bottom) bottom->paint_child(canvas, Rect{area.x, area.y + 100, area.w, height}, this);
    }
    bool on_command(Winlet::CommandEvent* event) override {
        commands.push_back(event->source);
        return true;
    }
};

// A window painting the three composites, one above the other, in cells of a width the test sets.
class CompositesWindow final : public Winlet::Window {
public:
    CompositesWindow() { rect = Rect{0, 0, 400, 200}; }

    TopBar::DoubleButton double_button;
    BottomBar::OkCancelControl ok_cancel;
    BottomBar::AnnotatedEdit annotated;
    std::int32_t cell_width = 102;

    void paint(Winlet::Canvas& canvas, const Rect& area) override {
        canvas.fill(area, scheme().background);
        double_button.paint_child(canvas, Rect{10, 10, cell_width, 24}, this);
        ok_cancel.paint_child(canvas, Rect{10, 50, cell_width, 24}, this);
        annotated.paint_child(canvas, Rect{10, 90, cell_width, 24}, this);
    }
};

// A fresh headless backend and toolkit state per case, as for the rest of the view. (The view's
// shared fixture also resets the model's encounter state, which this program does not link.)
class BarsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        window = Winlet::DisplaySystem::open_main_window<BarsWindow>(L"Bars");
        ASSERT_TRUE(window);
        ASSERT_NE(window->handle(), nullptr);
        backend->activate(window->handle());
        backend->pump();
    }

    BarsWindow& bars() { return *window.get(); }
    TopBar& top() { return bars().top; }
    BottomBar& bottom() { return *bars().bottom; }
    void click(const Control& control) {
        backend->click(window->handle(),
                       pf::Point{control.rect.x + control.rect.w / 2, control.rect.y + control.rect.h / 2});
    }

    tetherref<BarsWindow> window;
};

constexpr Rgb black{0, 0, 0};
constexpr Rgb disabled_grey{180, 180, 180};

// The middle of a control; the column right after the first member of a composite, which is the
// composite's own (containment is strict); the ring of an edit field around its edit box, which
// takes the mouse itself.
pf::Point middle(const Control& c) { return {c.rect.x + c.rect.w / 2, c.rect.y + c.rect.h / 2}; }
pf::Point after(const Control& first) { return {first.rect.x + first.rect.w, first.rect.y + first.rect.h / 2}; }
pf::Point ring(const Control& edit) { return {edit.rect.x + 1, edit.rect.y + edit.rect.h / 2}; }

// The tooltip shown where the pointer rests, coming from the window's ground: exactly this text, or
// none for an empty one.
void expect_tooltip(pf::WindowHandle window, pf::Point point, pf::Point ground, const std::wstring& tooltip) {
    const pf::WindowHandle popup = Winlet::testing::tooltip_after_resting(window, point, ground);
    if (tooltip.empty()) {
        EXPECT_EQ(popup, nullptr) << "a tooltip showed";
    } else {
        EXPECT_TRUE(Winlet::testing::tooltip_shows(popup, tooltip));
    }
}

// A button's caption inside its outline, the sunken lines of the pressed look and the focus frame; a
// label's anywhere in its area.
Rect caption_area(const Control& c) {
    if (dynamic_cast<const Button*>(&c) == nullptr) return c.rect;
    return Rect{c.rect.x + 3, c.rect.y + 3, c.rect.w - 6, c.rect.h - 6};
}

// One row per control of the two bars, in cell order; the composites' own members follow them. The
// texts are the ones the user sees: the caption drawn (none for the composites and the edit field,
// which draw nothing of their own) and the tooltip popped up where the pointer rests.
struct Cell {
    const char* name;
    Control* control;
    std::wstring text;
    std::wstring tooltip;
    pf::Point hover;
    bool focusable;
    bool enabled;
    std::int32_t state;  // for buttons
};

std::vector<Cell> top_cells(TopBar& bar) {
    return {
        {"stop", &bar.stop_button, L"Stop", L"Stop animation", middle(bar.stop_button), true, false, Button::latched},
        {"step", &bar.step_button, L"Single step", L"Single step through animation", middle(bar.step_button), true,
         true, Button::released},
        {"run", &bar.run_button, L"Run", L"Run animation", middle(bar.run_button), true, true, Button::released},
        {"speed", &bar.speed_buttons, L"", L"", after(bar.speed_buttons.first_button), false, true, 0},
        {"delay", &bar.delay_text, L"---", L"delay in miiliseconds", middle(bar.delay_text), false, true, 0},
        {"proposal", &bar.proposal_text, L"---", L"dominant dog\u00B4s proposal", middle(bar.proposal_text), false,
         true, 0},
        {"response", &bar.response_text, L"---", L"other dog\u00B4s response", middle(bar.response_text), false, true,
         0},
        {"filters", &bar.filters_label, L"Show only ->", L"Filters that accelerate the display of encounters",
         middle(bar.filters_label), false, true, 0},
        {"boss changes", &bar.boss_changes_button, L"Boss changes", L"Show only changes of boss",
         middle(bar.boss_changes_button), true, true, Button::released},
        {"births deaths", &bar.births_deaths_button, L"Births/deaths", L"Show only births and deaths",
         middle(bar.births_deaths_button), true, true, Button::released},
        {"jump", &bar.jump_button, L"Jump 500000", L"Run 500000 encounters without updating the screen",
         middle(bar.jump_button), true, true, Button::released},
    };
}

std::vector<Cell> bottom_cells(BottomBar& bar) {
    return {
        {"reset", &bar.reset_button, L"Reset", L"Reset and run afresh", middle(bar.reset_button), true, false,
         Button::released},
        {"initial", &bar.initial_edit, L"", L"", after(bar.initial_edit.label), false, true, 0},
        {"ok/cancel", &bar.ok_cancel, L"", L" OK/Cancel reset", after(bar.ok_cancel.first_button), false, true, 0},
        {"current", &bar.current_text, L"Curr. ---", L"Current dog population", middle(bar.current_text), false, true,
         0},
        {"average", &bar.average_text, L"Ave. ---", L"Average (mean) dog population", middle(bar.average_text), false,
         true, 0},
        {"minimum", &bar.minimum_text, L"Min. ---", L"Minimum dog population", middle(bar.minimum_text), false, true,
         0},
        {"maximum", &bar.maximum_text, L"Max. ---", L"Maximum dog population", middle(bar.maximum_text), false, true,
         0},
        {"encounters label", &bar.encounters_label, L"encounters", L"Number of encounters executed",
         middle(bar.encounters_label), false, true, 0},
        {"encounters", &bar.encounters_text, L" --- ", L"Number of encounters executed", middle(bar.encounters_text),
         false, true, 0},
        {"keys", &bar.keys_button, L"Keys/Info.", L"Show meaning of coloured squares and decals",
         middle(bar.keys_button), true, true, Button::released},
        {"history", &bar.history_button, L"Show history", L"Show detailed population history",
         middle(bar.history_button), true, true, Button::released},
    };
}

std::vector<Cell> member_cells(TopBar& top, BottomBar& bottom) {
    return {
        {"slower", &top.speed_buttons.first_button, L"<<", L"Slower", middle(top.speed_buttons.first_button), true,
         true, Button::released},
        {"faster", &top.speed_buttons.second_button, L">>", L"Faster", middle(top.speed_buttons.second_button), true,
         true, Button::released},
        {"initial label", &bottom.initial_edit.label, L"Initial", L" Initial dog population",
         middle(bottom.initial_edit.label), false, true, 0},
        {"initial edit", &bottom.initial_edit.edit, L"", L" Initial dog population", ring(bottom.initial_edit.edit),
         true, false, 0},
        {"ok", &bottom.ok_cancel.first_button, L"OK", L"Confirm OK to reset model.",
         middle(bottom.ok_cancel.first_button), true, false, Button::released},
        {"cancel", &bottom.ok_cancel.second_button, L"Cancel", L"Cancel resetting of model.",
         middle(bottom.ok_cancel.second_button), true, false, Button::released},
    };
}

std::vector<Control*> controls_of(const std::vector<Cell>& cells) {
    std::vector<Control*> result;
    for (const Cell& cell : cells)
        result.push_back(cell.control);
    return result;
}

TEST_F(BarsTest, EveryControlShowsItsTextAndTooltipAndStartsInItsState) {
    // The cells are the bars' items in table order, laid out left to right.
    EXPECT_EQ(top().items, controls_of(top_cells(top())));
    EXPECT_EQ(bottom().items, controls_of(bottom_cells(bottom())));

    std::vector<Cell> all = top_cells(top());
    for (std::vector<Cell> more : {bottom_cells(bottom()), member_cells(top(), bottom())})
        all.insert(all.end(), more.begin(), more.end());
    // Between the two bars the window shows its own ground.
    const pf::Point ground{bars().rect.w / 2, 60};
    for (const Cell& cell : all) {
        SCOPED_TRACE(cell.name);
        // Captions are black, a disabled button's grey.
        if (!cell.text.empty()) {
            EXPECT_TRUE(Winlet::testing::shows_text(window->handle(), caption_area(*cell.control), cell.text,
                                                    cell.enabled ? black : disabled_grey));
        }
        expect_tooltip(window->handle(), cell.hover, ground, cell.tooltip);
        EXPECT_EQ(cell.control->has_flag(Control::focusable), cell.focusable);
        EXPECT_EQ(cell.control->is_enabled(), cell.enabled);
        if (auto* button = dynamic_cast<Button*>(cell.control)) {
            EXPECT_EQ(button->state, cell.state);
        }
    }
    // The blanks around " --- " draw nothing and centre it where "---" would be: only the text holds them.
    EXPECT_EQ(bottom().encounters_text.text, L" --- ");
    // The composites themselves stay enabled, so that enabling their members is enough.
    EXPECT_FALSE(bottom().ok_cancel.has_flag(Control::disabled));
    EXPECT_FALSE(bottom().initial_edit.has_flag(Control::disabled));
}

// The composite of the speed buttons on its own, as the top bar's constructor finds it: its own
// constructor gives the two buttons their captions and tooltips, but leaves them out of Tab (the top
// bar makes them focusable).
TEST_F(ViewTest, DoubleButtonOnItsOwnShowsItsTextsButIsNotFocusable) {
    tetherref<CompositesWindow> window = Winlet::DisplaySystem::open_main_window<CompositesWindow>(L"Cells");
    ASSERT_TRUE(window);
    backend->activate(window->handle());
    window->invalidate(true);
    window->repaint_now();
    const TopBar::DoubleButton& pair = window->double_button;
    const pf::Point ground{300, 150};
    const std::pair<const Button*, std::pair<std::wstring, std::wstring>> buttons[] = {
        {&pair.first_button, {L"<<", L"Slower"}},
        {&pair.second_button, {L">>", L"Faster"}},
    };
    for (const auto& [button, texts] : buttons) {
        SCOPED_TRACE(std::string(texts.second.begin(), texts.second.end()));
        EXPECT_TRUE(Winlet::testing::shows_text(window->handle(), caption_area(*button), texts.first, black));
        expect_tooltip(window->handle(), middle(*button), ground, texts.second);
        EXPECT_FALSE(button->has_flag(Control::focusable));
    }
}

// The members' rectangles inside a cell at (10, y) of the given width, 24 px high.
struct SplitCase {
    const char* name;
    std::int32_t width;
    std::int32_t first_w;
    std::int32_t second_x;  // from the cell's left edge
    std::int32_t second_w;
};

class CompositeSplitTest : public ViewTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(CompositeSplitTest, SplitsTheCell) {
    const SplitCase& c = GetParam();
    tetherref<CompositesWindow> window = Winlet::DisplaySystem::open_main_window<CompositesWindow>(L"Cells");
    ASSERT_TRUE(window);
    window->cell_width = c.width;
    window->invalidate(true);
    window->repaint_now();

    const std::string kind = c.name;
    const Control* first = nullptr;
    const Control* second = nullptr;
    std::int32_t y = 0;
    if (kind.starts_with("double")) {
        first = &window->double_button.first_button;
        second = &window->double_button.second_button;
        y = 10;
    } else if (kind.starts_with("ok_cancel")) {
        first = &window->ok_cancel.first_button;
        second = &window->ok_cancel.second_button;
        y = 50;
    } else {
        first = &window->annotated.label;
        second = &window->annotated.edit;
        y = 90;
    }
    EXPECT_EQ(box(first->rect), box(Rect{10, y, c.first_w, 24}));
    EXPECT_EQ(box(second->rect), box(Rect{10 + c.second_x, y, c.second_w, 24}));
}

INSTANTIATE_TEST_SUITE_P(
    Widths, CompositeSplitTest,
    ::testing::Values(SplitCase{"double_102", 102, 49, 51, 51}, SplitCase{"double_101", 101, 48, 50, 50},
                      SplitCase{"ok_cancel_102", 102, 38, 40, 61}, SplitCase{"ok_cancel_101", 101, 38, 40, 60},
                      SplitCase{"ok_cancel_10", 10, 2, 4, 6}, SplitCase{"ok_cancel_7", 7, 0, 2, 4},
                      SplitCase{"annotated_102", 102, 51, 51, 51}, SplitCase{"annotated_101", 101, 50, 50, 50}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(BarsTest, InitialEditBoxTakesDigitsOnlyOnceEnabled) {
    Winlet::EditField& field = bottom().initial_edit.edit;
    const pf::WindowHandle edit_box = field.handle();
    ASSERT_NE(edit_box, nullptr);
    EXPECT_EQ(backend->edits_of(window->handle()), std::vector<pf::WindowHandle>{edit_box});
    hl::EditState state = backend->edit_state(edit_box);
    EXPECT_EQ(state.style & (pf::es_number | pf::es_right), pf::es_number | pf::es_right);
    EXPECT_FALSE(state.enabled);
    EXPECT_EQ(state.text, L"");
    // The edit box sits in the right half of the cell, the label fills the left half.
    const Rect& cell = bottom().initial_edit.rect;
    EXPECT_EQ(box(bottom().initial_edit.label.rect), box(Rect{cell.x, cell.y, cell.w / 2, cell.h}));
    EXPECT_GE(state.rect.left, cell.x + cell.w / 2);
    EXPECT_LE(state.rect.right, cell.x + cell.w);

    // While disabled it takes nothing.
    backend->click(edit_box, pf::Point{2, 2});
    backend->type(L"12");
    EXPECT_EQ(backend->edit_state(edit_box).text, L"");

    // Enabled as the Dog Action window does when the animation stops: letters are refused.
    field.set_enabled(true);
    pf::enable_window(edit_box, true);
    backend->click(edit_box, pf::Point{2, 2});
    backend->type(L"4a2-x");
    EXPECT_EQ(backend->edit_state(edit_box).text, L"42");
}

TEST_F(BarsTest, DroppingTheBottomBarDestroysItsEditBox) {
    ASSERT_EQ(backend->edits_of(window->handle()).size(), 1u);
    bars().bottom.reset();
    EXPECT_TRUE(backend->edits_of(window->handle()).empty());
}

TEST_F(BarsTest, ClickOnAnEnabledButtonSendsItAsTheCommandSource) {
    BottomBar::OkCancelControl& ok_cancel = bottom().ok_cancel;
    ok_cancel.first_button.set_enabled(true);
    ok_cancel.second_button.set_enabled(true);
    bottom().reset_button.set_enabled(true);
    bars().repaint_now();

    std::vector<Button*> buttons = {&top().step_button,
                                    &top().run_button,
                                    &top().speed_buttons.first_button,
                                    &top().speed_buttons.second_button,
                                    &top().boss_changes_button,
                                    &top().births_deaths_button,
                                    &top().jump_button,
                                    &bottom().reset_button,
                                    &ok_cancel.first_button,
                                    &ok_cancel.second_button,
                                    &bottom().keys_button,
                                    &bottom().history_button};
    for (Button* button : buttons) {
        SCOPED_TRACE(std::string(button->text.begin(), button->text.end()));
        bars().commands.clear();
        click(*button);
        EXPECT_EQ(bars().commands, std::vector<Control*>{button});
        EXPECT_EQ(button->state, Button::released);
    }
}

TEST_F(BarsTest, PressedDisabledButtonsSendNothing) {
    const std::vector<Button*> disabled = {&top().stop_button, &bottom().reset_button, &bottom().ok_cancel.first_button,
                                           &bottom().ok_cancel.second_button};
    for (Button* button : disabled) {
        SCOPED_TRACE(std::string(button->text.begin(), button->text.end()));
        const std::int32_t state = button->state;
        click(*button);
        EXPECT_EQ(button->state, state);
    }
    EXPECT_TRUE(bars().commands.empty());
}

}  // namespace
}  // namespace dog_action_test
