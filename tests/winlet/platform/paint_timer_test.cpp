// Invalidation and paint coalescing, paint and window DCs, timers on the advanced clock and the
// message loop.

#include <map>
#include <vector>

#include "tests/winlet/platform/picture.h"
#include "tests/winlet/platform/recorder.h"

namespace Winlet::platform::testing {
namespace {

class Painting : public Recorder {
protected:
    void SetUp() override {
        Recorder::SetUp();
        main = make(L"main", ws_overlapped_window, nullptr, {0, 0, 40, 30});
    }
    WindowHandle main = nullptr;
};

TEST_F(Painting, ShowingPaintsOnceAndInvalidationsCoalesce) {
    show_window(main, ShowCommand::show);
    EXPECT_EQ(take(), (Log{"main:show_window 1"}));
    Bounds part{1, 1, 5, 5};
    invalidate_rect(main, &part, true);
    invalidate_rect(main, nullptr, false);
    EXPECT_EQ(backend->pump(), 1);
    EXPECT_EQ(take(), (Log{"main:paint"}));  // the default procedure validated it
    EXPECT_EQ(backend->pump(), 0);
    invalidate_rect(main, &part, false);
    update_window(main);  // paints at once; the queued paint then finds nothing to do
    EXPECT_EQ(take(), (Log{"main:paint"}));
    backend->pump();
    EXPECT_EQ(take(), Log{});
    update_window(main);  // nothing invalid: no paint
    EXPECT_EQ(take(), Log{});
}

TEST_F(Painting, HiddenWindowsKeepTheirInvalidAreaUntilShown) {
    invalidate_rect(main, nullptr, false);
    EXPECT_EQ(backend->pump(), 0);
    show_window(main, ShowCommand::show);
    EXPECT_EQ(backend->pump(), 1);
}

TEST_F(Painting, BeginPaintClipsToTheInvalidAreaAndValidates) {
    show_window(main, ShowCommand::show);
    backend->pump();
    Bounds part{2, 3, 6, 8};
    invalidate_rect(main, &part, false);
    Bounds other{10, 3, 12, 4};
    invalidate_rect(main, &other, false);
    PaintInfo info;
    on(main, Msg::paint, [&](WindowHandle self, Msg, WParam, LParam) {
        DcHandle dc = begin_paint(self, info);
        PenHandle pen = create_pen(PenStyle::solid, 1, black);
        BrushHandle brush = create_solid_brush(red);
        PenHandle old_pen = select_object(dc, pen);
        BrushHandle old_brush = select_object(dc, brush);
        rectangle(dc, 0, 0, 40, 30);
        select_object(dc, old_pen);
        select_object(dc, old_brush);
        delete_object(pen);
        delete_object(brush);
        end_paint(self, info);
        return LResult(0);
    });
    int presented = backend->present_count(main);
    update_window(main);
    EXPECT_EQ(info.invalid, (Bounds{2, 3, 12, 8}));
    EXPECT_EQ(backend->pixel(main, 2, 3), red);
    EXPECT_EQ(backend->pixel(main, 11, 3), red);
    EXPECT_EQ(backend->pixel(main, 8, 3), white);  // between the two parts
    EXPECT_EQ(backend->pixel(main, 0, 0), white);
    EXPECT_EQ(backend->present_count(main), presented + 1);
    backend->pump();
    EXPECT_EQ(take(), (Log{"main:show_window 1", "main:paint", "main:paint"}));
}

TEST_F(Painting, WindowDcDrawsOnTheBackingStoreAtAnyTimeAndPresentsOnRelease) {
    DcHandle dc = get_dc(main);
    ASSERT_NE(dc, nullptr);
    set_pixel(dc, 39, 29, blue);
    EXPECT_EQ(backend->pixel(main, 39, 29), blue);
    EXPECT_EQ(backend->pixel(main, 40, 29), 0xFFFFFFFFu);
    int presented = backend->present_count(main);
    release_dc(main, dc);
    EXPECT_EQ(backend->present_count(main), presented + 1);
    EXPECT_EQ(get_dc(create_edit(main, {0, 0, 5, 5}, L"", 0)), nullptr);  // edit boxes draw themselves
}

using Timers = Recorder;

TEST_F(Timers, FireInDueOrderOnTheAdvancedClock) {
    WindowHandle main = make(L"main");
    std::uint32_t start = tick_count();
    set_timer(main, 1, 100);
    set_timer(main, 2, 30);
    backend->advance(99);
    EXPECT_EQ(take(), (Log{"main:timer 2", "main:timer 2", "main:timer 2"}));
    backend->advance(1);
    EXPECT_EQ(take(), (Log{"main:timer 1"}));
    EXPECT_EQ(tick_count() - start, 100u);
    set_timer(main, 2, 50);  // setting again restarts the interval
    backend->advance(49);
    EXPECT_EQ(take(), Log{});
    EXPECT_TRUE(kill_timer(main, 1));
    EXPECT_FALSE(kill_timer(main, 1));
    backend->advance(1);
    EXPECT_EQ(take(), (Log{"main:timer 2"}));
}

// A timer keeps its rate: each tick is due one interval after the last one was due, however long
// the callback took. After a stall the ticks that went by are not made up in a burst: one fires at
// once, and the rate goes on from there. Setting the timer again starts its interval afresh;
// killing it in its own callback ends it.
TEST_F(Timers, KeepAFixedRateAndDropTheTicksAStallWentPast) {
    WindowHandle main = make(L"main");
    const std::uint32_t start = tick_count();
    struct Tick {
        std::uint32_t at;  // when the callback ran, from the start
        unsigned spent;    // how long it then took
    };
    // Ticks by their number: 2 ms callbacks keep the rate; the fourth, at 40, stalls 25 ms, past the
    // ticks due at 50 and 60: the one due at 50 is dropped, the one due at 60 fires late, at 65, and
    // the next is due at 70; at 73 the timer is set again; the eighth kills it.
    const std::map<int, unsigned> spend = {{1, 2}, {2, 2}, {4, 25}, {6, 3}};
    std::vector<Tick> ticks;
    on(main, Msg::timer, [&](WindowHandle self, Msg, WParam, LParam) {
        const int n = int(ticks.size()) + 1;
        const auto found = spend.find(n);
        ticks.push_back({tick_count() - start, found == spend.end() ? 0 : found->second});
        if (found != spend.end()) backend->spend(found->second);
        if (n == 8) kill_timer(self, 1);
        return LResult(0);
    });
    set_timer(main, 1, 10);
    backend->advance(73);
    set_timer(main, 1, 10);
    backend->advance(100);
    std::vector<std::uint32_t> at;
    for (const Tick& t : ticks)
        at.push_back(t.at);
    EXPECT_EQ(at, (std::vector<std::uint32_t>{10, 20, 30, 40, 65, 70, 83, 93}));
    EXPECT_EQ(tick_count() - start, 173u);
}

TEST_F(Timers, ATimerKilledByAnotherTickNeverFires) {
    WindowHandle main = make(L"main");
    set_timer(main, 1, 10);
    set_timer(main, 2, 10);
    on(main, Msg::timer, [](WindowHandle self, Msg, WParam id, LParam) {
        kill_timer(self, id == 1 ? 2 : 1);
        return LResult(0);
    });
    backend->advance(50);
    EXPECT_EQ(take(), Log(5, "main:timer 1"));  // timer 2, due at the same time, was killed first
}

TEST_F(Timers, TheMessageLoopWaitsForTimersAndEndsWithQuit) {
    WindowHandle main = make(L"main");
    show_window(main, ShowCommand::show);
    set_timer(main, 5, 20);
    int ticks = 0;
    on(main, Msg::timer, [&](WindowHandle, Msg, WParam, LParam) {
        if (++ticks == 3) post_quit_message(7);
        return LResult(0);
    });
    std::uint32_t start = tick_count();
    Message message;
    int dispatched = 0;
    while (get_message(message)) {
        dispatch_message(message);
        ++dispatched;
    }
    EXPECT_EQ(message.msg, Msg::quit);
    EXPECT_EQ(message.wparam, 7u);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(tick_count() - start, 60u);
    EXPECT_EQ(dispatched, 1);  // the paint after showing; the ticks came while waiting
}

}  // namespace
}  // namespace Winlet::platform::testing
