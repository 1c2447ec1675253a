// The bilingual drill's generator.
#include "mathdrill/drill_problem.h"

#include "console/console.h"

namespace mathdrill {

const LevelLimits* findLevel(std::int16_t level) {
    for (const LevelLimits& limits : Levels) {
        // The pointer leads into the constant Levels table, so it stays valid for the whole run
        // and callers may keep a reference to the entry.
        if (limits.level == level) return &limits;
    }
    return nullptr;
}

Problem drawProblem(console::Console& console, const LevelLimits& level) {
    // At level 4 a draw of 99 + 99 makes 198, above 99, and is refused; 60 + 30 makes 90 and
    // passes whatever operand3 holds, as operandCount is 2.
    return drill::drawAcceptedProblem(console, [&level](console::Console& random) {
        Problem problem;
        problem.operandCount = level.operandCount;
        problem.operand1 = drill::drawOperand(random, level.levelMax);
        problem.operand2 = drill::drawOperand(random, level.levelMax);
        problem.operand3 = drill::drawOperand(random, level.levelMax);
        problem.sign1 = drill::drawSign(random);
        problem.sign2 = drill::drawSign(random);
        return problem;
    });
}

Problem generateProblem(console::Console& console, const LevelLimits& level) {
    const Problem problem = drawProblem(console, level);
    // The caller gets the same problem that is shown here, so the answer can be checked against
    // it.
    console.writeText(drill::problemText(problem));
    return problem;
}

}  // namespace mathdrill
