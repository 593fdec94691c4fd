// The model's own natural logarithm, the same bits on every platform.
//
// C libraries' logs are accurate to about one ulp, but not all to the same bits: for a small share of
// arguments glibc's, MinGW's and musl's differ in the last bit, and a value computed with them would
// differ between platforms. natural_log uses only additions, subtractions, multiplications and
// divisions of doubles, each rounded to nearest as IEEE 754 prescribes, and integer operations on the
// argument's bits, so it gives the same result wherever doubles are IEEE binary64 and products are
// not fused into multiply-adds (model/CMakeLists.txt builds it so).
//
// It first sums the logarithm to about 61 bits and returns that rounded when an interval well wider
// than its error rounds to one double; otherwise (a few arguments in a hundred) it works with about
// 100 bits and rounds once at the end. Its result is the correctly rounded logarithm except where
// the exact logarithm lies within about 2^-100 (relative) of a midpoint between two doubles, which
// is rare beyond practical concern (no such argument is known to the tests).
#pragma once

namespace Packlead {

// ln(x). ln(1) = +0, ln(+0) = ln(-0) = -infinity, ln(+infinity) = +infinity, and a negative x or a
// NaN gives a NaN. Subnormal arguments are handled.
double natural_log(double x) noexcept;

}  // namespace Packlead
