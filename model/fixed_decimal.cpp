/*
 * Decimal text is made from the bits of a double in one pass of big-integer arithmetic.
 * fixed_decimal splits the value into sign, mantissa and power of two, scales the mantissa by ten
 * once per decimal inside a Natural, then shifts by the exponent. That shift is the only place
 * where rounding happens, so the scaling has to come before it. The resulting integer is turned
 * into digits, and the decimal point is placed by counting from the right.
 */
#include "model/fixed_decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Packlead {

namespace {

// A natural number in base 2^32, lowest limb first, without leading zero limbs.
class Natural {
public:
    // Zero is stored as no limbs at all, which zero(), odd() and decimal() rely on.
    explicit Natural(std::uint64_t value) {
        while (value != 0) {
            limbs.push_back(static_cast<std::uint32_t>(value));
            value >>= 32;
        }
    }

    bool zero() const { return limbs.empty(); }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            // Cannot overflow: (2^32 - 1)^2 + (2^32 - 1) is still below 2^64.
            const std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
        trim();
    }

    void shift_left(unsigned bits) {
        if (zero()) return;
        limbs.insert(limbs.begin(), bits / 32, 0u);
        bits %= 32;
        // A whole-limb shift is finished here; going on would shift a 32-bit limb by 32, which is
        // undefined.
        if (bits == 0) return;
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint32_t next = limb >> (32 - bits);
            limb = (limb << bits) | carry;
            carry = next;
        }
        if (carry != 0) limbs.push_back(carry);
    }

    // Divides by 2^bits, rounding to the nearest, ties to even.
    void shift_right_rounded(unsigned bits) {
        // With bits at 0 the unsigned half_bit would wrap around.
        if (bits == 0 || zero()) return;
        // The bits shifted out, compared with one half: below, exactly, or above.
        const unsigned half_bit = bits - 1;
        // The half bit and the bits below it must be read before the limbs are erased, while odd()
        // looks at the quotient afterwards. Shifting 5 (binary 101) right by 1 has the half bit
        // set and nothing below it, and the quotient 2 is even, so it stays 2; 7 gives quotient 3,
        // which is odd, and becomes 4.
        const bool half = bit(half_bit);
        bool below_half = false;
        for (unsigned i = 0; i < half_bit / 32 + 1 && i < limbs.size() && !below_half; ++i) {
            std::uint32_t limb = limbs[i];
            // In the limb that holds the half bit, only the bits under it count.
            if (i == half_bit / 32) limb &= (std::uint32_t(1) << (half_bit % 32)) - 1;
            below_half = limb != 0;
        }
        const std::size_t drop = bits / 32;
        if (drop >= limbs.size()) {
            limbs.clear();
        } else {
            limbs.erase(limbs.begin(), limbs.begin() + static_cast<std::ptrdiff_t>(drop));
            const unsigned rest = bits % 32;
            if (rest != 0) {
                for (std::size_t i = 0; i < limbs.size(); ++i) {
                    const std::uint32_t high = i + 1 < limbs.size() ? limbs[i + 1] << (32 - rest) : 0;
                    limbs[i] = (limbs[i] >> rest) | high;
                }
            }
            trim();
        }
        // "below_half" here means some bit below the half bit is set: then a set half bit is more than half.
        if (half && (below_half || odd())) add_one();
    }

    // The decimal digits (at least one).
    std::string decimal() const {
        // Works on a copy, dividing it by 10^9 from the top limb down. The remainder stays below
        // 10^9, so each partial quotient fits in 32 bits.
        std::vector<std::uint32_t> rest = limbs;
        std::string digits;
        while (!rest.empty()) {
            std::uint64_t remainder = 0;
            for (std::size_t i = rest.size(); i-- > 0;) {
                const std::uint64_t current = (remainder << 32) | rest[i];
                rest[i] = static_cast<std::uint32_t>(current / 1000000000u);
                remainder = current % 1000000000u;
            }
            while (!rest.empty() && rest.back() == 0)
                rest.pop_back();
            // Lower groups give all nine digits, zeros included, while the last group stops at its
            // leading digit. 1000000005 yields 5 and eight zeros, then 1, and is reversed at the
            // end.
            for (int i = 0; i < 9 && (remainder != 0 || !rest.empty()); ++i) {
                digits.push_back(static_cast<char>('0' + remainder % 10));
                remainder /= 10;
            }
        }
        if (digits.empty()) digits = "0";
        std::reverse(digits.begin(), digits.end());
        return digits;
    }

private:
    bool bit(unsigned index) const {
        const std::size_t limb = index / 32;
        return limb < limbs.size() && ((limbs[limb] >> (index % 32)) & 1u) != 0;
    }
    bool odd() const { return !limbs.empty() && (limbs[0] & 1u) != 0; }
    // The carry moves on only while limbs wrap to 0; if all of them wrap, or there are none, a new
    // top limb of 1 is added.
    void add_one() {
        for (std::uint32_t& limb : limbs)
            if (++limb != 0) return;
        limbs.push_back(1);
    }
    void trim() {
        while (!limbs.empty() && limbs.back() == 0)
            limbs.pop_back();
    }

    std::vector<std::uint32_t> limbs;
};

}  // namespace

std::string fixed_decimal(double value, int decimals) {
    decimals = std::max(decimals, 0);
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Taken from the sign bit, so negative zero and negative values that round to zero keep their
    // minus sign.
    std::string text = (bits >> 63) != 0 ? "-" : "";
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased == 0x7FF) return text + (mantissa != 0 ? "nan" : "inf");
    // 1075 is the exponent bias 1023 plus the 52 fraction bits, since the mantissa is read as an
    // integer: 1.0 is 2^52 * 2^-52. Subnormals have no implicit leading bit and share the exponent
    // of the smallest normal numbers, -1074.
    int exponent = biased - 1075;
    if (biased == 0)
        exponent = -1074;
    else
        mantissa |= std::uint64_t(1) << 52;

    // |value| * 10^decimals = mantissa * 2^exponent * 10^decimals, rounded to an integer.
    Natural scaled(mantissa);
    for (int i = 0; i < decimals; ++i)
        scaled.multiply(10);
    if (exponent >= 0)
        scaled.shift_left(static_cast<unsigned>(exponent));
    else
        scaled.shift_right_rounded(static_cast<unsigned>(-exponent));

    std::string digits = scaled.decimal();
    // Pads with zeros so that at least one digit stands before the point: 0.05 with two decimals
    // gives "5", padded to "005" and written as "0.05".
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    const std::size_t whole = digits.size() - static_cast<std::size_t>(decimals);
    text.append(digits, 0, whole);
    if (decimals > 0) {
        text += '.';
        text.append(digits, whole, std::string::npos);
    }
    return text;
}

}  // namespace Packlead
