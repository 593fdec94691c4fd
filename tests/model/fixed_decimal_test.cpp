// fixed_decimal writes what printf's "%.*f" writes, with integers alone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "model/fixed_decimal.h"

namespace {

struct DecimalCase {
    double value;
    int decimals;
    const char* text;
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << c.text; }

class FixedDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(FixedDecimalTest, WritesPrintfsDigits) {
    EXPECT_EQ(Packlead::fixed_decimal(GetParam().value, GetParam().decimals), GetParam().text);
}

// What glibc's printf writes for each (the exact binary value, rounded to nearest, ties to even).
INSTANTIATE_TEST_SUITE_P(
    Values, FixedDecimalTest,
    ::testing::Values(DecimalCase{0.0, 6, "0.000000"}, DecimalCase{-0.0, 6, "-0.000000"},
                      DecimalCase{50.125, 6, "50.125000"}, DecimalCase{50.125, 2, "50.12"},
                      DecimalCase{50.375, 2, "50.38"}, DecimalCase{0.5, 0, "0"}, DecimalCase{1.5, 0, "2"},
                      DecimalCase{2.5, 0, "2"}, DecimalCase{0.1, 20, "0.10000000000000000555"},
                      DecimalCase{9.9999996, 6, "10.000000"}, DecimalCase{9.9999994, 6, "9.999999"},
                      DecimalCase{-1e-9, 6, "-0.000000"}, DecimalCase{5e-7, 6, "0.000000"},
                      DecimalCase{5.000001e-7, 6, "0.000001"}, DecimalCase{47.8125, 6, "47.812500"},
                      DecimalCase{12345.6, 6, "12345.600000"}, DecimalCase{-42.5, 1, "-42.5"},
                      DecimalCase{4294967296.0, 3, "4294967296.000"}, DecimalCase{1e22, 0, "10000000000000000000000"},
                      DecimalCase{1e23, 0, "99999999999999991611392"},
                      DecimalCase{std::numeric_limits<double>::denorm_min(), 6, "0.000000"},
                      DecimalCase{std::numeric_limits<double>::infinity(), 6, "inf"},
                      DecimalCase{-std::numeric_limits<double>::infinity(), 6, "-inf"},
                      DecimalCase{std::numeric_limits<double>::quiet_NaN(), 6, "nan"}));

TEST(FixedDecimal, LargestDoubleHasAllItsDigits) {
    const std::string text = Packlead::fixed_decimal(std::numeric_limits<double>::max(), 6);
    EXPECT_EQ(text.size(), 309u + 7u);
    EXPECT_EQ(text.substr(0, 20), "17976931348623157081");
    EXPECT_EQ(text.substr(309), ".000000");
}

#if defined(__GLIBC__)
// glibc's printf is exact: over random bit patterns of every magnitude the dogs' strengths can
// take, and a few decimals counts, the two agree byte for byte.
TEST(FixedDecimal, AgreesWithGlibcPrintf) {
    std::mt19937_64 engine(20270101);
    char expected[400];
    for (int i = 0; i < 200000; ++i) {
        double value;
        if (i % 2 == 0) {
            const std::uint64_t bits = engine();
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value) || std::fabs(value) > 1e30) continue;
        } else {
            // Values near ties: k / 2^n with small n around the strengths' range.
            value = double(std::int64_t(engine() % 2000000) - 1000000) / double(1u << (engine() % 12));
        }
        const int decimals = int(engine() % 9);
        std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
        ASSERT_EQ(Packlead::fixed_decimal(value, decimals), expected) << "decimals " << decimals;
    }
}
#endif

}  // namespace
