// The model against the benchmarks' shared_ptr/weak_ptr reference (bench/model/shared_model.h), which
// states the same rules with the standard smart pointers: from the same seed both must take the same
// steps, so a change of the model's rules that the reference does not follow fails here, and the
// benchmarks keep comparing like with like.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "bench/model/shared_model.h"
#include "model/dog_model.h"

namespace {

using Packlead::DogModel;
using Packlead::Outcome;

// Runs both models step by step to extinction, comparing every outcome and population on the way,
// then the statistics, the strengths of the dogs and the whole history.
void expect_same_run(std::uint32_t seed, std::int32_t initial_population) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(initial_population) + " dogs");
    DogModel model(seed);
    bench_reference::SharedPtrDogModel reference(seed);
    if (initial_population != model.initial_population) {
        model.initial_population = reference.initial_population = initial_population;
        model.reset();
        reference.reset();
    }
    for (;;) {
        const Outcome outcome = model.step();
        const Outcome expected = reference.step();
        ASSERT_EQ(outcome, expected) << "at encounter " << model.encounter_count;
        ASSERT_EQ(model.current_population, reference.current_population) << "at encounter " << model.encounter_count;
        if (outcome == Outcome::too_few_dogs) break;
    }
    EXPECT_EQ(model.encounter_count, reference.encounter_count);
    EXPECT_EQ(model.max_population, reference.max_population);
    EXPECT_EQ(model.min_population, reference.min_population);
    EXPECT_EQ(model.mean_population, reference.mean_population);
    ASSERT_EQ(model.dogs.size(), reference.dogs.size());
    for (std::size_t i = 0; i < model.dogs.size(); ++i) {
        ASSERT_EQ(bool(model.dogs[i]), bool(reference.dogs[i])) << "dog " << i;
        if (model.dogs[i]) {
            EXPECT_EQ(model.dogs[i]->strength, reference.dogs[i]->strength) << "dog " << i;
            EXPECT_EQ(model.dogs[i]->age, reference.dogs[i]->age) << "dog " << i;
        }
    }
    EXPECT_EQ(model.history.applied_count, reference.applied_count);
    ASSERT_EQ(model.history.records.size(), reference.records.size());
    for (std::size_t i = 0; i < model.history.records.size(); ++i) {
        const Packlead::HistoryRecord& record = model.history.records[i];
        const bench_reference::SharedHistoryRecord& other = reference.records[i];
        ASSERT_EQ(record.population, other.population) << "record " << i;
        ASSERT_EQ(record.span, other.span) << "record " << i;
        ASSERT_EQ(record.reason, other.reason) << "record " << i;
        ASSERT_EQ(record.first_step, other.first_step) << "record " << i;
    }
}

// Seeds whose runs die out within about a million encounters, from the model's own 39 dogs and from
// a few others.
TEST(ReferenceModel, FollowsTheModelStepByStepToExtinction) {
    expect_same_run(7, 39);
    expect_same_run(5, 39);
    expect_same_run(11, 12);
    expect_same_run(3, 2);
}

}  // namespace
