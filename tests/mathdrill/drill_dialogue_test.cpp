// The dialogue of mathdrill, run on the in-memory host with a child who reads the problems.
#include "mathdrill/drill_dialogue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/console.h"
#include "tests/drill/drill_test_support.h"

namespace {

using console::MemoryHost;
using drill_test::ChildHost;
using drill_test::countOf;
using drill_test::readFile;
using drill_test::recordBytes;
using drill_test::writeFile;

// Plays the mathdrill dialogue in Finnish and English on an in-memory host, from the name prompt
// to the farewell, a file error or a break. Each test queues the child's keys, runs the drill, and
// then compares the transcript, the tunes and the record file left in the scratch directory. Tests
// of a single run use the fixture's host. Those that walk a table build a new host and directory
// for each case, so that neither keys nor records carry over.
const std::string Blanks(19, ' ');

// Lets the tunes be written as plain number pairs. The cast is needed because braces refuse to
// turn a signed int variable into the unsigned duration.
std::vector<MemoryHost::PlayedNote> notes(std::initializer_list<std::pair<int, int>> list) {
    std::vector<MemoryHost::PlayedNote> result;
    for (const auto& [frequency, duration] : list) {
        result.push_back({frequency, static_cast<std::uint64_t>(duration)});
    }
    return result;
}
// The tunes below are the building blocks of the expected sequences, joined in the order in which
// the child answers.
const auto RightNotes = notes({{400, 200}, {300, 500}, {400, 100}});
const auto WrongNotes = notes({{40, 500}});
// Opens with 300 where the farewell opens with 600, so the two cannot be confused at their first
// note.
const auto AgainNotes = notes({{300, 400}, {600, 200}, {800, 300}});
const auto FarewellNotes =
    notes({{600, 200}, {800, 300}, {300, 400}, {600, 200}, {800, 300}, {300, 400}});

// The two arguments must be different vectors, since inserting a vector's own range into itself is
// undefined.
void append(std::vector<MemoryHost::PlayedNote>& to,
            const std::vector<MemoryHost::PlayedNote>& tune) {
    to.insert(to.end(), tune.begin(), tune.end());
}

class DrillDialogueTest : public ::testing::Test {
protected:
    // Uses up the keys queued on the fixture's host, so they must be queued before the call. The
    // report has to stay empty; tests that expect an error or a break call runProgram themselves.
    int run() {
        std::string report;
        const int exitCode = console::runProgram(
            host, {&host}, [](console::Console& c) { mathdrill::runDrill(c); }, report);
        EXPECT_EQ(report, "");
        return exitCode;
    }
    // Meaningful only after run(). The problems are random, so their text and the corrected
    // answers are replaced by <problem> and <n>, which makes the whole text comparable.
    std::string transcript() const {
        return drill_test::withProblemsHidden(drill_test::coloredTranscript(host));
    }

    // Declared before the host, so the directory is set up first and removed last.
    drill_test::ScratchDirectory directory;
    ChildHost host;
};

TEST_F(DrillDialogueTest, AWholeFinnishRunOfANewChild) {
    // 0 and 5 are out of range and x is not a number: each asks again, the x without waiting.
    host.keys("Anna\r").keys("0\r").keys("5 x\r").keys("1\r");
    host.right().wrong().right().right().right().keys("n\r");
    EXPECT_EQ(run(), 0);

    const std::string levelPrompt =
        "vaikeusaste: \"1\"=1...5  \"2\"=1...10   \"3\"=1...30   \"4\"=1..60\n"
        "ja paina \"enter\"\n";
    // The box shows the balance from before the set, so it stays at 0.00 although the fourth right
    // answer makes the result an excellent one.
    const std::string box = Blanks + "0.00 MARKKAA !";
    const std::string right = "<problem>\nOIKEIN !!\n" + box;
    const std::string wrong = "<problem>\nväärin,oikea vastaus on <n>\n" + box;
    // The level prompt stands four times for three typed lines. The line "5 x" is refused twice,
    // once for the 5 and once for the x still waiting behind it, so two prompts follow each other
    // with no input between them.
    EXPECT_EQ(transcript(),
              "\f{7}\nif you are english, then type E+Enter\n\n\n"
              "{12}anna NIMESI\nAnna\n\f\n\n"
              "{14}SAAT NYT viisi LASKUTEHTÄVÄÄ ,\n" +
                  levelPrompt + "0\n" + levelPrompt + "5 x\n" + levelPrompt + levelPrompt + "1\n" +
                  right + wrong + right + right + right +
                  "\n, SAIT VIIDESTÄ TEHTÄVÄSTÄ 4 OIKEAA VASTAUSTA\n"
                  "{4}OLET MESTARI...erinomaisia tuloksia on jo 1kappaletta!\n\n"
                  "yritätkö uudestaan? K/E ?\nn\n"
                  "HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?\n"
                  " Joko olet tutustunut TALKOORA-SUKUPUUOHJELMAAN sekä KASSIOLAAN ?\n"
                  "imuroi tiedosto \"vokko*.zip\"... siitä ne löydät !\n");

    std::vector<MemoryHost::PlayedNote> expectedNotes;
    for (const auto* tune :
         {&RightNotes, &WrongNotes, &RightNotes, &RightNotes, &RightNotes, &FarewellNotes}) {
        append(expectedNotes, *tune);
    }
    EXPECT_EQ(host.playedNotes(), expectedNotes);
    EXPECT_EQ(readFile("Anna"), recordBytes(1, "Anna"));
    EXPECT_EQ(host.finalScreen().cursorTop, 5);
    EXPECT_EQ(host.finalScreen().cursorBottom, 7);
    // This drill ends with a visible cursor, whereas the Finnish drill leaves it hidden.
    EXPECT_TRUE(host.finalScreen().cursorVisible);
}

TEST_F(DrillDialogueTest, AWholeEnglishRunOfAChildWithSeven) {
    writeFile("Anna", recordBytes(7, "Anna"));
    // At the name prompt "e" and "E" both choose English and are not taken as names. The second
    // one only brings the English prompt again.
    host.keys("e\r").keys("E\r").keys("Anna\r").keys("2\r");
    host.rightSet(3).keys("yes\r").rightSet(1).keys("n\r");
    EXPECT_EQ(run(), 0);

    const std::string box = Blanks + "1.40 !";
    const std::string right = "<problem>\nCORRECT !\n" + box;
    const std::string wrong = "<problem>\nwrong, the wright answer is <n>\n" + box;
    // The comparison is exact, so the program's own spelling, "wright" included, has to stay as it
    // is in the expected text.
    EXPECT_EQ(transcript(),
              "\f{7}\nif you are english, then type E+Enter\n\n\n"
              "{12}anna NIMESI\ne\n\f\n\n\n"
              "type your name\nE\n\f\n\n\n"
              "type your name\nAnna\n\f\n\n"
              "Anna, You have already got: 7 fine results!\n"
              "\"in \"BANK\" : 1.40 !!\n"
              "{14}Now You have to solve 5 problems\n"
              "choose level: \"1\"=1...5  \"2\"=1...10   \"3\"=1...30   \"4\"=1..60\n"
              "and press Enter\n2\n" +
                  right + right + right + wrong + wrong +
                  "\n, You got 3 right answers in these five problems\n"
                  "You begin to learn\nTry again ? Y/N \nyes\n" +
                  right + wrong + wrong + wrong + wrong +
                  "\n, You got 1 right answers in these five problems\n"
                  "Practice harder !!\nTry again ? Y/N \nn\n"
                  "Bye Bye !\n"
                  "Do You need a family tree or an account book program ??\n"
                  "Contact vokko@example.com or upload\n"
                  "vokko*.zip... newest: vokko361.zip !!!\n");

    std::vector<MemoryHost::PlayedNote> expectedNotes;
    // Three right and two wrong answers, the tune for another set, one right and four wrong, then
    // the farewell.
    for (const auto* tune :
         {&RightNotes, &RightNotes, &RightNotes, &WrongNotes, &WrongNotes, &AgainNotes, &RightNotes,
          &WrongNotes, &WrongNotes, &WrongNotes, &WrongNotes, &FarewellNotes}) {
        append(expectedNotes, *tune);
    }
    EXPECT_EQ(host.playedNotes(), expectedNotes);
    EXPECT_EQ(readFile("Anna"), recordBytes(7, "Anna")) << "no excellent result in this run";
}

// One excellent set played from a stored count. Empty languageKeys leaves the dialogue in Finnish,
// and expected is only the part of the transcript from the rating to the closing question.
struct BankCase {
    std::int16_t countBefore;
    const char* languageKeys;
    std::string expected;
};

TEST_F(DrillDialogueTest, EveryFifthExcellentResultBringsTheBankReport) {
    // The report depends on the count after the set: 4 becomes 5 and shows 1.00, 9 becomes 10 and
    // shows 2.00, while 5 becomes 6 and the question follows at once.
    const std::vector<BankCase> cases = {
        {4, "",
         "{4}OLET MESTARI...erinomaisia tuloksia on jo 5kappaletta!\n"
         "{12}\njokaisesta kiitettävästä tuloksesta on luvassa 20 pennin palkkio!\n"
         "SINULLA on jo hankittuna: 1.00 markkaa !\n\nyritätkö uudestaan? K/E ?\n"},
        {9, "e\r",
         "{4}VERY GOOD... You have already 10 EXCELLENT results !\n"
         "{12}\n Your SALDO is: 2.00 !!!\n\nTry again ? Y/N \n"},
        {5, "",
         "{4}OLET MESTARI...erinomaisia tuloksia on jo 6kappaletta!\n\n"
         "yritätkö uudestaan? K/E ?\n"},
    };
    for (const BankCase& bank : cases) {
        SCOPED_TRACE(bank.countBefore);
        // Has to exist before writeFile below, so that the prepared record lands in this case's
        // own directory.
        drill_test::ScratchDirectory scratch;
        ChildHost child;
        writeFile("Anna", recordBytes(bank.countBefore, "Anna"));
        if (*bank.languageKeys != '\0') child.keys(bank.languageKeys);
        child.keys("Anna\r").keys("3\r").rightSet(5).keys("n\r");
        std::string report;
        EXPECT_EQ(console::runProgram(
                      child, {&child}, [](console::Console& c) { mathdrill::runDrill(c); }, report),
                  0);
        // The problems need not be hidden here, since the expected part begins after the last of
        // them.
        const std::string text = drill_test::coloredTranscript(child);
        EXPECT_NE(text.find(bank.expected), std::string::npos) << text;
        EXPECT_EQ(readFile("Anna"), recordBytes(bank.countBefore + 1, "Anna"));
    }
}

struct AgainCase {
    const char* keys;
    int questions;  // how often the question is written before the answer is taken
    // Whether the accepted character starts a second set.
    bool anotherSet;
};

TEST_F(DrillDialogueTest, TryAgainTakesOneCharacterAndLeavesTheRest) {
    // The Finnish question takes the letters of both languages: n and e end the run, k and y start
    // another set. For "x\r" the x, the CR and the LF are refused in turn, so the queued "n" is
    // taken at the fourth asking.
    const std::vector<AgainCase> cases = {
        {"\r", 3, false},  // CR and LF are each refused, then "n" on a new line
        {"x\r", 4, false}, {"n\r", 1, false},  {"N\r", 1, false},
        {"e\r", 1, false}, {"E\r", 1, false},  {"k\r", 1, true},
        {"Y\r", 1, true},  {"yes\r", 1, true},  // "es" is dropped by the next set's first answer read
    };
    for (const AgainCase& again : cases) {
        SCOPED_TRACE(again.keys);
        drill_test::ScratchDirectory scratch;
        ChildHost child;
        // Two right answers earn no excellent result, so a count of 1 at the end can only come
        // from the second set.
        child.keys("Anna\r").keys("1\r").rightSet(2).keys(again.keys);
        if (again.anotherSet) {
            child.rightSet(5).keys("n\r");
        } else if (again.questions > 1) {
            // Needed only where every character of the first reply is refused; without it the
            // drill would run out of keys while still asking.
            child.keys("n\r");
        }
        std::string report;
        EXPECT_EQ(console::runProgram(
                      child, {&child}, [](console::Console& c) { mathdrill::runDrill(c); }, report),
                  0);
        const std::string text = child.transcriptText();
        const int sets = countOf(text, " OIKEAA VASTAUSTA");
        EXPECT_EQ(sets, again.anotherSet ? 2 : 1);
        // The second set closes with a question of its own, answered at once, so "yes" gives 1 + 1
        // = 2.
        EXPECT_EQ(countOf(text, "yritätkö uudestaan? K/E ?"), again.questions + (sets - 1));
        EXPECT_EQ(readFile("Anna"), recordBytes(again.anotherSet ? 1 : 0, "Anna"));
    }
}

TEST_F(DrillDialogueTest, UnusableNamesAreAskedAgainAndNothingIsTouched) {
    // The drill plays one folder down, so that "../Anna" would still land in the scratch folder.
    std::filesystem::create_directory("leikki");
    std::filesystem::current_path("leikki");
    std::filesystem::create_directory("kansio");
    // A record is 23 bytes long, so this file cannot be one. Its name must be refused and its
    // contents left as they were.
    const drill_test::Bytes words(6233, 0);
    writeFile("sanat", words);
    // The empty name only repeats the prompt, while the other four are refused with a message.
    // With the "e" that switches to English this makes six Finnish prompts and four refusals.
    host.keys("\r").keys("a/b\r").keys("..\r").keys("kansio\r").keys("sanat\r");
    host.keys("e\r").keys("../Anna\r").keys("Anna\r").keys("1\r").rightSet(0).keys("n\r");
    EXPECT_EQ(run(), 0);

    const std::string text = host.transcriptText();
    EXPECT_EQ(countOf(text, "anna NIMESI"), 6);
    EXPECT_EQ(countOf(text, "tällä nimellä ei voi pelata, keksi toinen nimi!"), 4);
    EXPECT_EQ(countOf(text, "type your name"), 2);
    EXPECT_EQ(countOf(text, "you can't use that name, please choose another one!"), 1);
    EXPECT_EQ(readFile("sanat"), words);
    EXPECT_TRUE(std::filesystem::is_empty("kansio"));
    // Refusing "a/b" must not leave its first part behind as a file or folder.
    EXPECT_FALSE(drill_test::exists("a"));
    EXPECT_FALSE(drill_test::exists("../Anna"));
    EXPECT_EQ(readFile("Anna"), recordBytes(0, "Anna"));
}

TEST_F(DrillDialogueTest, AFailedFileStepSaysWhichFileWhereAndWhy) {
    writeFile("Anna", drill_test::Bytes(22, 0x01));  // a byte short of a record
    // No level or answers follow, because the run has to end while the record is being read.
    host.keys("Anna\r");
    std::string report;
    std::string detail;
    EXPECT_EQ(console::runProgram(
                  host, {&host}, [](console::Console& c) { mathdrill::runDrill(c); }, report, &detail),
              100);
    // The number in the report is also the exit code; the place after "at" is not compared.
    EXPECT_TRUE(report.starts_with("Runtime error 100 at ")) << report;
    EXPECT_EQ(detail, "cannot read 'Anna' in " + std::filesystem::current_path().string() +
                          ": the file ends too soon");
}

TEST_F(DrillDialogueTest, BreakInTheMiddleOfASetKeepsTheExcellentSetBeforeIt) {
    writeFile("Anna", recordBytes(4, "Anna"));
    // The first set raises the count from 4 to 5, and the second stops after two of its five
    // answers.
    host.keys("Anna\r").keys("1\r").rightSet(5).keys("k\r").right().right();
    // Must be set before the run: the break then arrives when the drill waits for the third answer
    // and finds no key left.
    host.stopWhenKeysRunOut(console::StopRequest::Break);
    std::string report;
    EXPECT_EQ(console::runProgram(
                  host, {&host}, [](console::Console& c) { mathdrill::runDrill(c); }, report),
              console::ExitBreak);
    // The 5 can be in the file only if the result is saved when its set ends and not at the
    // farewell, which this run does not reach.
    EXPECT_EQ(readFile("Anna"), recordBytes(5, "Anna"));
}

}  // namespace
