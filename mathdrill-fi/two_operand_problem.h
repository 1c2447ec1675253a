// The Finnish drill's problems: one sum or difference of two operands from 2 to LevelMax.
#pragma once

#include <cstdint>

#include "drill/problem.h"

namespace console {
class Console;
}

namespace mathdrill_fi {

using drill::Problem;

// The largest operand; the smallest is 2.
inline constexpr std::int16_t LevelMax = 6;

// Draws until the value lies in 0 … 99, reseeding before every attempt; with operands up to 6
// that refuses only differences whose first operand is the smaller.
Problem drawTwoOperandProblem(console::Console& console, std::int16_t levelMax = LevelMax);
// drawTwoOperandProblem, then the problem written at the cursor with no line end.
Problem generateTwoOperandProblem(console::Console& console, std::int16_t levelMax = LevelMax);

}  // namespace mathdrill_fi
