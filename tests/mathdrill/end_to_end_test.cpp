// mathdrill as a child meets it: the real program in a pseudo-terminal, the screen read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness/pty_session.h"
#include "tests/drill/drill_test_support.h"
#include "tests/mathdrill/pty_child.h"

namespace {

using drill_test::answerProblem;
using drill_test::balanceBox;
using drill_test::readFile;
using drill_test::recordBytes;
using drill_test::rowWith;
using namespace std::chrono_literals;

// The program runs with the scratch folder as its working directory, so the tests find the child's
// record there under the typed name.
class MathdrillEndToEnd : public ::testing::Test {
protected:
    harness::Options options() const {
        harness::Options options;
        options.workingDirectory = directory.path();
        return options;
    }
    drill_test::ScratchDirectory directory;
};

// Plays two full sets in one session and follows the result through the screen, the balance box
// and the file. The waits between the steps matter: input is typed only once its prompt is on the
// screen.
TEST_F(MathdrillEndToEnd, ANewChildEarnsResultsThatTheFileKeeps) {
    harness::PtySession drill(drill_test::programPath("mathdrill"), options());
    ASSERT_TRUE(drill.waitForText("anna NIMESI"));
    drill.type("Anna\r");
    ASSERT_TRUE(drill.waitForText("ja paina \"enter\""));
    // The record exists as soon as the name is accepted, before any problem: count 0, name length
    // 4, then the name padded with zeros to 20 bytes.
    const drill_test::Bytes created = {0x00, 0x00, 0x04, 'A', 'n', 'n', 'a', 0, 0, 0, 0, 0,
                                       0,    0,    0,    0,   0,   0,   0,   0, 0, 0, 0};
    EXPECT_EQ(readFile(directory.path() + "/Anna"), created);
    drill.type("1\r");

    for (int problem = 1; problem <= 5; ++problem) {
        SCOPED_TRACE(problem);
        ASSERT_TRUE(answerProblem(drill));
        // The box is redrawn before the next problem, or before the set's summary.
        ASSERT_TRUE(drill.waitUntil([&] {
            return drill_test::waitingProblem(drill).has_value() ||
                   rowWith(drill, "OIKEAA VASTAUSTA") != 0;
        }));
        // The box still reads 0.00 after the fifth answer, when the summary is up. The first
        // result shows in it only once the next set is under way.
        EXPECT_EQ(balanceBox(drill), "0.00 MARKKAA !");
        EXPECT_EQ(drill.cell(60, 2).foreground, 14);
    }
    ASSERT_TRUE(drill.waitForText("yritätkö uudestaan? K/E ?"));
    const int rating = rowWith(drill, "OLET MESTARI...erinomaisia tuloksia on jo 1kappaletta!");
    // rowWith gives 0 when the text is on no row, and 0 is no row to read a cell from.
    ASSERT_NE(rating, 0);
    EXPECT_EQ(drill.cell(1, rating).foreground, 4) << "the rating is red";

    drill.type("k\r");
    ASSERT_TRUE(answerProblem(drill));
    // The box is read only after the next problem has appeared, because it is redrawn before that.
    // One excellent result is worth 0.20.
    ASSERT_TRUE(drill_test::waitForProblem(drill).has_value());
    EXPECT_EQ(balanceBox(drill), "0.20 MARKKAA !");
    // Starts at 2, since the first problem of this set is already answered.
    for (int problem = 2; problem <= 5; ++problem) ASSERT_TRUE(answerProblem(drill));
    ASSERT_TRUE(drill.waitForText("OLET MESTARI...erinomaisia tuloksia on jo 2kappaletta!"));
    drill.type("n\r");
    ASSERT_TRUE(drill.waitForText("HARJOITELLAAN JOSKUS TOISEN KERRAN"));

    EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    EXPECT_EQ(drill.standardOutput(), "");
    EXPECT_EQ(drill.standardError(), "");
    // Two excellent sets in one run leave a count of 2.
    EXPECT_EQ(readFile(directory.path() + "/Anna"), recordBytes(2, "Anna"));
}

TEST_F(MathdrillEndToEnd, AnExistingChildIsGreetedInEnglish) {
    // The count of 7 comes back in the greeting below as 7 results and as 7 × 0.20 = 1.40.
    drill_test::writeFile(directory.path() + "/Anna", recordBytes(7, "Anna"));
    harness::PtySession drill(drill_test::programPath("mathdrill"), options());
    ASSERT_TRUE(drill.waitForText("if you are english, then type E+Enter"));
    drill.type("e\r");
    ASSERT_TRUE(drill.waitForText("type your name"));
    drill.type("Anna\r");
    ASSERT_TRUE(drill.waitForText("and press Enter"));
    EXPECT_EQ(drill.rowText(3), "Anna, You have already got: 7 fine results!");
    EXPECT_EQ(drill.rowText(4), "\"in \"BANK\" : 1.40 !!");
    EXPECT_EQ(drill.cell(1, 3).foreground, 12);
    EXPECT_EQ(drill.cell(1, 5).foreground, 14);
    // 143 is 128 + 15, the usual exit status for an end by SIGTERM. The record must keep its 7, as
    // no set was played.
    drill.signal(SIGTERM);
    EXPECT_EQ(drill.waitExit(), 143) << drill.standardError();
    EXPECT_EQ(readFile(directory.path() + "/Anna"), recordBytes(7, "Anna"));
}

TEST_F(MathdrillEndToEnd, CtrlCInTheMiddleOfASetLeavesTheFileAsItWas) {
    drill_test::writeFile(directory.path() + "/Anna", recordBytes(4, "Anna"));
    harness::PtySession drill(drill_test::programPath("mathdrill"), options());
    ASSERT_TRUE(drill.waitForText("anna NIMESI"));
    drill.type("Anna\r");
    ASSERT_TRUE(drill.waitForText("ja paina \"enter\""));
    drill.type("2\r");
    ASSERT_TRUE(answerProblem(drill));
    ASSERT_TRUE(answerProblem(drill));
    // The third problem is waiting when Ctrl-C arrives, so the set is surely unfinished: two
    // answers are in and no result has been earned.
    ASSERT_TRUE(drill_test::waitForProblem(drill).has_value());
    // 0x03 is the byte that a terminal sends for Ctrl-C.
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255) << drill.standardError();
    EXPECT_EQ(readFile(directory.path() + "/Anna"), recordBytes(4, "Anna"));
}

TEST_F(MathdrillEndToEnd, AnUnusableNameIsRefusedAndNothingIsMadeElsewhere) {
    // The program runs one level below the scratch folder. A file made through "../Anna" would
    // then land in the scratch folder itself, where the listing at the end sees it.
    const std::string inner = directory.path() + "/lapset";
    std::filesystem::create_directory(inner);
    // A folder with this name makes "kansio" a plain name that still can't be a record.
    std::filesystem::create_directory(inner + "/kansio");
    harness::Options inInner = options();
    inInner.workingDirectory = inner;
    harness::PtySession drill(drill_test::programPath("mathdrill"), inInner);
    ASSERT_TRUE(drill.waitForText("anna NIMESI"));
    drill.type("../Anna\r");
    ASSERT_TRUE(drill.waitForText("tällä nimellä ei voi pelata, keksi toinen nimi!"));
    // The refusal leads back to the question for the name, so another name can be typed in the
    // same run.
    EXPECT_EQ(drill.rowText(5), "anna NIMESI");
    drill.type("kansio\r");
    ASSERT_TRUE(drill.waitUntil([&] { return drill.cursor().y == 6 && drill.rowText(2) != ""; }));
    EXPECT_EQ(drill.rowText(2), "tällä nimellä ei voi pelata, keksi toinen nimi!");
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255) << drill.standardError();

    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.path())) {
        entries.push_back(std::filesystem::relative(entry.path(), directory.path()).string());
    }
    // The iterator gives entries in no fixed order, so they are sorted before the comparison.
    std::sort(entries.begin(), entries.end());
    // Just the two folders made above may be there; a file left by either refused name would be a
    // further entry.
    EXPECT_EQ(entries, (std::vector<std::string>{"lapset", "lapset/kansio"}));
}

}  // namespace
