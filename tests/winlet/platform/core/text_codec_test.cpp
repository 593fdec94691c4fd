// Wide strings to UTF-8 and back, on a platform with 32-bit wchar_t (UTF-32) as on one with 16-bit
// wchar_t (UTF-16, where a code point beyond U+FFFF is a surrogate pair).

#include "winlet/platform/core/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace Winlet::platform::testing {
namespace {

// The platform's wide string of some code points.
std::wstring wide(std::u32string_view code_points) {
    std::wstring out;
    for (const char32_t c : code_points) {
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            out += wchar_t(0xD800 + ((c - 0x10000) >> 10));
            out += wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += wchar_t(c);
        }
    }
    return out;
}

TEST(TextCodec, CodePointsOfEveryLengthGoThereAndBack) {
    struct Case {
        std::u32string code_points;
        std::string utf8;
    };
    const Case cases[] = {
        {U"Dog", "Dog"},
        {U"\u00e9t\u00e9", "\xC3\xA9t\xC3\xA9"},
        {U"\u20ac 5", "\xE2\x82\xAC 5"},
        {U"a\U0001F415b",
         "a\xF0\x9F\x90\x95"
         "b"},  // a dog beyond U+FFFF
        {U"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_utf8(wide(c.code_points)), c.utf8);
        EXPECT_EQ(from_utf8(c.utf8), wide(c.code_points));
    }
    EXPECT_EQ(wide(U"\U0001F415").size(), sizeof(wchar_t) == 2 ? 2u : 1u);
}

TEST(TextCodec, WhatIsNotTextBecomesTheReplacementCharacter) {
    // Bytes that start no sequence, a sequence cut short, an encoded surrogate.
    EXPECT_EQ(from_utf8("a\x80"
                        "b"),
              L"a\uFFFDb");
    EXPECT_EQ(from_utf8("\xE2\x82"), L"\uFFFD\uFFFD");
    EXPECT_EQ(from_utf8("\xED\xA0\x80"), L"\uFFFD");
    // A surrogate alone in a wide string: on UTF-16 platforms a high one without its low one.
    std::wstring lone;
    lone += wchar_t(0xD800);
    lone += L'x';
    EXPECT_EQ(to_utf8(lone), "\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace Winlet::platform::testing
