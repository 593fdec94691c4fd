#pragma once
// The processor time this process has used so far, user and system together, in seconds. Each
// system has a file of its own (process_time_posix.cpp, process_time_win32.cpp), chosen by CMake.

namespace Packlead::AnimationRate {

double process_cpu_seconds();

}  // namespace Packlead::AnimationRate
