// The model's random distributions: a uniform integer distribution and a normal distribution, drawn
// from an engine of 32-bit words (the model's Twister, or a std::mt19937).
//
// The standard library's distributions are not the same algorithms everywhere: the same engine state
// gives other ages, other pairs and other strengths with another library, so a seed would run a
// different population on another platform. These two are written out here, so that every build
// draws the same numbers. They are the algorithms of GCC's library (libstdc++), which the Linux and
// MinGW builds used before: every run made with those builds runs the same way with these, save
// where the C library's log was not correctly rounded (see PolarNormalDistribution).
//
// Every step is integer arithmetic or IEEE operations on doubles, which round the same on every
// platform: the normal distribution takes its logarithm from model/natural_log.h, not from the C
// library, whose logs differ between platforms in the last bit for a small share of arguments, and
// std::sqrt is exact everywhere. The model is built without contraction of products and sums into
// fused multiply-adds (see model/CMakeLists.txt), which would round differently on machines that
// have them.
#pragma once

#include "model/natural_log.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Packlead {

// An engine whose numbers are the whole range of 32-bit words, as the distributions expect.
template <class Engine>
concept WordEngine = Engine::min()
== 0 && Engine::max() == 0xffffffffu;

// Integers a..b, each equally likely. One draw usually takes one engine number: the number times the
// count of values, as a 64-bit product, gives the result in its high word; a product whose low word
// falls below 2^32 mod count is thrown away and drawn again, so that no value is favoured (Lemire's
// multiply-and-reject method). The full int range takes the engine's number as it is. It holds no
// state between draws.
class UniformIntDistribution {
public:
    using result_type = int;

    UniformIntDistribution() noexcept : UniformIntDistribution(0) {}
    // Requires a <= b.
    explicit UniformIntDistribution(int a, int b = std::numeric_limits<int>::max()) noexcept : a_(a), b_(b) {}

    int a() const noexcept { return a_; }
    int b() const noexcept { return b_; }
    int min() const noexcept { return a_; }
    int max() const noexcept { return b_; }
    void reset() noexcept {}

    template <WordEngine Engine>
    int operator()(Engine& engine) {
        const std::uint32_t low_end = static_cast<std::uint32_t>(a_);
        const std::uint32_t span = static_cast<std::uint32_t>(b_) - low_end;  // the count of values less one
        if (span == 0xffffffffu) return static_cast<int>(low_end + static_cast<std::uint32_t>(engine()));
        const std::uint32_t count = span + 1;
        std::uint64_t product = std::uint64_t{static_cast<std::uint32_t>(engine())} * count;
        std::uint32_t low = static_cast<std::uint32_t>(product);
        if (low < count) {
            // 2^32 mod count: the products whose low word is below it would favour some values.
            const std::uint32_t threshold = (0u - count) % count;
            while (low < threshold) {
                product = std::uint64_t{static_cast<std::uint32_t>(engine())} * count;
                low = static_cast<std::uint32_t>(product);
            }
        }
        return static_cast<int>(low_end + static_cast<std::uint32_t>(product >> 32));
    }

private:
    int a_;
    int b_;
};

// A double in [0, 1) from two engine numbers: the first is the low word and the second the high word
// of a 64-bit number, which is rounded to a double and scaled by 2^-64. A sum that rounds up to 2^64
// gives the largest double below 1 instead.
template <WordEngine Engine>
double canonical_double(Engine& engine) {
    const double low = static_cast<double>(static_cast<std::uint32_t>(engine()));
    const double high = static_cast<double>(static_cast<std::uint32_t>(engine()));
    const double value = (low + high * 0x1p32) * 0x1p-64;
    return value < 1.0 ? value : 0x1.fffffffffffffp-1;
}

// Normally distributed doubles, by Marsaglia's polar method: a point (x, y) drawn uniformly in the
// square [-1, 1)^2 until it lies inside the unit circle (and is not its centre) gives two independent
// normal values, y*m and x*m with m = sqrt(-2 ln(r^2) / r^2). A draw returns the first of them and
// keeps the second for the next draw, which takes no engine number; reset() forgets the kept value.
// Both are scaled by the standard deviation and moved by the mean as they are returned, so a kept
// value does not depend on the parameters.
//
// Log is the natural logarithm it takes: the model's own (NormalDistribution below), which gives the
// same bits everywhere. With the C library's log it is libstdc++'s normal distribution draw for
// draw, which the tests check; the model's log is correctly rounded where glibc's, for about one
// argument in 1200 of the polar method's, is not, and there the values can differ in the last bit.
template <double (*Log)(double) noexcept>
class PolarNormalDistribution {
public:
    using result_type = double;

    PolarNormalDistribution() noexcept : PolarNormalDistribution(0.0) {}
    explicit PolarNormalDistribution(double mean, double stddev = 1.0) noexcept : mean_(mean), stddev_(stddev) {}

    double mean() const noexcept { return mean_; }
    double stddev() const noexcept { return stddev_; }
    void reset() noexcept { saved_available_ = false; }

    template <WordEngine Engine>
    double operator()(Engine& engine) {
        double value;
        if (saved_available_) {
            saved_available_ = false;
            value = saved_;
        } else {
            double x;
            double y;
            double r2;
            do {
                x = 2.0 * canonical_double(engine) - 1.0;
                y = 2.0 * canonical_double(engine) - 1.0;
                r2 = x * x + y * y;
            } while (r2 > 1.0 || r2 == 0.0);
            const double factor = std::sqrt(-2.0 * Log(r2) / r2);
            saved_ = x * factor;
            saved_available_ = true;
            value = y * factor;
        }
        return value * stddev_ + mean_;
    }

private:
    double mean_;
    double stddev_;
    double saved_ = 0.0;  // the second value of the latest pair, unscaled
    bool saved_available_ = false;
};

// The model's normal distribution.
using NormalDistribution = PolarNormalDistribution<natural_log>;

}  // namespace Packlead
