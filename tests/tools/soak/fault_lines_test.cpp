// The lines of standard error that a soak counts as a fault: real report lines of the sanitizers and
// of GLib, against the warnings and notes that may come along and are no fault.

#include "tools/soak/fault_lines.h"

#include <gtest/gtest.h>

namespace Packlead::Soak {
namespace {

TEST(FaultLines, SanitizerReportsAndCriticalsAreFaultsOtherLinesAreNot) {
    const struct {
        const char* line;
        bool fault;
    } cases[] = {
        {"==4711==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010 at pc 0x55", true},
        {"AddressSanitizer:DEADLYSIGNAL", true},
        {"dog_action/dog_action_diagram.cpp:120:31: runtime error: signed integer overflow: 2147483647 + 1", true},
        {"==4711==ERROR: LeakSanitizer: detected memory leaks", true},
        {"SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior winlet/drawing.cpp:40:5", true},
        {"(packlead:4711): Gtk-CRITICAL **: 12:00:01.123: gtk_widget_get_window: assertion 'GTK_IS_WIDGET (widget)' "
         "failed",
         true},
        {"(packlead:4711): GLib-GObject-CRITICAL **: 12:00:01.123: g_object_unref: assertion 'G_IS_OBJECT (object)' "
         "failed",
         true},
        {"(packlead:4711): Gtk-WARNING **: 12:00:01.123: Negative content width -3 (allocation 1, extents 2x2)", false},
        {"(packlead:4711): dbind-WARNING **: 12:00:01.123: Couldn't connect to accessibility bus", false},
        {"==4711==WARNING: ASan is ignoring requested __asan_handle_no_return", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reports_fault(c.line), c.fault) << c.line;
}

}  // namespace
}  // namespace Packlead::Soak
