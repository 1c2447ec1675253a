// The bilingual drill's generator, and the problem text and answer read of both drills.
#include "mathdrill/drill_problem.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "console/console.h"
#include "tests/support/memory_host.h"

namespace {

using mathdrill::Levels;
using mathdrill::Problem;

using ProblemKey = std::tuple<int, char, int, char, int>;

// The key leaves out the expected result, so a set keeps one entry per written problem. With two
// operands the second sign and third operand become a blank and 0: a Problem may carry other
// values there, as in WrittenForm, and copying them would count one problem several times.
ProblemKey keyOf(const Problem& problem) {
    if (problem.operandCount == 2)
        return {problem.operand1, problem.sign1, problem.operand2, ' ', 0};
    return {problem.operand1, problem.sign1, problem.operand2, problem.sign2, problem.operand3};
}

// Works from left to right and keeps negative steps: 2-5+4 goes through -3 to 1. A second sign of
// ' ' ends the sum after two operands.
int valueOf(const ProblemKey& key) {
    const auto [a, s1, b, s2, c] = key;
    int value = s1 == '+' ? a + b : a - b;
    if (s2 != ' ') value = s2 == '+' ? value + c : value - c;
    return value;
}

// Draws count problems from one console and returns the distinct ones. Each stored result is
// checked against valueOf on the way, so the callers need to look only at the keys.
std::set<ProblemKey> drawMany(const mathdrill::LevelLimits& level, int count) {
    console::MemoryHost host;
    console::Console console(host, {&host});
    std::set<ProblemKey> seen;
    for (int i = 0; i < count; ++i) {
        const Problem problem = mathdrill::drawProblem(console, level);
        EXPECT_EQ(problem.expectedResult, valueOf(keyOf(problem)));
        seen.insert(keyOf(problem));
    }
    return seen;
}

TEST(DrillProblem, EveryLevelKeepsItsOperandsAndValues) {
    for (const auto& level : Levels) {
        SCOPED_TRACE(level.level);
        for (const ProblemKey& key : drawMany(level, 4000)) {
            const auto [a, s1, b, s2, c] = key;
            EXPECT_GE(valueOf(key), 0);
            EXPECT_LE(valueOf(key), 99);
            // The third operand is left out here because on level 4 it is keyOf's filler 0, which
            // would fail the lower limit.
            for (const int operand : {a, b}) {
                EXPECT_GE(operand, 2);
                EXPECT_LE(operand, level.levelMax);
            }
            EXPECT_TRUE(s1 == '+' || s1 == '-');
            if (level.level == 4) {
                EXPECT_EQ(s2, ' ') << "level 4 has two operands";
            } else {
                EXPECT_GE(c, 2);
                EXPECT_LE(c, level.levelMax);
            }
        }
    }
}

// Builds the full set by brute force: of the 4*4*4*4 = 256 combinations 194 end at zero or above,
// the largest at 15. The 20000 draws have to hit each of the 194 and nothing else, about 100 draws
// apiece on average.
TEST(DrillProblem, LevelOneSetsExactlyTheProblemsInRange) {
    std::set<ProblemKey> inRange;
    for (int a = 2; a <= 5; ++a) {
        for (int b = 2; b <= 5; ++b) {
            for (int c = 2; c <= 5; ++c) {
                for (const char s1 : {'+', '-'}) {
                    for (const char s2 : {'+', '-'}) {
                        const ProblemKey key{a, s1, b, s2, c};
                        if (valueOf(key) >= 0 && valueOf(key) <= 99) inRange.insert(key);
                    }
                }
            }
        }
    }
    const std::set<ProblemKey> seen = drawMany(Levels[0], 20000);
    EXPECT_EQ(seen, inRange);

    // Two minus signs leave little room: the smallest b+c is 4, so a must be 4 or 5.
    std::set<ProblemKey> twoMinus;
    for (const ProblemKey& key : seen) {
        if (std::get<1>(key) == '-' && std::get<3>(key) == '-') twoMinus.insert(key);
    }
    const std::set<ProblemKey> expected{
        {4, '-', 2, '-', 2}, {5, '-', 2, '-', 2}, {5, '-', 2, '-', 3}, {5, '-', 3, '-', 2}};
    EXPECT_EQ(twoMinus, expected);
    // Below zero part-way is allowed, below zero at the end is not.
    EXPECT_TRUE(seen.contains(ProblemKey{2, '-', 5, '+', 4}));
    // 2+2-4 ends exactly at 0, the lowest value allowed; the next two end at -1.
    EXPECT_TRUE(seen.contains(ProblemKey{2, '+', 2, '-', 4}));
    EXPECT_FALSE(seen.contains(ProblemKey{2, '+', 2, '-', 5}));
    EXPECT_FALSE(seen.contains(ProblemKey{2, '-', 5, '+', 2}));
}

TEST(DrillProblem, LevelFourReachesItsEdgesButNotAHundred) {
    const std::set<ProblemKey> seen = drawMany(Levels[3], 60000);
    bool sawNinetyNine = false;
    bool sawZero = false;
    bool sawLargestOperand = false;
    for (const ProblemKey& key : seen) {
        sawNinetyNine |= valueOf(key) == 99;
        sawZero |= valueOf(key) == 0;
        sawLargestOperand |= std::get<0>(key) == 99 || std::get<2>(key) == 99;
    }
    EXPECT_TRUE(sawNinetyNine);
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawLargestOperand);
    // Both operands lie within 2 to 99, but their sum is 100. The key needs keyOf's blank and 0,
    // or it could match no drawn problem and the check would prove nothing.
    EXPECT_FALSE(seen.contains(ProblemKey{57, '+', 43, ' ', 0}));
}

TEST(DrillProblem, WrittenForm) {
    Problem threeOperands{12, 7, 3, '-', '+', 8, 3};
    EXPECT_EQ(drill::problemText(threeOperands), "+12-7+3=? ");
    Problem twoOperands{57, 23, 9, '-', '-', 34, 2};
    EXPECT_EQ(drill::problemText(twoOperands), "+57-23=? ");

    // Written at the cursor with no line end; the cursor waits behind the blank.
    console::MemoryHost host;
    console::Console console(host, {&host});
    console.gotoXY(1, 3);
    const Problem problem = mathdrill::generateProblem(console, Levels[1]);
    const std::string text = drill::problemText(problem);
    // rowText gives the row without its trailing blank, so the blank is added back before
    // comparing.
    EXPECT_EQ(console.screen().rowText(3) + " ", text);
    // Columns count from 1: a text of ten characters, such as "+12-7+3=? ", leaves the cursor in
    // column 11.
    EXPECT_EQ(console.screen().cursorX, 1 + static_cast<int>(text.size()));
    EXPECT_EQ(console.screen().cursorY, 3);
}

struct AnswerCase {
    const char* keys;
    std::vector<std::int16_t> answers;  // what successive readAnswer calls get
    std::vector<bool> right;
    int linesTyped;  // lines the reads had to wait for
};

TEST(DrillProblem, ReadAnswer) {
    // 2+3+2 makes 7 the right answer. It is also what 65543 becomes in 16 bits, since 65543 -
    // 65536 = 7.
    const Problem problem{2, 3, 2, '+', '+', 7, 3};
    const std::vector<AnswerCase> cases = {
        {"7\r", {7}, {true}, 1},
        {"abc\r7\r", {7}, {true}, 2},           // letters draw no reply
        {"12abc\r6\r", {6}, {false}, 2},        // nor a number run together with letters
        {"\r\r7\r", {7}, {true}, 3},            // Enter alone just waits
        {"12 7\r", {12, 7}, {false, true}, 1},  // the second number answers the next problem
        {"-3\r", {-3}, {false}, 1},
        {"65542\r", {6}, {false}, 1},  // the low 16 bits
        {"65543\r", {7}, {true}, 1},
    };
    for (const AnswerCase& testCase : cases) {
        SCOPED_TRACE(testCase.keys);
        console::MemoryHost host(testCase.keys);
        console::Console console(host, {&host});
        // The reads share one console, so what the first leaves on the line serves the second: "12
        // 7" gives 12, then 7 without another line being typed.
        for (std::size_t i = 0; i < testCase.answers.size(); ++i) {
            const std::int16_t answer = drill::readAnswer(console);
            EXPECT_EQ(answer, testCase.answers[i]);
            EXPECT_EQ(answer == problem.expectedResult, testCase.right[i]);
        }
        // Nothing is written but the echo: one row per typed line.
        EXPECT_EQ(console.screen().cursorY, 1 + testCase.linesTyped);
        // The line end stays for the next read.
        EXPECT_EQ(console.readChar(), '\r');
    }
}

}  // namespace
