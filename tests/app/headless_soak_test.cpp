// The headless soak: a seeded stream of user actions on the real windows of the program, without a
// display, with cheap invariants checked after every action and the main window closed for good at
// the end. Under the sanitizer build it shows that the run has no crash, no leak and no undefined
// behaviour.
//
// PACKLEAD_SOAK_ACTIONS sets the number of actions and PACKLEAD_SOAK_SEED the seed. A failure, a
// crash or a sanitizer report prints the seed and the last actions, so that the run can be
// replayed.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "population_history/population_history_window.h"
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
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(nullptr);
    for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, SIG_DFL);
}

std::uint64_t number_from_environment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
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
            std::printf("headless soak: %llu actions done; %d encounters, %d dogs\n",
                        static_cast<unsigned long long>(i + 1), soak.model().encounter_count,
                        soak.model().current_population);
            std::fflush(stdout);
        }
        const std::string broken = soak.check();
        if (!broken.empty()) {
            FAIL() << "after action " << action.index << ": " << broken << "\nseed " << seed << ", the last actions:\n"
                   << last_actions();
        }
    }
    const HeadlessSoak::Counts& counts = soak.counts();
    std::printf(
        "headless soak: %llu applied, %llu skipped (window not open), %llu pastes without an edit box, "
        "resets to %d dogs after more than %d: %llu (%llu refused); %d encounters, %d dogs\n",
        static_cast<unsigned long long>(counts.applied), static_cast<unsigned long long>(counts.skipped),
        static_cast<unsigned long long>(counts.pastes_without_edit), HeadlessSoak::crowd_reset_to,
        HeadlessSoak::crowd_limit, static_cast<unsigned long long>(counts.crowd_resets),
        static_cast<unsigned long long>(counts.crowd_resets_refused), soak.model().encounter_count,
        soak.model().current_population);
    const std::string closed = soak.close_for_good();
    EXPECT_EQ(closed, "") << "seed " << seed << ", the last actions:\n" << last_actions();
}

}  // namespace
}  // namespace soak_test

namespace soak_test {
namespace {

namespace pf = Winlet::platform;
namespace hl = Winlet::platform::headless;

// What every window of the program shows: each live window's client size and pixels, in creation
// order, folded into one number per window.
std::vector<std::uint64_t> shown_pictures(hl::HeadlessBackend& backend) {
    std::vector<std::uint64_t> shown;
    for (pf::NativeWindow* window : backend.all_windows()) {
        const pf::Image* image = backend.surface(window);
        if (image == nullptr || !window->visible) continue;
        std::uint64_t hash = 1469598103934665603ull;
        auto mix = [&](std::uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
        mix(std::uint64_t(window->client.w) << 32 | std::uint32_t(window->client.h));
        for (int y = 0; y < window->client.h; ++y)
            for (int x = 0; x < window->client.w; ++x)
                mix(image->row(y)[x] & 0xFFFFFF);
        shown.push_back(hash);
    }
    return shown;
}

class BuffersInPlaceTest : public view_test::ViewTest {
protected:
    // A fresh world that paints buffered controls in place or through their buffers.
    void start_over(bool in_place) {
        start_afresh();
        Winlet::DisplaySystem::instance().buffers_in_place = in_place;
        // The history window's refresh limit is kept process-wide, on the clock of the backend
        // that ran before.
        Packlead::PopulationHistory::PopulationHistoryWindow::last_top_bar_refresh = 0;
    }
};

// Controls with a back buffer that paint straight onto their windows show what painting into the
// buffer and copying it shows: the seeded stream of user actions (partial repaints, resized and
// minimised windows, owned windows over each other, scrolling and flinging the history views) is
// run once each way, and after every action every window holds the same picture.
TEST_F(BuffersInPlaceTest, ShowTheSamePicturesAsCopiedBuffersAfterEveryAction) {
    constexpr int actions = 1500;
    for (const std::uint32_t seed : {3u, 8u}) {
        std::vector<std::vector<std::uint64_t>> seen[2];
        std::vector<std::string> described;
        for (const bool in_place : {false, true}) {
            start_over(in_place);
            HeadlessSoak soak(*backend, seed);
            Packlead::Soak::ActionStream stream(seed);
            for (int i = 0; i < actions; ++i) {
                const Packlead::Soak::Action action = stream.next();
                if (!in_place) described.push_back(Packlead::Soak::describe(action));
                soak.apply(action);
                seen[in_place].push_back(shown_pictures(*backend));
            }
            EXPECT_EQ(soak.close_for_good(), "");
        }
        for (int i = 0; i < actions; ++i)
            ASSERT_EQ(seen[1][std::size_t(i)], seen[0][std::size_t(i)])
                << "seed " << seed << ": the windows differ after action " << i << ": " << described[std::size_t(i)];
    }
}

// The Dog Action diagram clears only what its last paint drew: after every action of the seeded
// stream, it shows the picture a full repaint of the window draws.
TEST_F(BuffersInPlaceTest, TheActionDiagramShowsAfterEveryActionWhatAFullRepaintDraws) {
    constexpr int actions = 1500;
    for (const bool in_place : {true, false}) {
        start_over(in_place);
        HeadlessSoak soak(*backend, 5);
        Packlead::Soak::ActionStream stream(5);
        for (int i = 0; i < actions; ++i) {
            const Packlead::Soak::Action action = stream.next();
            soak.apply(action);
            const pf::WindowHandle main = soak.main_window()->handle();
            if (main == nullptr || !main->visible || main->iconic) continue;
            // The diagram's part of the window.
            const Winlet::Rect r = soak.main_window()->diagram.rect;
            const int left = std::max(r.x, 0), top = std::max(r.y, 0);
            const int right = std::min(r.x + r.w, main->client.w), bottom = std::min(r.y + r.h, main->client.h);
            const pf::Image* image = backend->surface(main);
            std::vector<std::uint32_t> shown;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    shown.push_back(image->row(y)[x] & 0xFFFFFF);
            pf::invalidate_rect(main, nullptr, false);
            backend->pump();
            image = backend->surface(main);
            int differ = 0;
            pf::Point first{-1, -1};
            std::size_t k = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x, ++k)
                    if (k < shown.size() && shown[k] != (image->row(y)[x] & 0xFFFFFF) && differ++ == 0) first = {x, y};
            ASSERT_EQ(differ, 0) << (in_place ? "in place" : "buffered") << ": after action " << i << " ("
                                 << Packlead::Soak::describe(action) << ") " << differ
                                 << " pixels differ, the first at " << first.x << "," << first.y;
        }
        EXPECT_EQ(soak.close_for_good(), "");
    }
}

}  // namespace
}  // namespace soak_test
