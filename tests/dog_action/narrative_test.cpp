// NarrativeWin: the narrative its edit box shows, the read-only view in its white margin, the
// owner's keys copied on opening and the A key that brings the owner back.

#include "dog_action/narrative_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "view_fixture.h"
#include "winlet/controls/button.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace dog_action_test {
namespace {

// A fresh headless backend and toolkit state per case, as the other Dog Action view tests have. The
// shared view fixture also resets the model's encounter state, which needs the model library; the
// keys know nothing of the model, so their tests set up the toolkit alone.

using Packlead::DogAction::NarrativeWin;

// The narrative, paragraph by paragraph, with the number of CR LF pairs after each.
struct Piece {
    const wchar_t* text;
    int breaks;
};
const Piece pieces[] = {
    {L"This example application models a collection of dogs who are willing to follow a strong "
     L"boss but also have some desire to be a boss themselves. They encounter each other at random "
     L"constantly resolving the issue of who is strongest and should be adopted as the boss and "
     L"occasionally fighting to the death over it. They also weaken and die with old age and "
     L"Packleads (a boss that has no boss) can be fertile and produce new dogs. When a dog "
     L"encounters another dog with the same boss or who is his boss they simply stroke each other. "
     L"That makes them feel more confident and ready to fight against the odds (they can still "
     L"win) and it also fuels the fertility of Packleads.",
     2},
    {L"Two visualisations are provided:", 2},
    {L"The Dog Action View: ", 1},
    {L"Showing all of the dogs, their relative strengths, the relationships between them and each "
     L"encounter as it happens.",
     2},
    {L"The Population History View: ", 1},
    {L"Showing a scrollable window into the full history of the population size indicating the "
     L"reason for each increase and decrease. Above the scrollable view, the full history is shown "
     L"in a compressed form showing the maximums and minimums of each compressed pixel segment. A "
     L"movable cursor indicates the portion of the full history being displayed in detail by the "
     L"scrollable view.",
     2},
    {L"Typically the dog population will become extinct after several million encounters. It would "
     L"take a long time to reach that running the visualisation even on its fastest settings so a "
     L"button is provided  [ +500000] to run 500,000 encounters quickly without visualisation. "
     L"Before becoming extinct a population can experience periods of stability, peaks of "
     L"population and near extinction events. These are quite easy to locate and examine using the "
     L"combination  Population History View, even among many millions of encounters. ",
     2},
    {L"It is not a serious attempt to model dog populations. Its purpose is to demonstrate the "
     L"simplicity, safety and robustness of programming techniques using the tetherref smart "
     L"pointer when modelling collections of volatile objects that reference each other. It uses "
     L"the dog metaphor to create a model with a dynamic that is both disruptive and sustainable "
     L"and interesting enough to visualise.",
     0},
};

// The narrative as the user reads it: the pieces with their breaks, nothing after the last.
std::wstring narrative_as_read() {
    std::wstring text;
    for (const Piece& piece : pieces) {
        text += piece.text;
        for (int i = 0; i < piece.breaks; ++i)
            text += L"\r\n";
    }
    return text;
}

// A stand-in for the Dog Action window: one button with the space bar as its shortcut, and the
// commands that reach it counted.
class OwnerWindow final : public Winlet::Window {
public:
    OwnerWindow() {
        rect = Winlet::Rect{40, 40, 300, 200};
        shortcut_list->push_back(make_shortcut(&run, L"spacebar"));
    }

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override {
        canvas.fill(area, scheme().background);
        run.paint_child(canvas, Winlet::Rect{10, 10, 80, 24}, this);
        later.paint_child(canvas, Winlet::Rect{100, 10, 80, 24}, this);
    }
    bool on_command(Winlet::CommandEvent* event) override {
        if (event->source == &run) ++run_commands;
        if (event->source == &later) ++later_commands;
        return true;
    }

    Winlet::Button run;
    Winlet::Button later;
    int run_commands = 0;
    int later_commands = 0;
};

constexpr Winlet::Rect narrative_at{300, 100, 400, 300};

class NarrativeWinTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        owner = Winlet::DisplaySystem::open_main_window<OwnerWindow>(L"Dog Action");
        ASSERT_TRUE(owner);
        narrative = owner->open_owned_window<NarrativeWin>(narrative_at, L"Narrative");
        ASSERT_TRUE(narrative);
        ASSERT_NE(narrative->handle(), nullptr);
        backend->activate(narrative->handle());
        backend->pump();
    }

    pf::WindowHandle edit() const {
        const std::vector<pf::WindowHandle> edits = backend->edits_of(narrative->handle());
        return edits.size() == 1 ? edits.front() : nullptr;
    }
    pf::WindowHandle top_window() const { return backend->stacking().back(); }

    tetherref<OwnerWindow> owner;
    tetherref<NarrativeWin> narrative;
};

TEST_F(NarrativeWinTest, ShowsTheTextReadOnlyInsideAWhiteMargin) {
    EXPECT_EQ(narrative->title, L"Packlead>* : Narrative");
    // An ordinary window of its own: sizable, not tied to the owner's native window.
    EXPECT_EQ(narrative->style, pf::ws_overlapped_window);
    EXPECT_FALSE(narrative->window_flags & Winlet::Window::parented);

    const pf::WindowHandle box = edit();
    ASSERT_NE(box, nullptr);
    const hl::EditState state = backend->edit_state(box);
    // The view sits 4 px in from the client area, the edit box one pixel further in.
    EXPECT_EQ(state.rect, (pf::Bounds{5, 5, narrative_at.w - 5, narrative_at.h - 5}));
    EXPECT_EQ(state.style & (pf::es_readonly | pf::es_multiline | pf::ws_vscroll),
              pf::es_readonly | pf::es_multiline | pf::ws_vscroll);
    EXPECT_TRUE(state.enabled);

    const int w = narrative_at.w;
    const int h = narrative_at.h;
    for (const auto& [x, y] : {std::pair{0, 0}, {3, h / 2}, {w / 2, 3}, {w - 4, h / 2}, {w / 2, h - 4}, {w - 1, h - 1}})
        EXPECT_EQ(at(*narrative.get(), x, y), (Winlet::Rgb{255, 255, 255})) << x << "," << y;
    // The view's own ring around the edit box is its background, without an outline.
    const Winlet::Rgb view_background = narrative->scheme().background;
    for (const auto& [x, y] : {std::pair{4, 4}, {4, h / 2}, {w / 2, 4}, {w - 5, h / 2}, {w / 2, h - 5}})
        EXPECT_EQ(at(*narrative.get(), x, y), view_background) << x << "," << y;

    // Typing into it changes nothing.
    backend->click(narrative->handle(), pf::Point{w / 2, h / 2});
    ASSERT_TRUE(backend->edit_state(box).focused);
    backend->type(L"xyz");
    EXPECT_EQ(backend->edit_state(box).text, narrative_as_read());
}

TEST_F(NarrativeWinTest, ShowsThePiecesWithTheirBreaksAndNothingAfterTheLast) {
    const std::wstring text = backend->edit_state(edit()).text;
    EXPECT_EQ(text, narrative_as_read());

    // Every line break is a CR LF pair: twelve of them, none standing alone.
    int pairs = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            ASSERT_LT(i + 1, text.size());
            ASSERT_EQ(text[i + 1], L'\n') << "CR without LF at " << i;
            ++pairs;
        } else {
            ASSERT_TRUE(text[i] != L'\n' || (i > 0 && text[i - 1] == L'\r')) << "LF without CR at " << i;
        }
    }
    EXPECT_EQ(pairs, 12);
    // The blanks the text keeps: two doubled ones, and one before the breaks of three paragraphs.
    std::vector<std::size_t> doubled;
    for (std::size_t at = text.find(L"  "); at != std::wstring::npos; at = text.find(L"  ", at + 1))
        doubled.push_back(at);
    ASSERT_EQ(doubled.size(), 2u);
    EXPECT_EQ(text.substr(doubled[0] - 8, 12), L"provided  [ ");
    EXPECT_EQ(text.substr(doubled[1] - 11, 16), L"combination  Pop");
    for (const wchar_t* heading : {L"The Dog Action View: \r\nShowing", L"The Population History View: \r\nShowing",
                                   L"encounters. \r\n\r\nIt is not"})
        EXPECT_NE(text.find(heading), std::wstring::npos) << heading;
    EXPECT_TRUE(text.starts_with(L"This example application models"));
    EXPECT_TRUE(text.ends_with(L"interesting enough to visualise."));
}

TEST_F(NarrativeWinTest, TheViewIsNotInTheTabOrder) {
    EXPECT_FALSE(narrative->text_view.has_flag(Winlet::Control::focusable));
    // Opening gave the focus to no control, and Tab finds none either.
    EXPECT_EQ(narrative->focused_control, nullptr);
    EXPECT_FALSE(backend->edit_state(edit()).focused);
    backend->key(pf::vk::tab, L'\t');
    EXPECT_EQ(narrative->focused_control, nullptr);
    EXPECT_FALSE(backend->edit_state(edit()).focused);

    // Tab inside the edit box hands the keyboard back to the window instead of moving to the view.
    backend->click(narrative->handle(), pf::Point{200, 150});
    ASSERT_TRUE(backend->edit_state(edit()).focused);
    backend->key(pf::vk::tab, L'\t');
    EXPECT_FALSE(backend->edit_state(edit()).focused);
    EXPECT_EQ(backend->active_window(), narrative->handle());
    EXPECT_EQ(narrative->focused_control, nullptr);
}

TEST_F(NarrativeWinTest, TakesTheOwnersShortcutsOfTheMomentItOpened) {
    ASSERT_EQ(narrative->shortcuts.size(), 1u);
    EXPECT_EQ(narrative->shortcuts[0].target, &owner->run);
    EXPECT_EQ(narrative->shortcuts[0].key, pf::vk::space);

    owner->shortcut_list->push_back(Winlet::Window::make_shortcut(&owner->later, L"L"));
    EXPECT_EQ(narrative->shortcuts.size(), 1u);

    // The space bar in the narrative clicks the owner's button; the key added later does nothing here.
    backend->key(pf::vk::space, L' ');
    EXPECT_EQ(owner->run_commands, 1);
    ASSERT_EQ(backend->active_window(), narrative->handle());
    backend->key('L', L'l');
    EXPECT_EQ(owner->later_commands, 0);
}

struct RaiseCase {
    const char* name;
    bool minimised;  // else only covered by the narrative
    int key;
    wchar_t character;
    bool raises;
};

class NarrativeRaiseTest : public NarrativeWinTest, public ::testing::WithParamInterface<RaiseCase> {};

TEST_P(NarrativeRaiseTest, TheAKeyBringsTheOwnerBack) {
    const RaiseCase& c = GetParam();
    const pf::WindowHandle owner_window = owner->handle();
    if (c.minimised) {
        backend->minimize(owner_window);
        backend->activate(narrative->handle());
    }
    ASSERT_EQ(top_window(), narrative->handle());
    ASSERT_EQ(backend->active_window(), narrative->handle());

    backend->key(c.key, c.character);
    backend->pump();
    if (c.raises) {
        EXPECT_FALSE(pf::is_iconic(owner_window));
        EXPECT_EQ(top_window(), owner_window);
        EXPECT_EQ(backend->active_window(), owner_window);
    } else {
        EXPECT_EQ(pf::is_iconic(owner_window), c.minimised);
        EXPECT_EQ(top_window(), narrative->handle());
        EXPECT_EQ(backend->active_window(), narrative->handle());
    }
    EXPECT_TRUE(narrative) << "the narrative stays open";
}

INSTANTIATE_TEST_SUITE_P(Keys, NarrativeRaiseTest,
                         ::testing::Values(RaiseCase{"a_restores_minimised", true, 'A', L'a', true},
                                           RaiseCase{"a_raises_covered", false, 'A', L'a', true},
                                           RaiseCase{"b_leaves_minimised", true, 'B', L'b', false},
                                           RaiseCase{"b_leaves_covered", false, 'B', L'b', false}),
                         [](const ::testing::TestParamInfo<RaiseCase>& info) { return std::string(info.param.name); });

TEST_F(NarrativeWinTest, ClosingItDeletesTheWindowAndItsEditBox) {
    const pf::WindowHandle box = edit();
    ASSERT_NE(box, nullptr);
    backend->request_close(narrative->handle());
    EXPECT_FALSE(narrative);
    EXPECT_FALSE(pf::is_window(box));
    EXPECT_TRUE(owner->owned_windows.empty());
    EXPECT_NE(owner->handle(), nullptr);
}

using NarrativeAloneTest = ViewTest;

// Opened without an owner, the window has no keys to copy and the A key has nothing to raise.
TEST_F(NarrativeAloneTest, IgnoresTheAKey) {
    tetherref<NarrativeWin> alone = Winlet::DisplaySystem::open_main_window<NarrativeWin>(L"Narrative");
    ASSERT_TRUE(alone);
    backend->activate(alone->handle());
    backend->key('A', L'a');
    EXPECT_TRUE(alone->shortcuts.empty());
    EXPECT_EQ(backend->active_window(), alone->handle());
}

}  // namespace
}  // namespace dog_action_test
