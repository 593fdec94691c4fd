// Top-level windows on the display: drawing through a window DC, geometry, the close box, the
// mouse during a drag, and the message boxes (yes/no, OK).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

#include "display_harness.h"
#include "winlet/platform/desktop.h"
#include "winlet/platform/backends/gtk/gtk_backend.h"

namespace Winlet::platform::gtk_test {
namespace {

// Fills a rectangle through a window DC, outside any paint message.
void fill_through_window_dc(WindowHandle window, Bounds box, ColorRef colour) {
    DcHandle dc = get_dc(window);
    fill(dc, box, colour);
    release_dc(window, dc);
}

int read_xwininfo(const std::string& output, const std::string& label) {
    const std::size_t at = output.find(label);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + label.size());
}

TEST(GtkWindow, WindowDcDrawingReachesTheScreenOutsideAnyPaint) {
    RecordingWindow window({200, 150, 200 + 320, 150 + 200});
    ASSERT_NE(window.x11_id(), 0u);
    // An invalidated window gets its paint message through the queue.
    window.background = rgb(200, 200, 200);
    std::size_t paints = window.of_kind(Msg::paint).size();
    invalidate_rect(window.handle(), nullptr, false);
    ASSERT_TRUE(run_loop_until([&] { return window.of_kind(Msg::paint).size() > paints; }, 2000));
    paints = window.of_kind(Msg::paint).size();

    const std::uint64_t frames = presented_frames(window.handle());
    fill_through_window_dc(window.handle(), {40, 30, 100, 70}, rgb(220, 20, 60));
    ASSERT_TRUE(run_loop_until([&] { return presented_frames(window.handle()) > frames; }, 2000));
    run_loop_for(50);
    EXPECT_EQ(window.of_kind(Msg::paint).size(), paints) << "drawing through a window DC needs no paint message";

    const Point origin = client_to_screen(window.handle(), {0, 0});
    const std::vector<ScreenPixel> pixels = screenshot_pixels({
        {origin.x + 40, origin.y + 30},   // top-left corner of the box
        {origin.x + 99, origin.y + 69},   // bottom-right corner (right and bottom are exclusive)
        {origin.x + 100, origin.y + 50},  // just right of it
        {origin.x + 70, origin.y + 70},   // just below it
        {origin.x + 5, origin.y + 5},     // the painted background
    });
    const ScreenPixel box{220, 20, 60}, background{200, 200, 200};
    EXPECT_EQ(pixels[0], box);
    EXPECT_EQ(pixels[1], box);
    EXPECT_EQ(pixels[2], background);
    EXPECT_EQ(pixels[3], background);
    EXPECT_EQ(pixels[4], background);
}

TEST(GtkWindow, GeometryAgreesWithTheXServer) {
    RecordingWindow window({150, 120, 150 + 260, 120 + 180});
    const CommandResult info = run_command("xwininfo -id " + std::to_string(window.x11_id()));
    ASSERT_EQ(info.status, 0);
    const Point origin = client_to_screen(window.handle(), {0, 0});
    EXPECT_EQ(origin.x, read_xwininfo(info.output, "Absolute upper-left X:"));
    EXPECT_EQ(origin.y, read_xwininfo(info.output, "Absolute upper-left Y:"));
    EXPECT_EQ(read_xwininfo(info.output, "Width:"), 260);
    EXPECT_EQ(read_xwininfo(info.output, "Height:"), 180);
    EXPECT_EQ(get_client_rect(window.handle()), (Bounds{0, 0, 260, 180}));
    // The frame is where the window was asked to be and surrounds the client area.
    const Bounds frame = get_window_rect(window.handle());
    EXPECT_EQ(frame.left, 150);
    EXPECT_EQ(frame.top, 120);
    EXPECT_LT(frame.top, origin.y);
    EXPECT_GE(frame.right, origin.x + 260);
    EXPECT_GE(frame.bottom, origin.y + 180);
    const Size screen{screen_width(), screen_height()};
    EXPECT_EQ(screen, (Size{1280, 1024}));
}

TEST(GtkWindow, ResizingByTheWindowManagerRepaintsTheNewSizeAndMayCutEditBoxes) {
    RecordingWindow window({200, 150, 200 + 300, 150 + 200}, {.background = rgb(90, 60, 30)});
    // An edit box reaching past the size the window will get: it must not keep the window larger.
    WindowHandle edit = create_edit(window.handle(), {150, 20, 290, 37}, L"", 0);
    ASSERT_NE(edit, nullptr);
    const std::string id = std::to_string(window.x11_id());

    for (const Size size : {Size{420, 260}, Size{120, 90}}) {
        window.messages.clear();
        ASSERT_EQ(run_command("xdotool windowsize --sync " + id + " " + std::to_string(size.w) + " " +
                              std::to_string(size.h)).status, 0);
        ASSERT_TRUE(run_loop_until([&] { return get_client_rect(window.handle()) == Bounds{0, 0, size.w, size.h}; }, 2000))
            << size.w << " x " << size.h;
        EXPECT_FALSE(window.of_kind(Msg::move).empty());
        ASSERT_TRUE(run_loop_until([&] { return !window.of_kind(Msg::paint).empty(); }, 2000));
        run_loop_for(50);
        // The whole new client area shows the window's own painting, its far corner included.
        const Point corner = client_to_screen(window.handle(), {size.w - 1, size.h - 1});
        EXPECT_EQ(screenshot_pixels({corner})[0], (ScreenPixel{90, 60, 30})) << size.w << " x " << size.h;
    }
    destroy_window(edit);
}

TEST(GtkWindow, TheCloseBoxSendsCloseAndDefaultProcessingDestroys) {
    RecordingWindow window({300, 200, 300 + 240, 200 + 160});
    window.activate();
    const Bounds frame = get_window_rect(window.handle());
    const Point origin = client_to_screen(window.handle(), {0, 0});
    ASSERT_GT(origin.y - frame.top, 10) << "the window manager gave the window no title bar";
    // The close box is the rightmost button of the title bar.
    const int x = frame.right - 12, y = frame.top + (origin.y - frame.top) / 2;

    ASSERT_EQ(run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1").status, 0);
    ASSERT_TRUE(run_loop_until([&] { return !window.of_kind(Msg::close).empty(); }, 2000));
    EXPECT_TRUE(is_window(window.handle())) << "a refused close keeps the window";

    window.close_destroys = true;
    run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    ASSERT_TRUE(run_loop_until([&] { return window.handle() == nullptr; }, 2000));
    ASSERT_FALSE(window.of_kind(Msg::destroy).empty());
}

TEST(GtkWindow, ADragKeepsReportingOutsideTheWindowUntilTheRelease) {
    RecordingWindow window({200, 200, 200 + 200, 200 + 150});
    window.activate();
    const Point origin = client_to_screen(window.handle(), {0, 0});
    const std::string press = std::to_string(origin.x + 50) + " " + std::to_string(origin.y + 60);
    const std::string outside = std::to_string(origin.x - 40) + " " + std::to_string(origin.y + 200);
    ASSERT_EQ(run_command("xdotool mousemove " + press + " mousedown 1 sleep 0.05 mousemove " + outside +
                          " sleep 0.05 mouseup 1").status, 0);
    ASSERT_TRUE(run_loop_until([&] { return !window.of_kind(Msg::lbutton_up).empty(); }, 2000));

    const std::vector<Message> downs = window.of_kind(Msg::lbutton_down);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(point_x(downs[0].lparam), 50);
    EXPECT_EQ(point_y(downs[0].lparam), 60);
    bool dragged_outside = false;
    for (const Message& m : window.of_kind(Msg::mouse_move))
        if (m.wparam == mk_lbutton && point_x(m.lparam) == -40 && point_y(m.lparam) == 200) dragged_outside = true;
    EXPECT_TRUE(dragged_outside) << "the move outside the window reaches it with the button flag";
    const Message up = window.of_kind(Msg::lbutton_up).back();
    EXPECT_EQ(point_x(up.lparam), -40);
    EXPECT_EQ(point_y(up.lparam), 200);
}

TEST(GtkWindow, TheYesNoQuestionIsAnsweredFromTheKeyboard) {
    RecordingWindow owner({100, 100, 100 + 300, 100 + 200});
    owner.activate();
    struct Case {
        const char* keys;
        bool answer;
    };
    char directory[] = "/tmp/winlet-question.XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string done = std::string(directory) + "/answered";
    for (const Case& c : {Case{"alt+y", true}, Case{"alt+n", false}}) {
        // The answer comes from outside while the question's own loop runs: once the dialog is
        // visible and active, press the key, again every 0.2 s while the dialog is still there (it
        // may take a moment to take the keyboard). A key chained to xdotool's search would go to
        // the window as a synthetic event, which GTK ignores, so the key is pressed on its own.
        const std::string question = "--onlyvisible --name '^Display test question$'";
        const std::string answer = "(timeout 10 xdotool search --sync " + question + " windowactivate --sync; " +
                                   "for i in $(seq 25); do sleep 0.2; xdotool search " + question +
                                   " >/dev/null || break; xdotool key " + c.keys +
                                   "; done; touch " + done + ") >/dev/null 2>&1 &";
        ASSERT_EQ(std::system(answer.c_str()), 0);
        EXPECT_EQ(message_box_yes_no(owner.handle(), L"Close the display test window?", L"Display test question"),
                  c.answer)
            << c.keys;
        // No key of this round may be left over for the next question.
        ASSERT_TRUE(run_loop_until([&] { return access(done.c_str(), F_OK) == 0; }, 6000));
        std::remove(done.c_str());
    }
    rmdir(directory);
}

// The notice is acknowledged as a user would: Return, or a click on its OK button. The timer of the
// owner keeps ticking while the notice's own loop runs; its ticks look at the notice on the screen
// and act on it once it has the keyboard.
TEST(GtkWindow, TheOkNoticeShowsItsTextAndClosesByReturnOrByItsButton) {
    RecordingWindow owner({100, 100, 100 + 360, 100 + 240});
    owner.activate();
    const std::wstring caption = L"Display test notice";
    const std::wstring text = L"The display test could not do what was asked.";
    const std::string find = "xdotool search --onlyvisible --name '^Display test notice$'";
    constexpr std::uintptr_t notice_timer = 41;
    for (const std::string way : {"Return", "click"}) {
        std::optional<gtk::MessageBoxView> seen;
        std::string transient_for;
        int ticks = 0;
        int actions = 0;
        bool forced = false;
        owner.on_message = [&](const Message& m) {
            if (m.msg != Msg::timer || m.wparam != notice_timer) return;
            if (++ticks > 60) {
                // Twelve seconds without closing it: close it through the window manager, so
                // that the test fails instead of hanging.
                forced = true;
                run_command(find + " windowactivate --sync; xdotool key alt+F4");
                return;
            }
            const std::optional<gtk::MessageBoxView> view = gtk::message_box_view(caption);
            if (!view) return;
            if (!seen) {
                seen = view;
                const CommandResult id = run_command(find + " | head -n 1");
                transient_for = run_command("xprop -id " + id.output.substr(0, id.output.find('\n')) +
                                            " WM_TRANSIENT_FOR").output;
            }
            if (!view->active) {
                run_command(find + " windowactivate >/dev/null 2>&1");
                return;
            }
            ++actions;
            if (way == "Return") {
                run_command("xdotool key Return");
            } else if (auto ok = view->buttons.find(L"OK"); ok != view->buttons.end()) {
                const Bounds& b = ok->second;
                run_command("xdotool mousemove " + std::to_string((b.left + b.right) / 2) + " " +
                            std::to_string((b.top + b.bottom) / 2) + " click 1");
            }
        };
        ASSERT_TRUE(set_timer(owner.handle(), notice_timer, 200));
        message_box_ok(owner.handle(), text, caption);
        kill_timer(owner.handle(), notice_timer);
        owner.on_message = nullptr;

        ASSERT_TRUE(seen.has_value()) << way;
        EXPECT_FALSE(forced) << way << " did not close the notice";
        EXPECT_GE(actions, 1) << way;
        EXPECT_EQ(seen->text, text) << way;
        ASSERT_EQ(seen->buttons.size(), 1u) << way;
        EXPECT_EQ(seen->buttons.begin()->first, L"OK") << way;
        // Modal over its owner, and gone once the call has returned.
        char owner_id[32];
        std::snprintf(owner_id, sizeof owner_id, "0x%lx", owner.x11_id());
        EXPECT_NE(transient_for.find(owner_id), std::string::npos) << transient_for;
        EXPECT_FALSE(gtk::message_box_view(caption).has_value()) << way;
        EXPECT_TRUE(run_loop_until([&] { return run_command(find).output.empty(); }, 2000)) << way;
    }
}

}  // namespace
}  // namespace Winlet::platform::gtk_test
