#pragma once
// The headless soak driver: the seeded stream of user actions applied to the real windows of the
// program on the headless backend. Each action is aimed at the window of its role among those
// open, its points are fractions of that window's client size, and its keys are the virtual-key
// codes and characters the desktop backend produces. After every action a set of cheap invariants
// is checked; the last actions are kept as log lines so that a failure can be replayed from the
// seed.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dog_action/dog_action_window.h"
#include "model/dog_model.h"
#include "tools/soak/action_stream.h"
#include "winlet/platform/headless/headless.h"

namespace soak_test {

// The last log lines, in fixed storage, so that a crash handler can write them without allocating.
class ActionLog {
public:
    static constexpr int kept = 50;
    static constexpr int line_size = 192;

    void add(const std::string& line);
    // Oldest first.
    std::vector<std::string> lines() const;
    // Writes the seed and the kept lines to file descriptor fd with write(2) only.
    void write_raw(int fd) const;

    std::uint32_t seed = 0;

private:
    std::array<std::array<char, line_size>, kept> ring{};
    std::uint64_t count = 0;
};

class HeadlessSoak {
public:
    struct Counts {
        std::uint64_t applied = 0;
        std::uint64_t skipped = 0;  // the role's window was not open
        std::uint64_t pastes_without_edit = 0;
        std::uint64_t jumps_skipped = 0;  // J in a population too large to jump in reasonable time
    };

    // Opens the Dog Action window as the program does, on a model of 39 dogs seeded with seed.
    // The headless backend must be installed and the toolkit's names set.
    HeadlessSoak(Winlet::platform::headless::HeadlessBackend& backend, std::uint32_t seed);
    ~HeadlessSoak();

    // Carries out one action (and the little time that passes after it).
    void apply(const Packlead::Soak::Action& action);
    // The first broken invariant, or an empty text.
    std::string check() const;
    // Answers Yes to the close question of the main window; the empty text when the toolkit then
    // has no native window left, else what is left.
    std::string close_for_good();

    Packlead::DogAction::DogActionWindow* main_window() const { return window.get(); }
    const Counts& counts() const { return counted; }
    const Packlead::DogModel& model() const { return *dog_model; }

private:
    using Handle = Winlet::platform::WindowHandle;

    Winlet::Window* window_of(const Packlead::Soak::Action& action) const;
    std::vector<Winlet::Window*> open_windows() const;
    Winlet::platform::Point point_in(Handle handle, double x, double y) const;
    void make_active(Handle handle);
    void press_key(const Packlead::Soak::Action& action);
    void paste(const std::string& text);
    void pass_time(int stream_ms);

    Winlet::platform::headless::HeadlessBackend& backend;
    std::unique_ptr<Packlead::DogModel> dog_model;
    tetherref<Packlead::DogAction::DogActionWindow> window;
    Counts counted;
};

}  // namespace soak_test
