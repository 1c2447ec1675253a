// The whole program on the in-memory host: main menu, language switch, play menu, farewell.
#include "wordguess/menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/memory_host.h"
#include "tests/support/transcripts.h"
#include "tests/wordguess/dialogue_support.h"
#include "tests/wordguess/test_support.h"

namespace wordguess {
namespace {

using console::MemoryHost;
using test_support::writtenIn;
using testing::readFile;
using testing::runDialogue;
using testing::sanatFile;
using testing::typed;
using testing::writeFile;

// The transcript shows a clear as \f, and the \n after it leaves the top row blank. Typed keys are
// echoed right after a menu, which is why the tests append the key and a line end to these texts.
const std::string FinnishMenu =
    "\f\n"
    "HALUATKO: \n"
    "\"L\"-lisätä koneen sanavarastoa? \n"
    "\"P\"-pelata nykyisellä sanavarastolla?\n"
    "\"Q\"-lopettaa?\n"
    "\n"
    "\"E\"-do you rather play in english ?\n";
const std::string EnglishMenu =
    "\f\n"
    "Do You want to ?\n"
    "\"L\"-add words to the randomize-database ?\n"
    "\"P\"-play ?\n"
    "\"Q\"-quit ?\n";
const std::string FinnishFarewell =
    "\n"
    "Joko olet tutustunut TALKOORA-SUKUPUUOHJELMAAN sekä KASSIOLAAN ?\n"
    "ota yhteys:  555-0142 ...tai vokko@example.com\n"
    "tai imuroi tiedosto \"vokko*.zip\"... siitä ne löydät !\n"
    "uusin versio: vokko361.zip\n";
const std::string EnglishFarewell =
    "\n"
    "Bye Bye !\n"
    "Do You need a family tree or an account book program ??\n"
    "Contact vokko@example.com or upload\n"
    "vokko*.zip... newest: vokko361.zip !!!\n";
const std::string FinnishPlayMenu =
    "\n"
    "\"A\"-ARVOTAANKO SANA TIEDOSTOSTA\n"
    "VAIKO \"K\" KIRJOITAT ARVATTAVAN SANAN\n"
    "\"L\"= paluu alkuvalikkoon\n";
const std::string EnglishPlayMenu =
    "\n"
    "\"A\"-randomize the word to guess ?\n"
    "\"K\"-type the word for the others to guess ?\n"
    "\"L\"-back to the main menu ?\n";

// Each run begins with the Finnish menu, whatever language an earlier run chose. Runs within one
// test share the temporary directory, so a sanat written by one is found by the next.
class WordGuessProgram : public testing::InTemporaryDirectory {
protected:
    testing::DialogueRun run(MemoryHost& host) {
        return runDialogue(host, [](console::Console& console) { runWordGuess(console); });
    }
};

// Leaving is the main menu's default, not a matter of Q: x, 7 and the non-ASCII ä give the same
// farewell and exit code 0, and quit ends it by its first letter.
TEST_F(WordGuessProgram, EveryKeyButLPAndEEndsWithTheFarewell) {
    for (const std::string_view key : {"q", "Q", "x", "7", "ä", "quit"}) {
        SCOPED_TRACE(key);
        MemoryHost host(typed({key}));
        const auto result = run(host);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.transcript, FinnishMenu + std::string(key) + "\n" + FinnishFarewell);
        EXPECT_EQ(host.finalScreen().cursorTop, 5);
        EXPECT_EQ(host.finalScreen().cursorBottom, 7);
    }
    EXPECT_FALSE(std::filesystem::exists("sanat"));
}

// The empty line is echoed as a bare line end, then one more line is read and thrown away. Here
// that is L, which would open word entry if it were taken as a menu key; instead the farewell
// follows with no second menu.
TEST_F(WordGuessProgram, EnterAloneEndsTheProgramAfterDroppingOneMoreLine) {
    std::string keys(testing::Enter);  // appended: g++ 12 -O2 sees a false overlap in a +
    keys += typed({"L"});
    MemoryHost host(keys);
    const auto result = run(host);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.transcript, FinnishMenu + "\nL\n" + FinnishFarewell);
}

// Lpe counts as L, and its p and e are not kept for later menus: after loppu the main menu comes
// back in Finnish and takes q.
TEST_F(WordGuessProgram, OnlyTheFirstCharacterOfAMenuLineCounts) {
    MemoryHost host(typed({"Lpe", "loppu", "q"}));
    const auto result = run(host);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.transcript, FinnishMenu + "Lpe\n" +
                                     "anna lisättäviä sanoja,yksi kerrallaan: \n"
                                     "\"loppu\" lopettaa\n"
                                     "loppu\n" +
                                     FinnishMenu + "q\n" + FinnishFarewell);
    // The end word is itself stored, upper-cased, so a visit that adds nothing else still creates
    // a file with one word.
    EXPECT_EQ(readFile("sanat"), sanatFile({"LOPPU"}));
}

// E is no toggle: the second one is accepted although the English menu does not list it, and
// merely draws that menu again.
TEST_F(WordGuessProgram, ESwitchesToEnglishInLightRedForGood) {
    MemoryHost host(typed({"e", "E", "l", "loppu", "q"}));
    const auto result = run(host);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.transcript, FinnishMenu + "e\n" + EnglishMenu + "E\n" + EnglishMenu + "l\n" +
                                     "type words to add\ntype \"loppu\" to exit\nloppu\n" +
                                     EnglishMenu + "q\n" + EnglishFarewell);
    // Everything after the switch is light red, the farewell included.
    const std::string red = writtenIn(host, console::LightRed);
    EXPECT_TRUE(red.starts_with("Do You want to ?")) << red;
    EXPECT_TRUE(red.ends_with("vokko*.zip... newest: vokko361.zip !!!")) << red;
    // The last menu is still on the final screen because the farewell goes below it without a
    // clear. Its first line is in row 2, under the blank top row.
    EXPECT_EQ(host.finalScreen().rowText(2), "Do You want to ?");
    EXPECT_EQ(host.finalScreen().cell(1, 2).foreground, console::LightRed);
}

// Unlike the main menu, the play menu answers an unknown key such as x by showing itself again; L
// is the way back.
TEST_F(WordGuessProgram, ThePlayMenuIsYellowAndTakesItsKeysInEitherCase) {
    // k with an empty line is the game of the empty word; a without a file plays nothing.
    MemoryHost host(typed({"p", "x", "a", "k", "", "l", "q"}));
    const auto result = run(host);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.transcript,
              FinnishMenu + "p\n" + FinnishPlayMenu + "x\n" + FinnishPlayMenu + "a\n" +
                  "ei löydy sanatiedostoa...en voi arpoa sanoja!\n" + FinnishPlayMenu + "k\n" +
                  "joku pelaajista kirjoittakoon nyt ajattelemansa sanan\n" + "\n" +
                  "\fsalaisen sanan pituus on:0 merkkiä\n\n" + FinnishPlayMenu + "l\n" +
                  FinnishMenu + "q\n" + FinnishFarewell);
    EXPECT_FALSE(std::filesystem::exists("sanat"));  // the random pick creates nothing

    const std::string yellow = writtenIn(host, console::Yellow);
    // The play menu is drawn four times: on entering with p, then after x, a and k. writtenIn
    // leaves out line ends, so the rows run together. Equality also shows that neither the echoed
    // keys nor the messages between are yellow.
    std::string menus;
    for (int i = 0; i < 4; ++i) {
        menus +=
            "\"A\"-ARVOTAANKO SANA TIEDOSTOSTAVAIKO \"K\" KIRJOITAT ARVATTAVAN SANAN"
            "\"L\"= paluu alkuvalikkoon";
    }
    EXPECT_EQ(yellow, menus);
    // After the play menu everything is light grey, the farewell included.
    EXPECT_TRUE(writtenIn(host, console::LightGrey).ends_with("uusin versio: vokko361.zip"));
}

TEST_F(WordGuessProgram, ARandomPickReportsTheCountAndPlaysOneOfTheWords) {
    // All three words have five letters, so the length and the stars are the same whichever is
    // drawn, and the text before the reveal can be compared exactly. The guess 9 ends the game and
    // shows the word.
    writeFile("sanat", sanatFile({"KISSA", "KOIRA", "LOPPU"}));
    MemoryHost host(typed({"P", "A", "9", "L", "Q"}));
    const auto result = run(host);
    EXPECT_EQ(result.exitCode, 0);
    const std::string before = FinnishMenu + "P\n" + FinnishPlayMenu + "A\n" +
                               "SANAVARASTOSSA ON 3 SANAA\n\n" +
                               "salaisen sanan pituus on:5 merkkiä\n*****arvaa kirjain: \n9\n";
    // This has to be an ASSERT: substr throws if the transcript is shorter than before, and the
    // five bytes cut out are the word only if the text ahead of them matched.
    ASSERT_TRUE(result.transcript.starts_with(before)) << result.transcript;
    const std::string drawn = result.transcript.substr(before.size(), 5);
    EXPECT_TRUE(drawn == "KISSA" || drawn == "KOIRA" || drawn == "LOPPU") << drawn;
    EXPECT_EQ(result.transcript.substr(before.size() + 5),
              "\n" + FinnishPlayMenu + "L\n" + FinnishMenu + "Q\n" + FinnishFarewell);
}

TEST_F(WordGuessProgram, EveryStoredWordCanBeDrawn) {
    writeFile("sanat", sanatFile({"A", "B", "C"}));
    Session session;
    std::set<std::string> drawn;
    MemoryHost host;
    console::Console console(host, {&host});
    // The loop stops once all three words have been seen. With an even draw, a given word is
    // missed 200 times running with a chance of (2/3)^200, about 10^-35, so a failure points to a
    // word that cannot be reached.
    for (int i = 0; i < 200 && drawn.size() < 3; ++i) {
        ASSERT_TRUE(pickRandomWord(console, session));
        drawn.insert(session.secretWord);
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"A", "B", "C"}));
}

// A file of zero bytes is treated like a valid one without words: the count 0 is shown, then the
// refusal. A damaged file is refused before a count appears. In both languages the play menu
// returns and the file keeps its bytes.
TEST_F(WordGuessProgram, ARandomPickFromAFileWithoutWordsPlaysNoGame) {
    struct Case {
        std::string_view name;
        std::string bytes;
        std::string finnish;
        std::string english;
    };
    std::string damaged = sanatFile({"KISSA"});
    damaged[6231] = static_cast<char>(250);
    const Case cases[] = {
        {"empty file", "",
         "SANAVARASTOSSA ON 0 SANAA\n\nsanatiedostossa ei ole yhtään sanaa...en voi arpoa sanoja!\n",
         "There are 0 words to guess\n\nthere are no words in the word file... unable to "
         "randomize!\n"},
        {"no words", sanatFile({}),
         "SANAVARASTOSSA ON 0 SANAA\n\nsanatiedostossa ei ole yhtään sanaa...en voi arpoa sanoja!\n",
         "There are 0 words to guess\n\nthere are no words in the word file... unable to "
         "randomize!\n"},
        {"damaged", damaged, "sanatiedosto on rikki...en voi käyttää sitä!\n",
         "the word file is broken... unable to use it!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("sanat", c.bytes);
        MemoryHost finnish(typed({"p", "a", "l", "q"}));
        EXPECT_EQ(run(finnish).transcript, FinnishMenu + "p\n" + FinnishPlayMenu + "a\n" +
                                               c.finnish + FinnishPlayMenu + "l\n" + FinnishMenu +
                                               "q\n" + FinnishFarewell);
        MemoryHost english(typed({"e", "p", "a", "l", "q"}));
        EXPECT_EQ(run(english).transcript,
                  FinnishMenu + "e\n" + EnglishMenu + "p\n" + EnglishPlayMenu + "a\n" + c.english +
                      EnglishPlayMenu + "l\n" + EnglishMenu + "q\n" + EnglishFarewell);
        EXPECT_EQ(readFile("sanat"), c.bytes);
    }
}

// Upper-casing covers Ä and Ö, and the length counts characters: Hyvää yötä is 10, space included,
// though it takes 14 bytes in UTF-8. The transcript keeps the typed line; the \f before the length
// is what takes it off the screen.
TEST_F(WordGuessProgram, ATypedSecretWordIsNormalisedAndHiddenByAClearScreen) {
    MemoryHost host(typed({"p", "K", "Hyvää yötä", "9", "l", "q"}));
    const auto result = run(host);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.transcript,
              FinnishMenu + "p\n" + FinnishPlayMenu + "K\n" +
                  "joku pelaajista kirjoittakoon nyt ajattelemansa sanan\nHyvää yötä\n"
                  "\fsalaisen sanan pituus on:10 merkkiä\n**********arvaa kirjain: \n9\n"
                  "HYVÄÄ YÖTÄ\n" +
                  FinnishPlayMenu + "l\n" + FinnishMenu + "q\n" + FinnishFarewell);
}

// With LOPPU as the one stored word the draw is certain. The guess p fills two places, so l, o, p
// and u finish the game, and the next l is a menu key again.
TEST_F(WordGuessProgram, WordsAddedInARunCanBeDrawnInTheSameRun) {
    MemoryHost host(typed({"l", "loppu", "p", "a", "l", "o", "p", "u", "l", "q"}));
    const auto result = run(host);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.transcript.find("SANAVARASTOSSA ON 1 SANAA\n\nsalaisen sanan pituus on:5 "
                                     "merkkiä\n*****arvaa kirjain: \nl\nL****\n"),
              std::string::npos)
        << result.transcript;
    EXPECT_NE(result.transcript.find("u\nLOPPU\n\n"), std::string::npos);
}

}  // namespace
}  // namespace wordguess
