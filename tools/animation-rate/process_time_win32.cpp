/*
 * Adds the kernel and user times of the current process, converted to seconds.
 */
#include "process_time.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace Packlead::AnimationRate {

namespace {

// A FILETIME counts units of 100 ns.
double seconds(const FILETIME& time) {
    // One step of the high half is 2^32 units, about 429.5 s.
    const ULONGLONG units = (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return double(units) / 1e7;
}

}  // namespace

double process_cpu_seconds() {
    FILETIME created, exited, kernel, user;
    // On failure the times may be unset, so none is read.
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return seconds(kernel) + seconds(user);
}

}  // namespace Packlead::AnimationRate
