// The three programs on terminals of other kinds: a white default background, names close
// to "dumb" that still get the screen, types whose description lacks background
// colour erase or colour, NO_COLOR, a Latin-1 locale and a window of 24 rows; and the cursor
// where the next typed character goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/terminal_description.h"
#include "tests/faults/fault_support.h"
#include "tests/mathdrill/pty_child.h"

namespace {

using faults::Directory;
using faults::programPath;
using faults::waitFor;
using harness::PtySession;
using namespace std::chrono_literals;

constexpr int Black = 0;
constexpr int Brown = 6;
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

// A program started under another TERM (the harness sets xterm-256color), on a white
// terminal so that a cell left in the terminal's own colours shows.
PtySession startAs(const std::string& term, const std::string& program,
                   const Directory& directory, std::vector<std::string> environment = {}) {
    harness::Options options = onWhite(directory);
    options.args = {"TERM=" + term, programPath(program)};
    options.environment = std::move(environment);
    return PtySession("/usr/bin/env", options);
}

// Every cell in the terminal's own colours: no colour was sent.
void expectNoColour(const PtySession& session, const std::string& screenName) {
    SCOPED_TRACE(screenName);
    int wrong = 0;
    for (int y = 1; y <= session.rows(); ++y) {
        for (int x = 1; x <= 80; ++x) {
            const auto cell = session.cell(x, y);
            const bool ok = cell.foreground == harness::DefaultColor &&
                            cell.background == harness::DefaultColor && !cell.bold;
            if (!ok && ++wrong <= 3) {
                ADD_FAILURE() << "column " << x << ", row " << y << ": \"" << cell.text << "\" in "
                              << cell.foreground << " on " << cell.background << "\n"
                              << session.screenText();
            }
        }
    }
}

// The cursor where the next typed character appears: right after text, on its row or, for
// a prompt written as a whole line, at the start of the next one.
void expectFocusAfter(PtySession& session, const std::string& text) {
    const bool there = session.waitUntil([&] {
        const auto cursor = session.cursor();
        const std::string row = session.rowText(cursor.y) + std::string(80, ' ');
        std::size_t before = 0;  // bytes of the row left of the cursor
        for (int column = 1; column < cursor.x && before < row.size(); ++column) {
            do ++before;
            while (before < row.size() && (static_cast<unsigned char>(row[before]) & 0xC0) == 0x80);
        }
        const std::string left = row.substr(0, before);
        if (left.ends_with(text) || left.ends_with(text + " ")) return true;
        return cursor.x == 1 && cursor.y > 1 && session.rowText(cursor.y - 1).ends_with(text);
    });
    EXPECT_TRUE(there) << "the cursor after \"" << text << "\": at " << session.cursor().x << ","
                       << session.cursor().y << "\n"
                       << session.screenText();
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

// Only "dumb" gets plain lines (tests/terminal/plain_programs_test.cpp): a terminal of any
// other name gets the screen as before.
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

// What each type's description gives, as the terminfo entries of ncurses-base have it, and
// the cursor's colour where the terminal is known to take it all the same.
TEST(TerminalDescription, EachTypeGetsWhatItsDescriptionHas) {
    using console::Multiplexer;
    struct Case {
        const char* type;
        bool noColor;
        int colors;
        bool backgroundColorErase, eraseCharacters, cursorShape, cursorVisibility;
        std::string cursorColor;  // and the sequence that gives the terminal's own back
        std::string cursorColorReset;
        Multiplexer multiplexer = Multiplexer::None;
    };
    const std::string light = "\x1b]12;#e5e5e5\x07";
    const std::string own = "\x1b]112\x07";
    const Case cases[] = {
        {"xterm-256color", false, 256, true, true, true, true, light, own},
        {"screen", false, 8, false, false, false, true, "", ""},
        // Inside tmux, which takes the colour itself; inside GNU screen, passed through it.
        {"screen", false, 8, false, false, false, true, light, own, Multiplexer::Tmux},
        {"screen-256color", false, 256, false, false, false, true, "\x1bP" + light + "\x1b\\",
         "\x1bP" + own + "\x1b\\", Multiplexer::GnuScreen},
        // rxvt-unicode's has no Cs, and it cannot be given its own colour back.
        {"rxvt-unicode-256color", false, 256, true, true, false, true, "\x1b]12;#808080\x07",
         ""},
        {"xterm-mono", false, 0, false, false, false, false, "", ""},
        {"vt100", false, 0, false, false, false, false, "", ""},
        {"vt220", false, 0, false, true, false, true, "", ""},
        {"linux", false, 8, true, true, false, true, "", ""},
        // NO_COLOR: only colour off.
        {"xterm-256color", true, 0, true, true, true, true, light, own},
        // No description: the defaults, but nothing that could print as text.
        {"no-such-terminal-type", false, 256, true, true, true, true, "", ""},
        {"", false, 256, true, true, true, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.noColor ? " NO_COLOR" : ""));
        const console::TerminalTraits traits = console::describeTerminal(
            c.type, c.noColor, console::Charset::Latin1, c.multiplexer);
        EXPECT_EQ(traits.charset, console::Charset::Latin1);
        EXPECT_EQ(traits.colors, c.colors);
        EXPECT_EQ(traits.backgroundColorErase, c.backgroundColorErase);
        EXPECT_EQ(traits.eraseCharacters, c.eraseCharacters);
        EXPECT_EQ(traits.cursorShape, c.cursorShape);
        EXPECT_EQ(traits.cursorVisibility, c.cursorVisibility);
        EXPECT_EQ(traits.cursorColor, c.cursorColor);
        EXPECT_EQ(traits.cursorColorReset, c.cursorColorReset);
    }
}

// GNU screen fills erased cells with the terminal's own background: the black area is
// written as blanks, and the bright colours, which it lacks, are the normal ones in bold.
TEST(TerminalKinds, WithoutBackgroundColourEraseEveryCellIsBlackFromTheFirstDraw) {
    Directory directory;
    PtySession drill = startAs("screen", "mathdrill", directory);
    waitFor(drill, "anna NIMESI");
    expectDrawnOnBlack(drill, "name");
    drill.type("Anna\r");
    waitFor(drill, "ja paina \"enter\"");
    expectDrawnOnBlack(drill, "level");
    const int row = drill_test::rowWith(drill, "ja paina \"enter\"");
    EXPECT_EQ(drill.cell(1, row).foreground, Brown) << "yellow as bold brown";
    EXPECT_TRUE(drill.cell(1, row).bold);
    const std::string sent = drill.rawOutput();
    EXPECT_EQ(sent.find("\x1b[80X"), std::string::npos) << "screen has no erase characters";
    for (const char* bright : {"\x1b[9", ";9"}) EXPECT_EQ(sent.find(bright), std::string::npos);
    EXPECT_EQ(sent.find(" q"), std::string::npos) << "no cursor shape in its description";
    endWithCtrlC(drill);
}

TEST(TerminalKinds, TypesWithoutColourAndNoColorGetTheTerminalsOwnColours) {
    struct Case {
        const char* term;
        std::vector<std::string> environment;
    };
    const Case cases[] = {{"xterm-mono", {}}, {"vt100", {}}, {"xterm-256color", {"NO_COLOR=1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + (c.environment.empty() ? "" : " NO_COLOR=1"));
        Directory directory;
        PtySession drill = startAs(c.term, "mathdrill-fi", directory, c.environment);
        waitFor(drill, "anna NIMESI");
        expectNoColour(drill, "name");
        EXPECT_EQ(drill.cell(1, 1).shownBackground, (harness::Rgb{255, 255, 255}));
        drill.type("Anna\r");
        faults::answer(drill, false);
        waitFor(drill, "VÄÄRIN");
        ASSERT_TRUE(drill_test::waitForProblem(drill));
        expectNoColour(drill, "a wrong answer and the balance");
        EXPECT_EQ(drill_test::balanceBox(drill), "0.00 MARKKAA !");
        const std::string sent = drill.rawOutput();
        const bool noColor = !c.environment.empty();
        // Everything else as before: NO_COLOR keeps the hidden cursor and its colour.
        EXPECT_EQ(sent.find("\x1b[?25l") != std::string::npos, noColor);
        EXPECT_EQ(sent.find("\x1b]") != std::string::npos, noColor);
        endWithCtrlC(drill);
    }
}

TEST(TerminalKinds, ALatin1LocaleGetsLatin1TextAndEcho) {
    const char* const variables[] = {"LC_ALL=fi_FI.ISO-8859-1", "LC_CTYPE=fi_FI.ISO-8859-15",
                                     "LANG=fi_FI.ISO-8859-1"};
    for (const char* variable : variables) {
        SCOPED_TRACE(variable);
        Directory directory;
        harness::Options options = faults::in(directory);
        options.environment = {variable};
        options.latin1 = true;
        PtySession drill(programPath("mathdrill-fi"), options);
        waitFor(drill, "anna NIMESI");
        drill.type("\xC4ij\xE4\r");  // Äijä, as a Latin-1 keyboard sends it
        ASSERT_TRUE(drill_test::waitForProblem(drill));
        EXPECT_NE(drill.screenText().find("Äijä"), std::string::npos) << drill.screenText();
        if (variable != variables[0]) {
            EXPECT_EQ(drill.rawOutput().find('\xC3'), std::string::npos);
            endWithCtrlC(drill);
            continue;
        }
        for (int problem = 1; problem <= 5; ++problem) faults::answer(drill, problem != 1);
        waitFor(drill, "VIELÄKÖ JATKAT? K/E ?");
        const std::string sent = drill.rawOutput();
        EXPECT_NE(sent.find("VIEL\xC4K\xD6"), std::string::npos);
        EXPECT_EQ(sent.find('\xC3'), std::string::npos) << "no UTF-8 of Ä, ä, Ö or ö";
        drill.type("e\r");
        EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    }
}

// The light cursor colour while the program runs, the terminal's own at every end and stop;
// none where the description has no such sequence.
TEST(TerminalKinds, TheCursorIsLightWhileTheProgramRunsAndGivenBackAfter) {
    const std::string light = "\x1b]12;#e5e5e5\x07";
    const std::string own = "\x1b]112\x07";
    Directory directory;
    harness::Options options = faults::in(directory);
    options.jobControl = true;
    PtySession drill(programPath("mathdrill"), options);
    waitFor(drill, "anna NIMESI");
    EXPECT_NE(drill.rawOutput().find(light), std::string::npos);
    std::size_t seen = drill.rawOutput().size();
    drill.type("\x1a");
    // The bytes written before the stop may still be on their way to the harness.
    EXPECT_TRUE(drill.waitUntil([&] {
        return drill.isStopped() && drill.rawOutput().find(own, seen) != std::string::npos;
    })) << "given back at a stop";
    ASSERT_TRUE(drill.waitUntil([&] { return drill.isStopped(); }));
    seen = drill.rawOutput().size();
    drill.signal(SIGCONT);
    ASSERT_TRUE(drill.waitUntil([&] { return drill.rawOutput().find(light, seen) != std::string::npos; }));
    seen = drill.rawOutput().size();
    endWithCtrlC(drill);
    EXPECT_NE(drill.rawOutput().find(own, seen), std::string::npos) << "given back at the end";

    PtySession old = startAs("vt100", "mathdrill", directory);
    waitFor(old, "anna NIMESI");
    endWithCtrlC(old);
    EXPECT_EQ(old.rawOutput().find("\x1b]"), std::string::npos);
}

// At every wait for input, the cursor is where the next typed character appears, hidden
// (mathdrill-fi) or not: braille displays and screen readers follow it. waitForProblem
// checks it behind each problem's "=? ", which comes after the balance box is drawn.
TEST(Cursor, StandsWhereTheNextTypedCharacterGoesAtEveryPrompt) {
    for (const char* name : {"mathdrill", "mathdrill-fi"}) {
        SCOPED_TRACE(name);
        const bool finnish = std::string(name) == "mathdrill-fi";
        Directory directory;
        PtySession drill(programPath(name), faults::in(directory));
        expectFocusAfter(drill, "anna NIMESI");
        drill.type("An");
        expectFocusAfter(drill, "An");
        drill.type("\x7f");
        expectFocusAfter(drill, "A");
        drill.type("nna\r");
        if (!finnish) {
            expectFocusAfter(drill, "ja paina \"enter\"");
            drill.type("1\r");
        }
        for (int problem = 1; problem <= 5; ++problem) {
            ASSERT_TRUE(drill_test::waitForProblem(drill));
            EXPECT_EQ(drill.cursor().visible, !finnish);
            drill.type("1");
            expectFocusAfter(drill, "=? 1");
            drill.type("\r");
            faults::waitUntil(drill, [&] { return drill.cursor().x == 1; }, "the answer taken");
        }
        expectFocusAfter(drill, finnish ? "VIELÄKÖ JATKAT? K/E ?" : "yritätkö uudestaan? K/E ?");
        drill.type("e\r");
        EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    }

    Directory directory;
    directory.write("sanat", faults::vocabularyFile({"KISSA"}));
    PtySession game(programPath("wordguess"), faults::in(directory));
    faults::waitForMainMenu(game);
    expectFocusAfter(game, "english ?");
    game.type("L\r");
    expectFocusAfter(game, "\"loppu\" lopettaa");
    game.type("KOIRA\r");
    expectFocusAfter(game, "\"loppu\" lopettaa");
    game.type("loppu\r");
    faults::waitForMainMenu(game);
    faults::typeAndCount(game, "P", "\"L\"= paluu alkuvalikkoon", 1);
    expectFocusAfter(game, "\"L\"= paluu alkuvalikkoon");
    game.type("K\r");
    expectFocusAfter(game, "joku pelaajista kirjoittakoon nyt ajattelemansa sanan");
    game.type("SUO\r");
    expectFocusAfter(game, "arvaa kirjain:");
    game.type("S");
    expectFocusAfter(game, "S");
    EXPECT_EQ(game.cursor().x, 2);
    endWithCtrlC(game);
}

// Speech that follows output read the balance after every answer: the box is redrawn after
// every problem, but what did not change is not sent.
TEST(BalanceBox, ReachesTheTerminalOnlyWhenItsValueChanges) {
    Directory directory;
    PtySession drill(programPath("mathdrill"), faults::in(directory));
    waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    waitFor(drill, "ja paina \"enter\"");
    drill.type("1\r");
    faults::answer(drill, false);
    ASSERT_TRUE(drill_test::waitForProblem(drill));
    const std::string box = drill_test::balanceBox(drill);
    ASSERT_EQ(box.substr(0, 4), "0.00");
    for (const bool right : {false, true}) {
        const std::size_t seen = drill.rawOutput().size();
        faults::answer(drill, right);
        ASSERT_TRUE(drill_test::waitForProblem(drill));
        const std::string sent = drill.rawOutput().substr(seen);
        EXPECT_EQ(sent.find("0.00"), std::string::npos) << (right ? "right" : "wrong");
        EXPECT_EQ(sent.find(box.substr(4)), std::string::npos);
        EXPECT_EQ(drill_test::balanceBox(drill), box);
        RecordProperty(right ? "bytesAfterARightAnswer" : "bytesAfterAWrongAnswer",
                       static_cast<int>(sent.size()));
    }
    endWithCtrlC(drill);
}

harness::Options rows24(const Directory& directory) {
    harness::Options options = faults::in(directory);
    options.rows = 24;
    return options;
}

// A drill's run on 24 rows; the cursor never leaves them. The lowest row it stood on.
int playSetsOn24Rows(PtySession& drill, bool finnish, int sets) {
    int lowest = 0;
    waitFor(drill, "anna NIMESI");
    EXPECT_EQ(drill.screenText().find("Please make"), std::string::npos);
    drill.type("Anna\r");
    for (int set = 1; set <= sets; ++set) {
        if (!finnish && set == 1) {
            waitFor(drill, "ja paina \"enter\"");
            drill.type("2\r");
        }
        for (int problem = 1; problem <= 5; ++problem) {
            faults::answer(drill, problem != 2);
            EXPECT_LE(drill.cursor().y, 24);
            lowest = std::max(lowest, drill.cursor().y);
        }
        expectFocusAfter(drill, finnish ? "VIELÄKÖ JATKAT? K/E ?" : "yritätkö uudestaan? K/E ?");
        lowest = std::max(lowest, drill.cursor().y);
        drill.type(set < sets ? "k\r" : "e\r");
    }
    return lowest;
}

TEST(Window80x24, EachProgramPlaysAWholeRunAndTheScreenScrollsAtRow24) {
    {
        Directory directory;
        PtySession drill(programPath("mathdrill"), rows24(directory));
        EXPECT_EQ(playSetsOn24Rows(drill, false, 2), 24);
        EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
        EXPECT_EQ(directory.read("Anna"), faults::playerRecord(2, "Anna"));
        EXPECT_EQ(drill.rows(), 24);
        EXPECT_TRUE(drill.cursor().visible);
        // Two sets and the farewell are more than 24 rows: the first lines have scrolled off.
        EXPECT_EQ(drill.screenText().find("ja paina \"enter\""), std::string::npos)
            << drill.screenText();
    }
    {
        Directory directory;
        PtySession drill(programPath("mathdrill-fi"), rows24(directory));
        playSetsOn24Rows(drill, true, 1);
        waitFor(drill, "HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?");
        EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
        EXPECT_EQ(directory.read("Anna"), faults::playerRecord(1, "Anna"));
    }
    Directory directory;
    directory.write("sanat", faults::vocabularyFile({"KISSA"}));
    PtySession game(programPath("wordguess"), rows24(directory));
    faults::waitForMainMenu(game);
    faults::typeAndCount(game, "P", "\"L\"= paluu alkuvalikkoon", 1);
    game.type("A\r");
    waitFor(game, "merkkiä");
    for (const char* letter : {"K\r", "I\r", "S\r", "A\r"}) game.type(letter);
    waitFor(game, "KISSA");
    endWithCtrlC(game);
}

TEST(Window80x24, ASmallerWindowIsAskedToGrowAndCtrlCLeavesTheRequestWhole) {
    Directory directory;
    harness::Options options = faults::in(directory);
    options.rows = 23;
    PtySession drill(programPath("mathdrill"), options);
    waitFor(drill, "Please make the window at least 80 x 24.");
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255);
    EXPECT_EQ(drill.rowText(1), "Suurenna ikkuna vähintään 80 x 24 merkin kokoiseksi.");
    EXPECT_EQ(drill.rowText(2),
              "Tai käynnistä ohjelma valinnalla --plain: se toimii kaikenkokoisessa ikkunassa.");
    EXPECT_EQ(drill.rowText(3), "Please make the window at least 80 x 24.");
    EXPECT_EQ(drill.rowText(4), "Or start the program with --plain: it plays in a window of any size.");
    EXPECT_EQ(drill.rowText(5), "^C");
    EXPECT_EQ(drill.cursor().y, 6);
    faults::expectTerminalHandedBack(drill);
}

}  // namespace
