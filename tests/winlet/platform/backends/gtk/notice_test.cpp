// The OK notice on the display, read back through the GTK backend's view of its dialog.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "display_harness.h"
#include "winlet/platform/backends/gtk/gtk_backend.h"
#include "winlet/platform/desktop.h"

namespace Winlet::platform::gtk_test {
namespace {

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
                transient_for =
                    run_command("xprop -id " + id.output.substr(0, id.output.find('\n')) + " WM_TRANSIENT_FOR").output;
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
        bool closed = false;
        message_box_ok(owner.handle(), text, caption, [&closed] { closed = true; });
        // GTK waits: the notice is closed when the call returns.
        EXPECT_TRUE(closed) << way;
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
