/*
 * Sums the user and system times that getrusage gives for the whole process.
 */
#include "process_time.h"

#include <sys/resource.h>

namespace Packlead::AnimationRate {

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The microseconds may total over 1e6; dividing carries them into seconds.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace Packlead::AnimationRate
