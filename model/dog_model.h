// The simulated population: the dogs, the random source, the running statistics and the history of
// the population size, driven one encounter at a time by step().
#pragma once

#include "model/distributions.h"
#include "model/dog.h"
#include "model/tether.h"
#include "model/twister.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Packlead {

// Application notification code sent to the listener after every step.
inline constexpr std::int32_t encounter_done = 1000;

// The object the model reports to (the Dog Action window in the application).
class DogModelListener {
public:
    // Called with code encounter_done, info 0, detail the Outcome and extra 0.
    virtual bool on_notify(std::int32_t code, std::intptr_t info, std::int32_t detail, std::int32_t extra) = 0;
    // The followed dog's status after an encounter it took part in; empty once no followed dog exists.
    virtual void relay_followed_status(const std::wstring& text) = 0;

    virtual ~DogModelListener() = default;
};

// The latest encounter, shared by the model and the views.
struct EncounterState {
    Phrase proposal = Phrase::hi;
    Phrase reply = Phrase::hi;
    tetherref<Dog> proposer;
    tetherref<Dog> replier;
    tetherref<Dog> victor;                      // set only for a fight
    tetherref<Dog> defeated;                    // set only for a fight
    Outcome last_outcome = Outcome::no_change;  // still to be applied by the next step
    std::int32_t first_index = 0;               // position of dog A in the model's dogs
    std::int32_t second_index = 0;              // position of dog B
};

extern EncounterState current_encounter;

// One stretch of applied outcomes during which the population stayed the same size.
struct HistoryRecord {
    std::int32_t population;
    std::int32_t span;        // applied outcomes in this stretch
    std::int32_t reason;      // the Outcome whose application produced this size
    std::int32_t first_step;  // applied_count when the record was created

    friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

// The population size over the whole run in run-length form.
struct HistoryLog {
    std::vector<HistoryRecord> records;
    std::int32_t applied_count = 0;
    std::int32_t lookup_hint = 0;  // where find starts; moved by the scrolling history view

    // Books one applied outcome; applied_count must already count it.
    void append(std::int32_t population, Outcome reason);
    void clear() noexcept;
    // The record that holds step s, walking from lookup_hint (see the definition for the exact
    // answer at the ends). Returns -1 when there is no record at all.
    std::int32_t find(std::int32_t s) const noexcept;
};

class DogModel {
public:
    // Seeds the engine from std::random_device.
    DogModel();
    // Seeds the engine with the given value, for reproducible runs.
    explicit DogModel(std::uint32_t seed);

    DogModel(const DogModel&) = delete;
    DogModel& operator=(const DogModel&) = delete;

    // Discards dogs, history and statistics and builds initial_population new dogs.
    void reset();
    // Applies the pending outcome and runs one encounter.
    Outcome step();

    Outcome run_encounter(const anchor_ptr<Dog>& a, const anchor_ptr<Dog>& b, EncounterState& state);
    void apply_outcome(Outcome code, std::int32_t a, std::int32_t b);

    // The value the engine was seeded with: a model made with the same seed runs the same way.
    std::uint32_t seed;
    Twister engine;  // draws what std::mt19937 would draw and converts to one
    DogModelListener* listener = nullptr;
    // Not reset by reset(): a strength kept from the last pair is the first one drawn after it.
    NormalDistribution strength_distribution{50.0, 17.0};
    UniformIntDistribution age_distribution{0, 100};
    std::int32_t initial_population = 39;
    std::int32_t current_population = 0;
    std::int32_t max_population = 0;
    std::int32_t min_population = 0;
    std::int32_t encounter_count = 0;
    double mean_population = 0.0;
    std::vector<anchor_ptr<Dog>> dogs;
    tetherref<Dog> followed_dog;
    HistoryLog history;

    // Whether the latest step ran an encounter whose outcome the next step has to apply. A step
    // that ends without an encounter (one dog left, or a repeated draw above 1000 dogs) leaves
    // nothing pending.
    bool outcome_pending = false;

private:
    void add_initial_dog(anchor_ptr<Dog>& entry);
    void add_litter();
    void set_population_statistics(std::int32_t population) noexcept;
};

}  // namespace Packlead
