// A straightforward std::shared_ptr / std::weak_ptr version of the population model, kept as a
// yardstick for the benchmarks: same rules, same random draws in the same order, so both versions run
// the same trajectory from the same seed. It draws from std::mt19937 through the model's
// distributions, which are what make the draws the same on every platform.
#pragma once

#include "model/distributions.h"
#include "model/dog.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace bench_reference {

using Packlead::Outcome;
using Packlead::Phrase;

struct SharedDog {
    double strength = 0.0;
    std::int32_t age = 0;
    // Weak, so a boss removed from the population can be freed while its troopers still refer to
    // it; lock() then gives null and they count as bossless.
    std::weak_ptr<SharedDog> boss;
    // Length of the current run of packlead strokes; accepting a boss zeroes both counts.
    std::int32_t packlead_strokes = 0;
    std::int32_t trooper_strokes = 0;
    // True for a pup until it is first picked for an encounter.
    bool newborn = false;
    std::int32_t diagram_x = 0;
    std::int32_t diagram_y = 0;
    // Set while the dog is still in dogs; the next step removes it.
    bool died_of_age = false;

    SharedDog(double s, std::int32_t a, bool pup) : strength(s), age(a), newborn(pup) {}

    Phrase propose(const std::shared_ptr<SharedDog>& other) const;
    Phrase reply(const std::shared_ptr<SharedDog>& proposer, Phrase proposal) const;
    Outcome accept(const std::shared_ptr<SharedDog>& proposer, Phrase proposal);
    Outcome stroke(const std::shared_ptr<SharedDog>& other);
};

struct SharedEncounterState {
    Phrase proposal = Phrase::hi;
    Phrase reply = Phrase::hi;
    // Weak references, so the last meeting does not keep a removed dog alive.
    std::weak_ptr<SharedDog> proposer;
    std::weak_ptr<SharedDog> replier;
    // Set after a kill only, and cleared when the next pair is drawn.
    std::weak_ptr<SharedDog> victor;
    std::weak_ptr<SharedDog> defeated;
    Outcome last_outcome = Outcome::no_change;
    // Positions in dogs, kept so that the next step can erase the right dog.
    std::int32_t first_index = 0;
    std::int32_t second_index = 0;
};

// A stretch of unchanged population; first_step + span is the first_step of the record after it.
struct SharedHistoryRecord {
    std::int32_t population;
    std::int32_t span;
    // The Outcome that opened the stretch, as a number; later ones that only lengthen it are not
    // kept.
    std::int32_t reason;
    std::int32_t first_step;
};

class SharedPtrDogModel {
public:
    explicit SharedPtrDogModel(std::uint32_t seed);

    void reset();
    Outcome step();

    std::mt19937 engine;
    Packlead::NormalDistribution strength_distribution{50.0, 17.0};
    Packlead::UniformIntDistribution age_distribution{0, 100};
    std::int32_t initial_population = 39;
    std::int32_t current_population = 0;
    std::int32_t max_population = 0;
    std::int32_t min_population = 0;
    // One ahead of applied_count while an outcome is pending, otherwise equal to it.
    std::int32_t encounter_count = 0;
    double mean_population = 0.0;
    std::vector<std::shared_ptr<SharedDog>> dogs;
    std::weak_ptr<SharedDog> followed_dog;
    std::vector<SharedHistoryRecord> records;
    std::int32_t applied_count = 0;
    SharedEncounterState encounter;
    // Keeps an outcome from being applied twice when a step ends before a new encounter.
    bool outcome_pending = false;

private:
    std::shared_ptr<SharedDog> make_initial_dog();
    Outcome run_encounter(const std::shared_ptr<SharedDog>& a, const std::shared_ptr<SharedDog>& b);
    void apply_outcome(Outcome code, std::int32_t a, std::int32_t b);
};

}  // namespace bench_reference
