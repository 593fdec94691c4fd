// The watch that both systems keep over a batch's workers while they run: which of them still run,
// how each one ended, when an end (or a stop request) ends the batch, and when the next progress tick
// is due. What differs between the systems (how a worker's end is seen, how the workers are ended and
// how the wait for a wake-up is made) is passed in.
#pragma once

#include "app/packlead-sim/system.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace Packlead::Sim::System {

class WorkerWatch {
public:
    // `count` workers; `tick` every `interval_ms` (never when 0); `work_left` as run_workers takes it.
    WorkerWatch(std::size_t count, int interval_ms, const std::function<void()>& tick,
                const std::function<bool()>& work_left)
        : ends_(count),
          running_(count, true),
          left_(count),
          interval_(interval_ms),
          tick_(tick),
          work_left_(work_left),
          next_tick_(Clock::now() + interval_) {}

    // Looks at every worker that still runs: `ended(i, end)` is true, with `end` filled in, when worker
    // i has ended. When an end is a fault (by a signal or an exception, a code other than 0, or 0 while
    // seeds are still untaken: the worker was ended from outside), or when `stop_requested`, calls
    // `stop_all` once, after which every end is marked stopped. Returns whether any worker still runs.
    bool look(const std::function<bool(std::size_t, WorkerEnd&)>& ended, bool stop_requested,
              const std::function<void()>& stop_all) {
        for (std::size_t i = 0; i < ends_.size(); ++i) {
            if (!running_[i] || !ended(i, ends_[i])) continue;
            running_[i] = false;
            --left_;
            ends_[i].stopped = stopping_;
            const WorkerEnd& end = ends_[i];
            if (!stopping_ && (!end.abnormal.empty() || end.exit_code != 0 || work_left_())) stop(stop_all);
        }
        if (stop_requested && !stopping_) stop(stop_all);
        return left_ > 0;
    }

    bool running(std::size_t i) const { return running_[i]; }

    // Ticks when a tick is due; returns how long to wait for a wake-up: until the next tick, and at
    // most a second, so that a wake-up that came between a look and the wait is seen by the next look.
    int wait_ms() {
        if (interval_.count() <= 0) return 1000;
        const auto now = Clock::now();
        if (now >= next_tick_) {
            tick_();
            next_tick_ = now + interval_;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_tick_ - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(wait, 0, 1000));
    }

    // How each worker ended, in start order.
    std::vector<WorkerEnd> ends() && { return std::move(ends_); }

private:
    using Clock = std::chrono::steady_clock;

    void stop(const std::function<void()>& stop_all) {
        stopping_ = true;
        stop_all();
    }

    std::vector<WorkerEnd> ends_;
    std::vector<bool> running_;
    std::size_t left_;
    bool stopping_ = false;
    std::chrono::milliseconds interval_;
    const std::function<void()>& tick_;
    const std::function<bool()>& work_left_;
    Clock::time_point next_tick_;
};

}  // namespace Packlead::Sim::System
