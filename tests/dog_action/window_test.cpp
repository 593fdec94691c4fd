// The Dog Action window on the headless backend: the states of its controls through a run, the
// speeds, the filters, which encounters are shown, reset with its refused entries, the owned
// windows and the close question.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dog_action/dog_action_window.h"
#include "view_fixture.h"
#include "winlet/drawing/os_state.h"

namespace dog_action_test {
namespace {

using Packlead::DogModel;
using Packlead::DogAction::DogActionWindow;
using Packlead::DogAction::DogInfoWin;
using Packlead::DogAction::NarrativeWin;
using Packlead::PopulationHistory::PopulationHistoryWindow;
using Winlet::Button;
using Winlet::Control;
using Winlet::DisplaySystem;
using Winlet::Rect;

class WindowTest : public ViewTest {
protected:
    void open(std::int32_t population = 39, std::uint32_t seed = 7) {
        model = std::make_unique<DogModel>(seed);
        if (population != model->initial_population) {
            model->initial_population = population;
            model->reset();
        }
        window = DisplaySystem::open_main_window<DogActionWindow>(L"Action view", model.get());
        ASSERT_TRUE(window);
        backend->activate(window->handle());
        backend->pump();
    }
    DogActionWindow& w() { return *window.get(); }

    // A key pressed and released while the main window has the keyboard focus.
    void key(int vk, wchar_t ch = 0) {
        backend->key(vk, ch);
        backend->pump();
    }
    void click(const Control& control) {
        backend->click(w().handle(), {control.rect.x + control.rect.w / 2, control.rect.y + control.rect.h / 2});
        backend->pump();
    }
    // A command as its button sends it, without the key or mouse traffic around it.
    void command(Control& source) {
        Winlet::CommandEvent event{&source};
        w().on_command(&event);
    }
    void click_ok() { click(w().bottom_bar.ok_cancel.first_button); }
    void click_cancel() { click(w().bottom_bar.ok_cancel.second_button); }

    pf::WindowHandle edit_box() { return w().bottom_bar.initial_edit.edit.handle(); }
    // Starts a reset, types text over the selected number and confirms it.
    void reset_to(const std::wstring& text) {
        key('R');
        backend->type(text);
        click_ok();
    }

    static std::string look(const Control& control) {
        std::string s = control.has_flag(Control::disabled) ? "D" : "E";
        if (const auto* button = dynamic_cast<const Button*>(&control);
            button != nullptr && button->state == Button::latched)
            s += "L";
        return s;
    }
    // The state of the controls that the state table names.
    std::string states() {
        auto& top = w().top_bar;
        auto& bottom = w().bottom_bar;
        const bool edit_on = !bottom.initial_edit.edit.has_flag(Control::disabled);
        const bool box_on = backend->edit_state(edit_box()).enabled;
        return std::string("timer ") + (w().diagram.timer.running ? "on" : "off") + ", stop " + look(top.stop_button) +
               ", step " + look(top.step_button) + ", run " + look(top.run_button) + ", jump " + look(top.jump_button) +
               ", reset " + look(bottom.reset_button) + ", ok " + look(bottom.ok_cancel.first_button) + ", cancel " +
               look(bottom.ok_cancel.second_button) + ", edit " + (edit_on ? "E" : "D") +
               (box_on == edit_on ? "" : "?");
    }

    std::unique_ptr<DogModel> model;
    tetherref<DogActionWindow> window;
};

TEST_F(WindowTest, OpensTitledWithEveryShortcutInTableOrder) {
    open();
    EXPECT_EQ(pf::get_window_text(w().handle()), L"Packlead>* : Action view");
    EXPECT_EQ(model->listener, &w());
    EXPECT_EQ(w().bottom_bar.initial_edit.edit.text, L"39");

    auto& top = w().top_bar;
    auto& bottom = w().bottom_bar;
    const std::vector<std::pair<const Control*, int>> expected = {{&top.stop_button, 32},
                                                                  {&top.step_button, 'S'},
                                                                  {&top.run_button, 32},
                                                                  {&top.speed_buttons.first_button, 37},
                                                                  {&top.speed_buttons.second_button, 39},
                                                                  {&top.boss_changes_button, 'B'},
                                                                  {&top.births_deaths_button, 'D'},
                                                                  {&top.jump_button, 'J'},
                                                                  {&bottom.reset_button, 'R'},
                                                                  {&bottom.keys_button, 'K'},
                                                                  {&bottom.history_button, 'H'},
                                                                  {&w().narrative_button, 'N'}};
    ASSERT_EQ(w().shortcuts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(w().shortcuts[i].target, expected[i].first) << i;
        EXPECT_EQ(w().shortcuts[i].key, expected[i].second) << i;
    }
    EXPECT_EQ(top.stop_button.tooltip, L"Stop animation (press spacebar) ");
    EXPECT_EQ(w().narrative_button.tooltip, L"View the Packlead narrative (press N key) ");
    EXPECT_EQ(look(bottom.keys_button), "EL");
}

// One row per state of the animation, reached the way a user reaches it.
TEST_F(WindowTest, ControlsFollowTheStateTable) {
    open();
    struct Row {
        const char* state;
        std::function<void()> reach;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"after opening", [] {}, "timer off, stop DL, step E, run E, jump E, reset D, ok D, cancel D, edit D"},
        {"running", [this] { key(' ', L' '); },
         "timer on, stop E, step D, run DL, jump E, reset D, ok D, cancel D, edit D"},
        {"stopped", [this] { key(' ', L' '); },
         "timer off, stop DL, step E, run E, jump E, reset E, ok D, cancel D, edit D"},
        {"reset pending", [this] { key('R'); },
         "timer off, stop DL, step E, run E, jump E, reset DL, ok E, cancel E, edit E"},
        {"after OK", [this] { click_ok(); },
         "timer off, stop EL, step E, run E, jump E, reset E, ok D, cancel D, edit D"},
        {"extinct",
         [this] {
             reset_to(L"1");
             key('S');
         },
         "timer off, stop DL, step D, run D, jump D, reset E, ok D, cancel D, edit D"},
        {"after OK from extinct", [this] { reset_to(L"5"); },
         "timer off, stop EL, step E, run E, jump E, reset E, ok D, cancel D, edit D"},
    };
    for (const Row& row : rows) {
        row.reach();
        EXPECT_EQ(states(), row.expected) << row.state;
    }
}

TEST_F(WindowTest, SingleStepEnablesResetAndRunAbandonsAPendingReset) {
    open();
    key('S');
    EXPECT_EQ(look(w().bottom_bar.reset_button), "E");
    EXPECT_EQ(model->encounter_count, 1);

    key('R');
    backend->type(L"77");
    EXPECT_EQ(backend->edit_state(edit_box()).text, L"77");
    // The edit box has the keys now; Run is clicked.
    click(w().top_bar.run_button);
    EXPECT_EQ(states(), "timer on, stop E, step D, run DL, jump E, reset D, ok D, cancel D, edit D");
    EXPECT_EQ(backend->edit_state(edit_box()).text, L"39");
    EXPECT_EQ(model->initial_population, 39);
}

TEST_F(WindowTest, SpeedButtonsReachTheDelaysAndShowThemOnlyOnceChanged) {
    open();
    auto& top = w().top_bar;
    EXPECT_EQ(top.delay_text.text, L"---");
    std::vector<int> faster;
    for (int i = 0; i < 10; ++i) {
        key(pf::vk::right);
        faster.push_back(w().diagram.delay_ms);
    }
    EXPECT_EQ(faster, (std::vector<int>{250, 125, 62, 31, 15, 7, 3, 1, 1, 1}));
    EXPECT_EQ(top.delay_text.text, L"1 ms");

    w().diagram.delay_ms = 500;
    std::vector<int> slower;
    for (int i = 0; i < 6; ++i) {
        key(pf::vk::left);
        slower.push_back(w().diagram.delay_ms);
    }
    EXPECT_EQ(slower, (std::vector<int>{1000, 2000, 4000, 8000, 8000, 8000}));
    EXPECT_EQ(top.delay_text.text, L"8000 ms");
    w().diagram.delay_ms = 2;
    key(pf::vk::right);
    EXPECT_EQ(w().diagram.delay_ms, 2);
}

TEST_F(WindowTest, RunningAtThreeMillisecondsShowsEveryNinthEncounter) {
    open();
    for (int i = 0; i < 7; ++i)
        key(pf::vk::right);
    ASSERT_EQ(w().diagram.delay_ms, 3);
    key(' ', L' ');
    const int presents = backend->present_count(w().handle());
    backend->advance(3);
    EXPECT_EQ(model->encounter_count, 9);
    EXPECT_EQ(w().bottom_bar.encounters_text.text, L"9");
    EXPECT_EQ(backend->present_count(w().handle()), presents + 1);
}

TEST_F(WindowTest, FilterButtonsLatchAndEnableEachOther) {
    open();
    auto& top = w().top_bar;
    struct Step {
        int key;
        const char* boss;
        const char* births;
    };
    // Births/deaths alone, then Boss changes on before Births/deaths goes on and off.
    const std::vector<Step> steps = {
        {'D', "DL", "EL"}, {'D', "E", "E"}, {'B', "EL", "E"}, {'D', "DL", "EL"}, {'D', "EL", "E"}, {'B', "E", "E"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        key(steps[i].key);
        EXPECT_EQ(look(top.boss_changes_button), steps[i].boss) << i;
        EXPECT_EQ(look(top.births_deaths_button), steps[i].births) << i;
    }
    EXPECT_FALSE(w().diagram.boss_changes_only);
    EXPECT_FALSE(w().diagram.births_deaths_only);
    // The B key does nothing while Boss changes is disabled.
    key('D');
    key('B');
    EXPECT_FALSE(w().diagram.boss_changes_only);
    EXPECT_EQ(look(top.boss_changes_button), "DL");
}

TEST_F(WindowTest, AFilteredSingleStepShowsOnlyTheEncounterThatPassed) {
    open();
    key('D');  // births and deaths only
    const int presents = backend->present_count(w().handle());
    command(w().top_bar.step_button);
    // The step ran until an outcome of 2 or more: exactly one repaint for all of those encounters.
    EXPECT_GT(model->encounter_count, 1);
    EXPECT_EQ(backend->present_count(w().handle()), presents + 1);
    EXPECT_GE(static_cast<int>(Packlead::current_encounter.last_outcome), 2);
    EXPECT_EQ(w().bottom_bar.encounters_text.text, std::to_wstring(model->encounter_count));
}

TEST_F(WindowTest, JumpRunsHalfAMillionEncountersAndRepaintsOnce) {
    open(39, 218);
    const int presents = backend->present_count(w().handle());
    backend->cursor_shapes.clear();
    command(w().top_bar.jump_button);
    EXPECT_EQ(model->encounter_count, 500000);
    EXPECT_EQ(w().diagram.skip_count, 0);
    EXPECT_EQ(backend->present_count(w().handle()), presents + 1);
    EXPECT_EQ(w().bottom_bar.encounters_text.text, L"500000");
    // The pointer was busy for the jump and is the arrow again.
    EXPECT_EQ(backend->cursor_shapes, (std::vector{pf::CursorShape::busy, pf::CursorShape::arrow}));
}

// A jump run later, as a page runs it: nothing changes until it runs, the steps pressed meanwhile
// come after it, and the run is the model's own.
TEST_F(WindowTest, AJumpRunLaterChangesNothingUntilItRunsAndTheKeysMeanwhileComeAfter) {
    open(39, 218);
    backend->set_busy_later(true);
    backend->cursor_shapes.clear();
    key('J');
    // (What the key's press showed of its button is all the window has shown.)
    const int presents = backend->present_count(w().handle());
    key('S');
    key('S');
    EXPECT_EQ(model->encounter_count, 0);
    EXPECT_EQ(backend->present_count(w().handle()), presents) << "the window changed before the jump ran";
    EXPECT_EQ(backend->cursor_shapes, std::vector{pf::CursorShape::busy});
    ASSERT_TRUE(backend->run_busy_later());
    backend->pump();
    EXPECT_EQ(model->encounter_count, 500002);
    EXPECT_EQ(w().bottom_bar.encounters_text.text, L"500002");
    EXPECT_EQ(backend->cursor_shapes, (std::vector{pf::CursorShape::busy, pf::CursorShape::arrow}));
    DogModel alone(218);
    for (std::int32_t i = 0; i < model->encounter_count; ++i)
        alone.step();
    EXPECT_EQ(alone.history.records, model->history.records);
    ASSERT_EQ(alone.dogs.size(), model->dogs.size());
    for (std::size_t i = 0; i < alone.dogs.size(); ++i)
        EXPECT_EQ(alone.dogs[i]->strength, model->dogs[i]->strength) << i;
}

// The window closed while its jump waited: the jump does nothing.
TEST_F(WindowTest, AJumpWaitingForAWindowThatHasGoneDoesNothing) {
    open(39, 218);
    backend->set_busy_later(true);
    key('J');
    pf::destroy_window(w().handle());
    ASSERT_TRUE(backend->run_busy_later());
    EXPECT_EQ(model->encounter_count, 0);
}

TEST_F(WindowTest, AnExtinctionStopsTheJumpAndKeepsTheRemainderUntilOk) {
    // Seed 7 dies out after 274268 encounters.
    open(39, 7);
    key('J');
    EXPECT_LT(model->dogs.size(), 2u);
    EXPECT_EQ(model->encounter_count, 274268);
    // What the jump did not run stays counted, until OK.
    EXPECT_GT(w().diagram.skip_count, 0);
    EXPECT_LT(w().diagram.skip_count, 500000 - 274268);
    EXPECT_EQ(states(), "timer off, stop DL, step D, run D, jump D, reset E, ok D, cancel D, edit D");
    reset_to(L"39");
    EXPECT_EQ(w().diagram.skip_count, 0);
    EXPECT_EQ(model->dogs.size(), 39u);
}

TEST_F(WindowTest, OkResetsToTheTypedPopulation) {
    open();
    key('S');
    key('R');
    // The number is selected, so typing replaces it.
    const hl::EditState edit = backend->edit_state(edit_box());
    EXPECT_TRUE(edit.focused);
    EXPECT_EQ(edit.selection_start, 0);
    EXPECT_EQ(edit.selection_end, 2);
    backend->type(L"100");
    click_ok();
    EXPECT_EQ(model->dogs.size(), 100u);
    EXPECT_EQ(model->initial_population, 100);
    EXPECT_EQ(w().bottom_bar.current_text.text, L"Curr: 100");
    EXPECT_EQ(w().bottom_bar.encounters_text.text, L"0");
    EXPECT_EQ(w().bottom_bar.average_text.text, L"Ave: 100.000000");
    EXPECT_EQ(w().bottom_bar.maximum_text.text, L"Max: 100");
    EXPECT_EQ(look(w().top_bar.run_button), "E");
    EXPECT_EQ(look(w().top_bar.stop_button), "EL");
}

TEST_F(WindowTest, RefusedInitialPopulationsLeaveTheResetPending) {
    open();
    key('S');
    const std::int32_t encounters = model->encounter_count;
    for (const std::wstring text : {L"", L"1000001", L"99999999999999999999"}) {
        key('R');
        backend->type(L"\b\b");
        backend->type(text);
        click_ok();
        ASSERT_FALSE(backend->notices().empty()) << "entry '" << std::string(text.begin(), text.end()) << "'";
        EXPECT_EQ(backend->notices().back().text, L"The initial population must be a whole number from 0 to 1000000.");
        EXPECT_EQ(backend->notices().back().owner, w().handle());
        EXPECT_EQ(model->encounter_count, encounters);
        EXPECT_EQ(model->initial_population, 39);
        EXPECT_EQ(states(), "timer off, stop DL, step E, run E, jump E, reset DL, ok E, cancel E, edit E");
        const hl::EditState edit = backend->edit_state(edit_box());
        EXPECT_TRUE(edit.focused);
        EXPECT_EQ(edit.text, text);
        EXPECT_EQ(edit.selection_start, 0);
        EXPECT_EQ(edit.selection_end, static_cast<int>(text.size()));
        click_cancel();
        EXPECT_EQ(backend->edit_state(edit_box()).text, L"39");
    }
    EXPECT_EQ(backend->notices().size(), 3u);

    // Non-digits pasted past the edit box's own filter are refused the same way.
    key('R');
    pf::set_window_text(edit_box(), L"12a");
    click_ok();
    EXPECT_EQ(backend->notices().size(), 4u);
    EXPECT_EQ(model->initial_population, 39);

    // Zero is accepted; the next step reports extinction.
    pf::set_window_text(edit_box(), L"0");
    click_ok();
    EXPECT_EQ(model->initial_population, 0);
    key('S');
    EXPECT_EQ(look(w().top_bar.step_button), "D");
}

TEST_F(WindowTest, KeysToggleChangesTheLayout) {
    open();
    pf::DcHandle dc = pf::get_dc(w().handle());
    Winlet::Canvas canvas;
    canvas.parms = std::make_unique<Winlet::_internal::win_canvas_parms>();
    canvas.parms->dc = dc;
    const std::int32_t bar = Winlet::bar_height(canvas);
    pf::release_dc(w().handle(), dc);

    const pf::Bounds client = pf::get_client_rect(w().handle());
    const int W = client.width();
    const int H = client.height();
    const Rect& diagram = w().diagram.rect;
    EXPECT_FALSE(diagram.differs(Rect{0, 3 * bar, W - 160, H - 6 * bar}));
    EXPECT_FALSE(w().narrative_button.rect.differs(Rect{W - 148, H - 3 * bar + 2 * bar / 4 + 2, 96, bar - 4}));
    EXPECT_FALSE(w().rightInfoPane.rect.differs(Rect{W - 160, bar, 160, H - 2 * bar}));
    EXPECT_FALSE(w().topInfoPane.rect.differs(Rect{0, bar, W - 160, 2 * bar}));
    EXPECT_FALSE(w().bottomInfoPane.rect.differs(Rect{0, H - 3 * bar, W - 160, 2 * bar}));
    // The right pane's background shows at its corner.
    EXPECT_EQ(at(w(), W - 1, bar + 1), (Winlet::Rgb{240, 240, 205}));

    key('K');
    EXPECT_FALSE(w().show_keys);
    EXPECT_EQ(look(w().bottom_bar.keys_button), "E");
    EXPECT_FALSE(diagram.differs(Rect{0, bar, W, H - 2 * bar}));
    EXPECT_FALSE(w().narrative_button.rect.differs(Rect{0, 0, 0, 0}));
    // The diagram's background now covers where the right pane was.
    EXPECT_EQ(at(w(), W - 1, bar + 1), (Winlet::Rgb{255, 255, 220}));

    key('K');
    EXPECT_TRUE(w().show_keys);
    EXPECT_EQ(look(w().bottom_bar.keys_button), "EL");
    EXPECT_EQ(at(w(), W - 1, bar + 1), (Winlet::Rgb{240, 240, 205}));
}

TEST_F(WindowTest, OpensWideEnoughForEveryCellOfItsBars) {
    for (const pf::Size screen : {pf::Size{1920, 1080}, pf::Size{1280, 1024}, pf::Size{800, 600}}) {
        // Each screen on a fresh backend and toolkit.
        TearDown();
        SetUp();
        backend->set_screen_size(screen);
        open();
        const pf::Bounds client = pf::get_client_rect(w().handle());
        const Control* last = w().bottom_bar.items.back();
        EXPECT_LE(client.width(), screen.w);
        EXPECT_EQ(client.height(), screen.h * 3 / 4);
        if (screen.w >= 1280)
            EXPECT_LE(last->rect.x + last->rect.w, client.width()) << screen.w;
        else
            EXPECT_EQ(client.width(), screen.w - 16);
    }
}

TEST_F(WindowTest, AWindowTooSmallForItsBarsStillPaints) {
    open();
    for (const pf::Size size : {pf::Size{100, 40}, pf::Size{1, 1}, pf::Size{300, 90}}) {
        backend->user_move(w().handle(), {50, 50}, size);
        backend->pump();
        EXPECT_GE(w().diagram.rect.w, 0);
        EXPECT_GE(w().diagram.rect.h, 0);
        key('S');
        key('K');
    }
}

TEST_F(WindowTest, UpdateStatusTextsShowsThePhrasesAndStatistics) {
    open();
    EXPECT_EQ(w().bottom_bar.maximum_text.text, L"Max. ---");
    model->current_population = 40;
    model->mean_population = 38.75;
    model->min_population = 3;
    model->max_population = 41;
    model->encounter_count = 12;
    Packlead::current_encounter.proposal = Packlead::Phrase::me;
    Packlead::current_encounter.reply = Packlead::Phrase::fight;
    w().update_status_texts();
    EXPECT_EQ(w().bottom_bar.current_text.text, L"Curr: 40");
    EXPECT_EQ(w().bottom_bar.average_text.text, L"Ave: 38.750000");
    EXPECT_EQ(w().bottom_bar.minimum_text.text, L"Min: 3");
    EXPECT_EQ(w().bottom_bar.maximum_text.text, L"Max: 41");
    EXPECT_EQ(w().bottom_bar.encounters_text.text, L"12");
    EXPECT_EQ(w().top_bar.proposal_text.text, Packlead::Dog::phrase_text(Packlead::Phrase::me));
    EXPECT_EQ(w().top_bar.response_text.text, Packlead::Dog::phrase_text(Packlead::Phrase::fight));
}

// The followed dog's window: opened by a click, kept up to date, closed when the dog is gone, and
// the followed dog cleared when it is closed by hand.
class FollowTest : public WindowTest {
protected:
    // Clicks the first dog and returns it.
    Packlead::Dog* click_dog(std::size_t index) {
        Packlead::Dog* dog = model->dogs[index].get();
        const Rect& diagram = w().diagram.rect;
        backend->click(w().handle(), {diagram.x + dog->diagram_x, diagram.y + dog->diagram_y});
        backend->pump();
        return dog;
    }
    DogInfoWin* info() { return w().diagram.info_window.get(); }
};

TEST_F(FollowTest, ClickFollowsADogUntilItIsGone) {
    open(10);
    key('S');
    Packlead::Dog* dog = click_dog(3);
    ASSERT_NE(info(), nullptr);
    EXPECT_EQ(model->followed_dog.get(), dog);
    EXPECT_EQ(info()->status_text, dog->status_text());
    EXPECT_EQ(pf::get_window_text(info()->handle()), L"Dog info.");

    // The dog disappears from the population: the next applied outcome closes its window.
    auto entry = model->dogs.begin() + 3;
    model->dogs.erase(entry);
    key('S');
    EXPECT_EQ(info(), nullptr);
    EXPECT_EQ(w().owned_windows.size(), 0u);
}

TEST_F(FollowTest, ClosingTheInfoWindowByHandClearsTheFollowedDog) {
    open(10);
    key('S');
    click_dog(2);
    ASSERT_NE(info(), nullptr);
    backend->request_close(info()->handle());
    backend->pump();
    EXPECT_EQ(info(), nullptr);
    EXPECT_EQ(model->followed_dog.get(), nullptr);
}

TEST_F(FollowTest, AResetClosesTheInfoWindowOfAnOldDog) {
    open(10);
    key('S');
    click_dog(1);
    ASSERT_NE(info(), nullptr);
    reset_to(L"12");
    EXPECT_EQ(info(), nullptr);
    EXPECT_EQ(model->followed_dog.get(), nullptr);
}

// Resets through every size of population, twice over, with the history and narrative windows open
// and a dog followed: each reset lets go of the old dogs and of the followed dog's window, and the
// second round ends each size with as many tracked objects alive as the first did.
TEST_F(FollowTest, ResetsInALoopKeepNothingOfTheOldPopulations) {
    open(39);
    key('S');
    key('H');
    key('N');
    PopulationHistoryWindow* history = w().history_window.get();
    ASSERT_NE(history, nullptr);
    ASSERT_NE(w().narrative_window.get(), nullptr);
    const int populations[] = {0, 1, 2, 39, 1000, 100000, 1000000};
    std::vector<std::int64_t> alive[2];
    for (int round = 0; round < 2; ++round) {
        for (const int population : populations) {
            SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(population) + " dogs");
            backend->activate(w().handle());
            // A dog is followed whenever the dogs are few enough to be told apart by a click.
            if (!model->dogs.empty() && model->dogs.size() <= 39) {
                click_dog(model->dogs.size() / 2);
                ASSERT_NE(info(), nullptr);
            }
            reset_to(std::to_wstring(population));
            ASSERT_EQ(model->dogs.size(), std::size_t(population));
            EXPECT_EQ(info(), nullptr);
            EXPECT_EQ(model->followed_dog.get(), nullptr);
            EXPECT_EQ(w().history_window.get(), history);
            EXPECT_TRUE(history->scrolling_view.follow_live);
            EXPECT_LE(history->compressed_view.drawn_count, model->history.applied_count);
            EXPECT_NE(w().narrative_window.get(), nullptr);
            // The new run goes on, shown in both windows.
            key('S');
            alive[round].push_back(tether_block::live_count());
        }
    }
    EXPECT_EQ(alive[1], alive[0]);
}

TEST_F(FollowTest, TheMainWindowsKeysWorkInTheOwnedWindows) {
    open(10);
    key('S');
    click_dog(0);
    ASSERT_NE(info(), nullptr);
    backend->activate(info()->handle());
    backend->pump();
    const int presents = backend->present_count(w().handle());
    backend->key(' ', L' ');  // Run, from the info window
    EXPECT_TRUE(w().diagram.timer.running);
    // The main window shows the change before anything else happens.
    EXPECT_GT(backend->present_count(w().handle()), presents);
    EXPECT_EQ(look(w().top_bar.run_button), "DL");
    backend->key(' ', L' ');
    EXPECT_FALSE(w().diagram.timer.running);

    // The A key does nothing in the info window ...
    backend->key('A', L'a');
    EXPECT_EQ(backend->active_window(), info()->handle());
    // ... but the narrative window brings the main window back with it.
    backend->activate(w().handle());
    key('N');
    NarrativeWin* narrative = w().narrative_window.get();
    ASSERT_NE(narrative, nullptr);
    backend->activate(narrative->handle());
    backend->key('S', L's');
    EXPECT_GT(model->encounter_count, 1);
    backend->key('A', L'a');
    EXPECT_EQ(backend->active_window(), w().handle());
}

// A run seeded from the system's random device names its seed at the end of the narrative; a model
// made with that seed and taken as many encounters on is the same population. (A few single steps: a
// jump could end the run, and the window's last step of a run that dies out counts no encounter.)
TEST_F(WindowTest, TheNarrativeNamesTheSeedThatRepeatsTheRun) {
    model = std::make_unique<DogModel>();
    window = DisplaySystem::open_main_window<DogActionWindow>(L"Action view", model.get());
    ASSERT_TRUE(window);
    backend->activate(window->handle());
    backend->pump();
    for (int i = 0; i < 5; ++i)
        key('S');
    key('N');
    NarrativeWin* narrative = w().narrative_window.get();
    ASSERT_NE(narrative, nullptr);
    const std::vector<pf::WindowHandle> edits = backend->edits_of(narrative->handle());
    ASSERT_EQ(edits.size(), 1u);
    const std::wstring text = backend->edit_state(edits.front()).text;

    const std::wstring lead = L"\r\n\r\nThis run: seed ";
    const std::size_t at = text.rfind(lead);
    ASSERT_NE(at, std::wstring::npos) << "no seed at the end of the narrative";
    EXPECT_EQ(text.substr(0, at), Packlead::DogAction::narrative_text());
    const std::wstring number = std::to_wstring(model->seed);
    EXPECT_EQ(text.substr(at + lead.size()), number + L". Start \"packlead --seed " + number + L"\" to see it again.");

    DogModel again(static_cast<std::uint32_t>(std::stoul(text.substr(at + lead.size()))));
    ASSERT_EQ(model->encounter_count, 5);
    while (again.encounter_count < model->encounter_count)
        again.step();
    ASSERT_EQ(again.dogs.size(), model->dogs.size());
    for (std::size_t i = 0; i < again.dogs.size(); ++i) {
        ASSERT_EQ(bool(again.dogs[i]), bool(model->dogs[i])) << "dog " << i;
        if (again.dogs[i]) {
            EXPECT_EQ(again.dogs[i]->strength, model->dogs[i]->strength) << "dog " << i;
        }
    }
    EXPECT_EQ(again.history.records, model->history.records);
}

TEST_F(WindowTest, NarrativeCoversTheRightHalfAndIsRaisedWhenOpenAgain) {
    open();
    backend->set_screen_size({2000, 800});
    backend->user_move(w().handle(), {100, 50}, {640, 480});
    backend->pump();
    const pf::Bounds frame = pf::get_window_rect(w().handle());
    click(w().narrative_button);
    NarrativeWin* narrative = w().narrative_window.get();
    ASSERT_NE(narrative, nullptr);
    const pf::Bounds placed = pf::get_window_rect(narrative->handle());
    const int half = frame.width() / 2;
    EXPECT_EQ(placed.left, frame.left + frame.width() - half);
    EXPECT_EQ(placed.top, frame.top);
    // As tall as the main window on the screen, and half as wide, frames included.
    EXPECT_EQ(placed.height(), frame.height());
    EXPECT_EQ(placed.width(), half);
    EXPECT_EQ(pf::get_window_text(narrative->handle()), L"Packlead>* : Narrative");

    // With less than half of its width left between it and the screen's right edge, the new
    // window ends at that edge.
    backend->request_close(narrative->handle());
    backend->pump();
    backend->user_move(w().handle(), {1500, 50}, {640, 480});
    backend->pump();
    const pf::Bounds moved = pf::get_window_rect(w().handle());
    key('N');
    narrative = w().narrative_window.get();
    ASSERT_NE(narrative, nullptr);
    EXPECT_EQ(pf::get_window_rect(narrative->handle()).left, 2000 - moved.width() / 2);

    // Asked for again, the same window comes back to the top.
    backend->activate(w().handle());
    backend->minimize(narrative->handle());
    key('N');
    EXPECT_EQ(w().narrative_window.get(), narrative);
    EXPECT_FALSE(pf::is_iconic(narrative->handle()));
    EXPECT_EQ(w().owned_windows.size(), 1u);
}

TEST_F(WindowTest, ClosingAsksAndOnlyYesEndsTheProgram) {
    open();
    backend->set_answer(false);
    backend->request_close(w().handle());
    backend->pump();
    ASSERT_EQ(backend->questions().size(), 1u);
    EXPECT_EQ(backend->questions()[0].text,
              L"Closing the application will destroy the information you have generated. Proceed?");
    EXPECT_EQ(backend->questions()[0].caption, L"Packlead>* : Action view");
    EXPECT_EQ(backend->questions()[0].owner, w().handle());
    EXPECT_NE(w().handle(), nullptr);

    backend->set_answer(true);
    backend->request_close(w().handle());
    backend->pump();
    EXPECT_EQ(w().handle(), nullptr);
    pf::Message message;
    EXPECT_FALSE(pf::get_message(message));
    EXPECT_EQ(message.msg, pf::Msg::quit);
    EXPECT_EQ(message.wparam, 0u);
}

// A page cannot wait for the user: the question and the notice are answered after the call returns.
TEST_F(WindowTest, AnswersThatComeLaterCloseOnYesOnlyAndSelectTheRefusedEntry) {
    open();
    backend->set_answer_later(true);
    key('S');
    key('R');
    backend->type(L"\b\b");
    backend->type(L"1000001");
    click_ok();
    ASSERT_EQ(backend->notices().size(), 1u);
    EXPECT_EQ(backend->edit_state(edit_box()).selection_start, 7) << "selected before the notice closed";
    ASSERT_TRUE(backend->answer_later(true));
    const hl::EditState edit = backend->edit_state(edit_box());
    EXPECT_TRUE(edit.focused);
    EXPECT_EQ(edit.selection_start, 0);
    EXPECT_EQ(edit.selection_end, 7);
    click_cancel();

    backend->request_close(w().handle());
    backend->pump();
    ASSERT_EQ(backend->questions().size(), 1u);
    EXPECT_NE(w().handle(), nullptr) << "the window closed before the answer";
    ASSERT_TRUE(backend->answer_later(false));
    backend->pump();
    EXPECT_NE(w().handle(), nullptr);

    backend->request_close(w().handle());
    backend->pump();
    ASSERT_EQ(backend->questions().size(), 2u);
    ASSERT_TRUE(backend->answer_later(true));
    backend->pump();
    EXPECT_EQ(w().handle(), nullptr);
    pf::Message message;
    EXPECT_FALSE(pf::get_message(message));
    EXPECT_EQ(message.msg, pf::Msg::quit);
    EXPECT_FALSE(backend->answer_later(true)) << "nothing is left open";
}

TEST_F(WindowTest, TheSameSeedGivesTheSameRunAsTheModelAlone) {
    open(39, 218);
    key('J');
    for (int i = 0; i < 5; ++i)
        key('S');
    DogModel alone(218);
    for (std::int32_t i = 0; i < model->encounter_count; ++i)
        alone.step();
    EXPECT_EQ(alone.current_population, model->current_population);
    EXPECT_EQ(alone.history.records, model->history.records);
    ASSERT_EQ(alone.dogs.size(), model->dogs.size());
    for (std::size_t i = 0; i < alone.dogs.size(); ++i)
        EXPECT_EQ(alone.dogs[i]->strength, model->dogs[i]->strength) << i;
}

TEST_F(WindowTest, ShowHistoryOpensTheHistoryWindowOnceAndFeedsIt) {
    open(39, 218);
    key('J');
    key('H');
    PopulationHistoryWindow* history = w().history_window.get();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(pf::get_window_text(history->handle()), L"Packlead>* : History view");
    EXPECT_EQ(history->history, &model->history);
    EXPECT_EQ(history->compressed_view.drawn_count, model->history.applied_count);
    // H again, from the main window, raises the same window.
    backend->activate(w().handle());
    backend->minimize(history->handle());
    key('H');
    EXPECT_EQ(w().history_window.get(), history);
    EXPECT_FALSE(pf::is_iconic(history->handle()));
    // Shown encounters keep it in step.
    backend->activate(w().handle());
    key('S');
    EXPECT_EQ(history->scrolling_view.right_edge, model->history.applied_count);

    // A reset starts it afresh: the new run from its start, following, nothing of the old run left,
    // also when the view was held at a position of the old run with a place saved for "<<".
    history->scrolling_view.follow_live = false;
    history->scrolling_view.right_edge = model->history.applied_count - 100;
    history->saved_right_edge = model->history.applied_count - 200;
    reset_to(L"39");
    EXPECT_TRUE(history->compressed_view.segments.empty());
    EXPECT_EQ(history->compressed_view.drawn_count, 0);
    EXPECT_TRUE(history->scrolling_view.follow_live);
    EXPECT_EQ(history->scrolling_view.right_edge, model->history.applied_count);
    EXPECT_EQ(history->saved_right_edge, 0);
    EXPECT_EQ(history->sync_button.state, Winlet::Button::latched);

    // Closed by the user, it leaves the program running; H opens a new one.
    backend->request_close(history->handle());
    backend->pump();
    EXPECT_EQ(w().history_window.get(), nullptr);
    EXPECT_NE(w().handle(), nullptr);
    key('S');
    key('H');
    EXPECT_NE(w().history_window.get(), nullptr);
}

}  // namespace
}  // namespace dog_action_test
