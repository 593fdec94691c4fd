// packlead-sim's progress lines: shown on standard error only where it is a terminal, rewritten in place
// and cleared at the end.

#include "app/packlead-sim/progress.h"

#include "app/packlead-sim/system.h"

#include <cstdio>

namespace Packlead::Sim {

ProgressLine::ProgressLine() : enabled_(System::standard_error_is_terminal()) {}

// Returns to the line's start and erases to its end. Without a line on show it writes nothing, so
// redirected output gets no escape codes.
void ProgressLine::clear() {
    if (shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }
}

void ProgressLine::shown() {
    std::fflush(stderr);
    shown_ = true;
}

// The first line is due a second after the start, so shorter runs show none.
Progress::Progress() : start_(Clock::now()), next_(start_ + std::chrono::seconds(1)) {}

void Progress::show(const DogModel& model) {
    const auto now = Clock::now();
    if (now < next_) return;
    // Counted from this display and not from the missed due time, so a late call is not followed
    // by a burst.
    next_ = now + std::chrono::milliseconds(250);
    std::fprintf(stderr, "\rpacklead-sim: %d encounters, population %d\033[K", model.encounter_count,
                 model.current_population);
    shown();
}

// Here start_ is the moment from which lines may appear, a second after construction.
BatchProgress::BatchProgress(std::uint64_t runs) : runs_(runs), start_(Clock::now() + std::chrono::seconds(1)) {}

void BatchProgress::update(std::uint64_t done, std::uint64_t encounters) {
    if (!enabled_ || Clock::now() < start_) return;
    std::fprintf(stderr, "\rpacklead-sim: %llu of %llu runs done, %llu encounters\033[K",
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(runs_),
                 static_cast<unsigned long long>(encounters));
    shown();
}

}  // namespace Packlead::Sim
