#pragma once
// When a timer with an interval is due next, on every backend: one interval after it was due last,
// so that it keeps its rate however long its callback took (a timer re-armed when its callback
// returns loses that time on every tick). A tick that is late fires at once; where whole intervals
// went by meanwhile (a stall), the ticks missed are dropped rather than fired in a burst to catch
// up: one tick fires at once for the latest of the times that went by, and the timer goes on from
// there at its rate.

#include <cstdint>

namespace Winlet::platform {

// due: when the tick that just fired was due; now: the time after its callback; any unit.
constexpr std::uint64_t next_due(std::uint64_t due, std::uint64_t interval, std::uint64_t now) {
    if (interval == 0) interval = 1;
    const std::uint64_t next = due + interval;
    if (now < next + interval) return next;
    return next + (now - next) / interval * interval;
}

}  // namespace Winlet::platform
