// Sets and removes environment variables of the test's own process. Each system has its own file
// (environment_posix.cpp, environment_win32.cpp), chosen by CMake.
#pragma once

#include <string>

namespace Packlead::Testing {

void set_environment(const std::string& name, const std::string& value);
void unset_environment(const std::string& name);

}  // namespace Packlead::Testing
