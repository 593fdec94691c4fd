// The headless soak: a seeded stream of user actions on the real windows of the program, without a
// display, with cheap invariants checked after every action and the main window closed for good at
// the end. Under the sanitizer build it shows that the run has no crash, no leak and no undefined
// behaviour.
//
// PACKLEAD_SOAK_ACTIONS sets the number of actions and PACKLEAD_SOAK_SEED the seed. A failure, a
// crash or a sanitizer report prints the seed and the last actions, so that the run can be
// replayed.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/app/headless_soak.h"
#include "view_fixture.h"

// The sanitizers' hook for their own reports; absent (null) in a build without them.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace soak_test {
namespace {

constexpr std::uint64_t default_actions = 20000;
constexpr std::uint32_t default_seed = 1;

ActionLog action_log;

void write_log() { action_log.write_raw(2); }

extern "C" void on_fatal_signal(int signal) {
    write_log();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The log reaches the terminal also when the process dies: through the sanitizers' report, or
// through a fatal signal (the sanitizers handle the memory faults themselves).
void log_on_death() {
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(write_log);
    } else {
        for (int signal : {SIGSEGV, SIGFPE, SIGILL})
            std::signal(signal, on_fatal_signal);
    }
    std::signal(SIGABRT, on_fatal_signal);
}

void log_off() {
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(nullptr);
    for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, SIG_DFL);
}

std::uint64_t number_from_environment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') {
        ADD_FAILURE() << name << "='" << text << "' is not a number; using " << fallback;
        return fallback;
    }
    return value;
}

std::string last_actions() {
    std::string text;
    for (const std::string& line : action_log.lines())
        text += "  " + line + "\n";
    return text;
}

class HeadlessSoakTest : public view_test::ViewTest {
protected:
    void TearDown() override {
        log_off();
        ViewTest::TearDown();
    }
};

TEST_F(HeadlessSoakTest, SeededActionsKeepEveryInvariantAndTheLastCloseLeavesNoWindow) {
    const std::uint64_t actions = number_from_environment("PACKLEAD_SOAK_ACTIONS", default_actions);
    const auto seed = static_cast<std::uint32_t>(number_from_environment("PACKLEAD_SOAK_SEED", default_seed));
    std::printf("headless soak: seed %u, %llu actions\n", seed, static_cast<unsigned long long>(actions));
    std::fflush(stdout);
    action_log.seed = seed;
    log_on_death();

    HeadlessSoak soak(*backend, seed);
    ASSERT_NE(soak.main_window(), nullptr);
    ASSERT_NE(soak.main_window()->handle(), nullptr);
    ASSERT_EQ(soak.check(), "") << "before the first action";

    Packlead::Soak::ActionStream stream(seed);
    for (std::uint64_t i = 0; i < actions; ++i) {
        const Packlead::Soak::Action action = stream.next();
        action_log.add(Packlead::Soak::describe(action));
        soak.apply(action);
        if ((i + 1) % 10000 == 0) {
            std::printf("headless soak: %llu actions done; %d encounters, %d dogs\n", static_cast<unsigned long long>(i + 1),
                        soak.model().encounter_count, soak.model().current_population);
            std::fflush(stdout);
        }
        const std::string broken = soak.check();
        if (!broken.empty()) {
            FAIL() << "after action " << action.index << ": " << broken << "\nseed " << seed
                   << ", the last actions:\n" << last_actions();
        }
    }
    const HeadlessSoak::Counts& counts = soak.counts();
    std::printf("headless soak: %llu applied, %llu skipped (window not open), %llu pastes without an edit box, "
                "resets to %d dogs after more than %d: %llu (%llu refused); %d encounters, %d dogs\n",
                static_cast<unsigned long long>(counts.applied), static_cast<unsigned long long>(counts.skipped),
                static_cast<unsigned long long>(counts.pastes_without_edit),
                HeadlessSoak::crowd_reset_to, HeadlessSoak::crowd_limit,
                static_cast<unsigned long long>(counts.crowd_resets),
                static_cast<unsigned long long>(counts.crowd_resets_refused), soak.model().encounter_count,
                soak.model().current_population);
    const std::string closed = soak.close_for_good();
    EXPECT_EQ(closed, "") << "seed " << seed << ", the last actions:\n" << last_actions();
}

}  // namespace
}  // namespace soak_test
