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

}  // namespace Packlead
