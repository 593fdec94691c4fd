// One member of the simulated population and the decisions it takes in an encounter.
#pragma once

#include "model/tether.h"

#include <cstdint>
#include <string>

namespace Packlead {

// What a dog says in an encounter.
enum class Phrase : std::int32_t {
    hi = 0,          // neutral greeting, also the answer to one
    hi_friend = 1,   // both dogs follow the same living boss
    hi_boss = 2,     // the other dog is the speaker's boss
    hi_partner = 3,  // the speaker is the other dog's boss
    accept = 4,      // answer: accept the proposed boss
    stroke = 5,      // answer: stroke
    me = 6,          // proposal: the speaker wants to lead the other dog
    my_boss = 7,     // proposal: the speaker's boss should lead the other dog
    fight = 8,       // answer: fight
};

// The result of an encounter, of a step and of a stroke or accept; also the reason of a history record.
enum class Outcome : std::int32_t {
    no_change = 0,
    boss_change = 1,
    first_died_of_age = 3,
    second_killed = 4,
    second_died_of_age = 5,
    births = 6,
    too_few_dogs = 7,
};

struct Dog {
    double strength = 0.0;
    std::int32_t age = 0;
    tetherref<Dog> boss;
    std::int32_t packlead_strokes = 0;  // consecutive strokes received without a living boss
    std::int32_t trooper_strokes = 0;   // consecutive strokes received as a trooper
    bool newborn = false;               // a pup that has not yet taken part in an encounter
    std::int32_t diagram_x = 0;         // anchor point in the Dog Action diagram, owned by the diagram
    std::int32_t diagram_y = 0;
    bool died_of_age = false;

    Dog() = default;
    Dog(double strength, std::int32_t age, bool newborn = false) noexcept
        : strength(strength), age(age), newborn(newborn) {}

    // The boss this dog follows, or null when it has none or its boss has died.
    Dog* living_boss() const noexcept { return boss.get(); }

    // The other dog is always passed as its owner, because accept may have to start watching it.
    Phrase propose(const anchor_ptr<Dog>& other) const noexcept;
    Phrase reply(const anchor_ptr<Dog>& proposer, Phrase proposal) const noexcept;
    Outcome accept(const anchor_ptr<Dog>& proposer, Phrase proposal);
    Outcome stroke(const anchor_ptr<Dog>& other) noexcept;

    // "Super Trooper", "Packlead", "Just a dog", ...
    const wchar_t* rank_title() const noexcept;
    std::wstring status_text() const;

    // Appends the phrase's text; a code outside 0..8 appends nothing.
    static void append_phrase(std::wstring& text, Phrase phrase);
    // The phrase's text, or an empty text for a code outside 0..8.
    static const wchar_t* phrase_text(Phrase phrase) noexcept;
};

// The encounter decisions are defined here, inline, because the model's step runs them millions of
// times and the compiler can only fold them into it when it sees their bodies.
namespace dog_detail {

// A stroke received as a trooper ends any run of packlead strokes, and the other way round.
inline void book_trooper_stroke(Dog& dog) noexcept {
    ++dog.trooper_strokes;
    dog.packlead_strokes = 0;
}

inline void book_packlead_stroke(Dog& dog) noexcept {
    ++dog.packlead_strokes;
    dog.trooper_strokes = 0;
}

// Books a stroke for `dog` from a partner whose living boss is `partner_boss`; true when the stroke
// makes a litter due (the 9th, 19th, 29th ... packlead stroke).
inline bool book_stroke(Dog& dog, const Dog* partner_boss) noexcept {
    if (dog.living_boss() != nullptr) {
        book_trooper_stroke(dog);
        return false;
    }
    if (dog.packlead_strokes > 0 || &dog == partner_boss) {
        book_packlead_stroke(dog);
        return dog.packlead_strokes % 10 == 9;
    }
    book_trooper_stroke(dog);
    return false;
}

}  // namespace dog_detail

inline Phrase Dog::propose(const anchor_ptr<Dog>& other) const noexcept {
    const Dog& y = *other;
    Dog* my_boss = living_boss();
    Dog* their_boss = y.living_boss();

    if (my_boss != nullptr && their_boss == my_boss) return Phrase::hi_friend;
    if (their_boss == this) return Phrase::hi_partner;
    if (my_boss == &y) return Phrase::hi_boss;
    if (!(strength > y.strength)) return Phrase::hi;

    if (my_boss == nullptr) {
        if (their_boss == nullptr || strength > their_boss->strength) return Phrase::me;
        return Phrase::hi;
    }
    const double rival = their_boss == nullptr ? y.strength : their_boss->strength;
    return my_boss->strength > rival ? Phrase::my_boss : Phrase::hi;
}

inline Phrase Dog::reply(const anchor_ptr<Dog>& proposer, Phrase proposal) const noexcept {
    const Dog& x = *proposer;
    switch (proposal) {
        case Phrase::hi:
            return Phrase::hi;
        case Phrase::hi_friend:
        case Phrase::hi_boss:
            return Phrase::stroke;
        case Phrase::hi_partner:
            if (trooper_strokes > 18 && strength > 0.85 * x.strength) return Phrase::fight;
            return Phrase::stroke;
        case Phrase::me:
            if (packlead_strokes > 4 && strength > 0.75 * x.strength) return Phrase::fight;
            if (trooper_strokes > 8 && living_boss() != nullptr && strength > 0.85 * x.strength) return Phrase::fight;
            if (trooper_strokes > 18 && living_boss() != nullptr)
                return strength > 0.80 * x.strength ? Phrase::fight : Phrase::accept;
            return Phrase::accept;
        case Phrase::my_boss: {
            // The proposer only says "my boss" while it has one; without it there is nobody to accept.
            const Dog* b = x.living_boss();
            if (b == nullptr) return Phrase::hi;
            if (packlead_strokes > 4 && strength > 0.75 * b->strength) return Phrase::fight;
            if (trooper_strokes <= 8) return Phrase::accept;
            return strength > 0.85 * b->strength ? Phrase::fight : Phrase::accept;
        }
        default:
            return Phrase::hi;
    }
}

inline Outcome Dog::accept(const anchor_ptr<Dog>& proposer, Phrase proposal) {
    if (proposal == Phrase::me)
        boss.watch(proposer);
    else if (proposal == Phrase::my_boss)
        boss = proposer->boss;
    else
        return Outcome::no_change;

    if (Dog* new_boss = living_boss()) {
        if (new_boss->living_boss() != nullptr)
            dog_detail::book_trooper_stroke(*new_boss);
        else
            dog_detail::book_packlead_stroke(*new_boss);
    }
    packlead_strokes = 0;
    trooper_strokes = 0;
    return Outcome::boss_change;
}

inline Outcome Dog::stroke(const anchor_ptr<Dog>& other) noexcept {
    Dog& y = *other;
    const Dog* r = y.living_boss();
    const bool x_litter = dog_detail::book_stroke(*this, r);
    const Dog* q = living_boss();
    const bool y_litter = dog_detail::book_stroke(y, q);
    return x_litter || y_litter ? Outcome::births : Outcome::no_change;
}

}  // namespace Packlead
