// The drills' problems: drawing, the written form and the answer read.
#include "drill/problem.h"

#include <optional>

#include "console/console.h"
#include "text/cp437.h"

using namespace text::cp437::literals;

namespace drill {
namespace {

int apply(int left, char sign, int right) { return sign == '+' ? left + right : left - right; }

}  // namespace

int Problem::value() const {
    const int twoOperands = apply(operand1, sign1, operand2);
    return operandCount == 3 ? apply(twoOperands, sign2, operand3) : twoOperands;
}

std::int16_t drawOperand(console::Console& console, std::int16_t levelMax) {
    return static_cast<std::int16_t>(console.randomBelow(levelMax - 1) + 2);
}

char drawSign(console::Console& console) { return console.randomBelow(10) % 2 == 0 ? '+' : '-'; }

std::string problemExpression(const Problem& problem) {
    std::string text{"+"_cp};
    text += std::to_string(problem.operand1) + problem.sign1 + std::to_string(problem.operand2);
    if (problem.operandCount == 3) text += problem.sign2 + std::to_string(problem.operand3);
    return text;
}

std::string problemText(const Problem& problem) {
    std::string text = problemExpression(problem);
    text += "=? "_cp;
    return text;
}

std::int16_t readAnswer(console::Console& console) {
    // What is not a number is dropped without a word; the child simply types again.
    std::optional<std::int32_t> number = console.readInteger();
    while (!number) number = console.readInteger();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*number));
}

}  // namespace drill
