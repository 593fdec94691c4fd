// The Population History window on the headless backend: its layout, "<<" and the saved position,
// the range buttons and keys, "Back to Action", the copied keys of its owner and the live feed's
// threshold and top bar limit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "population_history/population_history_window.h"
#include "view_fixture.h"
#include "winlet/controls/button.h"
#include "winlet/drawing/os_state.h"

namespace history_test {
namespace {

using Packlead::DogModel;
using Packlead::PopulationHistory::PopulationHistoryWindow;
using Winlet::Button;
using Winlet::Rect;

// The window that opens the history window, as the Dog Action window does; one key of its own.
class Owner final : public Winlet::Window {
public:
    Owner() {
        rect.set(50, 50, 400, 300);
        key_button.configure(L"Key", L"", false);
        shortcuts.push_back(make_shortcut(&key_button, L"S key"));
    }
    void paint(Winlet::Canvas& canvas, const Rect& area) override {
        canvas.fill(area, Winlet::Rgb{240, 240, 240});
        key_button.paint_child(canvas, Rect{10, 10, 80, 25}, this);
    }
    bool on_command(Winlet::CommandEvent* event) override {
        if (event->source == &key_button) ++key_presses;
        return true;
    }
    Button key_button;
    int key_presses = 0;
};

class HistoryWindowTest : public ViewTest {
protected:
    // A history of `steps` encounters of a long-lived run, in a window of the given client size.
    void open(std::int32_t steps, pf::Size client = {900, 600}) {
        PopulationHistoryWindow::last_top_bar_refresh = 0;
        model = std::make_unique<DogModel>(218);
        for (std::int32_t i = 0; i < steps; ++i)
            model->step();
        owner = Winlet::DisplaySystem::open_main_window<Owner>(L"Action view");
        history = owner->open_owned_window<PopulationHistoryWindow>(L"History view", &model->history);
        ASSERT_TRUE(history);
        backend->user_move(history->handle(), {100, 100}, client);
        backend->activate(history->handle());
        backend->pump();
        w().live_update(true);
    }
    PopulationHistoryWindow& w() { return *history.get(); }
    void key(int vk, wchar_t ch = 0) {
        backend->key(vk, ch);
        backend->pump();
    }
    void click(const Winlet::Control& control) {
        backend->click(w().handle(), {control.rect.x + control.rect.w / 2, control.rect.y + control.rect.h / 2});
        backend->pump();
    }
    // The height of an info bar and the width of a scale column, as the window measures them.
    std::pair<int, int> measures() {
        pf::DcHandle dc = pf::get_dc(nullptr);
        pf::FontHandle previous = pf::select_object(dc, Winlet::_internal::toolkit_font());
        const int bar = static_cast<int>(pf::text_extent(dc, L"W").h * 1.8);
        const int scale = static_cast<int>(pf::text_extent(dc, L"555").w * 1.2);
        pf::select_object(dc, previous);
        pf::release_dc(nullptr, dc);
        return {bar, scale};
    }

    std::unique_ptr<DogModel> model;
    tetherref<Owner> owner;
    tetherref<PopulationHistoryWindow> history;
};

TEST_F(HistoryWindowTest, LaysOutThreeColumnsAndThreeBands) {
    open(5000);
    EXPECT_EQ(pf::get_window_text(w().handle()), L"Packlead>* : History view");
    const auto [bar, scale] = measures();
    const int W = 900, H = 600, middle = W - scale - 25, lower = H - 2 * bar - 95;
    struct Row {
        const char* name;
        Rect actual;
        std::vector<int> expected;
    };
    const std::vector<Row> rows = {
        {"top bar", w().top_bar.rect, {0, 0, W, bar}},
        {"bottom bar", w().bottom_bar.rect, {0, H - bar, W, bar}},
        {"compressed scale", w().compressed_scale.rect, {0, bar, scale, 70}},
        {"filler top", w().filler_top.rect, {W - 25, bar, 25, 70}},
        {"compressed view", w().compressed_view.rect, {scale, bar, middle, 70}},
        {"cursor bar", w().cursor_bar.rect, {scale, bar + 70, middle, 25}},
        {"scale control", w().scale_control.rect, {0, bar + 70, scale, 25}},
        {"sync button", w().sync_button.rect, {W - 25, bar + 70, 25, 25}},
        {"scrolling scale", w().scrolling_scale.rect, {0, bar + 95, scale, lower}},
        {"filler bottom", w().filler_bottom.rect, {W - 25, bar + 95, 25, lower}},
        {"scrolling view", w().scrolling_view.rect, {scale, bar + 95, middle, lower}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(box(row.actual), row.expected) << row.name;
}

TEST_F(HistoryWindowTest, AWindowTooSmallForItsFixedPartsGivesNoNegativeSizes) {
    open(5000, {40, 60});
    for (const Rect& r : {w().compressed_view.rect, w().cursor_bar.rect, w().scrolling_view.rect,
                          w().scrolling_scale.rect, w().filler_bottom.rect}) {
        EXPECT_GE(r.w, 0);
        EXPECT_GE(r.h, 0);
    }
    // The live feed and the keys still work.
    EXPECT_TRUE(w().live_update(false));
    key(pf::vk::up);
    EXPECT_NEAR(w().scale_control.range, 154.0, 1e-9);
}

TEST_F(HistoryWindowTest, StartsFollowingWithTheKeysOfItsOwnerCopied) {
    open(100);
    EXPECT_EQ(w().sync_button.state, Button::latched);
    EXPECT_TRUE(w().scrolling_view.follow_live);
    // A short history: no compression text yet, the cursor bar's caption.
    EXPECT_EQ(w().top_bar.caption.text, L"");
    EXPECT_EQ(w().cursor_bar.text, L"Upper view and scrolling will activate when the lower view is full");
    ASSERT_EQ(w().shortcuts.size(), 5u);
    EXPECT_EQ(w().shortcuts[4].target, &owner->key_button);
    key('S');
    EXPECT_EQ(owner->key_presses, 1);
    EXPECT_EQ(w().sync_button.tooltip, L"Sync. to live feed from Dog Action View (press Y) ");
}

TEST_F(HistoryWindowTest, SyncButtonTogglesBetweenFollowingAndTheSavedPosition) {
    open(20000);
    Packlead::PopulationHistory::ScrollingHistoryDiagram& view = w().scrolling_view;
    // Pressed while following without a saved position: following stops and the view stays. (The
    // log has grown since the last paint: at the very end the cursor bar would switch following on
    // again at once.)
    for (int i = 0; i < 500; ++i)
        model->step();
    const std::int32_t where = view.right_edge;
    key('Y');
    EXPECT_FALSE(view.follow_live);
    EXPECT_EQ(view.right_edge, where);
    EXPECT_EQ(w().sync_button.state, Button::released);

    // From a scrolled-back position: the first press saves it and follows, the second goes back.
    view.right_edge = 12345;
    key('Y');
    EXPECT_TRUE(view.follow_live);
    EXPECT_EQ(w().saved_right_edge, 12345);
    EXPECT_EQ(w().sync_button.state, Button::latched);
    for (int i = 0; i < 50; ++i)
        model->step();
    w().live_update(false);
    EXPECT_EQ(view.right_edge, model->history.applied_count);
    key('Y');
    EXPECT_FALSE(view.follow_live);
    EXPECT_EQ(view.right_edge, 12345);
    EXPECT_EQ(w().saved_right_edge, 0);
    EXPECT_EQ(w().sync_button.state, Button::released);
}

TEST_F(HistoryWindowTest, FollowChangedSetsTheSyncButtonsLook) {
    open(100);
    EXPECT_TRUE(w().on_notify(Packlead::PopulationHistory::follow_changed, 0, 0, 0));
    EXPECT_EQ(w().sync_button.state, Button::released);
    EXPECT_TRUE(w().on_notify(Packlead::PopulationHistory::follow_changed, 0, 1, 0));
    EXPECT_EQ(w().sync_button.state, Button::latched);
    EXPECT_FALSE(w().on_notify(12345, 0, 0, 0));
}

TEST_F(HistoryWindowTest, RangeKeysRedrawBothViewsInFull) {
    open(5000);
    key(pf::vk::up);
    EXPECT_NEAR(w().scale_control.range, 154.0, 1e-9);
    key(pf::vk::down);
    key(pf::vk::down);
    EXPECT_NEAR(w().scale_control.range, 110.0 / 1.4, 1e-9);
    // The views were drawn again at their size from fresh buffers.
    EXPECT_EQ(w().compressed_view.buffer->w, w().compressed_view.rect.w);
    EXPECT_EQ(w().scrolling_view.buffer->w, w().scrolling_view.rect.w);
}

TEST_F(HistoryWindowTest, BackToActionBringsTheOwnerBack) {
    open(100);
    backend->minimize(owner->handle());
    key('A');
    EXPECT_FALSE(pf::is_iconic(owner->handle()));
    EXPECT_EQ(backend->active_window(), owner->handle());
}

TEST_F(HistoryWindowTest, LiveFeedRedrawsTheCompressedViewAfterAThirdOfAPixelAndTheTopBarEvery50ms) {
    open(200000);
    Packlead::PopulationHistory::CompressedHistoryDiagram& view = w().compressed_view;
    ASSERT_EQ(view.drawn_count, model->history.applied_count);
    const std::int32_t per_pixel = model->history.applied_count / view.rect.w;
    ASSERT_GT(per_pixel, 10);

    // Less than 0.3 pixel's worth of growth: the compressed view keeps its picture.
    const std::int32_t few = static_cast<std::int32_t>(per_pixel * 0.3) - 1;
    for (std::int32_t i = 0; i < few; ++i)
        model->step();
    const std::int32_t drawn = view.drawn_count;
    w().live_update(false);
    EXPECT_EQ(view.drawn_count, drawn);
    // More than that: it is drawn again.
    for (std::int32_t i = 0; i < per_pixel; ++i)
        model->step();
    w().live_update(false);
    EXPECT_EQ(view.drawn_count, model->history.applied_count);

    // The top bar: at most one repaint per 50 ms of the clock, however often the text changes.
    backend->advance(100);
    std::uint32_t refreshed = PopulationHistoryWindow::last_top_bar_refresh;
    w().live_update(true);
    EXPECT_GT(PopulationHistoryWindow::last_top_bar_refresh, refreshed);
    refreshed = PopulationHistoryWindow::last_top_bar_refresh;
    backend->advance(20);
    w().live_update(true);
    EXPECT_EQ(PopulationHistoryWindow::last_top_bar_refresh, refreshed);
    backend->advance(40);
    w().live_update(true);
    EXPECT_GT(PopulationHistoryWindow::last_top_bar_refresh, refreshed);
    EXPECT_NE(w().top_bar.caption.text, L"");
}

}  // namespace
}  // namespace history_test
