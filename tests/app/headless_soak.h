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
#include "winlet/platform/backends/headless/headless.h"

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
        std::uint64_t crowd_resets = 0;          // back to 39 dogs after a population grew too large
        std::uint64_t crowd_resets_refused = 0;  // such a reset that the window's state did not allow
    };

    // With hundreds of thousands of dogs, every step of the animation repaints them all and a jump moves
    // the list of dogs at every death: under the sanitizers one action then takes seconds to minutes, and
    // the stream's resets (it types numbers up to the largest) and the litters of a long jump make such
    // populations again and again. So after an action that leaves more dogs than this, the driver resets
    // to the starting 39 as a user would (Reset, the number, OK); a million actions then end in the time a
    // test has. Resets to every size up to the largest are tested on their own, and the display soak never
    // does this.
    static constexpr std::int32_t crowd_limit = 2000;
    static constexpr std::int32_t crowd_reset_to = 39;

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

    using Handle = Winlet::platform::WindowHandle;
    // One function for each kind of action (tools/soak/action_stream.h), which apply() calls through
    // Packlead::Soak::perform with the window of the action's role.
#define PACKLEAD_SOAK_DECLARE_PERFORM(id, name, share) \
    void perform_##id(const Packlead::Soak::Action& action, Handle handle);
    PACKLEAD_SOAK_ACTION_KINDS(PACKLEAD_SOAK_DECLARE_PERFORM)
#undef PACKLEAD_SOAK_DECLARE_PERFORM

private:
    Winlet::Window* window_of(const Packlead::Soak::Action& action) const;
    std::vector<Winlet::Window*> open_windows() const;
    Winlet::platform::Point point_in(Handle handle, double x, double y) const;
    void make_active(Handle handle);
    void press_key(const Packlead::Soak::Action& action);
    void paste(const std::string& text);
    void pass_time(int stream_ms);
    void reset_crowd();

    Winlet::platform::headless::HeadlessBackend& backend;
    std::unique_ptr<Packlead::DogModel> dog_model;
    tetherref<Packlead::DogAction::DogActionWindow> window;
    Counts counted;
};

}  // namespace soak_test
