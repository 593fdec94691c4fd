// packlead-sim's progress lines on a terminal's standard error: the encounters of a single run and the
// runs done of a batch.
#pragma once

#include "model/dog_model.h"

#include <chrono>
#include <cstdint>

namespace Packlead::Sim {

// One progress line on a terminal's standard error, rewritten in place and cleared at the end.
class ProgressLine {
public:
    ProgressLine();

    bool enabled() const { return enabled_; }
    void clear();

protected:
    // After the caller has printed "\rpacklead-sim: ..." with the rest of the line erased.
    void shown();

    using Clock = std::chrono::steady_clock;
    bool enabled_;

private:
    bool shown_ = false;
};

// Shows the encounters run and the population, a few times a second, once the run has lasted about
// a second.
class Progress : public ProgressLine {
public:
    Progress();

    // Called after every step; looks at the clock only every 1024 steps.
    void update(const DogModel& model, std::uint64_t steps) {
        if (!enabled_ || (steps & 0x3ff) != 0) return;
        show(model);
    }

private:
    void show(const DogModel& model);

    Clock::time_point start_;
    Clock::time_point next_;
};

// Shows the runs done, a few times a second, once the batch has lasted about a second.
class BatchProgress : public ProgressLine {
public:
    explicit BatchProgress(std::uint64_t runs);

    void update(std::uint64_t done, std::uint64_t encounters);

private:
    std::uint64_t runs_;
    Clock::time_point start_;
};

}  // namespace Packlead::Sim
