#include "model/dog.h"

#include <charconv>

namespace Packlead {

namespace {

const wchar_t* const phrase_texts[] = {
    L"Hi. ", L"Hi friend. ", L"Hi boss. ", L"Hi partner. ", L"Accept. ",
    L"Stroke. ", L"*Me! ", L"*My boss! ", L"FIGHT!",
};

// A stroke received as a trooper ends any run of packlead strokes, and the other way round.
void book_trooper_stroke(Dog& dog) noexcept {
    ++dog.trooper_strokes;
    dog.packlead_strokes = 0;
}

void book_packlead_stroke(Dog& dog) noexcept {
    ++dog.packlead_strokes;
    dog.trooper_strokes = 0;
}

// Books a stroke for `dog` from a partner whose living boss is `partner_boss`; true when the stroke
// makes a litter due (the 9th, 19th, 29th ... packlead stroke).
bool book_stroke(Dog& dog, const Dog* partner_boss) noexcept {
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

void append_decimal(std::wstring& text, long long value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

}  // namespace

Phrase Dog::propose(const anchor_ptr<Dog>& other) const noexcept {
    const Dog& y = *other;
    Dog* my_boss = living_boss();
    Dog* their_boss = y.living_boss();

    if (my_boss != nullptr && their_boss == my_boss)
        return Phrase::hi_friend;
    if (their_boss == this)
        return Phrase::hi_partner;
    if (my_boss == &y)
        return Phrase::hi_boss;
    if (!(strength > y.strength))
        return Phrase::hi;

    if (my_boss == nullptr) {
        if (their_boss == nullptr || strength > their_boss->strength)
            return Phrase::me;
        return Phrase::hi;
    }
    const double rival = their_boss == nullptr ? y.strength : their_boss->strength;
    return my_boss->strength > rival ? Phrase::my_boss : Phrase::hi;
}

Phrase Dog::reply(const anchor_ptr<Dog>& proposer, Phrase proposal) const noexcept {
    const Dog& x = *proposer;
    switch (proposal) {
    case Phrase::hi:
        return Phrase::hi;
    case Phrase::hi_friend:
    case Phrase::hi_boss:
        return Phrase::stroke;
    case Phrase::hi_partner:
        if (trooper_strokes > 18 && strength > 0.85 * x.strength)
            return Phrase::fight;
        return Phrase::stroke;
    case Phrase::me:
        if (packlead_strokes > 4 && strength > 0.75 * x.strength)
            return Phrase::fight;
        if (trooper_strokes > 8 && living_boss() != nullptr && strength > 0.85 * x.strength)
            return Phrase::fight;
        if (trooper_strokes > 18 && living_boss() != nullptr)
            return strength > 0.80 * x.strength ? Phrase::fight : Phrase::accept;
        return Phrase::accept;
    case Phrase::my_boss: {
        // The proposer only says "my boss" while it has one; without it there is nobody to accept.
        const Dog* b = x.living_boss();
        if (b == nullptr)
            return Phrase::hi;
        if (packlead_strokes > 4 && strength > 0.75 * b->strength)
            return Phrase::fight;
        if (trooper_strokes <= 8)
            return Phrase::accept;
        return strength > 0.85 * b->strength ? Phrase::fight : Phrase::accept;
    }
    default:
        return Phrase::hi;
    }
}

Outcome Dog::accept(const anchor_ptr<Dog>& proposer, Phrase proposal) {
    if (proposal == Phrase::me)
        boss.watch(proposer);
    else if (proposal == Phrase::my_boss)
        boss = proposer->boss;
    else
        return Outcome::no_change;

    if (Dog* new_boss = living_boss()) {
        if (new_boss->living_boss() != nullptr)
            book_trooper_stroke(*new_boss);
        else
            book_packlead_stroke(*new_boss);
    }
    packlead_strokes = 0;
    trooper_strokes = 0;
    return Outcome::boss_change;
}

Outcome Dog::stroke(const anchor_ptr<Dog>& other) noexcept {
    Dog& y = *other;
    const Dog* r = y.living_boss();
    const bool x_litter = book_stroke(*this, r);
    const Dog* q = living_boss();
    const bool y_litter = book_stroke(y, q);
    return x_litter || y_litter ? Outcome::births : Outcome::no_change;
}

const wchar_t* Dog::rank_title() const noexcept {
    if (living_boss() != nullptr) {
        if (trooper_strokes > 18)
            return L"Super Trooper";
        if (trooper_strokes > 8)
            return L"Seasoned Trooper";
        return L"Trooper";
    }
    if (packlead_strokes > 4)
        return L"Fertile Packlead";
    if (packlead_strokes > 0)
        return L"Packlead";
    if (trooper_strokes > 0)
        return L"Orphaned Trooper";
    return L"Just a dog";
}

std::wstring Dog::status_text() const {
    std::wstring text = rank_title();

    // Six decimals as printf "%f" writes them, cut to five characters. to_chars gives the same
    // digits as printf in the C locale and ignores whatever locale the process has set.
    char fixed[400];
    auto result = std::to_chars(fixed, fixed + sizeof fixed, strength, std::chars_format::fixed, 6);
    std::size_t length = result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - fixed) : 0;
    text += L"\r\nstrength:\t";
    text.append(fixed, fixed + (length < 5 ? length : 5));

    text += L"\r\nage:\t";
    append_decimal(text, age);
    text += L"\r\nboss?:\t";
    text += living_boss() != nullptr ? L" Yes" : L" No";
    text += L"\r\npacklead strokes:";
    append_decimal(text, packlead_strokes);
    text += L"\r\ntrooper strokes:";
    append_decimal(text, trooper_strokes);
    return text;
}

const wchar_t* Dog::phrase_text(Phrase phrase) noexcept {
    const auto code = static_cast<std::int32_t>(phrase);
    if (code < 0 || code > 8)
        return L"";
    return phrase_texts[code];
}

void Dog::append_phrase(std::wstring& text, Phrase phrase) {
    text += phrase_text(phrase);
}

}  // namespace Packlead
