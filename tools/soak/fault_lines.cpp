#include "tools/soak/fault_lines.h"

#include <algorithm>
#include <array>

namespace Packlead::Soak {

bool reports_fault(std::string_view line) {
    // AddressSanitizer's report starts "==PID==ERROR: AddressSanitizer: ...", a deadly signal
    // "AddressSanitizer:DEADLYSIGNAL"; UndefinedBehaviorSanitizer writes "FILE:LINE:COLUMN: runtime
    // error: ..."; GLib writes "(packlead:PID): Gtk-CRITICAL **: ..." for every domain.
    static constexpr std::array<std::string_view, 6> marks = {
        "ERROR: AddressSanitizer", "AddressSanitizer:DEADLYSIGNAL", "runtime error:",
        "LeakSanitizer",           "UndefinedBehaviorSanitizer",    "-CRITICAL **"};
    return std::any_of(marks.begin(), marks.end(), [&](std::string_view mark) { return line.find(mark) != line.npos; });
}

}  // namespace Packlead::Soak
