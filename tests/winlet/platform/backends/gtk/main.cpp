// The display tests: the GTK backend on a real X display (run through tools/with-xvfb.sh, which
// gives them a private Xvfb with a window manager).

#include <gtest/gtest.h>

#include <cstdio>

#include "display_harness.h"
#include "winlet/platform/backends/gtk/gtk_backend.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!Winlet::platform::gtk::install()) {
        std::fputs("test-winlet-gtk: no X display could be opened (run it through tools/with-xvfb.sh)\n", stderr);
        return 1;
    }
    if (!Winlet::platform::gtk_test::have_tools({"xdotool", "import", "convert", "xprop", "xwininfo"})) {
        std::fputs("test-winlet-gtk: needs xdotool, imagemagick and x11-utils\n", stderr);
        return 1;
    }
    return RUN_ALL_TESTS();
}
