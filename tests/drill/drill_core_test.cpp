// The drills' common core: the rating, the record's greeting and the balance box.
#include "drill/drill.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/drill/drill_test_support.h"
#include "tests/support/memory_host.h"

namespace {

using drill::Language;
using drill_test::recordBytes;
using drill_test::writeFile;

// Runs the drills' core on an in-memory console and compares what it leaves on the screen. The
// fixture tests share a scratch current directory, a console on a memory host and a bilingual
// state: they write a record file or set the count by hand, call a drill function and read rows
// back. The last test goes through the whole program runner with a scripted child, and its answers
// come back through the state's callback.
constexpr drill::Edition Bilingual{&drill::FinnishTexts, &drill::EnglishTexts, "EKNYekny", "KYky",
                                   false};

class DrillCoreTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the scratch directory is the current one for the whole
    // life of the console and the state. The host must likewise stay ahead of the console, which
    // is built from it.
    drill_test::ScratchDirectory directory;
    console::MemoryHost host;
    console::Console console{host, {&host}};
    drill::DrillState state{Bilingual};
};

TEST(RateSet, ByTheRightAnswersOfFive) {
    using drill::SetRating;
    // The index is the number of right answers, so neighbouring counts share a rating: 4 right is
    // already Excellent, 3 is not.
    const SetRating expected[] = {SetRating::PracticeHarder, SetRating::PracticeHarder,
                                  SetRating::BeginToLearn,   SetRating::BeginToLearn,
                                  SetRating::Excellent,      SetRating::Excellent};
    for (int right = 0; right <= 5; ++right) EXPECT_EQ(drill::rateSet(right), expected[right]);
}

TEST_F(DrillCoreTest, GreetingForAnnaWithSevenInBothLanguages) {
    // Each result is worth 0.20: the 7 here show as 1.40, and 50 show as 10.00 in the balance box
    // test.
    writeFile("Anna", recordBytes(7, "Anna"));
    ASSERT_EQ(drill::openRecord(console, state, "Anna"), drill::RecordOpening::Loaded);
    drill::writeGreeting(console, state);
    state.language = Language::English;
    drill::writeGreeting(console, state);
    EXPECT_EQ(console.screen().text(),
              "Anna, sinulla on jo: 7 hienoa tulosta!\n"
              "\"PANKISSA\" on jo : 1.40 markkaa!!\n"
              "Anna, You have already got: 7 fine results!\n"
              "\"in \"BANK\" : 1.40 !!");
}

TEST_F(DrillCoreTest, TheGreetingShowsTheStoredNameNotTheTypedOne) {
    writeFile("anna", recordBytes(3, "ANNA"));
    state.language = Language::English;
    ASSERT_EQ(drill::openRecord(console, state, "anna"), drill::RecordOpening::Loaded);
    drill::writeGreeting(console, state);
    EXPECT_EQ(console.screen().rowText(1), "ANNA, You have already got: 3 fine results!");
}

TEST_F(DrillCoreTest, BalanceBoxAtColumnSixtyRowTwo) {
    state.player.record.excellentCount = 50;
    // The x's fill columns 55 to 79. The box covers the 19 columns from 60 to 78, 15 for "10.00
    // MARKKAA !" and 4 blanks, so five x's stay before it and one after.
    console.gotoXY(55, 2);
    console.writeText(std::string(25, 'x'));
    console.textColor(console::Red);
    // A place away from the box, checked at the end to show that drawing puts the cursor back.
    console.gotoXY(7, 9);
    drill::drawBalanceBox(console, state);
    const std::string margin(54, ' ');
    EXPECT_EQ(console.screen().rowText(2), margin + "xxxxx10.00 MARKKAA !    x");

    // The second text is shorter: "0.00 !" takes 6 of the 19 columns, so 13 blanks have to wipe
    // out the rest of the first one.
    state.player.record.excellentCount = 0;
    state.language = Language::English;
    drill::drawBalanceBox(console, state);
    const console::Screen& screen = console.screen();
    EXPECT_EQ(screen.rowText(2), margin + "xxxxx0.00 !" + std::string(13, ' ') + "x");
    EXPECT_EQ(screen.cell(60, 2).foreground, console::Red);
    EXPECT_EQ(screen.cell(78, 2).foreground, console::Red) << "blanked in the current colour";
    EXPECT_EQ(screen.cell(79, 2).byte, 'x');
    EXPECT_EQ(screen.cursorX, 7);
    EXPECT_EQ(screen.cursorY, 9);
}

// A set of one problem over and over, answered by a child who thinks for a while; the run
// ends when the keys run out, in the middle of the set.
TEST(AnsweredProblems, EachIsToldAsItIsAnsweredWithTheTimeTakenAndALeftSetKeepsThem) {
    drill_test::ChildHost child;
    child.think(2340).right().think(800).wrong().right();
    std::vector<drill::AnsweredProblem> answered;
    std::string report;
    const int exitCode = console::runProgram(
        child, {&child},
        [&answered](console::Console& console) {
            drill::DrillState state{Bilingual};
            state.problemAnswered = [&answered](console::Console&, const drill::DrillState&,
                                                const drill::AnsweredProblem& problem) {
                answered.push_back(problem);
            };
            drill::runSets(console, state, [](console::Console& drawing) {
                const drill::Problem problem{3, 4, 2, '+', '-', 5, 3};
                drawing.writeText(drill::problemText(problem));
                return problem;
            });
        },
        report);
    EXPECT_EQ(exitCode, console::ExitHangUp);
    struct Expected {
        std::int16_t answer;
        bool right;
        std::int64_t milliseconds;
    };
    // 3+4-2 is 5, so a right step types 5 and the wrong one 6. No think step comes before the
    // third answer, hence its 0 milliseconds.
    const std::vector<Expected> expected = {{5, true, 2340}, {6, false, 800}, {5, true, 0}};
    ASSERT_EQ(answered.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(answered[k].problem, "+3+4-2");
        EXPECT_EQ(answered[k].answer, expected[k].answer);
        EXPECT_EQ(answered[k].right, expected[k].right);
        EXPECT_EQ(answered[k].milliseconds, expected[k].milliseconds);
    }
}

}  // namespace
