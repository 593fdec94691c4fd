// What only the X screen and its window manager show: an owned window kept above its active owner,
// the frame's boxes (Motif hints), minimising by someone else, and the exact places and sizes the
// edit boxes take against the GTK theme's larger minimum sizes.

#include <gtest/gtest.h>

#include <string>

#include "display_harness.h"

namespace Winlet::platform::gtk_test {
namespace {

TEST(GtkOwnedWindow, AnOwnedWindowStaysAboveItsActiveOwner) {
    WindowOptions grey;
    grey.background = rgb(128, 128, 128);
    RecordingWindow owner({100, 100, 100 + 400, 100 + 300}, grey);
    WindowOptions green;
    green.parent = owner.handle();
    green.background = rgb(0, 160, 0);
    green.title = L"Winlet owned window";
    RecordingWindow owned({200, 150, 200 + 200, 150 + 150}, green);
    owner.activate();
    run_loop_for(100);

    const CommandResult transient = run_command("xprop -id " + std::to_string(owned.x11_id()) + " WM_TRANSIENT_FOR");
    char owner_id[32];
    std::snprintf(owner_id, sizeof owner_id, "0x%lx", owner.x11_id());
    EXPECT_NE(transient.output.find(owner_id), std::string::npos) << transient.output;
    // Where the two overlap, the user sees the owned window although the owner is active.
    const Point inside = client_to_screen(owned.handle(), {20, 20});
    EXPECT_EQ(screenshot_pixels({inside})[0], (ScreenPixel{0, 160, 0}));
}

// A window without a minimise or maximise box asks the window manager (Motif hints) for a frame
// without them and for none of their actions; a window with both keeps the manager's usual frame.
TEST(GtkWindow, TheFrameHasTheBoxesOfTheStyle) {
    // Motif's bits: functions resize 0x2, minimise 0x8, maximise 0x10; decorations resize handles
    // 0x4, minimise 0x20, maximise 0x40; "all" is 0x1 in both.
    struct Case {
        std::uint32_t style;
        bool hinted;
        unsigned functions_on, functions_off, decorations_on, decorations_off;
    };
    const Case cases[] = {
        {ws_overlapped_window, false, 0, 0, 0, 0},
        {0x00C80000, true, 0x24, 0x1b, 0x1a, 0x65},  // caption and system menu
        {0x00CE0000, true, 0x2e, 0x11, 0x3e, 0x41},  // and a sizing border and a minimise box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        WindowOptions options;
        options.style = c.style;
        RecordingWindow window({120, 120, 120 + 200, 120 + 100}, options);
        const CommandResult hints = run_command("xprop -id " + std::to_string(window.x11_id()) + " _MOTIF_WM_HINTS");
        const std::size_t equals = hints.output.find(" = ");
        if (!c.hinted) {
            EXPECT_EQ(equals, std::string::npos) << hints.output;
            continue;
        }
        ASSERT_NE(equals, std::string::npos) << hints.output;
        unsigned flags = 0, functions = 0, decorations = 0;
        ASSERT_EQ(std::sscanf(hints.output.c_str() + equals + 3, "%x, %x, %x", &flags, &functions, &decorations), 3)
            << hints.output;
        EXPECT_EQ(functions & c.functions_on, c.functions_on) << hints.output;
        EXPECT_EQ(functions & c.functions_off, 0u) << hints.output;
        EXPECT_EQ(decorations & c.decorations_on, c.decorations_on) << hints.output;
        EXPECT_EQ(decorations & c.decorations_off, 0u) << hints.output;
    }
}

TEST(GtkWindow, MinimisingAndRestoringBySomeoneElseReachesTheWindow) {
    RecordingWindow window({300, 300, 300 + 200, 300 + 100});
    show_window(window.handle(), ShowCommand::minimize);
    EXPECT_TRUE(is_iconic(window.handle()));
    const std::string state = "xprop -id " + std::to_string(window.x11_id()) + " _NET_WM_STATE";
    ASSERT_TRUE(run_loop_until(
        [&] { return run_command(state).output.find("_NET_WM_STATE_HIDDEN") != std::string::npos; }, 2000));

    // The window manager restores it (as a click in the task bar would).
    window.messages.clear();
    run_command("xdotool windowactivate --sync " + std::to_string(window.x11_id()));
    ASSERT_TRUE(run_loop_until([&] { return !is_iconic(window.handle()); }, 2000));
    EXPECT_FALSE(window.of_kind(Msg::move).empty());
    EXPECT_TRUE(run_loop_until([&] { return !window.of_kind(Msg::paint).empty(); }, 2000))
        << "a restored window is repainted";
}

TEST(GtkEdit, EditBoxesCoverExactlyTheirRectangles) {
    WindowOptions grey;
    grey.background = rgb(128, 128, 128);
    RecordingWindow window({200, 200, 200 + 400, 200 + 200}, grey);
    // A single line of the toolkit's field height (the theme would make it at least 34 px high and
    // about 150 px wide) and a read-only view with a scroll bar.
    WindowHandle field = create_edit(window.handle(), {20, 20, 140, 37}, L"", es_number);
    std::wstring long_text;
    for (int i = 0; i < 40; ++i)
        long_text += L"Line " + std::to_wstring(i) + L" of the narrative.\r\n";
    WindowHandle view = create_edit(window.handle(), {200, 20, 360, 140}, long_text,
                                    es_multiline | es_readonly | es_autovscroll | ws_vscroll);
    ASSERT_TRUE(field && view);
    run_loop_for(200);

    const Point o = client_to_screen(window.handle(), {0, 0});
    auto at = [&](int x, int y) { return Point{o.x + x, o.y + y}; };
    const std::vector<ScreenPixel> pixels = screenshot_pixels({
        at(20, 20), at(139, 36), at(19, 28), at(140, 28), at(60, 19), at(60, 37),  // the field
        at(199, 80), at(360, 80), at(280, 19), at(280, 140),                       // around the view
        at(357, 130),                                                              // its scroll bar
        at(200, 136), at(201, 136),                                                // its left edge
    });
    const ScreenPixel background{128, 128, 128}, white{255, 255, 255};
    EXPECT_EQ(pixels[0], white);
    EXPECT_EQ(pixels[1], white);
    for (int i = 2; i <= 9; ++i)
        EXPECT_EQ(pixels[std::size_t(i)], background) << "pixel " << i;
    EXPECT_NE(pixels[10], white) << "the view has a visible vertical scroll bar";
    EXPECT_NE(pixels[10], background);
    EXPECT_EQ(pixels[11], white) << "the view's text area reaches its left edge";
    EXPECT_EQ(pixels[12], white);
    destroy_window(view);
    destroy_window(field);
}

}  // namespace
}  // namespace Winlet::platform::gtk_test
