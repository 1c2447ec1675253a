// A real as the programs write it: fixed form, two decimals.
#pragma once

#include <string>

namespace text {

// Two decimals, rounded half up (away from zero) on the shortest decimal form of value,
// right-aligned in 4 columns and never cut ("0.00", "0.20", "12.20", "-0.20"); NAN, +INF
// and -INF for the values that are not numbers.
std::string fixedTwoDecimals(double value);

}  // namespace text
