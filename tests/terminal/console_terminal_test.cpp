// The console on a real pseudo-terminal: what the screen shows, the terminal left behind,
// signals, sizes and exit codes, through the console_driver program.
#include <csignal>
#include <regex>
#include <string>

#include <termios.h>

#include <gtest/gtest.h>

#include "harness/pty_session.h"
#include "tests/support/program_checks.h"

namespace {

using harness::Options;
using harness::PtySession;
using test_support::expectTerminalHandedBack;
using namespace std::chrono_literals;

// The path is a macro set at compile time, so the tests run the driver built along with them.
// Tests that start through /bin/sh pass it after the -c script, where the shell takes it as $0.
const std::string Driver = CONSOLE_DRIVER_PATH;

// The scenario goes in front of the arguments the caller gave, so it is the first one the driver
// sees. The options come by value, which leaves the caller's own copy as it was.
PtySession start(const std::string& scenario, Options options = {}) {
    options.args.insert(options.args.begin(), scenario);
    return PtySession(Driver, std::move(options));
}

Options sized(int columns, int rows) {
    Options options;
    options.columns = columns;
    options.rows = rows;
    return options;
}

// The row showing text, 0 if none.
int rowOf(const PtySession& session, const std::string& text) {
    // Rows count from 1, which leaves 0 free to mean "not found". The whole row has to match, and
    // the topmost match wins.
    for (int y = 1; y <= session.rows(); ++y) {
        if (session.rowText(y) == text) return y;
    }
    return 0;
}

// The modes a program hands back: line editing, echo and signals as a shell expects them.
void expectCookedModes(const termios& modes) {
    EXPECT_TRUE(modes.c_lflag & ICANON);
    EXPECT_TRUE(modes.c_lflag & ECHO);
    EXPECT_TRUE(modes.c_lflag & ISIG);
    EXPECT_TRUE(modes.c_lflag & IEXTEN);
    // ICRNL turns the carriage return of the Enter key into a newline. Without it a shell's line
    // input would not end on Enter.
    EXPECT_TRUE(modes.c_iflag & ICRNL);
}

// A program that ends otherwise usually says why on standard error (a sanitizer report).
void expectExit(PtySession& session, int exitCode, std::chrono::milliseconds timeout = 10s) {
    // The exit code is an optional, so a program that gave none within the timeout equals no
    // number and fails here. EXPECT lets the caller go on to check the terminal.
    EXPECT_EQ(session.waitExit(timeout), exitCode) << "standard error: " << session.standardError();
}

TEST(ConsoleTerminal, WrapsAfterColumn80AndScrollsBelowRow25) {
    auto session = start("wrap");
    // ABCDE is the last text before the pause, so once it shows, row 1 is complete and can be read
    // without another wait.
    ASSERT_TRUE(session.waitForText("ABCDE"));
    EXPECT_EQ(
        session.rowText(1),
        std::string(
            "01234567890123456789012345678901234567890123456789012345678901234567890123456789"));
    EXPECT_EQ(session.rowText(2), "ABCDE");
    // Five letters from column 1 leave the cursor in column 6.
    EXPECT_TRUE(session.waitForCursor(6, 2));

    session.type("\r");
    ASSERT_TRUE(session.waitForText("line 30"));
    ASSERT_TRUE(session.waitForCursor(3, 25));
    // Rows 1 to 3 and the first six lines have scrolled off the top.
    EXPECT_EQ(session.rowText(1), "line 7");
    EXPECT_EQ(session.rowText(24), "line 30");
    // The cursor in column 3 shows that the prompt is "> " with a blank, yet the row reads ">":
    // rowText leaves trailing blanks out.
    EXPECT_EQ(session.rowText(25), ">");
    EXPECT_EQ(session.screenText().find("ABCDE"), std::string::npos);

    session.type("\r");
    expectExit(session, 0);
}

// "abc" leaves the cursor in column 4. Once the scroll has moved that text up to row 24, X must
// still land in column 4 of row 25, after three blanks.
TEST(ConsoleTerminal, AScrollDoesNotLoseTheCursorColumn) {
    auto session = start("scroll-goto");
    ASSERT_TRUE(session.waitForText("X"));
    EXPECT_EQ(session.rowText(24), "abc");
    EXPECT_EQ(session.rowText(25), "   X");
    session.type("\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, ColorsReadBackAsTheirNumbers) {
    auto session = start("colors");
    ASSERT_TRUE(session.waitForText("################"));
    for (int color = 0; color <= 15; ++color) {
        // Columns count from 1 and colours from 0, so colour 14 is read from column 15.
        const auto cell = session.cell(color + 1, 1);
        EXPECT_EQ(cell.text, "#");
        EXPECT_EQ(cell.foreground, color) << "colour " << color;
        EXPECT_EQ(cell.background, 0) << "colour " << color;
    }
    session.type("\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, ClearBlanksTheScreenAndHomesTheCursor) {
    auto session = start("clear");
    ASSERT_TRUE(session.waitForText("after"));
    // Comparing the whole screen, not one row, shows that nothing written before the clear is left
    // anywhere.
    EXPECT_EQ(session.screenText(), "after");
    EXPECT_EQ(session.cell(1, 1).foreground, 14);
    EXPECT_TRUE(session.waitForCursor(6, 1));
    session.type("\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, GreyOnBlackClearCoversTheScreenAndNothingElse) {
    // A larger window with text of its own outside the 80 × 25 area, as a shell may leave it.
    Options options = sized(100, 30);
    // The shell first puts text at row 26, column 1 and at row 1, column 85, then homes the
    // cursor. It writes to /dev/tty because standard output is captured apart from the screen.
    // With exec the driver takes over the shell's process, so the exit code seen is the driver's
    // own.
    options.args = {
        "-c",
        "printf '\\033[26;1Hrow 26\\033[1;85Hcolumn 85\\033[H' >/dev/tty; exec \"$0\" fi-clear",
        Driver};
    PtySession session("/bin/sh", options);
    ASSERT_TRUE(session.waitForText("tekstiä"));
    // rfind from position 0 can match at the start only, so this is a prefix test: row 1 also
    // holds "column 85" further right.
    EXPECT_EQ(session.rowText(1).rfind("tekstiä", 0), 0u);
    EXPECT_EQ(session.cell(1, 1).foreground, 7);
    // The four corners of the 80 × 25 area and a cell near its middle stand for the whole of it.
    for (const auto& [x, y] : {std::pair{1, 1}, {80, 1}, {1, 25}, {80, 25}, {40, 12}}) {
        EXPECT_EQ(session.cell(x, y).background, 0) << x << "," << y;
    }
    // Black set by the program reads as 0, while DefaultColor marks a cell that was given no
    // colour. The first column and the first row outside the area must still be the latter.
    EXPECT_EQ(session.cell(81, 1).background, harness::DefaultColor);
    EXPECT_EQ(session.cell(1, 26).background, harness::DefaultColor);
    EXPECT_EQ(session.rowText(26), "row 26");
    // "column 85" is nine bytes long. Counting from the end avoids the start of the row, where ä
    // takes two bytes but one column.
    EXPECT_EQ(session.rowText(1).substr(session.rowText(1).size() - 9), "column 85");
    EXPECT_TRUE(session.waitForCursor(1, 2));
    session.type("\r");
    expectExit(session, 0);
    // Checked again after the exit, as handing the terminal back must not wipe the rows below
    // either.
    EXPECT_EQ(session.rowText(26), "row 26");
}

TEST(ConsoleTerminal, GotoOffTheScreenIsIgnored) {
    auto session = start("goto");
    ASSERT_TRUE(session.waitForText("B11,5"));
    EXPECT_EQ(session.rowText(1), "A");
    // B stands in column 10, and the digits after it name column 11, row 5, the place right behind
    // it. A goto off the screen that moved the cursor would have torn them apart. Five characters
    // from column 10 leave the cursor in column 15.
    EXPECT_EQ(session.rowText(5), "         B11,5");
    EXPECT_TRUE(session.waitForCursor(15, 5));
    session.type("\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, LineEditorEchoesAndEdits) {
    struct Case {
        const char* name;
        std::string keys;
        std::string echo;    // the prompt row once Enter is pressed
        std::string result;  // the line as the program got it, and its length
    };
    // The cases share one session, so their results must all differ, or waitForText would find an
    // earlier one. In the first, two DELs cut "abc" to "a" and x makes "ax". Escape sequences must
    // be swallowed whole: dropping just the Esc of a left arrow would insert "[D". The Finnish
    // line is six bytes as typed but has length 4, as the program counts letters.
    const Case cases[] = {
        {"DEL erases", "abc\x7f\x7fx\r", "> ax", "[ax] 2"},
        {"Ctrl-H erases", "xyz\b\bq\r", "> xq", "[xq] 2"},
        {"arrows and function keys insert nothing", "a\x1b[Db\x1b[A\x1b[C\x1bOP\x1b[15~\r", "> ab",
         "[ab] 2"},
        {"control keys insert nothing", "a\x01\x02\tc\r", "> ac", "[ac] 2"},
        {"Finnish letters typed in UTF-8", "h\xC3\xA4 \xC3\xB6\r", "> hä ö", "[hä ö] 4"},
        {"Backspace on an empty line", "\x7f\x7fz\r", "> z", "[z] 1"},
        {"empty line", "\r", ">", "[] 0"},
    };
    auto session = start("echo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.type(c.keys);
        ASSERT_TRUE(session.waitForText(c.result));
        const int row = rowOf(session, c.result);
        // The echo is read from the row above the result, so the result must be in row 2 or lower.
        // This also stops on the 0 that rowOf gives for no match.
        ASSERT_GT(row, 1);
        EXPECT_EQ(session.rowText(row - 1), c.echo);
    }

    // A lone Esc erases the typed part once no sequence follows it.
    session.type("abc");
    ASSERT_TRUE(session.waitForText("> abc"));
    const int row = rowOf(session, "> abc");
    session.type("\x1b");
    // Column 3 is just behind the prompt. Waiting for it before typing on keeps the Esc alone:
    // keys sent right behind it could be taken for the rest of a sequence.
    ASSERT_TRUE(session.waitForCursor(3, row));
    EXPECT_EQ(session.rowText(row), ">");
    session.type("de\r");
    ASSERT_TRUE(session.waitForText("[de] 2"));

    // The line "end" makes the echo scenario finish with exit code 0; the other tests that use it
    // rely on this too.
    session.type("end\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, LineEditorKeeps126Characters) {
    auto session = start("echo");
    ASSERT_TRUE(session.waitForText(">"));
    // Four characters more than the line holds: they are dropped, and the Enter behind them must
    // still end the line.
    session.type(std::string(130, 'x') + "\r");
    // The line given back spans two rows, so the wait is for its tail, which is written last.
    ASSERT_TRUE(session.waitForText("] 126"));
    // Echo: "> " and 78 characters, then the other 48; the line back: "[" and 79, then 47.
    EXPECT_EQ(session.rowText(1), std::string("> ").append(78, 'x'));
    EXPECT_EQ(session.rowText(2), std::string(48, 'x'));
    EXPECT_EQ(session.rowText(3), std::string("[").append(79, 'x'));
    EXPECT_EQ(session.rowText(4), std::string(47, 'x').append("] 126"));
    session.type("end\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, ReadCharGivesLineEndsAsCodes) {
    auto session = start("char");
    // The Enter after "a" reads as 13 10, and so does the empty line. The full stop, 46, ends the
    // reading, so the x behind it is not among the codes.
    session.type("a\r");
    session.type("\r");
    session.type(".x\r");
    ASSERT_TRUE(session.waitForText("codes 97 13 10 13 10 46"));
    session.type("\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, CursorShapeAndHiding) {
    auto session = start("cursor");
    ASSERT_TRUE(session.waitForText("a>"));
    ASSERT_TRUE(session.waitForCursor(4, 1));
    EXPECT_TRUE(session.cursor().visible);
    EXPECT_EQ(session.cursor().shape, PtySession::CursorShape::Underline);
    session.type("\r");
    ASSERT_TRUE(session.waitForText("b>"));
    // The sequence that hides the cursor may arrive apart from the prompt's text, so its effect is
    // waited for.
    EXPECT_TRUE(session.waitUntil([&] { return !session.cursor().visible; }));
    session.type("\r");
    expectExit(session, 0);
    // The cursor was hidden at the last prompt, so the handing back has a change to undo here.
    expectTerminalHandedBack(session);
}

TEST(ConsoleTerminal, TextStaysOnTheMainScreenWithTheCursorBelowIt) {
    auto session = start("echo");
    session.type("hi\r");
    ASSERT_TRUE(session.waitForText("[hi] 2"));
    session.type("end\r");
    expectExit(session, 0);
    // The session is read after the exit, and the whole text is still there: the program neither
    // wiped the screen nor switched back from another one.
    EXPECT_EQ(session.screenText(), "> hi\n[hi] 2\n> end");
    EXPECT_EQ(session.cursor().x, 1);
    // Three rows of text put the cursor at the start of row 4, where a shell's prompt can follow
    // without overwriting anything.
    EXPECT_EQ(session.cursor().y, 4);
    expectTerminalHandedBack(session);
    // The console's text goes to the terminal itself, so both captured streams stay empty even
    // though the screen is full of output.
    EXPECT_EQ(session.standardOutput(), "");
    EXPECT_EQ(session.standardError(), "");
}

TEST(ConsoleTerminal, CtrlCEndsWith255AndHandsTheTerminalBack) {
    auto session = start("echo");
    session.type("ab");
    ASSERT_TRUE(session.waitForText("> ab"));
    session.type("\x03");
    // A break gives 255, not the 130 that 128 + SIGINT would make. The ending signals in the tests
    // below do follow the 128 + number pattern.
    expectExit(session, 255);
    EXPECT_EQ(session.rowText(1), "> ab^C");
    // The half-typed line is ended after the ^C, so a shell's prompt starts on a row of its own.
    EXPECT_EQ(session.cursor().y, 2);
    expectTerminalHandedBack(session);
    EXPECT_EQ(session.standardOutput(), "");
    EXPECT_EQ(session.standardError(), "");
}

TEST(ConsoleTerminal, CtrlCStopsATune) {
    auto session = start("tune");
    ASSERT_TRUE(session.waitForText("playing"));
    // Waiting for "playing" first puts the break inside the tune. A break that took effect at the
    // tune's end would miss the 10 s limit below.
    session.type("\x03");
    // The tune lasts half a minute; a break ends it at the note being played.
    expectExit(session, 255, 10s);
    EXPECT_EQ(session.screenText().find("done"), std::string::npos);
    expectTerminalHandedBack(session);
}

TEST(ConsoleTerminal, HangUpAndTerminateAtAPromptEndAtOnce) {
    struct Case {
        const char* name;
        std::function<void(PtySession&)> act;
        int exitCode;
    };
    // The codes are 128 plus the signal's number: 1 for SIGHUP gives 129, 15 for SIGTERM gives
    // 143. A real hang-up takes the terminal away, so the state it is left in is checked in the
    // next test, where signals come while the terminal lives.
    const Case cases[] = {
        {"hang-up", [](PtySession& s) { s.hangUp(); }, 129},
        {"SIGHUP alone", [](PtySession& s) { s.signal(SIGHUP); }, 129},
        {"SIGTERM", [](PtySession& s) { s.signal(SIGTERM); }, 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = start("echo");
        ASSERT_TRUE(session.waitForText(">"));
        c.act(session);
        expectExit(session, c.exitCode, 5s);
        EXPECT_EQ(session.standardOutput(), "");
        EXPECT_EQ(session.standardError(), "");
    }
}

TEST(ConsoleTerminal, TerminateAndHangUpSignalsHandALiveTerminalBack) {
    for (const auto& [signo, exitCode] : {std::pair{SIGTERM, 143}, {SIGHUP, 129}}) {
        SCOPED_TRACE(signo);
        auto session = start("echo");
        session.type("ab");
        ASSERT_TRUE(session.waitForText("> ab"));
        session.signal(signo);
        expectExit(session, exitCode);
        expectTerminalHandedBack(session);
        // The signal came in the middle of a typed line, and the cursor must still have moved on
        // to a fresh row.
        EXPECT_EQ(session.cursor().y, 2);
    }
}

TEST(ConsoleTerminal, RuntimeErrorReportGoesToStandardOutput) {
    auto session = start("error");
    expectExit(session, 5);
    // The address differs between builds, so a pattern stands for it. regex_match must cover the
    // whole output, which means that nothing else may be written there. The 005 is the same number
    // as the exit code.
    EXPECT_TRUE(std::regex_match(session.standardOutput(),
                                 std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
        << session.standardOutput();
    EXPECT_EQ(session.standardError(), "");
    EXPECT_EQ(session.screenText(), "failing");
    EXPECT_EQ(session.screenText().find("Runtime"), std::string::npos);
    expectTerminalHandedBack(session);
}

TEST(ConsoleTerminal, CrashSignalsHandTheTerminalBackFirst) {
    for (const int signo : {SIGABRT, SIGQUIT, SIGSYS, SIGTRAP}) {
        SCOPED_TRACE(signo);
        auto session = start("echo");
        ASSERT_TRUE(session.waitForText(">"));
        session.signal(signo);
        // SIGABRT, number 6, gives 134. Restoring the terminal must not hide from the parent which
        // signal ended the program.
        expectExit(session, 128 + signo);
        expectTerminalHandedBack(session);
    }
}

// A memory fault, and a stack overflow, whose crash handler runs on a stack of its own as the
// program's is used up.
TEST(ConsoleTerminal, MemoryFaultsHandTheTerminalBackFirst) {
    const struct {
        const char* mode;
        const char* shown;  // what the driver wrote before the fault
    } cases[] = {{"fault", "faulting"}, {"overflow", "overflowing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto session = start(c.mode);
        // The exit code is taken without an expected value because a sanitizer build ends with a
        // code of its own. The checks below need a program that has ended, hence the ASSERT.
        const auto exitCode = session.waitExit(20s);
        ASSERT_TRUE(exitCode.has_value());
        // Under AddressSanitizer its own report ends the program once the terminal is
        // restored.
        if (session.standardError().find("AddressSanitizer") == std::string::npos) {
            EXPECT_EQ(exitCode, 128 + SIGSEGV);
        }
        // The text was written just before the fault, so this shows that the crash did not lose
        // output on its way to the screen.
        EXPECT_TRUE(session.waitForText(c.shown));
        expectTerminalHandedBack(session);
    }
}

// A signal that the parent ignores, as nohup does for SIGHUP, ends nothing.
TEST(ConsoleTerminal, AnEndingSignalIgnoredByTheParentStaysIgnored) {
    Options options;
    // An empty trap makes the shell ignore the signal, and an ignored signal stays ignored across
    // exec, so the driver starts with SIGUSR1 ignored.
    options.args = {"-c", "trap '' USR1; exec \"$0\" echo", Driver};
    PtySession session("/bin/sh", options);
    ASSERT_TRUE(session.waitForText(">"));
    session.signal(SIGUSR1);
    // A line typed after the signal and answered shows that the program is still running and
    // reading.
    session.type("ok\r");
    ASSERT_TRUE(session.waitForText("[ok] 2"));
    // SIGUSR2 was not ignored by the parent, so it must end the program. This proves that the
    // signal above was spared for being ignored, not because such signals do nothing.
    session.signal(SIGUSR2);
    expectExit(session, 128 + SIGUSR2);
    expectTerminalHandedBack(session);
}

// At the end every signal is as the program found it: those the parent ignored (one of the
// ending signals, a real-time one) still ignored, all the others back at what they were,
// their defaults or, in a sanitizer build, the sanitizer's own handlers.
TEST(ConsoleTerminal, SignalsAreHandedBackAsTheyWereFound) {
    Options options;
    options.args = {"-c", "trap '' USR1 40; exec \"$0\" echo --signal-actions", Driver};
    PtySession session("/bin/sh", options);
    ASSERT_TRUE(session.waitForText(">"));
    // Ignored means ignored during the run as well: the program has to survive this signal and
    // still take the line after it.
    session.signal(40);
    session.type("end\r");
    expectExit(session, 0);
    const std::string output = session.standardOutput();
    const std::size_t left = output.find("left\n");
    ASSERT_TRUE(output.starts_with("found\n") && left != std::string::npos) << output;
    // The output is "found", a list, "left" and a second list. The 6 is the length of "found" with
    // its line end, and the 5 below that of "left" with its own.
    const std::string found = output.substr(6, left - 6);
    std::string ignored = "ignored: ";
    ignored += std::to_string(SIGUSR1);
    // Going on to "handled:" pins the ignored list to exactly these two signals. What follows it
    // is left open, as a sanitizer may have handlers there.
    ignored += " 40\nhandled:";
    EXPECT_TRUE(found.starts_with(ignored)) << found;
    EXPECT_EQ(output.substr(left + 5), found);
    expectTerminalHandedBack(session);
}

TEST(ConsoleTerminal, LargerTerminalKeepsTheProgramAtTheTopLeft) {
    auto session = start("wrap", sized(100, 30));
    ASSERT_TRUE(session.waitForText("ABCDE"));
    // The window has 100 columns, yet the text wraps after 80: the program keeps to its own width,
    // not the terminal's.
    EXPECT_EQ(session.rowText(1).size(), 80u);
    EXPECT_EQ(session.rowText(2), "ABCDE");
    session.type("\r");
    ASSERT_TRUE(session.waitForText("line 30"));
    ASSERT_TRUE(session.waitForCursor(3, 25));
    // Scrolling stays within rows 1 to 25; the rows below are never touched.
    EXPECT_EQ(session.rowText(1), "line 7");
    EXPECT_EQ(session.rowText(25), ">");
    for (int y = 26; y <= 30; ++y) EXPECT_EQ(session.rowText(y), "") << "row " << y;
    session.type("\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, SmallerTerminalAsksToGrowAndGoesOnAfterwards) {
    auto session = start("echo", sized(60, 20));
    ASSERT_TRUE(session.waitForText("Suurenna ikkuna vähintään 80 x 24 merkin kokoiseksi."));
    EXPECT_TRUE(session.waitForText("Please make the window at least 80 x 24."));
    session.resize(80, 25);
    // The prompt must be the only text on the screen, which shows that the request to enlarge the
    // window has been removed.
    ASSERT_TRUE(session.waitUntil([&] { return session.screenText() == ">"; }));
    session.type("ok\r");
    ASSERT_TRUE(session.waitForText("[ok] 2"));
    session.type("end\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, RepaintsAfterResizes) {
    auto session = start("wrap");
    ASSERT_TRUE(session.waitForText("ABCDE"));
    const std::string before = session.screenText();

    // The screen may look the same before and after a repaint, so comparing it alone could pass
    // with nothing done. Growth of the raw output shows that the program did write after the
    // resize.
    const std::size_t written = session.rawOutput().size();
    session.resize(100, 30);
    ASSERT_TRUE(session.waitUntil([&] { return session.rawOutput().size() > written; }));
    EXPECT_TRUE(session.waitUntil([&] { return session.screenText() == before; }));

    // Too small: the request wipes the screen; large enough again: all of it comes back.
    session.resize(70, 20);
    ASSERT_TRUE(session.waitForText("Please make the window at least 80 x 24."));
    session.resize(90, 28);
    ASSERT_TRUE(session.waitUntil([&] { return session.screenText() == before; }));
    EXPECT_TRUE(session.waitForCursor(6, 2));
}

TEST(ConsoleTerminal, CtrlZStopsWithTheTerminalHandedBackAndRepaintsOnContinue) {
    Options options;
    // Job control gives the program a parent that could continue it. Without this it would not
    // stop at all, as the next test shows.
    options.jobControl = true;
    auto session = start("echo", options);
    session.type("ab");
    ASSERT_TRUE(session.waitForText("> ab"));
    session.type("\x1a");
    ASSERT_TRUE(session.waitUntil([&] { return session.isStopped(); }));
    // Read while the program is stopped, when the shell has the terminal and needs its usual
    // modes.
    expectCookedModes(session.terminalModes());
    EXPECT_TRUE(session.cursor().visible);

    // The shell writes its own lines while the program is stopped.
    session.writeToTerminal("\x1b[H\x1b[2J[1]+  Stopped\r\n$ fg\r\n");
    session.signal(SIGCONT);
    ASSERT_TRUE(session.waitUntil([&] { return session.screenText() == "> ab"; }));
    // Keys typed before raw mode is back would go through the terminal's own line editing and
    // echo.
    EXPECT_TRUE(session.waitUntil([&] { return !(session.terminalModes().c_lflag & ICANON); }));
    session.type("c\r");
    // The "ab" typed before the stop is still part of the line, so the stop did not lose input.
    ASSERT_TRUE(session.waitForText("[abc] 3"));
    session.type("end\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, CtrlZWhereNoOneCouldContinueGoesOn) {
    // As a terminal's own session the program's process group is orphaned: no stop.
    auto session = start("echo");
    session.type("ab");
    ASSERT_TRUE(session.waitForText("> ab"));
    const std::size_t written = session.rawOutput().size();
    session.type("\x1a");
    // The terminal is handed back, then taken again and repainted (raw mode is back by then).
    ASSERT_TRUE(session.waitUntil([&] {
        // Only output after the Ctrl-Z counts. The first sequence gives the cursor its default
        // shape and the second turns automatic wrapping off. Searching for the second from the
        // place of the first demands that order: handed back, then taken again.
        const std::string since = session.rawOutput().substr(written);
        const auto handedBack = since.find("\x1b[0 q");
        return handedBack != std::string::npos &&
               since.find("\x1b[?7l", handedBack) != std::string::npos;
    }));
    EXPECT_FALSE(session.isStopped());
    EXPECT_FALSE(session.terminalModes().c_lflag & ICANON);
    session.type("c\r");
    ASSERT_TRUE(session.waitForText("[abc] 3"));
    session.type("end\r");
    expectExit(session, 0);
}

TEST(ConsoleTerminal, WithoutATerminalItSaysSoAndEnds) {
    const auto run = harness::runWithoutTerminal(Driver, {"echo"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardError, "console_driver: needs a terminal to run in\n");
    EXPECT_EQ(run.standardOutput, "");
}

}  // namespace
