// The backends' queue of busy work and held input (busy_queue.h).

#include "winlet/platform/core/busy_queue.h"

#include <utility>

namespace Winlet::platform {

bool BusyQueue::add(std::function<void()> work) {
    const bool first = !busy();
    works.push_back(std::move(work));
    return first;
}

bool BusyQueue::hold(std::function<void()> input) {
    // The input being replayed comes back here: it is handled now.
    if (replaying && !busy()) return false;
    if (!busy() && held.empty()) return false;
    held.push_back(std::move(input));
    return true;
}

bool BusyQueue::run(const std::function<void()>& ended) {
    if (running || works.empty()) return false;
    running = true;
    while (!works.empty()) {
        std::function<void()> work = std::move(works.front());
        works.pop_front();
        if (work) work();
    }
    running = false;
    if (ended) ended();
    if (replaying) return true;  // run from within a replayed input: the outer replay goes on
    replaying = true;
    while (!busy() && !held.empty()) {
        std::function<void()> input = std::move(held.front());
        held.pop_front();
        input();
    }
    replaying = false;
    return true;
}

}  // namespace Winlet::platform
