// The Finnish drill: its generator, and its dialogue on the in-memory host.
#include "mathdrill-fi/finnish_drill.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>

#include "console/console.h"
#include "mathdrill-fi/two_operand_problem.h"
#include "tests/drill/drill_test_support.h"

namespace {

using console::MemoryHost;
using drill_test::ChildHost;
using drill_test::countOf;
using drill_test::readFile;
using drill_test::recordBytes;
using drill_test::writeFile;

// Draws problems from the Finnish two-operand generator and plays runs of its drill on an
// in-memory host. The generator's draws are compared with a set built by plain loops. A dialogue
// test queues the child's keys first, lets the drill run to its end, and then compares the
// transcript, the notes played and the child's record file. The queue must therefore carry the
// drill up to its farewell or to an expected error. Records are reached by bare name, relative to
// a scratch directory that belongs to the test or to a single case.
const std::string Blanks(19, ' ');

TEST(TwoOperandProblem, SetsExactlyTheFortyProblems) {
    MemoryHost host;
    console::Console console(host, {&host});
    std::set<std::tuple<int, char, int>> seen;
    // If the draw is even, each of the 40 problems comes up about 125 times, so a missing one
    // points to the generator and not to chance.
    for (int i = 0; i < 5000; ++i) {
        const mathdrill_fi::Problem problem = mathdrill_fi::drawTwoOperandProblem(console);
        EXPECT_EQ(problem.operandCount, 2);
        EXPECT_EQ(problem.expectedResult, problem.sign1 == '+'
                                              ? problem.operand1 + problem.operand2
                                              : problem.operand1 - problem.operand2);
        seen.insert({problem.operand1, problem.sign1, problem.operand2});
    }
    std::set<std::tuple<int, char, int>> expected;
    for (int a = 2; a <= 6; ++a) {
        for (int b = 2; b <= 6; ++b) {
            expected.insert({a, '+', b});
            // Differences never go below zero: 4-4 belongs to the set, 2-6 does not. That makes 25
            // sums and 5+4+3+2+1 = 15 differences.
            if (a >= b) expected.insert({a, '-', b});
        }
    }
    // Guards the loops above, so that a slip in them is not mistaken for a fault of the generator.
    ASSERT_EQ(expected.size(), 40u);
    EXPECT_EQ(seen, expected);
}

TEST(TwoOperandProblem, WrittenForm) {
    // With an operand count of 2, the third operand and the second sign are filled in but must not
    // be written. The first operand carries its plus sign.
    EXPECT_EQ(drill::problemText({6, 6, 3, '-', '+', 0, 2}), "+6-6=? ");
    EXPECT_EQ(drill::problemText({2, 5, 4, '+', '-', 7, 2}), "+2+5=? ");

    MemoryHost host;
    console::Console console(host, {&host});
    const auto problem = mathdrill_fi::generateTwoOperandProblem(console);
    const std::string text = drill::problemText(problem);
    // rowText drops trailing blanks, so the space that ends the text is put back before comparing.
    EXPECT_EQ(console.screen().rowText(1) + " ", text);
    // Columns count from 1: "+2+5=? " has 7 characters and leaves the cursor in column 8.
    EXPECT_EQ(console.screen().cursorX, 1 + static_cast<int>(text.size()));
}

class FinnishDrillTest : public ::testing::Test {
protected:
    // Plays the drill with the keys already queued on child. runProgram turns a failure into
    // report text, so the empty report shows that the run ended without an error; a test that
    // expects one calls runProgram itself.
    int run(ChildHost& child) {
        std::string report;
        const int exitCode = console::runProgram(
            child, {&child}, [](console::Console& c) { mathdrill_fi::runFinnishDrill(c); }, report);
        EXPECT_EQ(report, "");
        return exitCode;
    }

    // Each test gets a fixture of its own, so an "Anna" saved by one test is not found by the
    // next.
    drill_test::ScratchDirectory directory;
};

TEST_F(FinnishDrillTest, AWholeRunOfANewChild) {
    ChildHost host;
    // Four right answers out of five are enough for an excellent result.
    host.keys("Anna\r").right().right().wrong().right().right().keys("e\r");
    EXPECT_EQ(run(host), 0);

    // The box shows the balance from before the set during all five problems. Only after the
    // rating does the new result count, at 0.20 for each, which gives boxAfter.
    const std::string box = Blanks + "0.00 MARKKAA !";
    const std::string right = "<problem>\nOIKEIN !!\n" + box;
    const std::string wrong = "<problem>\nVÄÄRIN,oikea vastaus on <n>\n" + box;
    const std::string boxAfter = Blanks + "0.20 MARKKAA !";
    EXPECT_EQ(drill_test::withProblemsHidden(drill_test::coloredTranscript(host)),
              "\f{7}\n\n\n{12}anna NIMESI\nAnna\n\n"
              "{14}SAAT VIISI LASKUTEHTÄVÄÄ ,\n\n" +
                  right + right + wrong + right + right +
                  "\n, SAIT VIIDESTÄ TEHTÄVÄSTÄ 4 OIKEAA VASTAUSTA\n"
                  "{4}OLET MESTARI...erinomaisia tuloksia on jo 1kappaletta!" +
                  boxAfter + "\n" + boxAfter +
                  "VIELÄKÖ JATKAT? K/E ?\ne\n"
                  "HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?\n");

    const console::Screen& screen = host.finalScreen();
    EXPECT_EQ(screen.cell(1, 1).background, console::Black);
    EXPECT_FALSE(screen.cursorVisible) << "hidden for the whole run";

    std::vector<MemoryHost::PlayedNote> expected;
    const std::vector<MemoryHost::PlayedNote> rightTune{{400, 200}, {300, 500}, {400, 100}};
    for (int i = 0; i < 5; ++i) {
        // The third answer is the wrong one and plays a single low note; a right answer plays
        // three.
        if (i == 2) {
            expected.push_back({40, 500});
        } else {
            expected.insert(expected.end(), rightTune.begin(), rightTune.end());
        }
    }
    const std::vector<MemoryHost::PlayedNote> closing{{600, 200}, {800, 300}, {300, 400},
                                                      {600, 200}, {800, 300}, {300, 400}};
    expected.insert(expected.end(), closing.begin(), closing.end());
    EXPECT_EQ(host.playedNotes(), expected);
    EXPECT_EQ(readFile("Anna"), recordBytes(1, "Anna"));
}

TEST_F(FinnishDrillTest, AnExistingChildIsGreetedAndTheLineEndIsDropped) {
    // Seven earlier results at 0.20 each make the 1.40 expected in the greeting and in the box.
    writeFile("Anna", recordBytes(7, "Anna"));
    ChildHost host;
    host.keys("Anna\r").rightSet(3).keys("e\r");
    EXPECT_EQ(run(host), 0);
    const std::string text = drill_test::withProblemsHidden(drill_test::coloredTranscript(host));
    EXPECT_NE(text.find("{12}anna NIMESI\nAnna\n\n"
                        "Anna, sinulla on jo: 7 hienoa tulosta!\n"
                        "\"PANKISSA\" on jo : 1.40 markkaa!!\n"
                        "{14}SAAT VIISI LASKUTEHTÄVÄÄ ,\n\n<problem>\n"),
              std::string::npos)
        << text;
    // 2 or 3 right answers: the rating, then the box once.
    EXPECT_NE(text.find("ALAT OPPIA\n" + Blanks + "1.40 MARKKAA !VIELÄKÖ JATKAT? K/E ?\n"),
              std::string::npos)
        << text;
    // Three right answers fall short of an excellent result, so the stored count stays at 7.
    EXPECT_EQ(readFile("Anna"), recordBytes(7, "Anna"));
}

TEST_F(FinnishDrillTest, TheBoxIsRedrawnTwiceAfterTheRatingAndTheBankReport) {
    // Starting from 9, the four right answers make 10 and bring the bank report, which the first
    // result of a new child does not. Both boxes already show the new balance, 10 × 0.20 = 2.00.
    writeFile("Anna", recordBytes(9, "Anna"));
    ChildHost host;
    host.keys("Anna\r").rightSet(4).keys("e\r");
    EXPECT_EQ(run(host), 0);
    const std::string box = Blanks + "2.00 MARKKAA !";
    const std::string text = drill_test::coloredTranscript(host);
    EXPECT_NE(text.find("{4}OLET MESTARI...erinomaisia tuloksia on jo 10kappaletta!"
                        "{12}\njokaisesta kiitettävästä tuloksesta on luvassa 20 pennin palkkio!\n"
                        "SINULLA on jo hankittuna: 2.00 markkaa !\n" +
                        box + "\n" + box + "VIELÄKÖ JATKAT? K/E ?\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(readFile("Anna"), recordBytes(10, "Anna"));
}

struct QuestionCase {
    const char* keys;
    int questions;  // how often the question is written before the answer is taken
    // Whether the accepted answer starts a second set.
    bool anotherSet;
};

TEST_F(FinnishDrillTest, TheQuestionTakesOnlyEAndK) {
    // Enter arrives as CR and LF, and each refused character repeats the question. For "x\r" the
    // x, the CR and the LF are refused and the later "e" is taken at the fourth asking. "n" is
    // refused here as well.
    const std::vector<QuestionCase> cases = {
        {"\r", 3, false},  // CR and LF are each refused, then "e" on a new line
        {"x\r", 4, false},    {"n\r", 4, false},
        {"N\r", 4, false},    {"ei\r", 1, false},  // ends at once, the "i" never read
        {"E\r", 1, false},    {"K\r", 1, true},
        {"kyllä\r", 1, true},  // "yllä" is dropped by the next set's first answer read
    };
    for (const QuestionCase& question : cases) {
        SCOPED_TRACE(question.keys);
        // A fresh directory for each case; otherwise the record saved by the case before would
        // change the greeting and the count.
        drill_test::ScratchDirectory scratch;
        ChildHost child;
        child.keys("Anna\r").rightSet(2).keys(question.keys);
        if (question.anotherSet) {
            child.rightSet(5).keys("e\r");
        } else if (question.questions > 1) {
            child.keys("e\r");
        }
        EXPECT_EQ(run(child), 0);
        const std::string text = child.transcriptText();
        const int sets = countOf(text, " OIKEAA VASTAUSTA");
        EXPECT_EQ(sets, question.anotherSet ? 2 : 1);
        // A second set ends with its own question, answered at once by "e", so "K" gives 1 + 1 =
        // 2.
        EXPECT_EQ(countOf(text, "VIELÄKÖ JATKAT? K/E ?"), question.questions + (sets - 1));
        // Two right answers and three wrong ones make nine notes; the again tune follows them
        // only when another set starts.
        const auto played = child.playedNotes();
        const std::vector<MemoryHost::PlayedNote> again{{300, 400}, {600, 200}, {800, 300}};
        // The comparison below reads notes 9 to 11, so at least 12 must exist. It has to be an
        // ASSERT, since going on with fewer would read past the end.
        ASSERT_GE(played.size(), 12u);
        EXPECT_EQ(std::equal(again.begin(), again.end(), played.begin() + 9), question.anotherSet);
        EXPECT_EQ(readFile("Anna"), recordBytes(question.anotherSet ? 1 : 0, "Anna"));
    }
}

TEST_F(FinnishDrillTest, AFailedFileStepSaysWhichFileWhereAndWhy) {
    // An empty file counts as an existing record, so the drill tries to read it and fails before
    // the first problem. That is why only the name is queued.
    writeFile("Anna", drill_test::Bytes{});
    ChildHost host;
    host.keys("Anna\r");
    std::string report;
    std::string detail;
    EXPECT_EQ(
        console::runProgram(
            host, {&host}, [](console::Console& c) { mathdrill_fi::runFinnishDrill(c); }, report, &detail),
        100);
    EXPECT_TRUE(report.starts_with("Runtime error 100 at ")) << report;
    EXPECT_EQ(detail, "cannot read 'Anna' in " + std::filesystem::current_path().string() +
                          ": the file ends too soon");
}

TEST_F(FinnishDrillTest, NamesFollowTheSameRulesAsInMathdrill) {
    std::filesystem::create_directory("kansio");
    ChildHost host;
    host.keys("\r").keys("kansio\r").keys("a/b\r").keys("Anna\r").rightSet(0).keys("e\r");
    EXPECT_EQ(run(host), 0);
    const std::string text = host.transcriptText();
    // The empty name, "kansio" and "a/b" each lead to another asking, and "Anna" answers the
    // fourth. Only the folder and the name with a slash bring the refusal, so that text appears
    // twice.
    EXPECT_EQ(countOf(text, "anna NIMESI"), 4);
    EXPECT_EQ(countOf(text, "tällä nimellä ei voi pelata, keksi toinen nimi!"), 2);
    EXPECT_TRUE(std::filesystem::is_empty("kansio"));
    // A record is saved even when no answer was right, with a count of 0.
    EXPECT_EQ(readFile("Anna"), recordBytes(0, "Anna"));
}

}  // namespace
