// The bilingual drill's problems: the four levels and their generator.
#pragma once

#include <array>
#include <cstdint>

#include "drill/problem.h"

namespace console {
class Console;
}

namespace mathdrill {

using drill::Problem;

struct LevelLimits {
    std::int16_t level;
    std::int16_t levelMax;  // the largest operand; the smallest is always 2
    int operandCount;       // how many operands take part in the problem
};

// The four levels; the level prompt promises wider ranges than these, and these hold.
inline constexpr std::array<LevelLimits, 4> Levels = {{
    {1, 5, 3},
    {2, 10, 3},
    {3, 15, 3},
    {4, 99, 2},
}};

// The limits of level, or nullptr when it is not 1 … 4.
const LevelLimits* findLevel(std::int16_t level);

// Draws a problem of the level whose value lies in 0 … 99, reseeding before every attempt.
// Three operands and two signs are drawn at every level; level 4 uses two of them.
Problem drawProblem(console::Console& console, const LevelLimits& level);
// drawProblem, then the problem written at the cursor with no line end.
Problem generateProblem(console::Console& console, const LevelLimits& level);

}  // namespace mathdrill
