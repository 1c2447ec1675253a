// The Finnish drill's two-operand generator.
#include "mathdrill-fi/two_operand_problem.h"

#include "console/console.h"

namespace mathdrill_fi {

Problem drawTwoOperandProblem(console::Console& console, std::int16_t levelMax) {
    // Each attempt fills a new Problem, so nothing of a refused one remains: 2 - 6 gives -4 and
    // both operands and the sign are drawn again, while 6 - 2 gives 4 and is kept.
    return drill::drawAcceptedProblem(console, [levelMax](console::Console& random) {
        Problem problem;
        problem.operandCount = 2;
        problem.operand1 = drill::drawOperand(random, levelMax);
        problem.operand2 = drill::drawOperand(random, levelMax);
        problem.sign1 = drill::drawSign(random);
        return problem;
    });
}

Problem generateTwoOperandProblem(console::Console& console, std::int16_t levelMax) {
    const Problem problem = drawTwoOperandProblem(console, levelMax);
    // Written only after the draw has returned, so refused attempts never reach the screen.
    console.writeText(drill::problemText(problem));
    return problem;
}

}  // namespace mathdrill_fi
