// Timers found through the registry, and the tooltip: its 350 ms delay on the headless clock,
// replacement, dismissal, size and placement.

#include "toolkit_fixture.h"

#include "winlet/drawing/os_state.h"

namespace toolkit_test {
namespace {

// A probe with a timer of its own.
class Ticker : public Probe {
public:
    using Probe::Probe;
    bool on_timer(TimerEvent* event) override {
        if (event->timer != &slot) return false;
        return Probe::on_timer(event);
    }
    TimerSlot slot{this};
};

class TimersTest : public ToolkitTest {};

TEST_F(TimersTest, SlotsAreNumberedInCreationOrderAndTickTheirOwner) {
    Ticker* ticker = nullptr;
    TestWindow& w = open([&](TestWindow& w) { ticker = w.add<Ticker>("ticker", Rect{10, 10, 40, 30}); });
    EXPECT_EQ(w.tooltip_timer.id, 0);
    EXPECT_EQ(ticker->slot.id, 1);
    EXPECT_EQ(DisplaySystem::instance().timers[1], &ticker->slot);

    ticker->slot.start(100);
    EXPECT_TRUE(ticker->slot.running);
    backend->advance(250);
    EXPECT_EQ(w.journal, (Journal{"ticker timer 1", "ticker timer 1"}));
    ticker->slot.stop();
    EXPECT_FALSE(ticker->slot.running);
    backend->advance(500);
    EXPECT_EQ(w.journal.size(), 2u);
}

TEST_F(TimersTest, TicksWithUnknownOrForgottenIdsAreIgnored) {
    TestWindow& w = open([](TestWindow& w) { w.add("plain", Rect{10, 10, 40, 30}); });
    std::int32_t forgotten;
    {
        TimerSlot slot(w.probe("plain"));
        forgotten = slot.id;
    }
    EXPECT_EQ(DisplaySystem::instance().timers[std::size_t(forgotten)], nullptr);
    EXPECT_EQ(pf::send_message(w.handle(), pf::Msg::timer, pf::WParam(forgotten), 0), 0);
    EXPECT_EQ(pf::send_message(w.handle(), pf::Msg::timer, 999, 0), 0);
    EXPECT_EQ(w.journal, Journal{});
}

class TooltipTest : public ToolkitTest {
protected:
    TestWindow& open_tips() {
        return open([](TestWindow& w) {
            w.add("tip", Rect{20, 20, 60, 30})->tooltip = L"Hello";
            w.add("plain", Rect{100, 20, 60, 30});
            w.add("other", Rect{100, 60, 60, 30});
            w.add("second", Rect{180, 20, 60, 30})->tooltip = L"Second tooltip";
        });
    }
    void hover(const Window& w, int x, int y) { backend->move_pointer(w.handle(), pf::Point{x, y}); }
    std::vector<pf::WindowHandle> popups(const Window& w) const { return backend->popups_of(w.handle()); }
    static pf::Size text_size(std::wstring_view text) {
        pf::DcHandle dc = pf::get_dc(nullptr);
        pf::FontHandle previous = pf::select_object(dc, _internal::toolkit_font());
        const pf::Size size = pf::text_extent(dc, text);
        pf::select_object(dc, previous);
        pf::release_dc(nullptr, dc);
        return size;
    }
    DisplaySystem::ToolTip& tooltip() const { return DisplaySystem::instance().tooltip_popup; }
};

TEST_F(TooltipTest, ShowsAfter350MillisecondsOfRestAndKeepsTheFocusWithTheWindow) {
    TestWindow& w = open_tips();
    hover(w, 30, 30);
    EXPECT_EQ(tooltip().hover_target, w.probe("tip"));
    EXPECT_TRUE(w.tooltip_timer.running);
    backend->advance(349);
    EXPECT_TRUE(popups(w).empty());
    backend->advance(1);
    ASSERT_EQ(popups(w).size(), 1u);
    EXPECT_FALSE(w.tooltip_timer.running);
    EXPECT_EQ(pf::get_focus(), w.handle());

    // A light yellow face inside the one-pixel black outline of the paint device context's pen.
    const pf::WindowHandle popup = popups(w).front();
    backend->pump();
    EXPECT_EQ(backend->pixel(popup, 0, 0), pf::rgb(0, 0, 0));
    EXPECT_EQ(backend->pixel(popup, 1, 1), pf::rgb(255, 255, 240));
    const pf::Size text = text_size(L"Hello");
    const pf::Bounds frame = pf::get_window_rect(popup);
    EXPECT_EQ(frame.width(), text.w + 4);
    EXPECT_EQ(frame.height(), text.h + 2);
}

TEST_F(TooltipTest, AnotherTargetWithATooltipReplacesThePopupOnlyWhenItsDelayIsOver) {
    TestWindow& w = open_tips();
    hover(w, 30, 30);
    backend->advance(350);
    ASSERT_EQ(popups(w).size(), 1u);
    w.journal.clear();
    hover(w, 190, 30);
    EXPECT_EQ(w.journal, (Journal{"second hover 190,30", "window hover 190,30", "tip notify 4", "second notify 3"}));
    backend->advance(349);
    ASSERT_EQ(popups(w).size(), 1u);
    EXPECT_EQ(pf::get_window_rect(popups(w).front()).width(), text_size(L"Hello").w + 4);
    backend->advance(1);
    ASSERT_EQ(popups(w).size(), 1u);
    EXPECT_EQ(pf::get_window_rect(popups(w).front()).width(), text_size(L"Second tooltip").w + 4);
}

TEST_F(TooltipTest, PopupsAreDismissedByAControlWithoutTooltipByLeavingAndByAPress) {
    TestWindow& w = open_tips();
    hover(w, 30, 30);
    backend->advance(350);
    hover(w, 110, 30);  // plain: no tooltip
    EXPECT_TRUE(popups(w).empty());
    EXPECT_EQ(tooltip().hover_target, w.probe("plain"));

    hover(w, 30, 30);
    backend->advance(350);
    ASSERT_EQ(popups(w).size(), 1u);
    w.journal.clear();
    backend->move_pointer(pf::Point{5, 5});  // off the window, on the desktop
    EXPECT_TRUE(popups(w).empty());
    EXPECT_EQ(tooltip().hover_target, nullptr);
    EXPECT_EQ(w.journal, (Journal{"tip notify 4"}));

    hover(w, 30, 30);
    backend->advance(350);
    ASSERT_EQ(popups(w).size(), 1u);
    w.journal.clear();
    backend->press();
    EXPECT_TRUE(popups(w).empty());
    EXPECT_EQ(tooltip().hover_target, nullptr);
    EXPECT_EQ(without_hover(w.journal), (Journal{"tip press 30,30", "window press 30,30"}));  // no pointer_left
}

TEST_F(TooltipTest, MovingBetweenControlsWithoutTooltipsOnlyTellsThem) {
    TestWindow& w = open_tips();
    hover(w, 110, 30);
    w.journal.clear();
    hover(w, 110, 70);
    EXPECT_EQ(w.journal, (Journal{"other hover 110,70", "window hover 110,70", "plain notify 4", "other notify 3"}));
    EXPECT_FALSE(w.tooltip_timer.running);
    backend->advance(1000);
    EXPECT_TRUE(popups(w).empty());
}

// The pointer rests on a tooltip control in one window, then moves into a second window and onto
// a control with a tooltip there before the first delay is over. The first window's delay must not
// show the second window's tooltip in the first window; the second one's delay shows it.
TEST_F(TooltipTest, ADelayStartedInAnotherWindowDoesNotShowTheTooltipThere) {
    TestWindow& first = open([](TestWindow& w) { w.add("first tip", Rect{20, 20, 60, 30})->tooltip = L"First"; });
    tetherref<TestWindow> second = DisplaySystem::open_main_window<TestWindow>(
        L"Second",
        [](TestWindow& w) {
            w.add("second tip", Rect{20, 20, 60, 30})->tooltip = L"Second";
        },
        Rect{500, 300, 300, 200});
    hover(first, 30, 30);
    backend->advance(100);
    backend->click(second->handle(), pf::Point{5, 5});
    hover(*second.get(), 30, 30);
    ASSERT_EQ(tooltip().hover_target, second->probe("second tip"));
    ASSERT_TRUE(first.tooltip_timer.running);

    backend->advance(260);  // the first window's delay is over
    EXPECT_FALSE(first.tooltip_timer.running);
    EXPECT_TRUE(popups(first).empty());
    EXPECT_EQ(tooltip().native->window, nullptr);
    EXPECT_EQ(tooltip().hover_target, second->probe("second tip"));

    backend->advance(100);  // and the second's
    EXPECT_EQ(popups(*second.get()).size(), 1u);
    EXPECT_EQ(tooltip().owner, second.get());
}

TEST_F(TooltipTest, ClosingTheTargetsWindowDismissesItsTooltip) {
    TestWindow& main = open();
    tetherref<TestWindow> owned = main.open_owned_window<TestWindow>(
        L"Owned",
        [](TestWindow& w) {
            w.add("tip", Rect{20, 20, 60, 30})->tooltip = L"Hello";
        },
        Rect{400, 100, 200, 150});
    backend->activate(owned->handle());
    hover(*owned.get(), 30, 30);
    backend->advance(350);
    ASSERT_EQ(popups(*owned.get()).size(), 1u);
    backend->request_close(owned->handle());
    EXPECT_EQ(owned.get(), nullptr);
    EXPECT_EQ(tooltip().hover_target, nullptr);
    EXPECT_EQ(tooltip().native->window, nullptr);
}

class TooltipPlacementTest : public TooltipTest {
protected:
    // The popup rectangle on the screen for a target in a window at frame position (100, 100)
    // with a 300 x 200 client area, the pointer resting at pointer (client coordinates).
    pf::Bounds popup_for(Rect target, pf::Point pointer, const wchar_t* text) {
        TestWindow& w = open([&](TestWindow& w) { w.add("tip", target)->tooltip = text; });
        // The pointer enters the target (which starts the delay and records where it entered),
        // then comes to rest: moves while the delay runs record the position.
        hover(w, target.x + 1, target.y + 1);
        EXPECT_EQ(DisplaySystem::instance().pointer_x, target.x + 1);
        hover(w, pointer.x, pointer.y);
        EXPECT_EQ(DisplaySystem::instance().pointer_x, pointer.x);
        backend->advance(350);
        const std::vector<pf::WindowHandle> shown = popups(w);
        EXPECT_EQ(shown.size(), 1u);
        origin = pf::client_to_screen(w.handle(), pf::Point{0, 0});
        return shown.empty() ? pf::Bounds{} : pf::get_window_rect(shown.front());
    }
    pf::Point origin;
};

TEST_F(TooltipPlacementTest, BesideThePointerAndBelowTheTarget) {
    const pf::Bounds popup = popup_for(Rect{20, 20, 100, 30}, pf::Point{40, 30}, L"Hello");
    const pf::Size text = text_size(L"Hello");
    const int h = text.h + 2;
    // The pointer's x + h is left of the target's right edge - h.
    EXPECT_EQ(popup.left, origin.x + 40 + h);
    EXPECT_EQ(popup.top, origin.y + 50 + h / 3);
    EXPECT_EQ(popup.width(), text.w + 4);
    EXPECT_EQ(popup.height(), h);
}

TEST_F(TooltipPlacementTest, NotBeyondTheTargetsRightEdge) {
    const pf::Bounds popup = popup_for(Rect{20, 20, 40, 30}, pf::Point{55, 30}, L"Hello");
    const int h = text_size(L"Hello").h + 2;
    EXPECT_EQ(popup.left, origin.x + 60 - h);
}

TEST_F(TooltipPlacementTest, ShiftedLeftToEndAtTheRightScreenEdge) {
    backend->set_screen_size(pf::Size{420, 600});
    const pf::Bounds popup = popup_for(Rect{200, 20, 95, 30}, pf::Point{250, 30}, L"A rather long tooltip");
    EXPECT_EQ(popup.right, 420);
    EXPECT_EQ(popup.width(), text_size(L"A rather long tooltip").w + 4);
}

TEST_F(TooltipPlacementTest, AboveTheTargetsBottomWhenItWouldLeaveTheWindow) {
    const pf::Bounds popup = popup_for(Rect{20, 160, 100, 30}, pf::Point{40, 170}, L"Hello");
    const int h = text_size(L"Hello").h + 2;
    const int bottom = origin.y + 190;
    EXPECT_EQ(popup.top, bottom - 2 * h - h / 3);
}

// From a shown tooltip straight onto another control in one move: no delay runs while the first
// popup is up, so the only move the new popup can be placed by is the one that changed the target.
TEST_F(TooltipPlacementTest, AReplacementPopupGoesNextToThePointerThatBroughtIt) {
    TestWindow& w = open_tips();
    const pf::Point client = pf::client_to_screen(w.handle(), pf::Point{0, 0});
    const int h_first = text_size(L"Hello").h + 2;
    hover(w, 30, 30);
    backend->advance(350);
    ASSERT_EQ(popups(w).size(), 1u);
    EXPECT_EQ(pf::get_window_rect(popups(w).front()).left, client.x + 30 + h_first);

    hover(w, 190, 25);  // onto "second" (180, 20, 60, 30)
    backend->advance(350);
    ASSERT_EQ(popups(w).size(), 1u);
    const pf::Bounds popup = pf::get_window_rect(popups(w).front());
    const pf::Size text = text_size(L"Second tooltip");
    const int h = text.h + 2;
    EXPECT_EQ(popup.left, client.x + 190 + h);
    EXPECT_EQ(popup.top, client.y + 50 + h / 3);
    EXPECT_EQ(popup.width(), text.w + 4);
    // The pointer is left of the popup by its height, on the row of the target above it.
    const pf::Point pointer = backend->pointer();
    EXPECT_EQ(popup.left - pointer.x, h);
    EXPECT_LT(pointer.y, popup.top);
}

TEST_F(TooltipPlacementTest, NoTargetMeansAnEmptyPlacement) {
    TestWindow& w = open();
    EXPECT_FALSE(tooltip().placement(&w).differs(Rect{}));
}

}  // namespace
}  // namespace toolkit_test
