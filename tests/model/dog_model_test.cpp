/*
 * Runs DogModel step by step and checks it against replays and hand-written records. A step first
 * applies the outcome left pending by the step before to the dogs, the population figures and the
 * history, then draws two dogs, runs their encounter and leaves its outcome pending in turn. The
 * tests see this through the process-wide current_encounter, a listener and the model's public
 * fields. Replays copy the engine before the step they predict and draw from the copy in the
 * model's order. The last cases look steps up in a HistoryLog built by hand.
 */
#include "model/dog_model.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace Packlead {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the record's
// namespace, outside the anonymous one below.
void PrintTo(const HistoryRecord& r, std::ostream* os) {
    *os << "{" << r.population << ", " << r.span << ", " << r.reason << ", " << r.first_step << "}";
}

namespace {

// Records what the model reports.
struct RecordingListener : DogModelListener {
    // The detail argument of each notification in order of arrival, which is the numeric value of
    // the step's Outcome.
    std::vector<int> outcomes;
    std::vector<std::wstring> statuses;

    // The fixed arguments are checked inside the callback, so a wrong one fails whichever test is
    // running at that moment.
    bool on_notify(std::int32_t code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override {
        EXPECT_EQ(code, 1000);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(extra, 0);
        outcomes.push_back(detail);
        return false;
    }
    void relay_followed_status(const std::wstring& text) override { statuses.push_back(text); }
};

// The encounter state is process-wide; every test starts and ends with a clean one.
class DogModelTest : public ::testing::Test {
protected:
    void SetUp() override { current_encounter = EncounterState{}; }
    // Runs after the test body's local model has been destroyed, so what is cleared here may refer
    // to dogs that are already gone.
    void TearDown() override { current_encounter = EncounterState{}; }

    // A model of `count` dogs, all of the given age and strength and without bosses.
    static void make_uniform(DogModel& model, int count, int age, double strength) {
        // The new size takes effect in reset(), which builds the dogs anew, so ages and strengths
        // can be overwritten only after it.
        model.initial_population = count;
        model.reset();
        for (auto& dog : model.dogs) {
            dog->age = age;
            dog->strength = strength;
        }
    }
};

// The model's engine draws std::mt19937's numbers, and hands over its position to one at any point:
// before the first block is built, inside a block and at the ends of blocks.
TEST(Twister, DrawsWhatStdMt19937DrawsAndConvertsToOneAtAnyPosition) {
    // The seeds include both ends of the 32-bit range and 5489, the default seed of std::mt19937.
    for (const std::uint32_t seed : {0u, 1u, 5489u, 2024u, 4294967295u}) {
        Twister twister(seed);
        std::mt19937 reference(seed);
        std::size_t drawn = 0;
        // A block holds 624 numbers, so 623, 624 and 625 surround the end of the first block, 1247
        // and 1248 the end of the second, and 2000 lies inside the fourth.
        for (const std::size_t position : {0u, 1u, 623u, 624u, 625u, 1247u, 1248u, 2000u}) {
            // The count carries over between positions, so going from 1 to 623 draws 622 more
            // numbers and neither engine is restarted.
            for (; drawn < position; ++drawn)
                ASSERT_EQ(twister(), reference()) << "seed " << seed << " draw " << drawn;
            // Both copies are drawn from below while the originals stay where they are, because
            // the next position continues from them. 700 draws are more than one block, so the
            // handed-over engine must also build a new block correctly.
            std::mt19937 handed_over = twister;
            std::mt19937 expected = reference;
            for (int i = 0; i < 700; ++i)
                ASSERT_EQ(handed_over(), expected()) << "seed " << seed << " handed over at " << position;
        }
    }
    // 1000 draws stop 376 numbers into the second block, so seed() has to discard a partly used
    // block as well as set the new state.
    Twister reseeded(7u);
    for (int i = 0; i < 1000; ++i)
        reseeded();
    reseeded.seed(99u);
    std::mt19937 reference(99u);
    for (int i = 0; i < 1300; ++i)
        ASSERT_EQ(reseeded(), reference()) << "draw " << i << " after seed()";
    EXPECT_EQ(Twister()(), std::mt19937()());
}

TEST_F(DogModelTest, ConstructionDrawsAgeThenStrengthForEachDog) {
    DogModel model(12345u);
    // Replays the constructor with the standard engine: the same seed, distributions and order of
    // draws must give the same dogs.
    std::mt19937 engine(12345u);
    UniformIntDistribution ages(0, 100);
    NormalDistribution strengths(50.0, 17.0);
    ASSERT_EQ(model.dogs.size(), 39u);
    for (const auto& dog : model.dogs) {
        // Age comes before strength for each dog. Swapping the two would hand each distribution
        // the other's numbers and shift all later dogs.
        const int age = ages(engine);
        const double strength = strengths(engine);
        EXPECT_EQ(dog->age, age);
        EXPECT_EQ(dog->strength, strength);
        EXPECT_FALSE(dog->newborn);
        EXPECT_EQ(dog->boss.get(), nullptr);
    }
    EXPECT_EQ(model.current_population, 39);
    EXPECT_EQ(model.min_population, 39);
    EXPECT_EQ(model.max_population, 39);
    // Before any encounter there is nothing to average, so the mean is the starting population.
    EXPECT_EQ(model.mean_population, 39.0);
    EXPECT_EQ(model.encounter_count, 0);
    EXPECT_TRUE(model.history.records.empty());
}

TEST_F(DogModelTest, FirstStepAppliesNothingAndDrawsThePairFromTheEngine) {
    DogModel model(7u);
    // Taken after construction, so the copy stands just past the numbers used for the dogs and its
    // next draws are those of the first step.
    std::mt19937 engine = model.engine;
    UniformIntDistribution pick(0, 38);
    int a = 0;
    int b = 0;
    // When the indices coincide both are drawn again, not just the second; keeping the first would
    // leave the replay out of step with the model.
    do {
        a = pick(engine);
        b = pick(engine);
    } while (a == b);

    RecordingListener listener;
    model.listener = &listener;
    const Outcome result = model.step();
    EXPECT_EQ(current_encounter.first_index, a);
    EXPECT_EQ(current_encounter.second_index, b);
    // The first step finds no pending outcome, so nothing is counted, recorded or relayed,
    // although its own encounter is already counted and notified.
    EXPECT_EQ(model.history.applied_count, 0);
    EXPECT_TRUE(model.history.records.empty());
    EXPECT_TRUE(listener.statuses.empty());
    EXPECT_EQ(model.encounter_count, 1);
    EXPECT_EQ(model.mean_population, 39.0);
    EXPECT_EQ(listener.outcomes, std::vector<int>{static_cast<int>(result)});

    // Applies the outcome of the first step. Applied outcomes are numbered from 1, hence
    // first_step 1.
    model.step();
    EXPECT_EQ(model.history.applied_count, 1);
    ASSERT_EQ(model.history.records.size(), 1u);
    EXPECT_EQ(model.history.records[0].first_step, 1);
    // No followed dog: the listener hears an empty status after each applied outcome.
    EXPECT_EQ(listener.statuses, std::vector<std::wstring>{L""});
}

TEST_F(DogModelTest, EncounterAgeingAndDeaths) {
    DogModel model(1u);
    EncounterState state;
    // The first dog is aged before anything else. A year more makes 119 into 120 and it dies, so b
    // keeps its 30 years and the phrases stored below stay as they were set.
    auto a = anchor_ptr<Dog>(new Dog(50, 119));
    auto b = anchor_ptr<Dog>(new Dog(50, 30));
    state.proposal = Phrase::my_boss;
    state.reply = Phrase::fight;
    EXPECT_EQ(model.run_encounter(a, b, state), Outcome::first_died_of_age);
    EXPECT_TRUE(a->died_of_age);
    EXPECT_EQ(b->age, 30);
    EXPECT_EQ(state.proposal, Phrase::my_boss);
    EXPECT_EQ(state.reply, Phrase::fight);
    EXPECT_EQ(state.proposer.get(), nullptr);

    auto young = anchor_ptr<Dog>(new Dog(50, 10));
    // An old dog loses 1 strength per encounter: 10.5 becomes 9.5, and at that strength it dies.
    // The young dog was aged first, from 10 to 11.
    auto old = anchor_ptr<Dog>(new Dog(10.5, 85));
    EXPECT_EQ(model.run_encounter(young, old, state), Outcome::second_died_of_age);
    EXPECT_EQ(old->strength, 9.5);
    EXPECT_TRUE(old->died_of_age);
    EXPECT_EQ(young->age, 11);

    // Old but strong enough: only weaker.
    auto elder = anchor_ptr<Dog>(new Dog(30.0, 81));
    auto peer = anchor_ptr<Dog>(new Dog(30.0, 81));
    // Both must lose a point for this result. They meet at 29 against 29 and just greet; had the
    // peer stayed at 30, it would have claimed leadership and changed a boss.
    EXPECT_EQ(model.run_encounter(elder, peer, state), Outcome::no_change);
    EXPECT_EQ(elder->strength, 29.0);
    EXPECT_FALSE(elder->died_of_age);
}

TEST_F(DogModelTest, EncounterLetsTheSecondDogProposeAfterAGreeting) {
    DogModel model(1u);
    EncounterState state;
    // With 40 against 60, a can only greet. Then b gets its turn, proposes itself as the stronger
    // dog, and a, having no strokes to defend, accepts.
    auto a = anchor_ptr<Dog>(new Dog(40, 10));
    auto b = anchor_ptr<Dog>(new Dog(60, 10));
    EXPECT_EQ(model.run_encounter(a, b, state), Outcome::boss_change);
    EXPECT_EQ(state.proposer.get(), b.get());
    EXPECT_EQ(state.replier.get(), a.get());
    EXPECT_EQ(state.proposal, Phrase::me);
    EXPECT_EQ(state.reply, Phrase::accept);
    EXPECT_EQ(a->boss.get(), b.get());

    // Now they stroke; a is the follower, so b books a packlead stroke.
    EXPECT_EQ(model.run_encounter(a, b, state), Outcome::no_change);
    EXPECT_EQ(state.proposal, Phrase::hi_boss);
    EXPECT_EQ(state.reply, Phrase::stroke);
    // One stroke was booked when a accepted b as boss and one more now. Accepting cleared the
    // counters of a, so it stands at 1.
    EXPECT_EQ(b->packlead_strokes, 2);
    EXPECT_EQ(a->trooper_strokes, 1);

    // Two equal dogs both greet; the second greeting is stored.
    auto c = anchor_ptr<Dog>(new Dog(50, 10));
    auto d = anchor_ptr<Dog>(new Dog(50, 10));
    // A leftover value that differs from the expected greeting, so the check below proves that the
    // phrase was overwritten.
    state.proposal = Phrase::fight;
    EXPECT_EQ(model.run_encounter(c, d, state), Outcome::no_change);
    EXPECT_EQ(state.proposal, Phrase::hi);
    EXPECT_EQ(state.reply, Phrase::hi);
    EXPECT_EQ(state.proposer.get(), d.get());

    // A fertile packlead defends itself: the fight kills the second dog.
    auto e = anchor_ptr<Dog>(new Dog(60, 10));
    auto f = anchor_ptr<Dog>(new Dog(50, 10));
    // Five packlead strokes are enough to resist, and 50 against 60 is a ratio of about 0.83,
    // close enough for f to fight instead of accepting.
    f->packlead_strokes = 5;
    EXPECT_EQ(model.run_encounter(e, f, state), Outcome::second_killed);
}

TEST_F(DogModelTest, HistoryRecordsOneStretchPerPopulationSize) {
    DogModel model(3u);
    // The two numbers are the indices of the first and second dog of the encounter. They matter
    // when the outcome removes one of them.
    model.apply_outcome(Outcome::no_change, 0, 1);
    ASSERT_EQ(model.history.records.size(), 1u);
    EXPECT_EQ(model.history.records[0], (HistoryRecord{39, 1, 0, 1}));

    model.apply_outcome(Outcome::boss_change, 0, 1);
    model.apply_outcome(Outcome::second_killed, 0, 5);
    model.apply_outcome(Outcome::first_died_of_age, 2, 0);
    model.apply_outcome(Outcome::no_change, 0, 1);
    // Steps 1 and 2 leave 39 dogs, and the boss change merely lengthens that stretch. Step 3 kills
    // dog 5, giving 38 with reason 4; step 4 loses dog 2 to age, giving 37 with reason 3, and step
    // 5 extends it. The spans 2, 1 and 2 add up to the 5 applied outcomes.
    const std::vector<HistoryRecord> expected{{39, 2, 0, 1}, {38, 1, 4, 3}, {37, 2, 3, 4}};
    EXPECT_EQ(model.history.records, expected);
    EXPECT_EQ(model.history.applied_count, 5);
    EXPECT_EQ(model.current_population, 37);
    EXPECT_EQ(model.min_population, 37);
    EXPECT_EQ(model.max_population, 39);
}

TEST_F(DogModelTest, FightRemovesTheSecondDogAtTheNextStep) {
    DogModel model(99u);
    Outcome result = Outcome::no_change;
    // The bound keeps the search from running forever if no fight occurs; the assertion after the
    // loop then reports it.
    for (int i = 0; i < 100000 && result != Outcome::second_killed; ++i)
        result = model.step();
    ASSERT_EQ(result, Outcome::second_killed);
    const int a = current_encounter.first_index;
    const int b = current_encounter.second_index;
    // Taken while the loser is still in the list, because its outcome is pending. The reference
    // does not keep the dog alive, so it turns null when the next step removes it.
    tetherref<Dog> loser(model.dogs[static_cast<std::size_t>(b)]);
    EXPECT_EQ(current_encounter.victor.get(), model.dogs[static_cast<std::size_t>(a)].get());
    EXPECT_EQ(current_encounter.defeated.get(), loser.get());
    const auto before = model.dogs.size();

    const Outcome next = model.step();
    EXPECT_EQ(loser.get(), nullptr);
    EXPECT_EQ(current_encounter.defeated.get(), nullptr);
    // The same step may end in a new fight that names a new victor, so null is required only when
    // it does not.
    if (next != Outcome::second_killed) {
        EXPECT_EQ(current_encounter.victor.get(), nullptr);
    }
    EXPECT_EQ(model.history.records.back().reason, 4);
    EXPECT_EQ(model.history.records.back().population, static_cast<int>(before) - 1);
}

TEST_F(DogModelTest, LittersUseAFreshDistributionAndTheStrengthDistribution) {
    DogModel model(2024u);
    // Engine and strength distribution are copied once, before the first litter, and then run
    // alongside the model through all litters. A single draw too many or too few would upset the
    // later ones.
    std::mt19937 engine = model.engine;
    NormalDistribution strengths = model.strength_distribution;
    bool saw_empty_litter = false;
    bool saw_pups = false;
    for (int litter = 0; litter < 80; ++litter) {
        NormalDistribution size(3.2, 1.7);
        // The size is drawn before the strengths of the pups. The cast cuts toward zero, so 3.9
        // gives 3 pups and 0.9 gives none; a negative size also counts as none.
        const int pups = static_cast<int>(size(engine));
        const auto dogs_before = model.dogs.size();
        const auto records_before = model.history.records;

        model.apply_outcome(Outcome::births, 0, 1);

        const auto added = static_cast<int>(model.dogs.size() - dogs_before);
        ASSERT_EQ(added, pups < 1 ? 0 : pups) << "litter " << litter;
        // Pups are appended at the end of the list in the order in which their strengths are
        // drawn.
        for (int i = 0; i < added; ++i) {
            const Dog& pup = *model.dogs[dogs_before + static_cast<std::size_t>(i)];
            EXPECT_EQ(pup.strength, strengths(engine));
            EXPECT_EQ(pup.age, 0);
            EXPECT_TRUE(pup.newborn);
        }
        if (added == 0) {
            saw_empty_litter = true;
            // An empty litter extends the last stretch like any outcome that changes nothing.
            if (!records_before.empty()) {
                ASSERT_EQ(model.history.records.size(), records_before.size());
                EXPECT_EQ(model.history.records.back().span, records_before.back().span + 1);
            }
        } else {
            saw_pups = true;
            // Each litter with pups opens a stretch of its own, of length 1 and reason 6. The
            // applied count already includes this litter, so it equals the first step.
            EXPECT_EQ(model.history.records.back(),
                      (HistoryRecord{static_cast<int>(model.dogs.size()), 1, 6, model.history.applied_count}));
        }
    }
    // Guards against a run in which one of the two branches above was never taken and so proved
    // nothing.
    EXPECT_TRUE(saw_empty_litter);
    EXPECT_TRUE(saw_pups);
}

TEST_F(DogModelTest, LastDogsDieOutInTheDocumentedSequence) {
    DogModel model(5u);
    // At 119 the first dog drawn dies of age at once, so the sequence is the same whichever
    // indices come up.
    make_uniform(model, 3, 119, 50.0);
    RecordingListener listener;
    model.listener = &listener;

    EXPECT_EQ(model.step(), Outcome::first_died_of_age);  // nothing applied yet
    EXPECT_EQ(model.dogs.size(), 3u);
    EXPECT_EQ(model.step(), Outcome::first_died_of_age);  // the first death applied, 2 left
    EXPECT_EQ(model.dogs.size(), 2u);
    // The second death leaves one dog: no encounter, no notification, nothing pending.
    EXPECT_EQ(model.step(), Outcome::no_change);
    EXPECT_EQ(model.dogs.size(), 1u);
    EXPECT_EQ(listener.outcomes, (std::vector<int>{3, 3}));
    // Too few dogs is notified as 7 on each such step, but it adds neither an encounter nor an
    // applied outcome.
    EXPECT_EQ(model.step(), Outcome::too_few_dogs);
    EXPECT_EQ(model.step(), Outcome::too_few_dogs);
    EXPECT_EQ(listener.outcomes, (std::vector<int>{3, 3, 7, 7}));

    EXPECT_EQ(model.encounter_count, 2);
    EXPECT_EQ(model.history.applied_count, 2);
    EXPECT_EQ(model.mean_population, 2.5);  // populations 3 and 2 at the start of the two encounters
    EXPECT_EQ(model.min_population, 1);
    EXPECT_EQ(model.max_population, 3);
    // The size 3 has no record, because the first outcome to be applied already brought the number
    // down to 2.
    const std::vector<HistoryRecord> expected{{2, 1, 3, 1}, {1, 1, 3, 2}};
    EXPECT_EQ(model.history.records, expected);
    EXPECT_EQ(listener.statuses.size(), 2u);
}

TEST_F(DogModelTest, TwoDogsRedrawUntilTheyDiffer) {
    DogModel model(11u);
    // With two dogs about half of the draws name the same dog twice, so 60 steps exercise the
    // redraw many times. Equal strengths keep the encounters to greetings.
    make_uniform(model, 2, 0, 50.0);
    RecordingListener listener;
    model.listener = &listener;
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(model.step(), Outcome::no_change);
        EXPECT_NE(current_encounter.first_index, current_encounter.second_index);
    }
    EXPECT_EQ(listener.outcomes.size(), 60u);
    // Both dogs take part in each of the 60 steps and age one year in it; redraws add nothing.
    EXPECT_EQ(model.dogs[0]->age, 60);
}

TEST_F(DogModelTest, RepeatedDrawAboveAThousandDogsEndsTheStepWithNothingPending) {
    DogModel model(42u);
    // One draw in 3000 repeats an index on average, so the loop is very likely to meet one long
    // before its bound.
    make_uniform(model, 3000, 0, 50.0);
    RecordingListener listener;
    model.listener = &listener;
    bool found = false;
    for (int i = 0; i < 100000 && !found; ++i) {
        const auto notified = listener.outcomes.size();
        const auto applied = model.history.applied_count;
        const auto encounters = model.encounter_count;
        const Outcome result = model.step();
        // A missing notification is what marks the step that drew the same dog twice.
        if (listener.outcomes.size() == notified) {
            found = true;
            EXPECT_EQ(result, Outcome::no_change);
            EXPECT_EQ(model.encounter_count, encounters);
            // The previous encounter's outcome is applied before the draw and still counts. In the
            // very first step there is none, hence the condition.
            EXPECT_EQ(model.history.applied_count, encounters > 0 ? applied + 1 : applied);

            // The following step applies nothing, then runs an encounter as usual.
            model.step();
            EXPECT_EQ(model.history.applied_count, encounters > 0 ? applied + 1 : applied);
            EXPECT_EQ(model.encounter_count, encounters + 1);
            EXPECT_EQ(listener.outcomes.size(), notified + 1);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(DogModelTest, ResetLeavesEveryOldReferenceNull) {
    DogModel model(8u);
    std::vector<tetherref<Dog>> bosses;
    // A fight fills in victor and defeated and leaves a death pending, which gives reset() the
    // most to clear.
    bool fought = false;
    for (int i = 0; i < 100000 && !fought; ++i)
        fought = model.step() == Outcome::second_killed;
    ASSERT_TRUE(fought);
    for (const auto& dog : model.dogs)
        if (dog->boss.get() != nullptr) bosses.push_back(dog->boss);
    // Without a single boss the loop over the collected references would pass without checking
    // anything.
    ASSERT_FALSE(bosses.empty());
    model.followed_dog.watch(model.dogs[0]);
    tetherref<Dog> last(model.dogs.back());

    model.initial_population = 20;
    model.reset();

    EXPECT_EQ(model.followed_dog.get(), nullptr);
    EXPECT_EQ(current_encounter.proposer.get(), nullptr);
    EXPECT_EQ(current_encounter.replier.get(), nullptr);
    EXPECT_EQ(current_encounter.victor.get(), nullptr);
    EXPECT_EQ(current_encounter.defeated.get(), nullptr);
    EXPECT_EQ(last.get(), nullptr);
    for (auto& boss : bosses)
        EXPECT_EQ(boss.get(), nullptr);

    EXPECT_EQ(model.dogs.size(), 20u);
    EXPECT_EQ(model.current_population, 20);
    EXPECT_EQ(model.min_population, 20);
    EXPECT_EQ(model.max_population, 20);
    EXPECT_EQ(model.mean_population, 20.0);
    EXPECT_EQ(model.encounter_count, 0);
    EXPECT_TRUE(model.history.records.empty());

    // The outcome of the fight before the reset is never applied.
    model.step();
    // Had the old fight been applied, the count would be 1 and a dog would be missing from the new
    // 20.
    EXPECT_EQ(model.history.applied_count, 0);
    EXPECT_EQ(model.dogs.size(), 20u);
}

TEST_F(DogModelTest, FollowedDogsStatusIsRelayedAfterItsEncounters) {
    DogModel model(17u);
    RecordingListener listener;
    model.listener = &listener;
    model.followed_dog.watch(model.dogs[0]);
    Dog* followed = model.dogs[0].get();
    int took_part = 0;
    for (int i = 0; i < 200 && model.followed_dog.get() != nullptr; ++i) {
        listener.statuses.clear();
        model.step();
        const bool in_it = current_encounter.first_index == 0 || current_encounter.second_index == 0;
        // The indices belong to the step just run. The pointer comparison makes sure that index 0
        // still names the followed dog, since a removal can move another dog there.
        if (in_it && model.dogs[0].get() == followed) {
            ++took_part;
            ASSERT_EQ(listener.statuses.size(), 1u);
            // The text is compared with the dog's state after the step, so it must have been built
            // after the encounter changed the dog.
            EXPECT_EQ(listener.statuses[0], followed->status_text());
        } else if (model.followed_dog.get() != nullptr) {
            EXPECT_TRUE(listener.statuses.empty());
        }
    }
    EXPECT_GT(took_part, 0);

    // Once the followed dog is gone, every applied outcome relays an empty text.
    model.followed_dog.reset();
    listener.statuses.clear();
    model.step();
    EXPECT_EQ(listener.statuses, std::vector<std::wstring>{L""});
}

// records {39, 2, 0, 1} and {38, 1, 4, 3}
struct FindCase {
    // May lie outside the log: 7 and -3 are tried on two records.
    int hint;
    int step;
    int expected;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << "hint " << c.hint << ", step " << c.step; }

class HistoryFindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(HistoryFindTest, WalksFromTheHint) {
    HistoryLog log;
    log.records = {{39, 2, 0, 1}, {38, 1, 4, 3}};
    log.lookup_hint = GetParam().hint;
    // The answer can depend on the starting point. From record 0, step 3 is still answered with 0,
    // since 1 + 2 reaches 3; from record 1, which begins at step 3, it is answered with 1. Step
    // 10, past the end, gives the last record, and step 0 gives -1 from either hint.
    EXPECT_EQ(log.find(GetParam().step), GetParam().expected);
    EXPECT_EQ(log.lookup_hint, GetParam().hint);
}

INSTANTIATE_TEST_SUITE_P(DogModel, HistoryFindTest,
                         ::testing::Values(FindCase{0, 0, -1}, FindCase{0, 1, 0}, FindCase{0, 3, 0}, FindCase{0, 4, 1},
                                           FindCase{0, 10, 1}, FindCase{1, 3, 1}, FindCase{1, 2, 0}, FindCase{1, 0, -1},
                                           FindCase{7, 1, 0}, FindCase{-3, 10, 1}));

TEST(HistoryFind, LongerLogsAndTheEnds) {
    HistoryLog log;
    log.records = {{10, 3, 0, 1}, {9, 2, 4, 4}, {10, 4, 6, 6}, {11, 1, 6, 10}};
    log.lookup_hint = 0;
    // Going forward, record 0 reaches to 1 + 3 = 4 and record 1 to 4 + 2 = 6, both below 8; record
    // 2 reaches 6 + 4 = 10 and is the answer.
    EXPECT_EQ(log.find(8), 2);
    EXPECT_EQ(log.find(11), 3);
    log.lookup_hint = 3;
    // Going backward, records 3 and 2 begin at 10 and 6, after step 5; record 1 begins at 4 and is
    // the answer.
    EXPECT_EQ(log.find(5), 1);
    EXPECT_EQ(log.find(2), 0);  // a backward walk that reaches record 0 answers it unexamined
    log.records.resize(1);
    log.lookup_hint = 0;
    EXPECT_EQ(log.find(2), 0);
    EXPECT_EQ(log.find(9), 0);
    log.records.clear();
    EXPECT_EQ(log.find(5), -1);
}

}  // namespace
}  // namespace Packlead
