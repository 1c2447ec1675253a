// The Finnish drill's problems: one sum or difference of two operands from 2 to LevelMax.
#pragma once

#include <cstdint>
#include <string>

namespace console {
class Console;
}

namespace mathdrill_fi {

// The largest operand; the smallest is 2.
inline constexpr std::int16_t LevelMax = 6;

struct Problem {
    std::int16_t operand1 = 0;
    std::int16_t operand2 = 0;
    std::int16_t signDraw = 0;  // 0 … 9: even adds, odd subtracts
    char sign1 = '+';
    std::int16_t expectedResult = 0;
    bool operator==(const Problem&) const = default;
};

// Draws until the value lies in 0 … 99, reseeding before every attempt; with operands up to 6
// that refuses only differences whose first operand is the smaller.
Problem drawTwoOperandProblem(console::Console& console, std::int16_t levelMax = LevelMax);
// "+", operand1, sign1, operand2, "=? ".
std::string problemText(const Problem& problem);
// drawTwoOperandProblem, then the problem written at the cursor with no line end.
Problem generateTwoOperandProblem(console::Console& console, std::int16_t levelMax = LevelMax);

}  // namespace mathdrill_fi
