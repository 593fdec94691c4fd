/*
 * Turns a dog's state and phrases into display text. The status text starts with the rank, worked
 * out afresh from the living boss and the two stroke counts, then adds strength, age and the
 * counts. Nothing here changes a dog.
 */
#include "model/dog.h"

#include <charconv>

#include "model/fixed_decimal.h"

namespace Packlead {

namespace {

// Indexed by the Phrase code, so the order must match the enum.
const wchar_t* const phrase_texts[] = {
    L"Hi. ",     L"Hi friend. ", L"Hi boss. ",  L"Hi partner. ", L"Accept. ",
    L"Stroke. ", L"*Me! ",       L"*My boss! ", L"FIGHT!",
};

void append_decimal(std::wstring& text, long long value) {
    // A 64-bit value needs at most 20 characters, sign included, so the conversion cannot run out
    // of room.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

}  // namespace

const wchar_t* Dog::rank_title() const noexcept {
    if (living_boss() != nullptr) {
        if (trooper_strokes > 18) return L"Super Trooper";
        if (trooper_strokes > 8) return L"Seasoned Trooper";
        return L"Trooper";
    }
    if (packlead_strokes > 4) return L"Fertile Packlead";
    if (packlead_strokes > 0) return L"Packlead";
    // Reached without a living boss: the strokes may predate the boss's death or have come while
    // bossless.
    if (trooper_strokes > 0) return L"Orphaned Trooper";
    return L"Just a dog";
}

std::wstring Dog::status_text() const {
    std::wstring text = rank_title();

    // Six decimals as printf "%f" writes them in the C locale, cut to five characters, whatever
    // locale the process has set and whatever C library the system has.
    const std::string fixed = fixed_decimal(strength, 6);
    text += L"\r\nstrength:\t";
    // Cuts without rounding: 12.345678 shows as 12.34.
    text.append(fixed.begin(), fixed.begin() + static_cast<std::ptrdiff_t>(fixed.size() < 5 ? fixed.size() : 5));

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
    // The bound 8 is the table's last index.
    if (code < 0 || code > 8) return L"";
    return phrase_texts[code];
}

void Dog::append_phrase(std::wstring& text, Phrase phrase) { text += phrase_text(phrase); }

}  // namespace Packlead
