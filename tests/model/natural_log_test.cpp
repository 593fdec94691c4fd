// The model's natural logarithm must give the correctly rounded logarithm, the same bits on every
// platform: checked against values worked out beforehand to 300 bits, and against the C library's
// long double log over the arguments the normal distribution gives it.

#include "model/natural_log.h"
#include "model/distributions.h"
#include "model/twister.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using Packlead::natural_log;

// A double's bits and back, by copying (std::bit_cast is missing from Emscripten's libc++).
std::uint64_t bits(double value) {
    std::uint64_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

double from_bits(std::uint64_t word) {
    double value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Arguments with their correctly rounded logarithms, worked out to 300 bits with a multiple-precision
// library: the arguments next to 1, whose logarithms lie closest to a midpoint between two doubles
// of all the arguments tried (within 2^-54 of an ulp for 1 - 2^-52); the closest ones away from 1
// among several million in (0, 1), r^2 of the normal distribution among them (within 5e-7 of an ulp,
// nearer than the long double log below can tell); the ends of the cells that pick the table's
// entries (1 + (i + 1/2)/256, in both binades the argument is halved across); 1/2, 2 and their
// neighbours; the ends of the range of doubles, subnormals among them; and a few others.
TEST(NaturalLog, IsCorrectlyRoundedForHardAndBoundaryArguments) {
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {
        {0x1.ffffffffffffep-1, -0x1.0000000000001p-52},
        {0x1.0000000000006p+0, 0x1.7fffffffffffcp-50},
        {0x1.ffffffffffff4p-1, -0x1.8000000000005p-50},
        {0x1.0000000000014p+0, 0x1.3fffffffffff4p-48},
        {0x1.fffffffffffd8p-1, -0x1.400000000000dp-48},
        {0x1.000000000001cp+0, 0x1.bffffffffffe8p-48},
        {0x1.fffffffffffffp-1, -0x1p-53},
        {0x1.0000000000001p+0, 0x1.fffffffffffffp-53},
        {0x1.dae60ab06f4cfp-3, -0x1.762605c2a372ep+0},
        {0x1.8a696ffb03afcp-1, -0x1.0b30f35b0f745p-2},
        {0x1.142dd2c2c4fc4p-1, -0x1.3c0b8667d05fbp-1},
        {0x1.b6a8aa9190ffp-3, -0x1.8a7839671ee3bp+0},
        {0x1.70b55b40865f9p-2, -0x1.057ec5e8c9f1p+0},
        {0x1.008p+0, 0x1.ff802a9ab10e6p-10},
        {0x1.007ffffffffffp+0, 0x1.ff802a9ab0ce8p-10},
        {0x1.008p-1, -0x1.61e46fda56467p-1},
        {0x1.007ffffffffffp-1, -0x1.61e46fda56469p-1},
        {0x1.6a8p+0, 0x1.64320304447cp-2},
        {0x1.6a7ffffffffffp+0, 0x1.64320304447bdp-2},
        {0x1.6a8p-1, -0x1.61965cdb02c1fp-2},
        {0x1.6a7ffffffffffp-1, -0x1.61965cdb02c22p-2},
        {0x1.ffp+0, 0x1.61e3efda46467p-1},
        {0x1.fefffffffffffp+0, 0x1.61e3efda46466p-1},
        {0x1.ffp-1, -0x1.0040155d5889ep-9},
        {0x1.fefffffffffffp-1, -0x1.0040155d5899ep-9},
        {0x1.01p+0, 0x1.ff00aa2b10bcp-9},
        {0x1.00fffffffffffp+0, 0x1.ff00aa2b109c2p-9},
        {0x1.6a09e667f3bcdp+0, 0x1.62e42fefa39fp-2},
        {0x1.6a09e667f3bccp-1, -0x1.62e42fefa39f1p-2},
        {0x1p-1, -0x1.62e42fefa39efp-1},
        {0x1p+1, 0x1.62e42fefa39efp-1},
        {0x1.fffffffffffffp-2, -0x1.62e42fefa39fp-1},
        {0x1.0000000000001p-1, -0x1.62e42fefa39edp-1},
        {0x1.fffffffffffffp-3, -0x1.62e42fefa39fp+0},
        {0x1p-1022, -0x1.6232bdd7abcd2p+9},
        {0x0.fffffffffffffp-1022, -0x1.6232bdd7abcd2p+9},
        {0x0.0000000000018p-1022, -0x1.72a189cf0df96p+9},
        {0x0.0000000000001p-1022, -0x1.74385446d71c3p+9},
        {0x1.fffffffffffffp+1023, 0x1.62e42fefa39efp+9},
        {0x1p-120, -0x1.4cb5ecf0a965p+6},
        {0x1.8p-100, -0x1.13a313346bdabp+6},
        {0x1.999999999999ap-4, -0x1.26bb1bbb55515p+1},
        {0x1.8p-1, -0x1.269621134db92p-2},
        {0x1.e000000000001p-1, -0x1.08598b59e39fep-4},
        {0x1.8p+1, 0x1.193ea7aad030bp+0},
        {0x1.4p+3, 0x1.26bb1bbb55516p+1},
        {0x1.5bf0a8b145769p+1, 0x1p+0},  // e
        {0x1.7e43c8800759cp+996, 0x1.5963447f87fb5p+9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bits(natural_log(c.x)), bits(c.expected)) << std::hexfloat << c.x << ": " << natural_log(c.x);
}

TEST(NaturalLog, SpecialArguments) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(bits(natural_log(1.0)), bits(0.0));  // +0, as the polar method's points on the circle need
    EXPECT_EQ(natural_log(0.0), -infinity);
    EXPECT_EQ(natural_log(-0.0), -infinity);
    EXPECT_EQ(natural_log(infinity), infinity);
    EXPECT_TRUE(std::isnan(natural_log(-1.0)));
    EXPECT_TRUE(std::isnan(natural_log(-0x1p-1074)));
    EXPECT_TRUE(std::isnan(natural_log(-infinity)));
    EXPECT_TRUE(std::isnan(natural_log(std::numeric_limits<double>::quiet_NaN())));
}

// The long double log, where it has more bits than a double, decides the correctly rounded result
// wherever it lies clearly off the midpoint between two doubles: more than two of its own ulps away,
// well beyond its error. The few arguments it cannot decide are counted and left to the cases above.
struct Reference {
    int checked = 0;
    int undecided = 0;

    void expect_correctly_rounded(double x) {
        const long double exact = std::log(static_cast<long double>(x));
        const double nearest = static_cast<double>(exact);
        const long double off = exact - static_cast<long double>(nearest);
        const double neighbour = std::nextafter(
            nearest, off > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
        const long double half_ulp =
            std::fabs(static_cast<long double>(neighbour) - static_cast<long double>(nearest)) / 2;
        const long double margin = std::ldexp(std::fabs(exact), -(std::numeric_limits<long double>::digits - 2));
        if (half_ulp - std::fabs(off) <= margin) {
            ++undecided;
            return;
        }
        ++checked;
        ASSERT_EQ(bits(natural_log(x)), bits(nearest)) << std::hexfloat << x << ": " << natural_log(x);
    }
};

bool long_double_log_is_wider() {
    if (std::numeric_limits<long double>::digits < 64) return false;
    // Some C libraries give the double log for long doubles; its result is then a double.
    const long double log3 = std::log(3.0L);
    return log3 != static_cast<long double>(static_cast<double>(log3));
}

// The normal distribution's r^2 = x^2 + y^2 from the model's engine, arguments spread evenly over
// (0, 1) and over its binades, and the arguments next to 1 on both sides.
TEST(NaturalLog, IsCorrectlyRoundedOverTheNormalDistributionsArguments) {
    if (!long_double_log_is_wider()) GTEST_SKIP() << "the long double log has no more bits than a double";
    Reference reference;

    Packlead::Twister engine(5u);
    for (int i = 0; i < 40000; ++i) {
        double x;
        double y;
        double r2;
        do {
            x = 2.0 * Packlead::canonical_double(engine) - 1.0;
            y = 2.0 * Packlead::canonical_double(engine) - 1.0;
            r2 = x * x + y * y;
        } while (r2 > 1.0 || r2 == 0.0);
        reference.expect_correctly_rounded(r2);
    }
    constexpr int steps = 40000;
    for (int i = 1; i < steps; ++i)
        reference.expect_correctly_rounded(static_cast<double>(i) / steps);
    for (int i = 0; i < 20000; ++i) {
        // Random fractions in the binades 2^-64 .. 1/2.
        const std::uint64_t high = engine();
        const std::uint64_t fraction = (high << 20 ^ engine()) & 0xfffffffffffffu;
        const std::uint64_t exponent = 1022u - static_cast<std::uint64_t>(i % 64);
        reference.expect_correctly_rounded(from_bits(exponent << 52 | fraction));
    }
    for (int k = 1; k <= 2000; ++k) {
        reference.expect_correctly_rounded(1.0 - k * 0x1p-53);
        reference.expect_correctly_rounded(1.0 + k * 0x1p-52);
    }
    EXPECT_LT(reference.undecided, reference.checked / 100);
}

}  // namespace
