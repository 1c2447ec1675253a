// The bilingual drill's generator and answer check.
#include "mathdrill/drill_problem.h"

#include "console/console.h"
#include "console/cp437.h"

namespace mathdrill {
namespace {

std::int16_t drawOperand(console::Console& console, std::int16_t levelMax) {
    return static_cast<std::int16_t>(console.randomBelow(levelMax - 1) + 2);
}

char drawSign(console::Console& console) { return console.randomBelow(10) % 2 == 0 ? '+' : '-'; }

int apply(int left, char sign, int right) { return sign == '+' ? left + right : left - right; }

}  // namespace

const LevelLimits* findLevel(std::int16_t level) {
    for (const LevelLimits& limits : Levels) {
        if (limits.level == level) return &limits;
    }
    return nullptr;
}

Problem drawProblem(console::Console& console, const LevelLimits& level) {
    while (true) {
        console.reseedRandom();
        Problem problem;
        problem.operandCount = level.operandCount;
        problem.operand1 = drawOperand(console, level.levelMax);
        problem.operand2 = drawOperand(console, level.levelMax);
        problem.operand3 = drawOperand(console, level.levelMax);
        problem.sign1 = drawSign(console);
        problem.sign2 = drawSign(console);
        // Only the final value must lie in 0 … 99; 2 − 5 + 4 passes through −3 on the way.
        int value = apply(problem.operand1, problem.sign1, problem.operand2);
        if (problem.operandCount == 3) value = apply(value, problem.sign2, problem.operand3);
        if (value < 0 || value > 99) continue;
        problem.expectedResult = static_cast<std::int16_t>(value);
        return problem;
    }
}

std::string problemText(const Problem& problem) {
    std::string text{"+"_cp};
    text += std::to_string(problem.operand1) + problem.sign1 + std::to_string(problem.operand2);
    if (problem.operandCount == 3) text += problem.sign2 + std::to_string(problem.operand3);
    text += "=? "_cp;
    return text;
}

Problem generateProblem(console::Console& console, const LevelLimits& level) {
    const Problem problem = drawProblem(console, level);
    console.writeText(problemText(problem));
    return problem;
}

bool readAnswer(console::Console& console, const Problem& problem, std::int16_t& answer) {
    // What is not a number is dropped without a word; the child simply types again.
    std::optional<std::int32_t> number = console.readInteger();
    while (!number) number = console.readInteger();
    // Numbers beyond 16 bits count by their low 16 bits: 65542 answers 6.
    answer = static_cast<std::int16_t>(static_cast<std::uint16_t>(*number));
    return answer == problem.expectedResult;
}

}  // namespace mathdrill
