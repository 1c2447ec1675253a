// The three programs on terminals of other kinds: a white default background, and a dumb
// terminal that cannot show the screen at all.
#include <gtest/gtest.h>

#include <string>

#include "tests/faults/fault_support.h"
#include "tests/mathdrill/pty_child.h"

namespace {

using faults::Directory;
using faults::programPath;
using faults::waitFor;
using harness::PtySession;
using namespace std::chrono_literals;

constexpr int Black = 0;
constexpr int LightGrey = 7;

harness::Options onWhite(const Directory& directory) {
    harness::Options options = faults::in(directory);
    options.defaultColors = harness::BlackOnWhite;
    return options;
}

// Every cell of the 80 × 25 screen is on black, and every character on it is in one of the
// console's colours: nothing shows the terminal's own white.
void expectDrawnOnBlack(const PtySession& session, const std::string& screenName) {
    SCOPED_TRACE(screenName);
    int wrong = 0;
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            const auto cell = session.cell(x, y);
            const bool ok = cell.background == Black &&
                            cell.shownBackground == harness::Rgb{0, 0, 0} &&
                            (cell.text == " " || (cell.foreground >= 0 && cell.foreground <= 15));
            if (!ok && ++wrong <= 3) {
                ADD_FAILURE() << "column " << x << ", row " << y << ": \"" << cell.text << "\" in "
                              << cell.foreground << " on " << cell.background << "\n"
                              << session.screenText();
            }
        }
    }
}

// The colour of the first character of the row that shows utf8.
int foregroundOf(const PtySession& session, const std::string& utf8) {
    const int row = drill_test::rowWith(session, utf8);
    if (row == 0) return -100;
    const std::string text = session.rowText(row);
    // Columns count characters, not bytes.
    int column = 1;
    for (std::size_t i = 0; i < text.find(utf8); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    }
    return session.cell(column, row).foreground;
}

void endWithCtrlC(PtySession& session) {
    session.type("\x03");
    EXPECT_EQ(session.waitExit(), 255) << session.standardError();
    faults::expectTerminalHandedBack(session);
}

TEST(WhiteTerminal, MathdrillDrawsEveryScreenOnBlack) {
    Directory directory;
    PtySession drill(programPath("mathdrill"), onWhite(directory));
    waitFor(drill, "anna NIMESI");
    expectDrawnOnBlack(drill, "name");
    EXPECT_EQ(foregroundOf(drill, "if you are english"), LightGrey);
    drill.type("Anna\r");
    waitFor(drill, "ja paina \"enter\"");
    expectDrawnOnBlack(drill, "level");
    drill.type("2\r");
    ASSERT_TRUE(drill_test::waitForProblem(drill));
    faults::answer(drill);
    waitFor(drill, "OIKEIN !!");
    expectDrawnOnBlack(drill, "a right answer and the balance");
    endWithCtrlC(drill);
}

TEST(WhiteTerminal, MathdrillFiDrawsEveryScreenOnBlack) {
    Directory directory;
    PtySession drill(programPath("mathdrill-fi"), onWhite(directory));
    waitFor(drill, "anna NIMESI");
    expectDrawnOnBlack(drill, "name");
    drill.type("Anna\r");
    ASSERT_TRUE(drill_test::waitForProblem(drill));
    expectDrawnOnBlack(drill, "a problem");
    endWithCtrlC(drill);
}

TEST(WhiteTerminal, WordguessDrawsEveryScreenOnBlack) {
    Directory directory;
    directory.write("sanat", faults::vocabularyFile({"KISSA"}));
    PtySession game(programPath("wordguess"), onWhite(directory));
    faults::waitForMainMenu(game);
    expectDrawnOnBlack(game, "main menu");
    EXPECT_EQ(foregroundOf(game, "HALUATKO:"), LightGrey);
    faults::typeAndCount(game, "P", "\"L\"= paluu alkuvalikkoon", 1);
    expectDrawnOnBlack(game, "play menu");
    game.type("A\r");
    waitFor(game, "merkkiä");
    expectDrawnOnBlack(game, "the game");
    endWithCtrlC(game);
}

// A dumb terminal prints escape sequences as text: the program says in both languages what
// it needs, and sends the terminal nothing.
TEST(DumbTerminal, EachProgramSaysWhatItNeedsAndEndsWithExitCode1) {
    for (const char* name : {"mathdrill", "mathdrill-fi", "wordguess"}) {
        SCOPED_TRACE(name);
        Directory directory;
        harness::Options options = faults::in(directory);
        options.args = {"TERM=dumb", programPath(name)};
        PtySession session("/usr/bin/env", options);
        EXPECT_EQ(session.waitExit(), 1);
        EXPECT_EQ(session.standardError(),
                  std::string(name) +
                      ": tarvitsee päätteen, joka näyttää värit ja siirtää kohdistinta\n" + name +
                      ": needs a terminal that can show colours and move the cursor\n");
        EXPECT_EQ(session.standardOutput(), "");
        EXPECT_EQ(session.rawOutput(), "");
        const termios modes = session.terminalModesAfterExit();
        EXPECT_TRUE(modes.c_lflag & ICANON);
        EXPECT_TRUE(modes.c_lflag & ECHO);
        EXPECT_TRUE(directory.snapshot().empty());
    }
}

// Only "dumb" is refused: a terminal of any other name gets the screen as before.
TEST(DumbTerminal, OtherTerminalNamesGetTheScreen) {
    for (const char* term : {"TERM=vt100", "TERM=linux", "TERM=dumbish"}) {
        SCOPED_TRACE(term);
        Directory directory;
        harness::Options options = faults::in(directory);
        options.args = {term, programPath("mathdrill")};
        PtySession drill("/usr/bin/env", options);
        waitFor(drill, "anna NIMESI");
        endWithCtrlC(drill);
    }
}

}  // namespace
