// The Finnish drill's two-operand generator.
#include "mathdrill-fi/two_operand_problem.h"

#include "console/console.h"
#include "console/cp437.h"

namespace mathdrill_fi {

Problem drawTwoOperandProblem(console::Console& console, std::int16_t levelMax) {
    while (true) {
        console.reseedRandom();
        Problem problem;
        problem.operand1 = static_cast<std::int16_t>(console.randomBelow(levelMax - 1) + 2);
        problem.operand2 = static_cast<std::int16_t>(console.randomBelow(levelMax - 1) + 2);
        problem.signDraw = static_cast<std::int16_t>(console.randomBelow(10));
        problem.sign1 = problem.signDraw % 2 == 0 ? '+' : '-';
        const int value = problem.sign1 == '+' ? problem.operand1 + problem.operand2
                                               : problem.operand1 - problem.operand2;
        if (value < 0 || value > 99) continue;
        problem.expectedResult = static_cast<std::int16_t>(value);
        return problem;
    }
}

std::string problemText(const Problem& problem) {
    std::string text{"+"_cp};
    text += std::to_string(problem.operand1) + problem.sign1 + std::to_string(problem.operand2);
    text += "=? "_cp;
    return text;
}

Problem generateTwoOperandProblem(console::Console& console, std::int16_t levelMax) {
    const Problem problem = drawTwoOperandProblem(console, levelMax);
    console.writeText(problemText(problem));
    return problem;
}

}  // namespace mathdrill_fi
