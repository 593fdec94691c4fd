#pragma once
// Which lines of the program's standard error report a fault: the sanitizers' reports and GLib's
// criticals (a failed check inside GTK or GLib, which the program must never cause).

#include <string_view>

namespace Packlead::Soak {

bool reports_fault(std::string_view line);

}  // namespace Packlead::Soak
