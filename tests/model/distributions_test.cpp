// The model's distributions must draw exactly what GCC's library (libstdc++) draws from the same
// engine state, so that runs made before they replaced the standard ones run the same way; the normal
// distribution does so with the C library's log in place of the model's own. Where the tests are
// built with libstdc++ they compare draw for draw with its distributions, doubles bit for bit, and
// check that both leave the engine at the same position; elsewhere (libc++, MSVC's library) the
// standard distributions draw other numbers, and the values below, taken from libstdc++, stand in.
// The model's normal distribution itself must draw the same bits on every platform.

#include "model/distributions.h"
#include "model/twister.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Packlead::NormalDistribution;
using Packlead::PolarNormalDistribution;
using Packlead::Twister;
using Packlead::UniformIntDistribution;

// The bits of a double (memcpy rather than std::bit_cast, which Emscripten's libc++ lacks).
std::uint64_t bits(double value) {
    std::uint64_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// FNV-1a over the bytes of a 64-bit value.
struct Digest {
    std::uint64_t value = 1469598103934665603ull;
    void add(std::uint64_t word) {
        for (int k = 0; k < 8; ++k) {
            value ^= (word >> (8 * k)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
};

// An engine that hands out the given words, and throws when it has no more.
struct Words {
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xffffffffu; }
    std::vector<std::uint32_t> words;
    std::size_t next = 0;
    result_type operator()() { return words.at(next++); }
};

// Values drawn with libstdc++'s distributions from std::mt19937, which the model's must draw on every
// platform. The uniform integers and the canonical doubles are integer arithmetic and single IEEE
// operations, the same everywhere; so is the model's normal distribution, whose log is its own.
TEST(Distributions, DrawWhatGccsLibraryDrewOnEveryPlatform) {
    Twister engine(1u);
    UniformIntDistribution pick(0, 38);
    std::vector<int> picks;
    for (int i = 0; i < 8; ++i)
        picks.push_back(pick(engine));
    EXPECT_EQ(picks, (std::vector<int>{16, 38, 28, 36, 0, 4, 11, 38}));

    // 100000 rounds of a pick, a draw near the whole int range and a canonical double, from one engine.
    Twister mixed(2024u);
    UniformIntDistribution hundreds(0, 999);
    UniformIntDistribution wide(-1, INT_MAX);
    Digest digest;
    for (int i = 0; i < 100000; ++i) {
        digest.add(static_cast<std::uint32_t>(hundreds(mixed)));
        digest.add(static_cast<std::uint32_t>(wide(mixed)));
        digest.add(bits(Packlead::canonical_double(mixed)));
    }
    EXPECT_EQ(digest.value, 0xfb51332aa8e0e248ull);

    Twister strengths_engine(1u);
    NormalDistribution strengths(50.0, 17.0);
    for (const double expected :
         {0x1.453c097b06cfdp+5, 0x1.a26b2ae275bf5p+4, 0x1.33a08d493bc12p+6, 0x1.01dc2b2c7e0fap+5})
        EXPECT_EQ(bits(strengths(strengths_engine)), bits(expected));

    // 200000 strengths and 100000 litter sizes from one engine, as the correctly rounded log gives
    // them (the digest was also worked out with a multiple-precision log); 17 of these values differ
    // in the last bit when drawn with glibc's log.
    Twister normal_engine(7u);
    NormalDistribution litters(3.2, 1.7);
    Digest normal_digest;
    for (int i = 0; i < 100000; ++i) {
        normal_digest.add(bits(strengths(normal_engine)));
        normal_digest.add(bits(strengths(normal_engine)));
        normal_digest.add(bits(litters(normal_engine)));
    }
    EXPECT_EQ(normal_digest.value, 0x897fb23c3e1b19a5ull);
}

#if defined(__GLIBCXX__)

// The C library's log, as libstdc++'s normal distribution takes it.
double c_library_log(double x) noexcept { return std::log(x); }
using LibraryLogNormal = PolarNormalDistribution<c_library_log>;

// The next engine numbers agree: both distributions took the same count of numbers.
void expect_same_position(Twister& engine, std::mt19937& reference, const std::string& where) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(engine(), reference()) << "engine positions differ after " << where;
}

void expect_same_uniform(int a, int b, int draws, std::uint32_t seed) {
    const std::string where = "uniform " + std::to_string(a) + ".." + std::to_string(b);
    Twister engine(seed);
    std::mt19937 reference(seed);
    UniformIntDistribution mine(a, b);
    std::uniform_int_distribution<int> theirs(a, b);
    ASSERT_EQ(mine.min(), theirs.min());
    ASSERT_EQ(mine.max(), theirs.max());
    for (int i = 0; i < draws; ++i)
        ASSERT_EQ(mine(engine), theirs(reference)) << where << ", draw " << i;
    expect_same_position(engine, reference, where);
}

// Ranges of one value, of two, the model's, powers of two and not, negative ones, and ranges whose
// size is near 2^31 and 2^32, where up to half the engine's numbers are drawn again.
TEST(Distributions, UniformIntDrawsWhatLibstdcxxDraws) {
    struct Range {
        int a;
        int b;
        int draws;
    };
    const Range ranges[] = {
        {0, 0, 100000},
        {0, 1, 200000},
        {0, 2, 200000},
        {0, 38, 300000},
        {0, 100, 300000},
        {-7, 7, 100000},
        {5, 17, 100000},
        {-1000, 999, 100000},
        {0, 1023, 100000},
        {0, 999999, 100000},
        {0, (1 << 30) - 1, 100000},
        {0, 1 << 30, 100000},
        {INT_MIN / 2, INT_MAX / 2 - (1 << 29), 100000},  // 3 * 2^30 values
        {0, INT_MAX - 1, 100000},
        {0, INT_MAX, 100000},
        {-1, INT_MAX, 100000},
        {INT_MIN, -1, 100000},
        {INT_MIN, INT_MAX - 1, 100000},
        {INT_MIN + 1, INT_MAX, 100000},
        {INT_MIN, INT_MAX, 100000},
        {INT_MAX, INT_MAX, 1000},
        {INT_MIN, INT_MIN, 1000},
    };
    std::uint32_t seed = 1;
    for (const Range& range : ranges)
        expect_same_uniform(range.a, range.b, range.draws, seed++);

    // The model's picks over 0..n-1 for every population up to 2048.
    for (int n = 1; n <= 2048; ++n)
        expect_same_uniform(0, n - 1, 400, static_cast<std::uint32_t>(n) * 7919u);
}

void expect_same_normal(double mean, double stddev, int draws, std::uint32_t seed) {
    const std::string where = "normal(" + std::to_string(mean) + ", " + std::to_string(stddev) + ")";
    Twister engine(seed);
    std::mt19937 reference(seed);
    LibraryLogNormal mine(mean, stddev);
    std::normal_distribution<double> theirs(mean, stddev);
    for (int i = 0; i < draws; ++i)
        ASSERT_EQ(bits(mine(engine)), bits(theirs(reference))) << where << ", draw " << i;
    expect_same_position(engine, reference, where);
}

// The model's strengths and litter sizes, the standard normal, and means and deviations tiny, huge
// (up to overflow), negative and zero; odd and even counts of draws, so that some runs end with a
// value kept.
TEST(Distributions, NormalDrawsWhatLibstdcxxDraws) {
    struct Parameters {
        double mean;
        double stddev;
        int draws;
    };
    const Parameters table[] = {
        {50.0, 17.0, 400000},      {3.2, 1.7, 400000},          {0.0, 1.0, 200000},
        {-1.0e6, 1.0e-3, 50001},   {1.0e-300, 1.0e-310, 50000}, {0.0, 1.0e300, 50000},
        {1.0e308, 1.0e308, 50001}, {-5.5, 0.0, 10000},          {0.1, 3.0, 50001},
    };
    std::uint32_t seed = 100;
    for (const Parameters& p : table)
        expect_same_normal(p.mean, p.stddev, p.draws, seed++);
}

// A kept value survives a copy and is forgotten by reset(), as with the standard distribution; the
// draws go on from the same engine state afterwards, mixed with uniform draws as the model mixes them.
TEST(Distributions, NormalKeepsTheSecondValueOfAPairUntilReset) {
    Twister engine(2718u);
    std::mt19937 reference(2718u);
    LibraryLogNormal mine(50.0, 17.0);
    std::normal_distribution<double> theirs(50.0, 17.0);
    UniformIntDistribution mine_ages(0, 100);
    std::uniform_int_distribution<int> their_ages(0, 100);
    for (int round = 0; round < 20000; ++round) {
        ASSERT_EQ(bits(mine(engine)), bits(theirs(reference))) << "round " << round;
        switch (round % 4) {
            case 0: {
                // The copy hands out the kept value without drawing; so does the original.
                LibraryLogNormal copy = mine;
                std::normal_distribution<double> their_copy = theirs;
                ASSERT_EQ(bits(copy(engine)), bits(their_copy(reference))) << "round " << round;
                break;
            }
            case 1:
                mine.reset();
                theirs.reset();
                break;
            case 2:
                ASSERT_EQ(mine_ages(engine), their_ages(reference)) << "round " << round;
                break;
            default:
                break;
        }
        ASSERT_EQ(bits(mine(engine)), bits(theirs(reference))) << "round " << round;
    }
    expect_same_position(engine, reference, "mixed draws");
}

#else

TEST(Distributions, UniformIntDrawsWhatLibstdcxxDraws) {
    GTEST_SKIP() << "built with another standard library, whose distributions draw other numbers";
}

TEST(Distributions, NormalDrawsWhatLibstdcxxDraws) {
    GTEST_SKIP() << "built with another standard library, whose distributions draw other numbers";
}

#endif

// The canonical double at its ends: all-zero words give 0, all-one words round up to 2^64 and give
// the largest double below 1, and the low word counts only as far as a double's 53 bits reach.
TEST(Distributions, CanonicalDoubleEnds) {
    struct Case {
        std::uint32_t low;
        std::uint32_t high;
        double expected;
    };
    const Case cases[] = {
        {0u, 0u, 0.0},
        {1u, 0u, 0x1p-64},
        {0xffffffffu, 0xffffffffu, 0x1.fffffffffffffp-1},
        {0u, 0xffffffffu, 0x1.fffffffep-1},
        {0x3ffu, 0xffffffffu, 0x1.fffffffep-1},       // 2^64 - 2^32 + 1023 rounds down
        {0x400u, 0x80000000u, 0.5},                   // a tie: the even neighbour, 2^63
        {0xc00u, 0x80000000u, 0x1.0000000000002p-1},  // a tie: the even neighbour above
    };
    for (const Case& c : cases) {
        Words engine{{c.low, c.high}};
        EXPECT_EQ(bits(Packlead::canonical_double(engine)), bits(c.expected)) << c.low << " " << c.high;
        EXPECT_EQ(engine.next, 2u);
    }
}

// The circle's centre is drawn again; a point on the circle itself is taken (ln 1 = 0, so both
// values of the pair are the mean).
TEST(Distributions, NormalRejectsTheCentreAndTakesThePointsOnTheCircle) {
    // Word pairs (low, high) for the canonical doubles 0.5, 0.5, then 0 and 0.5: x = y = 0, then
    // x = -1 and y = 0.
    Words engine{{0u, 0x80000000u, 0u, 0x80000000u, 0u, 0u, 0u, 0x80000000u}};
    NormalDistribution normal(50.0, 17.0);
    EXPECT_EQ(normal(engine), 50.0);
    EXPECT_EQ(engine.next, 8u);
    EXPECT_EQ(normal(engine), 50.0);
    EXPECT_EQ(engine.next, 8u);
}

}  // namespace
