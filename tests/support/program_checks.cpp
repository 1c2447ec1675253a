// Checks of a program's end on a pty.
#include "tests/support/program_checks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include <termios.h>

namespace test_support {

bool isRuntimeErrorReport(std::string_view report, int number) {
    char expected[64];
    // The number is padded to three digits, so 5 is looked for as 005; the address may be any two
    // groups of four capital hex digits.
    std::snprintf(expected, sizeof expected, "Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\\.\n",
                  number);
    // regex_match must cover the whole text, so any further output makes the check fail.
    return std::regex_match(std::string(report), std::regex(expected));
}

void expectRuntimeError(harness::PtySession& session, int number) {
    // The exit code has to equal the error number. Waiting for the exit comes first, so the output
    // is complete when it is read.
    EXPECT_EQ(session.waitExit(), number) << session.standardError();
    EXPECT_TRUE(isRuntimeErrorReport(session.standardOutput(), number))
        << "standard output: " << session.standardOutput();
    expectTerminalHandedBack(session);
}

void expectTerminalHandedBack(harness::PtySession& session) {
    const termios modes = session.terminalModesAfterExit();
    EXPECT_TRUE(modes.c_lflag & ICANON);
    EXPECT_TRUE(modes.c_lflag & ECHO);
    EXPECT_TRUE(modes.c_lflag & ISIG);
    EXPECT_TRUE(modes.c_iflag & ICRNL);
    EXPECT_TRUE(session.cursor().visible);
    // The position is taken before the "$" is written, because writing moves the cursor. The
    // character then shows whether the program left colours switched on.
    const auto cursor = session.cursor();
    session.writeToTerminal("$");
    // ASSERT returns from here if the "$" never appears, so the colours of a wrong cell are not
    // checked.
    ASSERT_TRUE(session.waitUntil([&] { return session.cell(cursor.x, cursor.y).text == "$"; }));
    EXPECT_EQ(session.cell(cursor.x, cursor.y).foreground, harness::DefaultColor);
    EXPECT_EQ(session.cell(cursor.x, cursor.y).background, harness::DefaultColor);
}

void expectNothingOutside80x25(const harness::PtySession& session) {
    for (int y = 1; y <= session.rows(); ++y) {
        for (int x = 1; x <= session.columns(); ++x) {
            if (x <= 80 && y <= 25) continue;
            const auto cell = session.cell(x, y);
            if (cell.text != " " || cell.background != harness::DefaultColor) {
                ADD_FAILURE() << "drawn at column " << x << ", row " << y << ": \"" << cell.text
                              << "\"\n"
                              << session.screenText();
                // One stray cell is enough; the message already holds the whole screen.
                return;
            }
        }
    }
}

}  // namespace test_support
