// The real wordguess in a pseudo-terminal: the screen read back through libvterm, and `sanat`.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "tests/support/transcripts.h"
#include "tests/wordguess/test_support.h"

namespace wordguess {
namespace {

using harness::PtySession;
using test_support::countOf;
using testing::readFile;
using testing::sanatFile;
using testing::writeFile;

constexpr int LightGrey = 7;
constexpr int Yellow = 14;

// Every run started in one test gets the same directory, so a later run finds the sanat that an
// earlier one left.
class WordGuessOnATerminal : public testing::InTemporaryDirectory {
protected:
    std::unique_ptr<PtySession> start() {
        harness::Options options;
        options.workingDirectory = directory().string();
        return std::make_unique<PtySession>(test_support::programPath("wordguess"), options);
    }
};

// The row that shows exactly `text`, or 0.
int rowShowing(const PtySession& session, std::string_view text) {
    // Rows count from 1, which leaves 0 free for "not found". The whole row has to match, and the
    // topmost match wins.
    for (int y = 1; y <= session.rows(); ++y) {
        if (session.rowText(y) == text) return y;
    }
    return 0;
}

// Types a line and waits until the screen shows `expected` times the text `marker`.
void typeLineAndWait(PtySession& session, std::string_view line, std::string_view marker,
                     int expected) {
    session.type(std::string(line) + "\r");
    // The count covers everything on the screen at that moment, older prompts included, so callers
    // raise `expected` by one for each further line they type. The ASSERT macros need a function
    // that returns void, hence no result here.
    ASSERT_TRUE(session.waitUntil([&] {
        return countOf(session.screenText(), marker) == expected;
    })) << "after "
        << line << ":\n"
        << session.screenText();
}

void waitForMainMenu(PtySession& session) {
    // Both ends are checked: the menu has to start the screen and its last question has to end it.
    // A half-drawn menu, or one with other text below it, keeps the wait going.
    ASSERT_TRUE(session.waitUntil([&] {
        const std::string screen = session.screenText();
        return screen.starts_with("\nHALUATKO:") && screen.ends_with("english ?");
    })) << session.screenText();
}

// Guesses each character and waits for the mask that it should leave.
void guessUntilSolved(PtySession& session,
                      const std::vector<std::pair<std::string, std::string>>& guessesAndMasks) {
    // Each mask in a list differs from the one before, so a row left from the last guess cannot
    // end the wait early, and no guess is typed before the previous one has been answered.
    for (const auto& [guess, mask] : guessesAndMasks) {
        session.type(guess + "\r");
        const std::string& wanted = mask;
        ASSERT_TRUE(session.waitUntil([&] { return rowShowing(session, wanted) != 0; }))
            << "after " << guess << ":\n"
            << session.screenText();
    }
}

TEST_F(WordGuessOnATerminal, AFirstVisitToWordEntryCreatesSanatByteForByte) {
    auto session = start();
    waitForMainMenu(*session);
    typeLineAndWait(*session, "L", "\"loppu\" lopettaa", 1);
    typeLineAndWait(*session, "kissa", "\"loppu\" lopettaa", 2);
    typeLineAndWait(*session, "Koira", "\"loppu\" lopettaa", 3);
    // "loppu" ends word entry, so the wait is for the main menu and not for another prompt.
    session->type("loppu\r");
    waitForMainMenu(*session);
    session->type("q\r");
    ASSERT_EQ(session->waitExit(), 0) << session->standardError();
    EXPECT_EQ(session->standardOutput(), "");
    EXPECT_EQ(session->standardError(), "");
    EXPECT_EQ(session->rowText(13), "uusin versio: vokko361.zip");

    // Words are stored in capitals whatever their typed case, and the closing "loppu" is itself
    // stored as the last word.
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "KOIRA", "LOPPU"}));
}

TEST_F(WordGuessOnATerminal, ARandomWordIsDrawnAndWonByGuessingItsLetters) {
    writeFile("sanat", sanatFile({"KISSA", "HEVONEN", "KOIRANPENTU"}));
    // The three words differ in length, so the length on the screen tells which one was drawn. The
    // keys are text because they are searched for there. One guess opens every place of its
    // letter: "n" turns HEVO*E* into HEVONEN.
    const std::map<std::string, std::vector<std::pair<std::string, std::string>>> games = {
        {"5", {{"k", "K****"}, {"i", "KI***"}, {"s", "KISS*"}, {"a", "KISSA"}}},
        {"7",
         {{"h", "H******"},
          {"E", "HE***E*"},
          {"v", "HEV**E*"},
          {"o", "HEVO*E*"},
          {"n", "HEVONEN"}}},
        {"11",
         {{"k", "K**********"},
          {"o", "KO*********"},
          {"i", "KOI********"},
          {"r", "KOIR*******"},
          {"a", "KOIRA******"},
          {"n", "KOIRAN**N**"},
          {"p", "KOIRANP*N**"},
          {"e", "KOIRANPEN**"},
          {"t", "KOIRANPENT*"},
          {"u", "KOIRANPENTU"}}},
    };

    auto session = start();
    waitForMainMenu(*session);
    typeLineAndWait(*session, "P", "\"L\"= paluu alkuvalikkoon", 1);
    const int menuRow = rowShowing(*session, "\"A\"-ARVOTAANKO SANA TIEDOSTOSTA");
    ASSERT_NE(menuRow, 0);
    // The column comes first and the row second, both counted from 1.
    EXPECT_EQ(session->cell(1, menuRow).foreground, Yellow);
    EXPECT_EQ(session->cell(10, menuRow + 2).foreground, Yellow);

    session->type("A\r");
    ASSERT_TRUE(session->waitForText("merkkiä"));
    ASSERT_NE(rowShowing(*session, "SANAVARASTOSSA ON 3 SANAA"), 0);
    std::string length;
    // The draw is random, so the test reads the length from the screen and picks the matching
    // guesses. If none matches, `length` stays empty and the ASSERT below stops the test before
    // stoul and at() would throw.
    for (const auto& [digits, guesses] : games) {
        if (session->screenText().find("pituus on:" + digits + " merkkiä") != std::string::npos) {
            length = digits;
        }
    }
    ASSERT_FALSE(length.empty()) << session->screenText();
    // For length 5 this looks for "*****arvaa kirjain:", the mask and the prompt on one row.
    const int starsRow =
        rowShowing(*session, std::string(std::stoul(length), '*') + "arvaa kirjain:");
    ASSERT_NE(starsRow, 0);
    EXPECT_EQ(session->cell(1, starsRow).foreground, LightGrey);

    const auto& guesses = games.at(length);
    guessUntilSolved(*session, guesses);
    // The solved word, an empty line, and the play menu again.
    ASSERT_TRUE(session->waitUntil([&] {
        // Without the check against 0, a word not yet shown would make the test look at row 3.
        const int solved = rowShowing(*session, guesses.back().second);
        return solved != 0 && session->rowText(solved + 3) == "\"A\"-ARVOTAANKO SANA TIEDOSTOSTA";
    })) << session->screenText();

    session->type("L\r");
    waitForMainMenu(*session);
    session->type("Q\r");
    EXPECT_EQ(session->waitExit(), 0) << session->standardError();
}

TEST_F(WordGuessOnATerminal, ATypedSecretWordIsPlayedOnAClearedScreen) {
    auto session = start();
    waitForMainMenu(*session);
    typeLineAndWait(*session, "p", "\"L\"= paluu alkuvalikkoon", 1);
    typeLineAndWait(*session, "k", "joku pelaajista kirjoittakoon nyt ajattelemansa sanan", 1);
    // The phrase has 10 characters but 14 bytes in UTF-8, since ä and ö take two each. The 10
    // expected below therefore counts characters, and the space is one of them, hidden behind a
    // star like the letters.
    session->type("Hyvää yötä\r");
    ASSERT_TRUE(session->waitForText("arvaa kirjain:"));
    EXPECT_EQ(session->rowText(1), "salaisen sanan pituus on:10 merkkiä");
    EXPECT_EQ(session->rowText(2), "**********arvaa kirjain:");
    EXPECT_EQ(session->rowText(3), "");
    // The guess is typed at the start of the empty row below the prompt.
    EXPECT_TRUE(session->waitForCursor(1, 3));
    // The secret was typed in plain sight, so nothing of it may remain for the player who guesses.
    EXPECT_EQ(session->screenText().find("Hyvää"), std::string::npos);

    // Small and capital letters count alike beyond ASCII too: "ä" opens places 4, 5 and 10, and
    // "Ö" place 8. The space has to be guessed like a letter.
    guessUntilSolved(*session, {{"h", "H*********"},
                                {"y", "HY****Y***"},
                                {"v", "HYV***Y***"},
                                {"ä", "HYVÄÄ*Y**Ä"},
                                {" ", "HYVÄÄ Y**Ä"},
                                {"Ö", "HYVÄÄ YÖ*Ä"},
                                {"t", "HYVÄÄ YÖTÄ"}});
    ASSERT_TRUE(session->waitForText("\"L\"= paluu alkuvalikkoon"));
    session->type("l\r");
    waitForMainMenu(*session);
    session->type("q\r");
    EXPECT_EQ(session->waitExit(), 0) << session->standardError();
}

TEST_F(WordGuessOnATerminal, StoppingDuringWordEntryKeepsTheWordsTyped) {
    struct Case {
        std::string_view name;
        std::function<void(PtySession&)> stop;
        int exitCode;
    };
    // Ctrl-C arrives as a typed byte and has its own exit code. The other two follow the shell's
    // convention of 128 plus the signal number: 128 + 15 for SIGTERM, 128 + 1 for a hang-up.
    const Case cases[] = {
        {"Ctrl-C", [](PtySession& session) { session.type("\x03"); }, 255},
        {"SIGTERM", [](PtySession& session) { session.signal(SIGTERM); }, 143},
        {"hang-up", [](PtySession& session) { session.hangUp(); }, 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins without a word file. Removing one that does not exist is no error, so
        // the first round passes here too.
        std::filesystem::remove("sanat");

        // A first visit keeps each word it accepted; the half-typed line is not a word.
        auto first = start();
        waitForMainMenu(*first);
        typeLineAndWait(*first, "L", "\"loppu\" lopettaa", 1);
        typeLineAndWait(*first, "kissa", "\"loppu\" lopettaa", 2);
        typeLineAndWait(*first, "koira", "\"loppu\" lopettaa", 3);
        first->type("hevo");
        // Seeing the letters on the screen proves that the program has read them before it is
        // stopped.
        ASSERT_TRUE(first->waitForText("hevo"));
        c.stop(*first);
        EXPECT_EQ(first->waitExit(), c.exitCode) << first->standardError();
        // No LOPPU here, unlike after a normal end, because the closing word was never typed.
        EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "KOIRA"}));

        // The next run draws from those words, and its word entry goes on behind them.
        auto next = start();
        waitForMainMenu(*next);
        typeLineAndWait(*next, "P", "\"L\"= paluu alkuvalikkoon", 1);
        typeLineAndWait(*next, "A", "SANAVARASTOSSA ON 2 SANAA", 1);
        // This stop comes during a game, not during word entry, and must give the same exit code.
        c.stop(*next);
        EXPECT_EQ(next->waitExit(), c.exitCode) << next->standardError();

        auto last = start();
        waitForMainMenu(*last);
        typeLineAndWait(*last, "L", "\"loppu\" lopettaa", 1);
        // The prompt returns after "kissa", yet the file below holds KISSA once: a word already
        // stored is not added again. HEVONEN goes behind the old words.
        typeLineAndWait(*last, "kissa", "\"loppu\" lopettaa", 2);
        typeLineAndWait(*last, "hevonen", "\"loppu\" lopettaa", 3);
        c.stop(*last);
        EXPECT_EQ(last->waitExit(), c.exitCode) << last->standardError();
        EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "KOIRA", "HEVONEN"}));
    }
}

}  // namespace
}  // namespace wordguess
