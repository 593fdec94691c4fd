// The model's natural logarithm (see natural_log.h).
//
// x = 2^e * m with m in [1, 2). The top bits of m pick one of 257 cells, centred on 1 + i/256, and
// with it a number r close to 1/(1 + i/256), of 20 bits; then m*r = 1 + t with |t| <= 2^-9 (a little
// more), and
//     ln x = e ln 2 + ln(1/r) + ln(1 + t).
// m*r is worked out exactly as a sum of two doubles, so t is exact. ln(1 + t) is its series, and
// ln(1/r) comes from a table. The cells centred from 1.418 up take m/2 for m (and e + 1):
// ln(1/(2r)) then lies in (-0.35, 0], and an x just below 1 (m just below 2) falls in the last cell,
// whose r is exactly 1/2 with ln(1/(2r)) = 0, so its logarithm is t's own series, without
// cancellation against ln 2; an x just above 1 falls in the first cell, whose r is 1.
//
// The arithmetic is double-double: a value is the unevaluated sum of two doubles, hi + lo, which
// carries about 106 bits. Sums and products of doubles are made exact with Knuth's two-sum and
// Dekker's product (Veltkamp's split), which need every operation rounded on its own, so this file is
// built without contraction into fused multiply-adds. The table and the constants are computed by the
// same arithmetic as the compiler evaluates constant expressions, which rounds each operation as the
// machine does.
#include "model/natural_log.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Packlead {
namespace {

// hi + lo, with |lo| at most half an ulp of hi once normalized.
struct Wide {
    double hi;
    double lo;
};

// a + b exactly, whatever their magnitudes (Knuth).
constexpr Wide two_sum(double a, double b) {
    const double sum = a + b;
    const double b_part = sum - a;
    const double a_part = sum - b_part;
    return {sum, (a - a_part) + (b - b_part)};
}

// a + b exactly, when |a| >= |b| or a is zero (Dekker).
constexpr Wide fast_two_sum(double a, double b) {
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

// a as a sum of halves of at most 26 bits each (Veltkamp), whose products are exact doubles.
constexpr Wide split(double a) {
    const double scaled = 134217729.0 * a;  // (2^27 + 1) a
    const double hi = scaled - (scaled - a);
    return {hi, a - hi};
}

// a * b exactly (Dekker), for products far from overflow and underflow.
constexpr Wide two_product(double a, double b) {
    const double product = a * b;
    const Wide x = split(a);
    const Wide y = split(b);
    return {product, ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// a + b, for operands that do not cancel each other to much less than the larger one: the sum of
// the low parts is rounded once, an error of about 2^-106 of the larger operand.
constexpr Wide add(Wide a, Wide b) {
    const Wide sum = two_sum(a.hi, b.hi);
    return fast_two_sum(sum.hi, sum.lo + (a.lo + b.lo));
}

// a * b, to about 2^-104 of the product (the product of the low parts is below that and left out).
constexpr Wide multiply(Wide a, Wide b) {
    const Wide product = two_product(a.hi, b.hi);
    return fast_two_sum(product.hi, product.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / b for doubles, to about 2^-105 of the quotient: the first quotient's remainder, exact by
// Dekker's product and Sterbenz's lemma, gives the correction.
constexpr Wide divide(double a, double b) {
    const double first = a / b;
    const Wide back = two_product(first, b);
    const double remainder = (a - back.hi) - back.lo;
    return fast_two_sum(first, remainder / b);
}

// ln(1/q) = 2 atanh((1 - q)/(1 + q)) for q in [1/2, 2] with 1 - q and 1 + q exact doubles (here q
// is a multiple of 2^-20), so that |s| <= 1/3. atanh(s) = s (1 + s^2/3 + s^4/5 + ...): forty terms
// leave out less than 9^-40. Used only to make the table, when the program is compiled.
constexpr Wide log_of_reciprocal(double q) {
    const Wide s = divide(1.0 - q, 1.0 + q);
    const Wide s2 = multiply(s, s);
    Wide series = divide(1.0, 81.0);
    for (int k = 39; k >= 0; --k)
        series = add(divide(1.0, 2.0 * k + 1.0), multiply(s2, series));
    const Wide half = multiply(s, series);
    return {2.0 * half.hi, 2.0 * half.lo};
}

constexpr Wide ln2 = log_of_reciprocal(0.5);

// ln 2 as a high part of 42 bits (Veltkamp's split with 2^11 + 1), whose product with any exponent
// is exact, and the rest, rounded.
constexpr Wide ln2_short = [] {
    const double scaled = 2049.0 * ln2.hi;
    const double hi = scaled - (scaled - ln2.hi);
    return Wide{hi, (ln2.hi - hi) + ln2.lo};
}();

constexpr int cell_count = 257;
// The first cell whose centre, 1 + i/256, lies above sqrt(2).
constexpr int first_halved_cell = 107;

struct Cell {
    double r;             // close to 1/(1 + i/256), a multiple of 2^-20
    Wide log_of_inverse;  // ln(1/r), or ln(1/(2r)) in the cells from first_halved_cell on
};

constexpr std::array<Cell, cell_count> make_cells() {
    std::array<Cell, cell_count> cells{};
    for (int i = 0; i < cell_count; ++i) {
        // 2^28/(256 + i) to the nearest integer: r = 1 in the first cell and 1/2 in the last.
        const std::uint64_t scaled = ((std::uint64_t{1} << 29) / static_cast<std::uint64_t>(256 + i) + 1) / 2;
        const double r = static_cast<double>(scaled) * 0x1p-20;
        cells[static_cast<std::size_t>(i)] = {r, log_of_reciprocal(i >= first_halved_cell ? 2.0 * r : r)};
    }
    return cells;
}

constexpr std::array<Cell, cell_count> cells = make_cells();

static_assert(cells[0].r == 1.0 && cells[0].log_of_inverse.hi == 0.0 && cells[0].log_of_inverse.lo == 0.0);
static_assert(cells[cell_count - 1].r == 0.5 && cells[cell_count - 1].log_of_inverse.hi == 0.0 &&
              cells[cell_count - 1].log_of_inverse.lo == 0.0);

// The series' coefficients that are not exact doubles.
constexpr Wide third = divide(1.0, 3.0);
constexpr Wide fifth = divide(1.0, 5.0);
constexpr Wide minus_sixth = divide(-1.0, 6.0);

// ln(1 + t) for |t| <= 2^-9 (and a little more), t exact as hi + lo, to about 2^-103 of the result:
//     t (1 + t (-1/2 + t (1/3 + t (-1/4 + t (1/5 + t (-1/6 + t S))))))
// with S = 1/7 - t/8 + ... - t^5/12. Each level's term is at most 2^-9 of the level, so each inner
// level needs about nine bits less: S is worked out with doubles and t's high part, the level of
// -1/6 adds t S, rounded once, to -1/6 in two doubles, and the five outer levels are double-double
// throughout.
Wide log_one_plus(Wide t) {
    const double th = t.hi;
    double s = -1.0 / 12.0;
    s = 1.0 / 11.0 + th * s;
    s = -1.0 / 10.0 + th * s;
    s = 1.0 / 9.0 + th * s;
    s = -1.0 / 8.0 + th * s;
    s = 1.0 / 7.0 + th * s;
    Wide level = add(minus_sixth, Wide{th * s, 0.0});
    level = add(fifth, multiply(t, level));
    level = add(Wide{-0.25, 0.0}, multiply(t, level));
    level = add(third, multiply(t, level));
    level = add(Wide{-0.5, 0.0}, multiply(t, level));
    level = add(Wide{1.0, 0.0}, multiply(t, level));
    return multiply(t, level);
}

// A double's bits and back, by copying (std::bit_cast is missing from some standard libraries the
// model is built with).
std::uint64_t bits_of(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double double_of(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace

double natural_log(double x) noexcept {
    if (!(x > 0.0))
        return x == 0.0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    if (x == std::numeric_limits<double>::infinity()) return x;
    std::uint64_t bits = bits_of(x);
    int exponent = static_cast<int>(bits >> 52) - 1023;
    if (exponent == -1023) {  // subnormal: scaled by 2^54 (exactly) into the normal range
        bits = bits_of(x * 0x1p54);
        exponent = static_cast<int>(bits >> 52) - 1023 - 54;
    }
    const std::uint64_t fraction = bits & 0xfffffffffffffu;
    const int index = static_cast<int>((fraction + (std::uint64_t{1} << 43)) >> 44);  // nearest centre
    const double m = double_of(fraction | 0x3ff0000000000000u);                       // in [1, 2)
    const Cell& cell = cells[static_cast<std::size_t>(index)];
    if (index >= first_halved_cell) ++exponent;

    // t = m r - 1 exactly: m r = p.hi + p.lo, and p.hi - 1 is exact (p.hi lies within a factor 2 of 1).
    const Wide p = two_product(m, cell.r);
    const Wide t = two_sum(p.hi - 1.0, p.lo);

    const double e = static_cast<double>(exponent);

    // First a quick sum, good to about 2^-61 of the result: the leading parts e ln 2, ln(1/r) and t
    // exactly, and the rest, at most 2^-10 of the result, in doubles (the series to t^8/8, without
    // t's low part in its square). Where both ends of an interval of twice that error either side
    // round to the same double, that is the correctly rounded result: all but a few in a hundred
    // arguments. The bound's own rounding is at most 2^-62 of the result, so the interval keeps at
    // least 2^-59 either side.
    {
        const double th = t.hi;
        const Wide leading =
            fast_two_sum(e * ln2_short.hi, cell.log_of_inverse.hi);  // |e ln 2| > 0.69 > |ln(1/r)| or e = 0
        const Wide sum = two_sum(leading.hi, th);
        double p = -1.0 / 8.0;
        p = 1.0 / 7.0 + th * p;
        p = -1.0 / 6.0 + th * p;
        p = 1.0 / 5.0 + th * p;
        p = -0.25 + th * p;
        p = 1.0 / 3.0 + th * p;
        const double rest = ((((e * ln2_short.lo + cell.log_of_inverse.lo) + t.lo) + leading.lo) + sum.lo) +
                            (th * th) * (-0.5 + th * p);
        const double bound = 0x1p-58 * (sum.hi < 0.0 ? -sum.hi : sum.hi);
        const double upper = sum.hi + (rest + bound);
        const double lower = sum.hi + (rest - bound);
        if (upper == lower) return upper;
    }

    // Otherwise the whole sum in double-double, to about 2^-100.
    Wide result = add(cell.log_of_inverse, log_one_plus(t));
    if (exponent != 0) {
        Wide scaled_ln2 = two_product(e, ln2.hi);
        scaled_ln2 = fast_two_sum(scaled_ln2.hi, scaled_ln2.lo + e * ln2.lo);
        result = add(scaled_ln2, result);
    }
    // hi is hi + lo rounded to nearest, as fast_two_sum leaves it.
    return result.hi;
}

}  // namespace Packlead
