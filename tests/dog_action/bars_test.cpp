// The two bars of the Dog Action window: what each cell says and how it starts, how the three
// composites split their cells, the initial-population edit box, and clicks reaching the window.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dog_action/bottom_bar.h"
#include "dog_action/top_bar.h"
#include "winlet/controls/button.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/window.h"
#include "view_fixture.h"

namespace dog_action_test {
namespace {

using Packlead::DogAction::GuiBits::BottomBar;
using Packlead::DogAction::GuiBits::TopBar;
using Winlet::Button;
using Winlet::Control;
using Winlet::Rect;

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
        if (bottom)
            bottom->paint_child(canvas, Rect{area.x, area.y + 100, area.w, height}, this);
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
        backend->click(window->handle(), pf::Point{control.rect.x + control.rect.w / 2, control.rect.y + control.rect.h / 2});
    }

    tetherref<BarsWindow> window;
};

// A rectangle as (x, y, w, h), comparable and printable.
std::vector<std::int32_t> box(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

// One row per control of the two bars, in cell order; the composites' own members follow them.
struct Cell {
    const char* name;
    Control* control;
    std::wstring text;
    std::wstring tooltip;
    bool focusable;
    bool enabled;
    std::int32_t state;  // for buttons
};

std::vector<Cell> top_cells(TopBar& bar) {
    return {
        {"stop", &bar.stop_button, L"Stop", L"Stop animation", true, false, Button::latched},
        {"step", &bar.step_button, L"Single step", L"Single step through animation", true, true, Button::released},
        {"run", &bar.run_button, L"Run", L"Run animation", true, true, Button::released},
        {"speed", &bar.speed_buttons, L"", L"", false, true, 0},
        {"delay", &bar.delay_text, L"---", L"delay in milliseconds", false, true, 0},
        {"proposal", &bar.proposal_text, L"---", L"dominant dog\u00B4s proposal", false, true, 0},
        {"response", &bar.response_text, L"---", L"other dog\u00B4s response", false, true, 0},
        {"filters", &bar.filters_label, L"Show only ->", L"Filters that accelerate the display of encounters", false,
         true, 0},
        {"boss changes", &bar.boss_changes_button, L"Boss changes", L"Show only changes of boss", true, true,
         Button::released},
        {"births deaths", &bar.births_deaths_button, L"Births/deaths", L"Show only births and deaths", true, true,
         Button::released},
        {"jump", &bar.jump_button, L"Jump 500000", L"Run 500000 encounters without updating the screen", true, true,
         Button::released},
    };
}

std::vector<Cell> bottom_cells(BottomBar& bar) {
    return {
        {"reset", &bar.reset_button, L"Reset", L"Reset and run afresh", true, false, Button::released},
        {"initial", &bar.initial_edit, L"", L"", false, true, 0},
        {"ok/cancel", &bar.ok_cancel, L"", L" OK/Cancel reset", false, true, 0},
        {"current", &bar.current_text, L"Curr. ---", L"Current dog population", false, true, 0},
        {"average", &bar.average_text, L"Ave. ---", L"Average (mean) dog population", false, true, 0},
        {"minimum", &bar.minimum_text, L"Min. ---", L"Minimum dog population", false, true, 0},
        {"maximum", &bar.maximum_text, L"Max. ---", L"Maximum dog population", false, true, 0},
        {"encounters label", &bar.encounters_label, L"encounters", L"Number of encounters executed", false, true, 0},
        {"encounters", &bar.encounters_text, L" --- ", L"Number of encounters executed", false, true, 0},
        {"keys", &bar.keys_button, L"Keys/Info.", L"Show meaning of coloured squares and decals", true, true,
         Button::released},
        {"history", &bar.history_button, L"Show history", L"Show detailed population history", true, true,
         Button::released},
    };
}

std::vector<Cell> member_cells(TopBar& top, BottomBar& bottom) {
    return {
        {"slower", &top.speed_buttons.first_button, L"<<", L"Slower", true, true, Button::released},
        {"faster", &top.speed_buttons.second_button, L">>", L"Faster", true, true, Button::released},
        {"initial label", &bottom.initial_edit.label, L"Initial", L" Initial dog population", false, true, 0},
        {"initial edit", &bottom.initial_edit.edit, L"", L" Initial dog population", true, false, 0},
        {"ok", &bottom.ok_cancel.first_button, L"OK", L"Confirm OK to reset model.", true, false, Button::released},
        {"cancel", &bottom.ok_cancel.second_button, L"Cancel", L"Cancel resetting of model.", true, false,
         Button::released},
    };
}

std::vector<Control*> controls_of(const std::vector<Cell>& cells) {
    std::vector<Control*> result;
    for (const Cell& cell : cells)
        result.push_back(cell.control);
    return result;
}

TEST_F(BarsTest, EveryControlStartsWithItsTextsAndState) {
    // The cells are the bars' items in table order, laid out left to right.
    EXPECT_EQ(top().items, controls_of(top_cells(top())));
    EXPECT_EQ(bottom().items, controls_of(bottom_cells(bottom())));

    std::vector<Cell> all = top_cells(top());
    for (std::vector<Cell> more : {bottom_cells(bottom()), member_cells(top(), bottom())})
        all.insert(all.end(), more.begin(), more.end());
    for (const Cell& cell : all) {
        SCOPED_TRACE(cell.name);
        EXPECT_EQ(cell.control->text, cell.text);
        EXPECT_EQ(cell.control->tooltip, cell.tooltip);
        EXPECT_EQ(cell.control->has_flag(Control::focusable), cell.focusable);
        EXPECT_EQ(cell.control->is_enabled(), cell.enabled);
        if (auto* button = dynamic_cast<Button*>(cell.control)) {
            EXPECT_EQ(button->state, cell.state);
        }
    }
    // The composites themselves stay enabled, so that enabling their members is enough.
    EXPECT_FALSE(bottom().ok_cancel.has_flag(Control::disabled));
    EXPECT_FALSE(bottom().initial_edit.has_flag(Control::disabled));
}

TEST_F(ViewTest, DoubleButtonOnItsOwnHasItsTextsButIsNotFocusable) {
    // The top bar makes the speed buttons focusable; the composite alone leaves them out of Tab.
    TopBar::DoubleButton pair;
    EXPECT_EQ(pair.first_button.text, L"<<");
    EXPECT_EQ(pair.first_button.tooltip, L"Slower");
    EXPECT_EQ(pair.second_button.text, L">>");
    EXPECT_EQ(pair.second_button.tooltip, L"Faster");
    EXPECT_FALSE(pair.first_button.has_flag(Control::focusable));
    EXPECT_FALSE(pair.second_button.has_flag(Control::focusable));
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

    std::vector<Button*> buttons = {&top().step_button,          &top().run_button,
                                    &top().speed_buttons.first_button, &top().speed_buttons.second_button,
                                    &top().boss_changes_button,  &top().births_deaths_button,
                                    &top().jump_button,          &bottom().reset_button,
                                    &ok_cancel.first_button,     &ok_cancel.second_button,
                                    &bottom().keys_button,       &bottom().history_button};
    for (Button* button : buttons) {
        SCOPED_TRACE(std::string(button->text.begin(), button->text.end()));
        bars().commands.clear();
        click(*button);
        EXPECT_EQ(bars().commands, std::vector<Control*>{button});
        EXPECT_EQ(button->state, Button::released);
    }
}

TEST_F(BarsTest, PressedDisabledButtonsSendNothing) {
    const std::vector<Button*> disabled = {&top().stop_button, &bottom().reset_button,
                                           &bottom().ok_cancel.first_button, &bottom().ok_cancel.second_button};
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
