// The action stream: a seed gives one stream, and a stretch of it holds every kind of action, every
// key and every role, points outside the window, tiny sizes and long texts.

#include "tools/soak/action_stream.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Packlead::Soak {
namespace {

// Three generators run in step, one draw each per round: two share seed 7 and must agree on every
// description, while the one with seed 8 must mostly disagree.
TEST(ActionStream, ASeedGivesOneStreamAndAnotherSeedAnother) {
    ActionStream first(7), again(7), other(8);
    int differing = 0;
    for (int i = 0; i < 2000; ++i) {
        const Action a = first.next();
        const std::string line = describe(a);
        // Stops the test at the first mismatch, since two streams that have parted would fail
        // again round after round.
        ASSERT_EQ(line, describe(again.next())) << "action " << i;
        EXPECT_EQ(a.index, std::uint64_t(i));
        differing += line != describe(other.next());
    }
    // Chance matches are allowed: up to 99 of the 2000 pairs may read the same.
    EXPECT_GT(differing, 1900);
}

TEST(ActionStream, AStretchHoldsEverythingAUserDoes) {
    ActionStream stream(1);
    std::set<Kind> kinds;
    std::set<Key> keys;
    std::set<Role> roles;
    bool outside = false, tiny = false, long_text = false, shifted_tab = false, long_drag = false;
    // The fixed seed makes this stretch the same on each run, so a rare action is either always in
    // it or never.
    for (int i = 0; i < 20000; ++i) {
        const Action a = stream.next();
        kinds.insert(a.kind);
        roles.insert(a.role);
        // Counted for key actions only, so that a key value carried by another kind can't fill a
        // gap.
        if (a.kind == Kind::key) keys.insert(a.key);
        outside = outside || a.x < 0 || a.x > 1 || (a.kind == Kind::drag && (a.x2 < 0 || a.x2 > 1));
        // Both sides must be under 10: 9 by 9 counts, 10 by 5 does not.
        tiny = tiny || (a.kind == Kind::resize && a.width < 10 && a.height < 10);
        long_text = long_text || a.text.size() > 20;
        shifted_tab = shifted_tab || (a.key == Key::tab && a.shift);
        long_drag = long_drag || (a.kind == Kind::drag && a.steps > 40);
        if (a.kind == Kind::resize) {
            EXPECT_GE(a.width, 1);
            EXPECT_GE(a.height, 1);
        }
    }
    // A set keeps one of each value, so 20000 draws reach the full count only if that many
    // different kinds came up.
    EXPECT_EQ(kinds.size(), std::size_t(kind_count));
    EXPECT_EQ(keys.size(), std::size_t(key_count));
    EXPECT_EQ(roles.size(), 5u);
    EXPECT_TRUE(outside && tiny && long_text && shifted_tab && long_drag);
}

}  // namespace
}  // namespace Packlead::Soak
