// A drill problem of two or three operands: the accepted draw, its written form and the answer.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace drill {

struct Problem {
    std::int16_t operand1 = 0;
    std::int16_t operand2 = 0;
    std::int16_t operand3 = 0;  // drawn at every level of mathdrill, used only with 3 operands
    char sign1 = '+';
    char sign2 = '+';
    std::int16_t expectedResult = 0;
    int operandCount = 3;  // 2 or 3
    bool operator==(const Problem&) const = default;

    // The operands with their signs, evaluated from left to right.
    int value() const;
};

// An operand of 2 … levelMax.
std::int16_t drawOperand(console::Console& console, std::int16_t levelMax);
// "+" for an even draw of 0 … 9, "-" for an odd one.
char drawSign(console::Console& console);

// Draws with attempt until the problem's value lies in 0 … 99, and sets expectedResult. Every
// attempt is whole, the reseeding included: while the time of day reads the same, a refused
// attempt repeats unchanged.
template <typename Attempt>
Problem drawAcceptedProblem(console::Console& console, Attempt attempt);

// The problem as the child sees it: "+", the operands with their signs, "=? ".
std::string problemText(const Problem& problem);
// The same without "=? ": "+3+4-2".
std::string problemExpression(const Problem& problem);

// Reads integers until one is a number, leaving the rest of the line for the next read; the
// answer is its low 16 bits (65542 answers 6).
std::int16_t readAnswer(console::Console& console);

template <typename Attempt>
Problem drawAcceptedProblem(console::Console& console, Attempt attempt) {
    while (true) {
        console.reseedRandom();
        Problem problem = attempt(console);
        // Only the final value must lie in 0 … 99; 2 − 5 + 4 passes through −3 on the way.
        const int value = problem.value();
        if (value < 0 || value > 99) continue;
        problem.expectedResult = static_cast<std::int16_t>(value);
        return problem;
    }
}

}  // namespace drill
