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

// Calls the drill functions directly, with a console on a memory host in place of a terminal. The
// record tests write a file into the scratch directory, open it by name and compare the greeting
// on the screen. The box test sets the count in the state itself and checks single cells, colours
// and the cursor. One state serves both languages, because the language is switched by assigning
// state.language between two calls.
constexpr drill::Edition Bilingual{&drill::FinnishTexts, &drill::EnglishTexts, "EKNYekny", "KYky",
                                   false};

class DrillCoreTest : public ::testing::Test {
protected:
    drill_test::ScratchDirectory directory;
    console::MemoryHost host;
    // Built from host, so it has to stay declared after it: members are initialised in the order
    // of their declaration.
    console::Console console{host};
    drill::DrillState state{Bilingual};
};

TEST(RateSet, ByTheRightAnswersOfFive) {
    using drill::SetRating;
    // The index is the number of right answers: 0 and 1 give PracticeHarder, 2 and 3 BeginToLearn,
    // 4 and 5 Excellent.
    const SetRating expected[] = {SetRating::PracticeHarder, SetRating::PracticeHarder,
                                  SetRating::BeginToLearn,   SetRating::BeginToLearn,
                                  SetRating::Excellent,      SetRating::Excellent};
    for (int right = 0; right <= 5; ++right) EXPECT_EQ(drill::rateSet(right), expected[right]);
}

TEST_F(DrillCoreTest, GreetingForAnnaWithSevenInBothLanguages) {
    // Each result is worth 0.20, so the 7 stored here must be shown as 1.40.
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
    // The file name and the stored name differ only in case, which lets the greeting show which of
    // the two it used.
    writeFile("anna", recordBytes(3, "ANNA"));
    state.language = Language::English;
    ASSERT_EQ(drill::openRecord(console, state, "anna"), drill::RecordOpening::Loaded);
    drill::writeGreeting(console, state);
    EXPECT_EQ(console.screen().rowText(1), "ANNA, You have already got: 3 fine results!");
}

TEST_F(DrillCoreTest, BalanceBoxAtColumnSixtyRowTwo) {
    state.player.record.excellentCount = 50;
    console.gotoXY(55, 2);
    // The x's fill columns 55 to 79. The box may replace columns 60 to 78 only: 15 characters of
    // "10.00 MARKKAA !" and 4 blanks, so an x survives on both sides.
    console.writeText(std::string(25, 'x'));
    console.textColor(console::Red);
    console.gotoXY(7, 9);
    drill::drawBalanceBox(console, state);
    const std::string margin(54, ' ');
    EXPECT_EQ(console.screen().rowText(2), margin + "xxxxx10.00 MARKKAA !    x");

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

}  // namespace
