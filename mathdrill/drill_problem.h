// The bilingual drill's problems: the levels, the generator and the answer check.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace console {
class Console;
}

namespace mathdrill {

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

struct Problem {
    std::int16_t operand1 = 0;
    std::int16_t operand2 = 0;
    std::int16_t operand3 = 0;  // drawn at every level, used only where three operands are
    char sign1 = '+';
    char sign2 = '+';
    std::int16_t expectedResult = 0;
    int operandCount = 3;
    bool operator==(const Problem&) const = default;
};

// Draws a problem of the level whose value lies in 0 … 99, reseeding before every attempt.
Problem drawProblem(console::Console& console, const LevelLimits& level);
// The problem as the child sees it: "+", the operands with their signs, "=? ".
std::string problemText(const Problem& problem);
// drawProblem, then the problem written at the cursor with no line end.
Problem generateProblem(console::Console& console, const LevelLimits& level);

// Reads integers until one is a number, leaving the rest of the line for the next read; the
// low 16 bits of it become answer. True when answer is the expected result.
bool readAnswer(console::Console& console, const Problem& problem, std::int16_t& answer);

}  // namespace mathdrill
