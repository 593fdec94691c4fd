/*
 * Checks what dogs say and do to each other, without a model. An encounter is a proposal, a reply
 * to it and, depending on the reply, an acceptance or a stroke; these change the boss and the two
 * stroke counters, which later replies, litters and rank titles depend on. The decisions are
 * tested with tables, one struct per table and one row per rule or threshold. The remaining cases
 * fix the status text and the wording of the phrases.
 */
#include "model/dog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace Packlead {
namespace {

// The returned pointer owns the dog, while a boss reference merely watches one. Resetting the
// owner is therefore how the tests make a boss die.
anchor_ptr<Dog> make_dog(double strength, int age = 30) { return anchor_ptr<Dog>(new Dog(strength, age)); }

// Who a dog follows in a table case.
enum class BossOf { none, own, other_dog, shared, dead };

// One row of the proposal table, in which x speaks to y. A strength of 0 stands where the boss in
// question is not used.
struct ProposeCase {
    const char* name;
    double x;
    BossOf x_boss;
    // Also the strength of the shared boss; y_boss_strength is then ignored.
    double x_boss_strength;
    double y;
    BossOf y_boss;
    double y_boss_strength;
    Phrase expected;
};

void PrintTo(const ProposeCase& c, std::ostream* os) { *os << c.name; }

class ProposeTest : public ::testing::TestWithParam<ProposeCase> {};

TEST_P(ProposeTest, FirstMatchingRuleDecides) {
    const ProposeCase& c = GetParam();
    auto x = make_dog(c.x);
    auto y = make_dog(c.y);
    auto x_boss = make_dog(c.x_boss_strength);
    auto y_boss = make_dog(c.y_boss_strength);
    auto shared = make_dog(c.x_boss_strength);
    // Stronger than any other dog in the table, so a dead boss that still counted would turn the
    // expected "me" into "my boss".
    auto dead = make_dog(99.0);

    const auto set_boss = [&](anchor_ptr<Dog>& dog, BossOf kind, anchor_ptr<Dog>& own, anchor_ptr<Dog>& other) {
        switch (kind) {
            case BossOf::none:
                break;
            case BossOf::own:
                dog->boss.watch(own);
                break;
            case BossOf::other_dog:
                dog->boss.watch(other);
                break;
            case BossOf::shared:
                dog->boss.watch(shared);
                break;
            case BossOf::dead:
                dog->boss.watch(dead);
                break;
        }
    };
    // The last argument is the partner, so other_dog makes x follow y in this call and y follow x
    // in the next.
    set_boss(x, c.x_boss, x_boss, y);
    set_boss(y, c.y_boss, y_boss, x);
    // Must come after the bosses are set: the references have to watch a living dog first and then
    // lose it.
    dead.reset();

    EXPECT_EQ(x->propose(y), c.expected);
}

// Relations come before strength: a shared living boss makes friends even at 60 against 50, and a
// leader of 40 still greets its follower of 50 as partner. Otherwise a bossless x must beat both y
// and the boss of y, so 60 wins against a boss of 55 but not of 60. If x has a boss, that boss is
// compared instead: a boss of 50 does not beat a y of 50, although x itself has 60.
INSTANTIATE_TEST_SUITE_P(
    Dog, ProposeTest,
    ::testing::Values(
        ProposeCase{"equal_bossless", 50, BossOf::none, 0, 50, BossOf::none, 0, Phrase::hi},
        ProposeCase{"weaker", 40, BossOf::none, 0, 50, BossOf::none, 0, Phrase::hi},
        ProposeCase{"stronger_both_bossless", 60, BossOf::none, 0, 50, BossOf::none, 0, Phrase::me},
        ProposeCase{"same_boss", 60, BossOf::shared, 70, 50, BossOf::shared, 0, Phrase::hi_friend},
        ProposeCase{"leads_the_other", 40, BossOf::none, 0, 50, BossOf::other_dog, 0, Phrase::hi_partner},
        ProposeCase{"follows_the_other", 60, BossOf::other_dog, 0, 50, BossOf::none, 0, Phrase::hi_boss},
        ProposeCase{"stronger_than_their_boss", 60, BossOf::none, 0, 50, BossOf::own, 55, Phrase::me},
        ProposeCase{"weaker_than_their_boss", 60, BossOf::none, 0, 50, BossOf::own, 65, Phrase::hi},
        ProposeCase{"as_strong_as_their_boss", 60, BossOf::none, 0, 50, BossOf::own, 60, Phrase::hi},
        ProposeCase{"my_boss_beats_bossless", 60, BossOf::own, 70, 50, BossOf::none, 0, Phrase::my_boss},
        ProposeCase{"my_boss_not_stronger_than_bossless", 60, BossOf::own, 50, 50, BossOf::none, 0, Phrase::hi},
        ProposeCase{"my_boss_beats_their_boss", 60, BossOf::own, 70, 50, BossOf::own, 65, Phrase::my_boss},
        ProposeCase{"my_boss_loses_to_their_boss", 60, BossOf::own, 70, 50, BossOf::own, 75, Phrase::hi},
        ProposeCase{"my_dead_boss_counts_as_none", 60, BossOf::dead, 0, 50, BossOf::none, 0, Phrase::me},
        ProposeCase{"same_dead_boss_is_no_friendship", 60, BossOf::dead, 0, 50, BossOf::dead, 0, Phrase::me}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the reply table: y answers the proposal of x, and the stroke counters and has_boss
// describe y.
struct ReplyCase {
    const char* name;
    Phrase proposal;
    int packlead_strokes;
    int trooper_strokes;
    bool has_boss;
    double y;
    double x;
    double x_boss;  // 0: the proposer has no boss
    Phrase expected;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTest, ThresholdsAreStrict) {
    const ReplyCase& c = GetParam();
    auto x = make_dog(c.x);
    auto y = make_dog(c.y);
    auto x_boss = make_dog(c.x_boss);
    // Whether y has a boss varies between the rows; the strength of that boss stays the same.
    auto y_boss = make_dog(10.0);
    // A boss of strength 0 was created anyway, but it is not attached, so x counts as bossless.
    if (c.x_boss > 0) x->boss.watch(x_boss);
    if (c.has_boss) y->boss.watch(y_boss);
    y->packlead_strokes = c.packlead_strokes;
    y->trooper_strokes = c.trooper_strokes;
    EXPECT_EQ(y->reply(x, c.proposal), c.expected);
}

// Against "me", y compares itself with x. With 5 packlead strokes it fights at 40 to 52 (0.77) and
// yields at 40 to 54 (0.74). With 9 trooper strokes and a boss it fights at 43 to 50 and yields at
// 42; with 19 it fights at 41 and yields at exactly 40, which is 0.80. Against "my boss" the boss
// of x is the measure, so an x of 100 or 30 makes no difference, and 9 trooper strokes suffice
// without a boss.
INSTANTIATE_TEST_SUITE_P(
    Dog, ReplyTest,
    ::testing::Values(
        ReplyCase{"hi", Phrase::hi, 9, 30, true, 90, 10, 0, Phrase::hi},
        ReplyCase{"hi_friend", Phrase::hi_friend, 0, 0, true, 50, 50, 0, Phrase::stroke},
        ReplyCase{"hi_boss", Phrase::hi_boss, 0, 0, false, 50, 50, 0, Phrase::stroke},
        ReplyCase{"partner_super_trooper_rebels", Phrase::hi_partner, 0, 19, true, 43, 50, 0, Phrase::fight},
        ReplyCase{"partner_super_trooper_too_weak", Phrase::hi_partner, 0, 19, true, 42, 50, 0, Phrase::stroke},
        ReplyCase{"partner_18_strokes_never_rebels", Phrase::hi_partner, 0, 18, true, 49, 50, 0, Phrase::stroke},
        ReplyCase{"me_fertile_packlead_defends", Phrase::me, 5, 0, false, 40, 52, 0, Phrase::fight},
        ReplyCase{"me_fertile_packlead_yields", Phrase::me, 5, 0, false, 40, 54, 0, Phrase::accept},
        ReplyCase{"me_four_packlead_strokes_yield", Phrase::me, 4, 0, false, 49, 50, 0, Phrase::accept},
        ReplyCase{"me_seasoned_trooper_defends", Phrase::me, 0, 9, true, 43, 50, 0, Phrase::fight},
        ReplyCase{"me_seasoned_trooper_yields", Phrase::me, 0, 9, true, 42, 50, 0, Phrase::accept},
        ReplyCase{"me_seasoned_orphan_yields", Phrase::me, 0, 9, false, 49, 50, 0, Phrase::accept},
        ReplyCase{"me_eight_trooper_strokes_yield", Phrase::me, 0, 8, true, 49, 50, 0, Phrase::accept},
        ReplyCase{"me_super_trooper_defends_at_080", Phrase::me, 0, 19, true, 41, 50, 0, Phrase::fight},
        ReplyCase{"me_super_trooper_yields", Phrase::me, 0, 19, true, 40, 50, 0, Phrase::accept},
        ReplyCase{"my_boss_fertile_packlead_defends", Phrase::my_boss, 5, 0, false, 40, 100, 52, Phrase::fight},
        ReplyCase{"my_boss_fertile_packlead_yields", Phrase::my_boss, 5, 0, false, 40, 30, 54, Phrase::accept},
        ReplyCase{"my_boss_eight_trooper_strokes_accept", Phrase::my_boss, 0, 8, true, 49, 100, 50, Phrase::accept},
        ReplyCase{"my_boss_seasoned_defends_without_boss", Phrase::my_boss, 0, 9, false, 43, 100, 50, Phrase::fight},
        ReplyCase{"my_boss_seasoned_yields", Phrase::my_boss, 0, 9, true, 42, 30, 50, Phrase::accept},
        ReplyCase{"fight_is_no_proposal", Phrase::fight, 0, 0, false, 50, 50, 0, Phrase::hi}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DogAccept, MeMakesTheProposerTheBossAndStrokesIt) {
    auto x = make_dog(60);
    auto y = make_dog(50);
    auto old_boss = make_dog(20);
    y->boss.watch(old_boss);
    // The counters start above zero so that the zeros expected below prove a reset.
    y->packlead_strokes = 3;
    y->trooper_strokes = 7;
    x->trooper_strokes = 4;

    EXPECT_EQ(y->accept(x, Phrase::me), Outcome::boss_change);
    EXPECT_EQ(y->boss.get(), x.get());
    // Watching the new boss must release the old one, or its count of watchers would stay at 1.
    EXPECT_EQ(old_boss.control_block()->watchers, 0);
    // Accepting includes a first stroke for the new boss. It is bossless and so gains a packlead
    // stroke, which wipes its 4 trooper strokes.
    EXPECT_EQ(x->packlead_strokes, 1);
    EXPECT_EQ(x->trooper_strokes, 0);
    EXPECT_EQ(y->packlead_strokes, 0);
    EXPECT_EQ(y->trooper_strokes, 0);
}

TEST(DogAccept, MyBossMakesTheProposersBossTheBoss) {
    auto x = make_dog(60);
    auto y = make_dog(50);
    auto b = make_dog(70);
    auto b_boss = make_dog(80);
    x->boss.watch(b);

    EXPECT_EQ(y->accept(x, Phrase::my_boss), Outcome::boss_change);
    EXPECT_EQ(y->boss.get(), b.get());
    EXPECT_EQ(b->packlead_strokes, 1);
    // The proposer only speaks for its boss and gains nothing itself.
    EXPECT_EQ(x->packlead_strokes, 0);

    // A new boss that follows a boss of its own is stroked as a trooper.
    b->boss.watch(b_boss);
    auto z = make_dog(40);
    z->packlead_strokes = 2;
    EXPECT_EQ(z->accept(x, Phrase::my_boss), Outcome::boss_change);
    // The stroke is booked by the position of b at this moment. Following b_boss makes it a
    // trooper, so its trooper count goes from 0 to 1 and the earlier packlead stroke is wiped.
    EXPECT_EQ(b->trooper_strokes, 1);
    EXPECT_EQ(b->packlead_strokes, 0);
    EXPECT_EQ(z->packlead_strokes, 0);
}

TEST(DogAccept, OtherProposalsChangeNothing) {
    auto x = make_dog(60);
    auto y = make_dog(50);
    // A counter above zero shows that these proposals do not clear it either.
    y->trooper_strokes = 5;
    for (Phrase p : {Phrase::hi, Phrase::hi_friend, Phrase::hi_boss, Phrase::hi_partner, Phrase::fight}) {
        EXPECT_EQ(y->accept(x, p), Outcome::no_change);
        EXPECT_EQ(y->boss.get(), nullptr);
        EXPECT_EQ(y->trooper_strokes, 5);
        EXPECT_EQ(x->packlead_strokes, 0);
    }
}

// A bossless leader and its direct follower stroke each other; the leader's packlead strokes make a
// litter due at 9, 19, 29 ...
struct LitterCase {
    // The count before the stroke; whether a litter is due is decided on the count after it.
    int packlead_before;
    Outcome expected;
};

void PrintTo(const LitterCase& c, std::ostream* os) { *os << "packlead strokes " << c.packlead_before; }

class LeaderStrokeTest : public ::testing::TestWithParam<LitterCase> {};

TEST_P(LeaderStrokeTest, LitterIsDueAtNineModuloTen) {
    const LitterCase& c = GetParam();
    // The roles must follow from who is whose boss, not from which dog strokes and which is passed
    // in.
    for (bool leader_first : {true, false}) {
        auto leader = make_dog(60);
        auto follower = make_dog(50);
        follower->boss.watch(leader);
        leader->packlead_strokes = c.packlead_before;
        // Each dog starts with strokes of the kind it is not about to gain, because booking one
        // kind has to clear the other.
        leader->trooper_strokes = 3;
        follower->packlead_strokes = 2;

        const Outcome result = leader_first ? leader->stroke(follower) : follower->stroke(leader);
        EXPECT_EQ(result, c.expected) << "leader first: " << leader_first;
        EXPECT_EQ(leader->packlead_strokes, c.packlead_before + 1);
        EXPECT_EQ(leader->trooper_strokes, 0);
        EXPECT_EQ(follower->trooper_strokes, 1);
        EXPECT_EQ(follower->packlead_strokes, 0);
    }
}

// The stroke is added first: 8 becomes 9 and 18 becomes 19, so a litter is due, while 9 becomes 10
// and 17 becomes 18, so none is.
INSTANTIATE_TEST_SUITE_P(Dog, LeaderStrokeTest,
                         ::testing::Values(LitterCase{0, Outcome::no_change}, LitterCase{8, Outcome::births},
                                           LitterCase{9, Outcome::no_change}, LitterCase{17, Outcome::no_change},
                                           LitterCase{18, Outcome::births}, LitterCase{28, Outcome::births}));

TEST(DogStroke, BosslessDogThatLeadsNeitherIsBookedAsTrooper) {
    // Two dogs with the same boss: both troopers.
    auto boss = make_dog(70);
    auto a = make_dog(50);
    auto b = make_dog(40);
    a->boss.watch(boss);
    b->boss.watch(boss);
    // A dog with a living boss is no packlead, so its next stroke drops these 4 and counts as a
    // trooper stroke.
    a->packlead_strokes = 4;
    EXPECT_EQ(a->stroke(b), Outcome::no_change);
    EXPECT_EQ(a->trooper_strokes, 1);
    EXPECT_EQ(a->packlead_strokes, 0);

    // The boss dies: both are orphans without packlead strokes and keep counting as troopers.
    boss.reset();
    // The earlier stroke left a without packlead strokes. Now bossless and leading neither dog, it
    // goes on from 1 to 2 trooper strokes.
    EXPECT_EQ(a->stroke(b), Outcome::no_change);
    EXPECT_EQ(a->trooper_strokes, 2);
    EXPECT_EQ(b->trooper_strokes, 2);
    EXPECT_EQ(a->packlead_strokes, 0);

    // Once a bossless dog has packlead strokes, every stroke counts for it as a packlead.
    a->packlead_strokes = 8;
    // The 8 strokes become 9, which makes a litter due, and the 2 trooper strokes of a are wiped.
    // Its partner has no packlead strokes and stays a trooper.
    EXPECT_EQ(a->stroke(b), Outcome::births);
    EXPECT_EQ(a->packlead_strokes, 9);
    EXPECT_EQ(a->trooper_strokes, 0);
    EXPECT_EQ(b->trooper_strokes, 3);
}

struct RankCase {
    bool has_boss;
    // Has an effect on the dog only together with has_boss, since the boss is otherwise never
    // attached.
    bool boss_dead;
    int packlead_strokes;
    int trooper_strokes;
    const wchar_t* expected;
};

void PrintTo(const RankCase& c, std::ostream* os) {
    *os << (c.has_boss ? (c.boss_dead ? "dead boss" : "boss") : "no boss") << ", packlead " << c.packlead_strokes
        << ", trooper " << c.trooper_strokes;
}

class RankTitleTest : public ::testing::TestWithParam<RankCase> {};

TEST_P(RankTitleTest, FirstMatchingRowDecides) {
    const RankCase& c = GetParam();
    auto dog = make_dog(50);
    auto boss = make_dog(60);
    if (c.has_boss) dog->boss.watch(boss);
    if (c.boss_dead) boss.reset();
    dog->packlead_strokes = c.packlead_strokes;
    dog->trooper_strokes = c.trooper_strokes;
    // The expected title is a pointer, so wrapping the result in a std::wstring makes this a
    // comparison of characters rather than addresses.
    EXPECT_EQ(std::wstring(dog->rank_title()), c.expected);
}

// With a living boss the trooper strokes decide, at 19 and 9, and packlead strokes are ignored.
// Without one, packlead strokes come first: 5 make a fertile packlead and 1 to 4 a packlead, even
// with 30 trooper strokes. Trooper strokes alone then make an orphan, whether a boss died or not
// is not asked.
INSTANTIATE_TEST_SUITE_P(
    Dog, RankTitleTest,
    ::testing::Values(RankCase{true, false, 9, 19, L"Super Trooper"}, RankCase{true, false, 0, 18, L"Seasoned Trooper"},
                      RankCase{true, false, 0, 9, L"Seasoned Trooper"}, RankCase{true, false, 7, 8, L"Trooper"},
                      RankCase{false, false, 5, 30, L"Fertile Packlead"}, RankCase{false, false, 4, 30, L"Packlead"},
                      RankCase{false, false, 1, 0, L"Packlead"}, RankCase{true, true, 0, 19, L"Orphaned Trooper"},
                      RankCase{false, false, 0, 0, L"Just a dog"}));

struct StrengthCase {
    double strength;
    const wchar_t* shown;
};

void PrintTo(const StrengthCase& c, std::ostream* os) { *os << c.strength; }

class StatusStrengthTest : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(StatusStrengthTest, IsPrintfFixedCutToFiveCharacters) {
    Dog dog(GetParam().strength, 0);
    const std::wstring text = dog.status_text();
    const std::wstring label = L"\r\nstrength:\t";
    const auto at = text.find(label);
    // Stops here if the label is missing, since adding its length to npos would wrap around to a
    // meaningless start.
    ASSERT_NE(at, std::wstring::npos);
    const auto begin = at + label.size();
    EXPECT_EQ(text.substr(begin, text.find(L"\r\n", begin) - begin), GetParam().shown);
}

// The number is written out with its decimals and then cut, sign and point included: 102.75 shows
// as 102.7. Cutting is not rounding: 9.99951 shows as 9.999, where rounding to three decimals
// first would give 10.00.
INSTANTIATE_TEST_SUITE_P(Dog, StatusStrengthTest,
                         ::testing::Values(StrengthCase{50.125, L"50.12"}, StrengthCase{102.75, L"102.7"},
                                           StrengthCase{-3.25, L"-3.25"}, StrengthCase{100.0, L"100.0"},
                                           StrengthCase{5.0, L"5.000"}, StrengthCase{9.99951, L"9.999"},
                                           StrengthCase{-42.5, L"-42.5"}, StrengthCase{12345.6, L"12345"}));

TEST(DogStatusText, NewPupReadsLineByLine) {
    Dog pup(47.8125, 0, true);
    EXPECT_EQ(pup.status_text(),
              L"Just a dog\r\nstrength:\t47.81\r\nage:\t0\r\nboss?:\t No"
              L"\r\npacklead strokes:0\r\ntrooper strokes:0");
}

TEST(DogStatusText, LivingAndDeadBossesAndCounters) {
    auto dog = make_dog(61.5, 97);
    auto boss = make_dog(70);
    dog->boss.watch(boss);
    dog->trooper_strokes = 12;
    // A negative count is printed with its sign and does not make the dog a packlead once its boss
    // is gone.
    dog->packlead_strokes = -1;
    EXPECT_EQ(dog->status_text(),
              L"Seasoned Trooper\r\nstrength:\t61.50\r\nage:\t97\r\nboss?:\t Yes"
              L"\r\npacklead strokes:-1\r\ntrooper strokes:12");
    // The counters stay the same; losing the boss alone changes the title from seasoned to
    // orphaned trooper and the boss line from Yes to No.
    boss.reset();
    EXPECT_EQ(dog->status_text(),
              L"Orphaned Trooper\r\nstrength:\t61.50\r\nage:\t97\r\nboss?:\t No"
              L"\r\npacklead strokes:-1\r\ntrooper strokes:12");
}

TEST(DogPhrases, TextsConcatenateAndUnknownCodesAddNothing) {
    std::wstring text;
    Dog::append_phrase(text, Phrase::hi);
    Dog::append_phrase(text, Phrase::fight);
    EXPECT_EQ(text, L"Hi. FIGHT!");
    // 9 and -1 lie just outside the valid codes 0 to 8; the text must come out unchanged rather
    // than gain something from beyond the table.
    Dog::append_phrase(text, static_cast<Phrase>(9));
    Dog::append_phrase(text, static_cast<Phrase>(-1));
    EXPECT_EQ(text, L"Hi. FIGHT!");

    // The position in this array is the numeric code, so the test also fixes the order of the
    // phrases: reordering the enumeration would break it.
    const wchar_t* expected[] = {L"Hi. ",     L"Hi friend. ", L"Hi boss. ",  L"Hi partner. ", L"Accept. ",
                                 L"Stroke. ", L"*Me! ",       L"*My boss! ", L"FIGHT!"};
    for (int code = 0; code <= 8; ++code) {
        std::wstring one;
        Dog::append_phrase(one, static_cast<Phrase>(code));
        EXPECT_EQ(one, expected[code]) << code;
    }
}

}  // namespace
}  // namespace Packlead
