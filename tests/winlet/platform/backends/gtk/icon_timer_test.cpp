// The window's icon as the window manager sees it, and a fast timer that draws on every tick while
// the window keeps presenting frames.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "display_harness.h"
#include "winlet/platform/desktop.h"
#include "winlet/platform/backends/gtk/gtk_backend.h"

namespace Winlet::platform::gtk_test {
namespace {

// The first 32 x 32 image of a window's _NET_WM_ICON, as ARGB values; empty if there is none.
std::vector<std::uint32_t> window_icon(unsigned long x11_id) {
    const CommandResult result =
        run_command("xprop -id " + std::to_string(x11_id) + " -notype -f _NET_WM_ICON 32c '=$0+\\n' _NET_WM_ICON");
    std::string list = result.output.substr(result.output.find('=') == std::string::npos ? 0 : result.output.find('=') + 1);
    for (char& c : list)
        if (c == ',') c = ' ';
    std::istringstream in(list);
    std::vector<std::uint32_t> values;
    unsigned long value;
    while (in >> value) values.push_back(std::uint32_t(value));
    std::size_t at = 0;
    while (at + 2 <= values.size()) {
        const std::size_t w = values[at], h = values[at + 1];
        if (w == 32 && h == 32 && at + 2 + w * h <= values.size())
            return {values.begin() + long(at + 2), values.begin() + long(at + 2 + w * h)};
        at += 2 + w * h;
    }
    return {};
}

TEST(GtkIcon, TheWindowShowsThePaintedIcon) {
    // A colour image (red with a blue square and a green bar) and a mask that is white (transparent)
    // in its left quarter and in one corner square.
    DcHandle dc = create_compatible_dc(nullptr);
    BitmapHandle colour = create_compatible_bitmap(dc, 32, 32);
    BitmapHandle mask = create_compatible_bitmap(dc, 32, 32);
    BitmapHandle original = select_object(dc, colour);
    fill(dc, {0, 0, 32, 32}, rgb(200, 30, 30));
    fill(dc, {10, 10, 20, 20}, rgb(20, 40, 220));
    fill(dc, {0, 26, 32, 30}, rgb(10, 180, 60));
    std::vector<ColorRef> colours(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) colours[std::size_t(y * 32 + x)] = get_pixel(dc, x, y);
    select_object(dc, mask);
    fill(dc, {0, 0, 32, 32}, rgb(0, 0, 0));
    fill(dc, {0, 0, 8, 32}, rgb(255, 255, 255));
    fill(dc, {24, 0, 32, 6}, rgb(255, 255, 255));
    std::vector<bool> transparent(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) transparent[std::size_t(y * 32 + x)] = get_pixel(dc, x, y) == rgb(255, 255, 255);
    select_object(dc, original);
    IconHandle icon = create_icon(colour, mask);
    ASSERT_NE(icon, nullptr);

    {
        WindowOptions options;
        options.icon = icon;
        options.title = L"Winlet icon test";
        RecordingWindow window({250, 250, 250 + 200, 250 + 100}, options);
        const std::vector<std::uint32_t> shown = window_icon(window.x11_id());
        ASSERT_EQ(shown.size(), 32u * 32u) << "no 32 x 32 icon on the window";
        int wrong = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::uint32_t argb = shown[i];
            const ColorRef c = colours[i];
            const std::uint32_t expected =
                transparent[i] ? 0u : (0xFF000000u | (std::uint32_t(red_of(c)) << 16) | (std::uint32_t(green_of(c)) << 8) | blue_of(c));
            // Fully transparent pixels carry no colour worth comparing.
            const bool same = transparent[i] ? (argb >> 24) == 0 : argb == expected;
            if (!same && wrong++ < 5)
                ADD_FAILURE() << "icon pixel (" << i % 32 << ", " << i / 32 << ") is " << std::hex << argb
                              << ", expected " << expected;
        }
        EXPECT_EQ(wrong, 0);
    }
    destroy_icon(icon);
    delete_object(colour);
    delete_object(mask);
    delete_dc(dc);
}

TEST(GtkTimer, AOneMillisecondTimerDrawsOnEveryTickWhileFramesKeepComing) {
    RecordingWindow window({300, 300, 300 + 300, 300 + 100});
    int ticks = 0;
    window.on_message = [&](const Message& m) {
        if (m.msg != Msg::timer || m.wparam != 7) return;
        ++ticks;
        // Enough drawing per tick that ticks come back to back: a timer at the redraw priority or
        // above would then leave no room for frames.
        DcHandle dc = get_dc(m.window);
        for (int i = 0; i < 500; ++i) {
            const int x = (ticks * 3 + i * 7) % 280, y = (i * 13) % 80;
            fill(dc, {x, y, x + 20, y + 20}, (ticks + i) % 2 ? rgb(0, 0, 255) : rgb(255, 255, 0));
        }
        release_dc(m.window, dc);
    };
    ASSERT_TRUE(set_timer(window.handle(), 7, 1));
    run_loop_for(100);  // let the timer settle in
    const int ticks_before = ticks;
    const std::uint64_t frames_before = presented_frames(window.handle());
    const std::uint32_t start = tick_count();
    run_loop_for(1000);
    const std::uint32_t elapsed = tick_count() - start;
    const int tick_count_in_run = ticks - ticks_before;
    const std::uint64_t frames = presented_frames(window.handle()) - frames_before;
    kill_timer(window.handle(), 7);
    std::printf("1 ms timer over %u ms: %d ticks, %llu frames\n", elapsed, tick_count_in_run,
                static_cast<unsigned long long>(frames));
    EXPECT_GT(tick_count_in_run, 100);
    EXPECT_GT(frames, 10u);
}

}  // namespace
}  // namespace Winlet::platform::gtk_test
