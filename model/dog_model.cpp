#include "model/dog_model.h"

#include <algorithm>
#include <random>

// step() is the model's hot path: folding everything it calls into it (the random draws, the
// encounter and the dogs' decisions) makes whole runs markedly faster.
#if defined(__GNUC__)
#define PACKLEAD_HOT_PATH [[gnu::flatten]]
#else
#define PACKLEAD_HOT_PATH
#endif

namespace Packlead {

EncounterState current_encounter;

namespace {

const std::wstring no_followed_dog;

// The value, hidden from the optimiser: code that computes with it stays free of branches on it. GCC
// otherwise turns arithmetic on a comparison back into a branch on that comparison.
int opaque(int value) noexcept {
#if defined(__GNUC__)
    __asm__("" : "+r"(value));
#endif
    return value;
}

// Ages a dog by one encounter; true when it dies of old age.
bool age_dies(Dog& dog) noexcept {
    ++dog.age;
    if (dog.age >= 120) {
        dog.died_of_age = true;
        return true;
    }
    // Whether a dog is over 80 is as good as random, so a branch on it is often guessed wrong (it
    // was the step's most costly branch). Every dog has 1 or 0 taken off instead; taking off 0.0
    // leaves any double exactly as it was.
    const int old = opaque(dog.age > 80 ? 1 : 0);
    dog.strength -= static_cast<double>(old);
    if ((old & static_cast<int>(dog.strength < 10.0)) != 0) {
        dog.died_of_age = true;
        return true;
    }
    return false;
}

}  // namespace

// ---- HistoryLog ----

void HistoryLog::append(std::int32_t population, Outcome reason) {
    if (!records.empty() && records.back().population == population) {
        ++records.back().span;
        return;
    }
    records.push_back({population, 1, static_cast<std::int32_t>(reason), applied_count});
}

void HistoryLog::clear() noexcept {
    records.clear();
    applied_count = 0;
    lookup_hint = 0;
}

// Walks from lookup_hint (from record 0 for step 0) towards the record whose stretch holds s, the
// upper end included. A walk that runs past the last record answers the last; a backward walk that
// reaches record 0 answers 0 without looking at it; -1 means record 0 was examined and begins after s.
std::int32_t HistoryLog::find(std::int32_t s) const noexcept {
    const auto n = static_cast<std::int32_t>(records.size());
    if (n == 0) return -1;
    std::int32_t i = 0;
    if (s != 0) i = lookup_hint >= 0 && lookup_hint < n ? lookup_hint : n - 1;
    for (;;) {
        const HistoryRecord& record = records[static_cast<std::size_t>(i)];
        if (static_cast<std::int64_t>(record.first_step) + record.span < s)
            ++i;
        else if (record.first_step <= s)
            return i;
        else
            --i;
        if (i <= 0 || i >= n) return i < n ? i : n - 1;
    }
}

// ---- DogModel ----

DogModel::DogModel() : DogModel(static_cast<std::uint32_t>(std::random_device{}())) {}

DogModel::DogModel(std::uint32_t seed) : seed(seed), engine(seed) {
    dogs.reserve(static_cast<std::size_t>(initial_population));
    for (std::int32_t i = 0; i < initial_population; ++i) {
        dogs.emplace_back();
        add_initial_dog(dogs.back());
    }
    const auto population = static_cast<std::int32_t>(dogs.size());
    set_population_statistics(population);
    encounter_count = 0;
    mean_population = population;
}

void DogModel::add_initial_dog(anchor_ptr<Dog>& entry) {
    // Age before strength, in separate statements so that the draw order is fixed.
    const int age = age_distribution(engine);
    const double strength = strength_distribution(engine);
    entry.reset(new Dog(strength, age));
}

void DogModel::set_population_statistics(std::int32_t population) noexcept {
    current_population = population;
    min_population = population;
    max_population = population;
}

void DogModel::reset() {
    set_population_statistics(initial_population);
    history.clear();
    mean_population = initial_population;

    // A negative size would ask the vector for an impossible length; treat it as no dogs.
    dogs.resize(static_cast<std::size_t>(std::max<std::int32_t>(initial_population, 0)));
    for (anchor_ptr<Dog>& entry : dogs) {
        // The old dog goes first, so every reference to it (bosses, followed dog, encounter
        // state) reads null from here on.
        entry.reset();
        add_initial_dog(entry);
    }
    set_population_statistics(static_cast<std::int32_t>(dogs.size()));
    encounter_count = 0;
    outcome_pending = false;
}

PACKLEAD_HOT_PATH Outcome DogModel::step() {
    EncounterState& state = current_encounter;
    if (dogs.size() < 2) {
        if (listener != nullptr)
            listener->on_notify(encounter_done, 0, static_cast<std::int32_t>(Outcome::too_few_dogs), 0);
        return Outcome::too_few_dogs;
    }

    if (outcome_pending) apply_outcome(state.last_outcome, state.first_index, state.second_index);
    outcome_pending = false;

    const auto n = static_cast<int>(dogs.size());
    UniformIntDistribution pick(0, n - 1);
    int a;
    int b;
    for (;;) {
        state.victor.reset();
        state.defeated.reset();
        a = pick(engine);
        b = pick(engine);
        if (a != b) break;
        if (n < 2 || n > 1000) return Outcome::no_change;
    }

    const anchor_ptr<Dog>& dog_a = dogs[static_cast<std::size_t>(a)];
    const anchor_ptr<Dog>& dog_b = dogs[static_cast<std::size_t>(b)];
    dog_a->newborn = false;
    dog_b->newborn = false;

    const std::int32_t k = encounter_count;
    encounter_count = k + 1;

    const Outcome result = run_encounter(dog_a, dog_b, state);
    state.last_outcome = result;
    outcome_pending = true;
    if (result == Outcome::second_killed) {
        state.defeated.watch(dog_b);
        state.victor.watch(dog_a);
    }

    if (listener != nullptr) listener->on_notify(encounter_done, 0, static_cast<std::int32_t>(result), 0);

    state.first_index = a;
    state.second_index = b;

    // Running mean over the population seen at the start of each encounter.
    mean_population = (static_cast<double>(current_population) + static_cast<double>(k) * mean_population) /
                      static_cast<double>(k + 1);

    if (listener != nullptr) {
        // Status texts are built only when the followed dog took part.
        if (followed_dog.get() == dog_a.get()) listener->relay_followed_status(dog_a->status_text());
        if (followed_dog.get() == dog_b.get()) listener->relay_followed_status(dog_b->status_text());
    }
    return result;
}

Outcome DogModel::run_encounter(const anchor_ptr<Dog>& a, const anchor_ptr<Dog>& b, EncounterState& state) {
    // The phrases keep their previous values when a dog dies of old age.
    state.proposer.reset();
    state.replier.reset();

    if (age_dies(*a)) return Outcome::first_died_of_age;
    if (age_dies(*b)) return Outcome::second_died_of_age;

    Phrase proposal = a->propose(b);
    state.proposal = proposal;
    Phrase answer;
    const anchor_ptr<Dog>* proposer;
    const anchor_ptr<Dog>* replier;
    if (proposal != Phrase::hi) {
        proposer = &a;
        replier = &b;
        state.proposer.watch(a);
        state.replier.watch(b);
        answer = b->reply(a, proposal);
    } else {
        proposer = &b;
        replier = &a;
        state.proposer.watch(b);
        state.replier.watch(a);
        proposal = b->propose(a);
        state.proposal = proposal;
        answer = a->reply(b, proposal);
    }
    state.reply = answer;

    switch (answer) {
        case Phrase::accept:
            return (*replier)->accept(*proposer, proposal);
        case Phrase::stroke:
            // Booked from dog A's side, whoever proposed.
            return a->stroke(b);
        case Phrase::fight:
            return Outcome::second_killed;
        default:
            return Outcome::no_change;
    }
}

void DogModel::apply_outcome(Outcome code, std::int32_t a, std::int32_t b) {
    const auto erase_at = [this](std::int32_t index) {
        if (index >= 0 && static_cast<std::size_t>(index) < dogs.size()) dogs.erase(dogs.begin() + index);
    };
    switch (code) {
        case Outcome::first_died_of_age:
            erase_at(a);
            break;
        case Outcome::second_killed:
        case Outcome::second_died_of_age:
            erase_at(b);
            break;
        case Outcome::births:
            add_litter();
            break;
        default:
            break;
    }

    current_population = static_cast<std::int32_t>(dogs.size());
    min_population = std::min(min_population, current_population);
    max_population = std::max(max_population, current_population);

    ++history.applied_count;
    history.append(current_population, code);

    if (listener != nullptr && followed_dog.get() == nullptr) listener->relay_followed_status(no_followed_dog);
}

void DogModel::add_litter() {
    // A fresh distribution for every litter, so no value is carried over from the previous one.
    NormalDistribution litter_distribution(3.2, 1.7);
    const double drawn = litter_distribution(engine);
    const auto pups = static_cast<int>(drawn);  // truncates towards zero
    for (int i = 0; i < pups; ++i) {
        const double strength = strength_distribution(engine);
        anchor_ptr<Dog> pup(new Dog(strength, 0, true));
        dogs.push_back(std::move(pup));
    }
}

}  // namespace Packlead
