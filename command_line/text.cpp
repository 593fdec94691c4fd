/*
 * Converts between UTF-8 and UTF-16 and makes arbitrary bytes printable in a message. sequence_at
 * is the one judge of valid UTF-8: quoted uses it to find and escape characters, utf16_from_utf8
 * to decode them. The two conversions share a private form for lone surrogates, three bytes each,
 * so that an unpaired UTF-16 unit survives the way there and back. Arguments owns converted
 * strings together with an argv-style pointer array into them.
 */
#include "command_line/text.h"

#include <utility>

namespace Packlead::CommandLine {

namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at the start of `text` (1 to 4), with its code point, or 0
// when the first byte does not start one: an overlong form, a surrogate's form, a code point past
// U+10FFFF, a cut sequence or a stray continuation byte.
std::size_t sequence_at(std::string_view text, char32_t& code) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so text must not be empty; the callers' loops stop before
    // the end.
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, narrower after some leads
    unsigned char high = 0xBF;
    // C0 and C1 are left out as leads because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
        // surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first so that byte(1) is not read past the end.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
    // AC gives 2, then 0x82, then 0x20AC.
    code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(byte(i))) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return length;
}

const char hex_digits[] = "0123456789abcdef";

// Writes exactly the lowest `digits` hex digits, highest first: 0x1B with marker 'x' and 2 digits
// becomes \x1b.
void append_escape(std::string& out, char marker, unsigned value, int digits) {
    out += '\\';
    out += marker;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex_digits[(value >> shift) & 0xF];
}

// Code points that a terminal would act on, or that reorder the text around them, instead of showing.
bool needs_code_escape(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// Appends one character of `text` (a sequence or a stray byte), escaped where it must be; returns
// its length in bytes.
std::size_t append_character(std::string& out, std::string_view text) {
    char32_t code = 0;
    const std::size_t length = sequence_at(text, code);
    if (length == 0) {
        append_escape(out, 'x', static_cast<unsigned char>(text[0]), 2);
        return 1;
    }
    if (code == '\t')
        out += "\\t";
    else if (code == '\n')
        out += "\\n";
    else if (code == '\r')
        out += "\\r";
    else if (code < 0x20 || code == 0x7F)
        append_escape(out, 'x', static_cast<unsigned>(code), 2);
    else if (needs_code_escape(code))
        append_escape(out, 'u', static_cast<unsigned>(code), 4);
    else
        out.append(text.substr(0, length));
    return length;
}

// Surrogates are not rejected but written as three bytes; utf8_from_utf16 depends on this for
// unpaired units.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string quoted(std::string_view text) {
    // Where each character starts, to cut between characters.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size();) {
        starts.push_back(at);
        char32_t code = 0;
        const std::size_t length = sequence_at(text.substr(at), code);
        at += length == 0 ? 1 : length;
    }
    std::string out = "'";
    const auto append_range = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to;)
            at += append_character(out, text.substr(at, to - at));
    };
    // Length is counted in characters of the input, so escapes can make the result longer. A long
    // text keeps its first quoted_head and last quoted_tail characters, and starts[quoted_head] is
    // where the left-out part begins.
    if (starts.size() <= quoted_length) {
        append_range(0, text.size());
    } else {
        append_range(0, starts[quoted_head]);
        out += "...";
        append_range(starts[starts.size() - quoted_tail], text.size());
    }
    out += '\'';
    return out;
}

std::string utf8_from_utf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // Only a high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = 0x1F600. The extra ++i skips the low half.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        append_utf8(out, code);
    }
    return out;
}

std::u16string utf16_from_utf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        std::size_t length = sequence_at(text.substr(at), code);
        // A lone surrogate's three bytes, as utf8_from_utf16 writes them.
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
        if (length == 0 && text.size() - at >= 3 && byte(0) == 0xED && byte(1) >= 0xA0 && byte(1) <= 0xBF &&
            continuation(byte(2))) {
            // Rebuilds the unit from its payload bits: ED A0 80 gives 0xD000 | 0x800 | 0 = 0xD800.
            code = 0xD000 | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
            length = 3;
        }
        // Each undecodable byte becomes one U+FFFD, and moving on by a single byte lets the next
        // valid character be found.
        if (length == 0) {
            out += u'\uFFFD';
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            // Splits the 20 bits above 0x10000 in halves: 0x1F600 leaves 0xF600, giving D83D and
            // DE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        at += length;
    }
    return out;
}

// The pointers are taken only after the strings have reached their final place in strings_. Short
// strings may keep their characters inside the object, so adding to or reallocating strings_ later
// would leave the pointers dangling.
Arguments::Arguments(std::vector<std::string> strings) : strings_(std::move(strings)) {
    for (std::string& s : strings_)
        pointers_.push_back(s.data());
    // Ends the array with a null pointer, as argv does.
    pointers_.push_back(nullptr);
}

Arguments Arguments::from_utf16(const std::vector<std::u16string>& strings) {
    std::vector<std::string> converted;
    converted.reserve(strings.size());
    for (const std::u16string& s : strings)
        converted.push_back(utf8_from_utf16(s));
    return Arguments(std::move(converted));
}

}  // namespace Packlead::CommandLine
