// The plain display on the in-memory host: reading order, the balance as a line of its own,
// clears, and typed lines taken as the screen's line editor takes them.
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/memory_host.h"

using namespace text::cp437::literals;

namespace console {
namespace {

// What a program wrote on a plain display, and how it ended.
struct PlainRun {
    std::string output;
    int exitCode;
};

PlainRun runPlain(const std::function<void(Console&)>& program, std::string keys = {},
                  bool terminalEchoes = false, Charset charset = Charset::Utf8) {
    MemoryHost host(std::move(keys));
    host.shownAs = DisplayMode::Plain;
    host.terminalEchoes = terminalEchoes;
    host.traits.charset = charset;
    std::string report;
    const int exitCode = runProgram(host, program, report);
    return {host.terminalOutput(), exitCode};
}

// The drills' balance box: written away from the text at column 60, row 2, over 19 blanks,
// and the cursor put back.
void drawBox(Console& console, std::string_view balance) {
    const int x = console.whereX();
    const int y = console.whereY();
    console.gotoXY(60, 2);
    console.writeText(std::string(19, ' '));
    console.gotoXY(60, 2);
    console.writeText(balance);
    console.gotoXY(x, y);
}

TEST(PlainDisplay, ColoursAndTheCursorWriteNothingAndAClearIsOneEmptyLine) {
    const PlainRun run = runPlain([](Console& console) {
        console.clearScreen();
        console.setCursorShape(5, 7);
        console.textColor(Yellow);
        console.writeLine("SAAT VIISI LASKUTEHTÄVÄÄ ,"_cp);
        console.hideCursor();
        console.clearScreen(LightGrey, Black);
        console.writeText("kesken");
        // A clear in the middle of a line ends it first.
        console.clearScreen();
        console.writeText(std::string(100, '-'));  // left to the terminal to wrap
        console.writeLine();
    });
    EXPECT_EQ(run.output,
              "\nSAAT VIISI LASKUTEHTÄVÄÄ ,\n\nkesken\n\n" + std::string(100, '-') + "\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(PlainDisplay, EveryGlyphIsWrittenAsTextInTheTerminalsCharacterSet) {
    const auto program = [](Console& console) {
        console.writeText(std::string("\x01\x07\x08\x0a\x0d\x1b\x7f", 7));
        console.writeLine("ä"_cp);
    };
    EXPECT_EQ(runPlain(program).output, "☺•◘◙♪←⌂ä\n");
    EXPECT_EQ(runPlain(program, {}, false, Charset::Latin1).output, "???????\xe4\n");
}

TEST(PlainDisplay, TheBalanceIsALineOfItsOwnWhereItFirstAppearsAndWhenItChanges) {
    const PlainRun run = runPlain([](Console& console) {
        console.writeLine("OIKEIN !!");
        drawBox(console, "0.00 MARKKAA !");
        console.writeText("+2+3=? ");
        console.writeLine("5");
        drawBox(console, "0.00 MARKKAA !");  // unchanged: nothing
        console.writeText("ERINOMAISTA");
        drawBox(console, "0.20 MARKKAA !");  // mid-line: after the line's end
        console.writeText(" 1");
        console.writeLine();
        drawBox(console, "0.20 MARKKAA !");
        console.clearScreen();
        drawBox(console, "0.20 MARKKAA !");  // a clear does not change the balance
        console.writeLine("loppu");
        drawBox(console, "0.40 MARKKAA !");  // shown before the program ends
    });
    EXPECT_EQ(run.output,
              "OIKEIN !!\n0.00 MARKKAA !\n+2+3=? 5\nERINOMAISTA 1\n0.20 MARKKAA !\n\nloppu\n"
              "0.40 MARKKAA !\n");
}

TEST(PlainDisplay, TheBalanceNeverComesInsideALineBeingTyped) {
    const PlainRun run = runPlain(
        [](Console& console) {
            console.writeText("+2+3=? ");
            drawBox(console, "0.20 !");
            const std::string answer = console.readLine();
            console.writeLine("CORRECT ! " + answer);
        },
        "5\n");
    EXPECT_EQ(run.output, "+2+3=? 5\n0.20 !\nCORRECT ! 5\n");
}

// The terminal edits and echoes the line; the console takes it through the same decoder and
// editor as on the screen, and writes it itself only where no terminal has shown it.
TEST(PlainDisplay, ATypedLineIsTakenAsTheScreensEditorTakesIt) {
    struct Case {
        std::string typed;
        std::string line;
    };
    const Case cases[] = {
        {"Anna\n", "Anna"},
        {"Anna\r\n", "Anna"},
        {"An\x7fnna\n", "Anna"},                             // Backspace
        {"xyz\x1b\n", ""},                                   // Esc at the end: the line erased
        {"ab\x1b[Dc\n", "abc"},                              // an arrow key gives nothing
        {"a\tb\x01\n", "ab"},                                // control keys insert nothing
        {"p\xc3\xa4iv\xc3\xa4\n", std::string("päivä"_cp)},  // UTF-8
        {"p\xe4iv\xe4\n", std::string("päivä"_cp)},          // Latin-1
        {"\xc4\n", std::string("Ä"_cp)},  // a UTF-8 character cut short: its byte as Latin-1
        {std::string(200, 'k') + "\n", std::string(126, 'k')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string read;
        for (const bool echoes : {false, true}) {
            const PlainRun run = runPlain(
                [&read](Console& console) {
                    console.writeLine("nimi?");
                    read = console.readLine();
                },
                c.typed, echoes);
            EXPECT_EQ(read, c.line);
            EXPECT_EQ(run.output,
                      echoes ? "nimi?\n" : "nimi?\n" + text::cp437::toUtf8(c.line) + "\n");
        }
    }
}

TEST(PlainDisplay, LinesTypedAheadWaitForTheirTurn) {
    std::string first;
    std::string second;
    const PlainRun run = runPlain(
        [&](Console& console) {
            first = console.readLine();
            console.writeLine("?");
            second = console.readLine();
        },
        "1\n2\n");
    EXPECT_EQ(first, "1");
    EXPECT_EQ(second, "2");
    EXPECT_EQ(run.output, "1\n?\n2\n");
}

TEST(PlainDisplay, TheEndsWriteWhatTheScreenWrites) {
    const auto program = [](Console& console) {
        console.writeText("=? ");
        console.readLine();
    };
    // Input ends: nothing is lost of what came before the wait.
    PlainRun run = runPlain(program, "");
    EXPECT_EQ(run.output, "=? ");
    EXPECT_EQ(run.exitCode, ExitHangUp);

    MemoryHost host("4");
    host.shownAs = DisplayMode::Plain;
    host.stopWhenKeysRunOut(StopRequest::Break);
    std::string report;
    EXPECT_EQ(runProgram(host, program, report), ExitBreak);
    EXPECT_EQ(host.terminalOutput(), "=? ^C\n");
}

}  // namespace
}  // namespace console
