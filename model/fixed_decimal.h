#pragma once
// A double written with a fixed number of decimals, as printf's "%.*f" writes it in the C locale:
// the exact binary value rounded to the nearest decimal, ties to the even last digit; "inf", "nan"
// (with a minus sign when the sign bit is set). Computed with integers alone, so that every system
// and every C library gives the same bytes.

#include <string>

namespace Packlead {

std::string fixed_decimal(double value, int decimals);

}  // namespace Packlead
