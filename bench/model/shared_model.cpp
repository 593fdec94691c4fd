/*
 * Plays a population of dogs forward one encounter at a time, with the model owning the dogs and
 * each dog watching its boss through a weak_ptr. A step picks two dogs, ages them, and turns one
 * dog's proposal and the other's reply into an outcome. Deaths and births are only noted then and
 * change the list at the start of the next step. Erasing a dog from the list needs no clean-up
 * among its followers, whose lock then yields null and who count as bossless.
 */
#include "shared_model.h"

#include <algorithm>

namespace bench_reference {

namespace {

// Each booking zeroes the opposite counter, so a counter holds the length of an unbroken run in
// one role.
void book_trooper(SharedDog& dog) {
    ++dog.trooper_strokes;
    dog.packlead_strokes = 0;
}

void book_packlead(SharedDog& dog) {
    ++dog.packlead_strokes;
    dog.trooper_strokes = 0;
}

// Returns true when this stroke brings a litter: a bossless dog's packlead count reaching 9, 19,
// 29 and so on. A bossless dog enters the packlead role when its partner follows it and then keeps
// it with any partner; otherwise it books as a trooper.
bool book_stroke(SharedDog& dog, const std::shared_ptr<SharedDog>& partner_boss) {
    if (dog.boss.lock()) {
        book_trooper(dog);
        return false;
    }
    if (dog.packlead_strokes > 0 || partner_boss.get() == &dog) {
        book_packlead(dog);
        return dog.packlead_strokes % 10 == 9;
    }
    book_trooper(dog);
    return false;
}

bool age_dies(SharedDog& dog) {
    ++dog.age;
    // The age limit is tested before the strength loss. A dog of strength 30 at age 80 loses 1 per
    // encounter from 81 on and dies at 101 with strength 9; one of strength 50 lasts until 120.
    if (dog.age >= 120) {
        dog.died_of_age = true;
        return true;
    }
    if (dog.age > 80) {
        dog.strength -= 1.0;
        if (dog.strength < 10.0) {
            dog.died_of_age = true;
            return true;
        }
    }
    return false;
}

}  // namespace

Phrase SharedDog::propose(const std::shared_ptr<SharedDog>& other) const {
    std::shared_ptr<SharedDog> my_boss = boss.lock();
    std::shared_ptr<SharedDog> their_boss = other->boss.lock();
    // The null test keeps two bossless dogs from passing as friends, since two null pointers
    // compare equal.
    if (my_boss && their_boss == my_boss) return Phrase::hi_friend;
    if (their_boss.get() == this) return Phrase::hi_partner;
    if (my_boss == other) return Phrase::hi_boss;
    if (!(strength > other->strength)) return Phrase::hi;
    if (!my_boss) {
        if (!their_boss || strength > their_boss->strength) return Phrase::me;
        return Phrase::hi;
    }
    // A follower recruits for its boss, whose strength must exceed that of the other dog's boss,
    // or of the other dog itself if it has none.
    const double rival = their_boss ? their_boss->strength : other->strength;
    return my_boss->strength > rival ? Phrase::my_boss : Phrase::hi;
}

Phrase SharedDog::reply(const std::shared_ptr<SharedDog>& proposer, Phrase proposal) const {
    switch (proposal) {
        case Phrase::hi:
            return Phrase::hi;
        case Phrase::hi_friend:
        case Phrase::hi_boss:
            return Phrase::stroke;
        case Phrase::hi_partner:
            if (trooper_strokes > 18 && strength > 0.85 * proposer->strength) return Phrase::fight;
            return Phrase::stroke;
        case Phrase::me:
            // Against a proposer of strength 60, a packlead with 5 strokes fights above 45, a
            // follower with 9 trooper strokes above 51, and one with 19 already above 48.
            if (packlead_strokes > 4 && strength > 0.75 * proposer->strength) return Phrase::fight;
            if (trooper_strokes > 8 && boss.lock() && strength > 0.85 * proposer->strength) return Phrase::fight;
            if (trooper_strokes > 18 && boss.lock())
                return strength > 0.80 * proposer->strength ? Phrase::fight : Phrase::accept;
            return Phrase::accept;
        case Phrase::my_boss: {
            std::shared_ptr<SharedDog> b = proposer->boss.lock();
            if (!b) return Phrase::hi;
            if (packlead_strokes > 4 && strength > 0.75 * b->strength) return Phrase::fight;
            if (trooper_strokes <= 8) return Phrase::accept;
            return strength > 0.85 * b->strength ? Phrase::fight : Phrase::accept;
        }
        default:
            return Phrase::hi;
    }
}

Outcome SharedDog::accept(const std::shared_ptr<SharedDog>& proposer, Phrase proposal) {
    if (proposal == Phrase::me)
        boss = proposer;
    else if (proposal == Phrase::my_boss)
        boss = proposer->boss;
    else
        return Outcome::no_change;
    // The new boss gains a stroke for the recruit, as a trooper if it has a boss itself.
    if (std::shared_ptr<SharedDog> b = boss.lock()) {
        if (b->boss.lock())
            book_trooper(*b);
        else
            book_packlead(*b);
    }
    packlead_strokes = 0;
    trooper_strokes = 0;
    return Outcome::boss_change;
}

Outcome SharedDog::stroke(const std::shared_ptr<SharedDog>& other) {
    std::shared_ptr<SharedDog> r = other->boss.lock();
    const bool x_litter = book_stroke(*this, r);
    std::shared_ptr<SharedDog> q = boss.lock();
    // Both dogs are booked before the results are combined, so a litter from the first cannot skip
    // the second's count.
    const bool y_litter = book_stroke(*other, q);
    return x_litter || y_litter ? Outcome::births : Outcome::no_change;
}

SharedPtrDogModel::SharedPtrDogModel(std::uint32_t seed) : engine(seed) {
    for (int i = 0; i < initial_population; ++i)
        dogs.push_back(make_initial_dog());
    current_population = min_population = max_population = static_cast<std::int32_t>(dogs.size());
    mean_population = current_population;
}

std::shared_ptr<SharedDog> SharedPtrDogModel::make_initial_dog() {
    // Age is drawn before strength; swapping the two would change every later draw from the
    // engine.
    const int age = age_distribution(engine);
    const double strength = strength_distribution(engine);
    return std::make_shared<SharedDog>(strength, age, false);
}

// The engine is not reseeded, so the new population continues the random sequence. Clearing
// outcome_pending keeps the old indices from being applied to the new dogs.
void SharedPtrDogModel::reset() {
    dogs.clear();
    for (int i = 0; i < initial_population; ++i)
        dogs.push_back(make_initial_dog());
    current_population = min_population = max_population = static_cast<std::int32_t>(dogs.size());
    mean_population = initial_population;
    records.clear();
    applied_count = 0;
    encounter_count = 0;
    outcome_pending = false;
}

Outcome SharedPtrDogModel::step() {
    if (dogs.size() < 2) return Outcome::too_few_dogs;
    // The stored indices still fit because the list has not changed since they were picked.
    if (outcome_pending) apply_outcome(encounter.last_outcome, encounter.first_index, encounter.second_index);
    outcome_pending = false;

    const int n = static_cast<int>(dogs.size());
    Packlead::UniformIntDistribution pick(0, n - 1);
    int a;
    int b;
    for (;;) {
        encounter.victor.reset();
        encounter.defeated.reset();
        a = pick(engine);
        b = pick(engine);
        if (a != b) break;
        // Applying the outcome may have left one dog, whose picks would be equal forever; this
        // exit ends the loop, and the next call reports too_few_dogs.
        if (n < 2 || n > 1000) return Outcome::no_change;
    }
    std::shared_ptr<SharedDog> dog_a = dogs[static_cast<std::size_t>(a)];
    std::shared_ptr<SharedDog> dog_b = dogs[static_cast<std::size_t>(b)];
    dog_a->newborn = false;
    dog_b->newborn = false;
    const std::int32_t k = encounter_count;
    encounter_count = k + 1;
    const Outcome result = run_encounter(dog_a, dog_b);
    encounter.last_outcome = result;
    outcome_pending = true;
    if (result == Outcome::second_killed) {
        encounter.defeated = dog_b;
        encounter.victor = dog_a;
    }
    encounter.first_index = a;
    encounter.second_index = b;
    // Running mean over encounters: a mean of 39 after one encounter and a population of 42 give
    // (42 + 1 * 39) / 2 = 40.5.
    mean_population = (static_cast<double>(current_population) + static_cast<double>(k) * mean_population) /
                      static_cast<double>(k + 1);
    return result;
}

Outcome SharedPtrDogModel::run_encounter(const std::shared_ptr<SharedDog>& a, const std::shared_ptr<SharedDog>& b) {
    encounter.proposer.reset();
    encounter.replier.reset();
    if (age_dies(*a)) return Outcome::first_died_of_age;
    if (age_dies(*b)) return Outcome::second_died_of_age;
    Phrase proposal = a->propose(b);
    encounter.proposal = proposal;
    Phrase answer;
    std::shared_ptr<SharedDog> proposer;
    std::shared_ptr<SharedDog> replier;
    if (proposal != Phrase::hi) {
        proposer = a;
        replier = b;
        answer = b->reply(a, proposal);
    } else {
        proposer = b;
        replier = a;
        proposal = b->propose(a);
        encounter.proposal = proposal;
        answer = a->reply(b, proposal);
    }
    encounter.proposer = proposer;
    encounter.replier = replier;
    encounter.reply = answer;
    switch (answer) {
        case Phrase::accept:
            return replier->accept(proposer, proposal);
        case Phrase::stroke:
            return a->stroke(b);
        case Phrase::fight:
            // A fight removes the second dog picked, whichever of the two replied.
            return Outcome::second_killed;
        default:
            return Outcome::no_change;
    }
}

void SharedPtrDogModel::apply_outcome(Outcome code, std::int32_t a, std::int32_t b) {
    if (code == Outcome::first_died_of_age)
        dogs.erase(dogs.begin() + a);
    else if (code == Outcome::second_killed || code == Outcome::second_died_of_age)
        dogs.erase(dogs.begin() + b);
    else if (code == Outcome::births) {
        Packlead::NormalDistribution litter(3.2, 1.7);
        // The cast drops the fraction, so 3.9 gives 3 pups, and a draw below 1 gives none.
        const int pups = static_cast<int>(litter(engine));
        for (int i = 0; i < pups; ++i) {
            const double strength = strength_distribution(engine);
            dogs.push_back(std::make_shared<SharedDog>(strength, 0, true));
        }
    }
    current_population = static_cast<std::int32_t>(dogs.size());
    min_population = std::min(min_population, current_population);
    max_population = std::max(max_population, current_population);
    ++applied_count;
    // Equal populations in a row share one record. Applied populations 39, 39, 42 give a span of 2
    // starting at 1, then a span of 1 starting at 3, with the births as its reason.
    if (!records.empty() && records.back().population == current_population)
        ++records.back().span;
    else
        records.push_back({current_population, 1, static_cast<std::int32_t>(code), applied_count});
}

}  // namespace bench_reference
