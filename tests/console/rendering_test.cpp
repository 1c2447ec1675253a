// What the console sends, read back through a terminal emulator: cells, colours and cursor.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/memory_host.h"
#include "terminal_view.h"

using namespace text::cp437::literals;

namespace console {
namespace {

using console_test::TerminalView;

// Turns automatic wrapping off and limits scrolling to rows 1 to 25. The console sends it when it
// sets the terminal up and again before a repaint, so the tests search for it to find where a
// repaint begins, and then feed a fresh emulator from that point on.
constexpr std::string_view SetUpSequence = "\x1b[?7l\x1b[1;25r";
// The same for a window of 24 rows, where the scrolling region must end one row sooner.
constexpr std::string_view SetUpSequence24 = "\x1b[?7l\x1b[1;24r";

// Every cell of the 80 × 25 area and the cursor as the model holds them.
void expectTerminalShowsModel(const TerminalView& view, const Screen& screen) {
    int mismatches = 0;
    // The height comes from the model, which has 24 or 25 rows depending on the window. Cells of
    // the view outside the model are not looked at, so tests with a larger window check those
    // themselves.
    for (int y = 1; y <= screen.height; ++y) {
        for (int x = 1; x <= ScreenWidth; ++x) {
            const Cell& cell = screen.cell(x, y);
            const TerminalView::CellInfo shown = view.cell(x, y);
            // The model keeps one CP437 byte per cell and the view the UTF-8 text that the
            // terminal received, so the byte is converted before the two are compared.
            const std::string glyph = text::cp437::toUtf8(std::string(1, cell.byte));
            if (shown.text != glyph || shown.foreground != cell.foreground ||
                shown.background != cell.background) {
                // All mismatches are counted but only the first five are described, since one
                // missed scroll can make nearly all the cells differ.
                if (++mismatches <= 5) {
                    ADD_FAILURE() << "cell " << x << "," << y << ": shows \"" << shown.text << "\" "
                                  << shown.foreground << "/" << shown.background << ", model \""
                                  << glyph << "\" " << +cell.foreground << "/" << +cell.background;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(view.cursorX(), screen.cursorX);
    EXPECT_EQ(view.cursorY(), screen.cursorY);
}

// Something for a repaint to overwrite.
void fillWith(TerminalView& view, int columns, int rows, char byte) {
    for (int y = 1; y <= rows; ++y) {
        // Each row is reached by a cursor move of its own. Line ends would scroll the view after
        // the last row and lose part of the filling.
        view.feed("\x1b[" + std::to_string(y) + "H" +
                  std::string(static_cast<std::size_t>(columns), byte));
    }
}

// A busy screen: coloured clear, all colours, wraps, scrolling, positioning, edited input.
void drawBusyScreen(Console& console) {
    console.clearScreen(LightGrey, Black);
    for (int color = 0; color <= 15; ++color) {
        console.textColor(color);
        console.writeText("väri " + std::to_string(color) + " ");
    }
    console.writeLine();
    console.textColor(Yellow);
    // More lines than there are rows, so the screen scrolls whether the window has 24 or 25 of
    // them.
    for (int row = 1; row <= 30; ++row) console.writeLine("rivi " + std::to_string(row));
    console.textColor(LightRed);
    // 130 characters wrap after column 80 and go on for 50 more on the next row.
    console.writeText(std::string(130, '='));
    console.writeText("ÄÖ"_cp);
    // Six of the nine characters fit in columns 75 to 80; the last three wrap to the start of row
    // 11.
    console.gotoXY(75, 10);
    console.textColor(Red);
    console.writeText("reuna yli");
    // The input starts near the end of the bottom row, so an answer of more than 21 characters
    // wraps and scrolls while it is being typed. The host must have a line with its Enter ready,
    // or the read ends the program.
    console.gotoXY(60, 25);
    console.readLine();
    console.writeText("loppu");
    console.delayMs(0);  // sends what is buffered
}

TEST(Rendering, TheTerminalShowsExactlyWhatTheModelHolds) {
    // From column 60, 21 of the 25 k's fit on the row and 4 wrap. The six Backspaces take away
    // those 4 and 2 more, leaving 19 in columns 60 to 78; ö and l then fill columns 79 and 80, and
    // "jy" wraps.
    MemoryHost host(std::string(25, 'k') +
                    "\x7f\x7f\x7f\x7f\x7f\x7f"
                    "öljy\r");
    Console console(host, {&host});
    drawBusyScreen(console);
    TerminalView view(80, 25);
    view.feed(host.terminalOutput());
    expectTerminalShowsModel(view, console.screen());
    // The typed line wrapped and scrolled; the Backspaces stepped back across the wrap.
    for (int x = 60; x <= 78; ++x) EXPECT_EQ(console.screen().cell(x, 23).byte, 'k') << x;
    // 0x94 is ö in CP437. The row is 23 because the bottom row moved up twice, once at the wrap
    // and once at Enter.
    EXPECT_EQ(console.screen().cell(79, 23).byte, '\x94');
    EXPECT_EQ(console.screen().cell(80, 23).byte, 'l');
    EXPECT_EQ(console.screen().rowText(24), "jy");
    EXPECT_EQ(console.screen().rowText(25), "loppu");
}

TEST(Rendering, ALargerWindowShowsTheScreenAtItsTopLeftAndKeepsTheRest) {
    MemoryHost host(std::string(25, 'k') + "\x7f\x7f\r");
    host.size = {100, 30};
    Console console(host, {&host});
    TerminalView view(100, 30);
    // The # marks stand for what the window showed before the program; any that disappear outside
    // the area were overwritten or scrolled by the console.
    fillWith(view, 100, 30, '#');

    // Clearing and writing touch only the 80 × 25 area.
    console.clearScreen(LightGrey, Black);
    console.gotoXY(75, 3);
    console.writeText("reunan yli");
    console.delayMs(0);
    view.feed(host.terminalOutput());
    expectTerminalShowsModel(view, console.screen());
    for (int y = 1; y <= 30; ++y) {
        const std::string row = view.rowText(y);
        // substr counts bytes, which equal columns here as the rows hold nothing but ASCII so far.
        // The min keeps a row shorter than 80 from making substr throw; it then gives an empty
        // string and fails the comparison.
        const std::string beyond =
            y <= 25 ? row.substr(std::min<std::size_t>(row.size(), 80)) : row;
        EXPECT_EQ(beyond, std::string(y <= 25 ? 20 : 100, '#')) << "row " << y;
    }

    // Scrolling moves whole rows of the region 1 … 25, and nothing below it.
    const std::size_t fed = host.terminalOutput().size();
    drawBusyScreen(console);
    view.feed(host.terminalOutput().substr(fed));
    expectTerminalShowsModel(view, console.screen());
    for (int y = 26; y <= 30; ++y) EXPECT_EQ(view.rowText(y), std::string(100, '#')) << "row " << y;
    // The first would erase the whole window, the others switch to the terminal's alternate
    // screen. Either would take away the text outside the area.
    for (std::string_view never : {"\x1b[2J", "\x1b[?1049h", "\x1b[?47h", "\x1b[?1047h"}) {
        EXPECT_EQ(host.terminalOutput().find(never), std::string::npos);
    }
}

TEST(Rendering, DosColorsBecomeTheirAnsiNumbersAndAreSentOnlyOnChange) {
    MemoryHost host;
    Console console(host, {&host});
    // Each colour gets a letter of its own, from a for 0 to p for 15, so that the searches below
    // can tie a colour sequence to the character it was sent for.
    for (int color = 0; color <= 15; ++color) {
        console.textColor(color);
        console.writeText(static_cast<char>('a' + color));
    }
    console.textColor(Red);
    console.writeText("xy");
    console.textColor(Red);
    console.writeText("zw");
    console.delayMs(0);
    TerminalView view(80, 25);
    view.feed(host.terminalOutput());
    // The view gives colours back as DOS numbers, so the reordering for ANSI must cancel out: blue
    // is sent as 34 and read as 1 again.
    for (int color = 0; color <= 15; ++color) EXPECT_EQ(view.cell(color + 1, 1).foreground, color);
    const std::string& out = host.terminalOutput();
    EXPECT_NE(out.find("\x1b[34mb"), std::string::npos) << "DOS blue is ANSI 4";
    EXPECT_NE(out.find("\x1b[31me"), std::string::npos) << "DOS red is ANSI 1";
    EXPECT_NE(out.find("\x1b[97mp"), std::string::npos) << "white is bright 7";
    EXPECT_NE(out.find("xyzw"), std::string::npos) << "no colour sent for an unchanged colour";
}

TEST(Rendering, ControlBytesFromDataAreDrawnAsGlyphsAndNeverSent) {
    MemoryHost host;
    Console console(host, {&host});
    // The data tries a colour sequence, the bell, 0x9b (the one-byte form of ESC [), a window
    // title, and a carriage return with a line feed.
    const std::string name = "\x1b[31mPuna\x07\x9b\x1b]0;title\x07\r\n";
    console.writeText(name);
    console.delayMs(0);
    // The light cursor colour is the console's own OSC; nothing of the data may be one.
    std::string out = host.terminalOutput();
    const std::string cursorColor = host.traits.cursorColor;
    ASSERT_NE(out.find(cursorColor), std::string::npos);
    // With the console's own sequence taken out, any ESC ] still found below must have come from
    // the data.
    out.erase(out.find(cursorColor), cursorColor.size());
    EXPECT_EQ(out.find("\x1b[31m"), std::string::npos);
    EXPECT_EQ(out.find("\x1b]"), std::string::npos);
    EXPECT_EQ(out.find('\x07'), std::string::npos);
    EXPECT_EQ(out.find('\x9b'), std::string::npos);
    TerminalView view(80, 25);
    view.feed(out);
    EXPECT_EQ(view.rowText(1), "←[31mPuna•¢←]0;title•♪◙");
    // Column 6 is the P of "Puna", just after the drawn "←[31m". Its colour is still the default,
    // so the sequence was shown and not obeyed.
    EXPECT_EQ(view.cell(6, 1).foreground, LightGrey);
    // The line feed was drawn as ◙ and did not move the cursor down.
    EXPECT_EQ(view.cursorY(), 1);
}

TEST(Rendering, EchoOfATypedCharacterCostsAFewBytes) {
    // Delivers one byte per read and notes how much output each key caused.
    class OneKeyAtATime : public MemoryHost {
    public:
        using MemoryHost::MemoryHost;
        std::vector<std::size_t> outputAtRead;
        InputEvent readTerminal(std::string& bytes, int timeoutMs) override {
            // Each key is typed once the program waits for it, not while it is busy.
            if (timeoutMs == 0) return InputEvent::Timeout;
            // Noted before the next byte is handed over, so the difference between two entries is
            // what the console sent for the byte in between.
            outputAtRead.push_back(terminalOutput().size());
            const std::string& all = keys;
            if (next < all.size()) {
                bytes += all[next++];
                return InputEvent::Bytes;
            }
            // Once the keys are used up, the base class decides how the wait ends.
            return MemoryHost::readTerminal(bytes, timeoutMs);
        }
        // The literal is split after \x7f because c is a hex digit and would otherwise become part
        // of the escape.
        std::string keys =
            "abä\x7f"
            "c\r";
        std::size_t next = 0;
    } host;
    Console console(host, {&host});
    console.clearScreen();
    console.gotoXY(10, 5);
    EXPECT_EQ(console.readLine(), "abc");
    // outputAtRead[0] is before any key; ä takes two reads (two UTF-8 bytes).
    ASSERT_GE(host.outputAtRead.size(), 7u);
    // The seven entries enclose six bytes: a, b, the two of ä, Backspace and c; Enter comes after
    // the last. Four bytes leave no room for a cursor move such as ESC [5;10H, which takes 7, so
    // the echo has to rely on the cursor already being in place.
    for (std::size_t i = 1; i < 7; ++i) {
        EXPECT_LE(host.outputAtRead[i] - host.outputAtRead[i - 1], 4u) << "key " << i;
    }
}

TEST(Rendering, ATooSmallWindowIsAskedToGrowAndThenRepainted) {
    MemoryHost host("abc");
    host.size = {70, 20};
    // Still one column short, although the height is now enough, so the request has to appear a
    // second time.
    host.resizeTerminal({79, 25});
    host.type("def");
    host.resizeTerminal({80, 25});
    host.type("Anna\r");
    // Keys typed while waiting are told as they come (speech is cut short by them).
    struct KeysTold : ConsoleListener {
        void keysTyped() override { ++count; }
        int count = 0;
    } keys;
    Console console(host, {&host, &keys});
    console.clearScreen();
    console.writeText("? ");
    EXPECT_EQ(console.readLine(), "abcdefAnna") << "keys typed while waiting are kept";
    // One call for each batch of keys, "abc", "def" and "Anna" with its Enter, not one for each
    // character.
    EXPECT_EQ(keys.count, 3);
    console.delayMs(0);

    const std::string& out = host.terminalOutput();
    const std::string request = "Suurenna ikkuna vähintään 80 x 24 merkin kokoiseksi.";
    const std::size_t first = out.find(request);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(out.find(request, first + 1), std::string::npos) << "asked again at 79 × 25";
    EXPECT_NE(out.find("Please make the window at least 80 x 24."), std::string::npos);

    TerminalView view(80, 25);
    view.feed(out);
    // The view has been fed the requests as well, so a match with the model shows that the repaint
    // left nothing of them on the screen.
    expectTerminalShowsModel(view, console.screen());
    EXPECT_EQ(view.rowText(1), "? abcdefAnna");
    EXPECT_EQ(view.rowText(2), "");
}

TEST(Rendering, AWindowThatCannotTellItsSizeIsDrawnOn) {
    MemoryHost host("ok\r");
    // A size of 0 × 0 means unknown, not too small. Asking for a larger window here would wait for
    // a change that such a terminal may be unable to report.
    host.size = {0, 0};
    Console console(host, {&host});
    console.writeText("? ");
    EXPECT_EQ(console.readLine(), "ok");
    EXPECT_EQ(host.terminalOutput().find("Suurenna"), std::string::npos);
}

TEST(Rendering, AResizeOrResumeDuringAReadRepaintsEverything) {
    for (const bool resume : {false, true}) {
        // The interruption falls between "Ann" and "a", so the answer is whole only if the read
        // goes on with the letters it already had.
        MemoryHost host("Ann");
        if (resume) {
            host.resume();
        } else {
            host.resizeTerminal({100, 30});
        }
        host.type("a\r");
        Console console(host, {&host});
        console.clearScreen(LightGrey, Black);
        console.textColor(Yellow);
        console.writeLine("Hei!");
        console.hideCursor();
        console.writeText("Nimi: ");
        EXPECT_EQ(console.readLine(), "Anna");
        console.delayMs(0);

        // From the repaint on alone, the terminal shows the whole screen again.
        const std::string& out = host.terminalOutput();
        // The first occurrence is the set-up at the start, so the search goes on one character
        // after it to find the one that opens the repaint.
        const std::size_t repaint = out.find(SetUpSequence, out.find(SetUpSequence) + 1);
        ASSERT_NE(repaint, std::string::npos) << "resume " << resume;
        TerminalView view(100, 30);
        fillWith(view, 100, 30, '#');
        // The fresh view gets a visible cursor first, so that it can end up hidden only if the
        // repaint itself hides it.
        view.feed("\x1b[?25h");
        view.feed(std::string_view(out).substr(repaint));
        expectTerminalShowsModel(view, console.screen());
        EXPECT_FALSE(view.cursorVisible()) << "resume " << resume;
    }
}

// The same characters in the same colours in the same cells send nothing but the cursor's
// way back; a changed cell is sent alone.
TEST(Rendering, ARedrawOfUnchangedCellsSendsNothing) {
    MemoryHost host;
    Console console(host, {&host});
    console.clearScreen(LightGrey, Black);
    console.writeText("? ");
    // Blanks the field and writes the value over it before anything is sent, then puts the cursor
    // back after the "? ". Because the console compares cells when it sends and not at each write,
    // the blanks in between cost nothing.
    const auto drawBox = [&](std::string_view value) {
        console.gotoXY(60, 2);
        console.writeText(std::string(19, ' '));
        console.gotoXY(60, 2);
        console.textColor(Yellow);
        console.writeText(value);
        console.textColor(LightGrey);
        console.gotoXY(3, 1);
        console.delayMs(0);
    };
    drawBox("0.00 MARKKAA !");
    const std::size_t before = host.terminalOutput().size();
    drawBox("0.00 MARKKAA !");
    // Not one byte more: the cells ended as they were, and so did the cursor and the colour.
    EXPECT_EQ(host.terminalOutput().size(), before) << "the cursor never left";
    drawBox("0.20 MARKKAA !");
    const std::string changed = host.terminalOutput().substr(before);
    // From 0.00 to 0.20 a single digit changes, so the 2 is sent and the rest of the text is not.
    EXPECT_NE(changed.find('2'), std::string::npos);
    EXPECT_EQ(changed.find("MARKKAA"), std::string::npos) << changed;
    TerminalView view(80, 25);
    view.feed(host.terminalOutput());
    expectTerminalShowsModel(view, console.screen());
}

TEST(Rendering, UnchangedCellsBetweenChangesAreWrittenAgainWhenThatIsCheaperThanAJump) {
    MemoryHost host;
    Console console(host, {&host});
    TerminalView view(80, 25);
    std::size_t fed = 0;
    // Sends what is buffered, feeds just that to the view and compares the whole screen, so a
    // saving that leaves a wrong cell fails at the step that caused it.
    const auto send = [&] {
        console.delayMs(0);
        const std::string sent = host.terminalOutput().substr(fed);
        fed = host.terminalOutput().size();
        view.feed(sent);
        expectTerminalShowsModel(view, console.screen());
        return sent;
    };
    console.clearScreen(LightGrey, Black);
    console.writeText("KISSA ISTUU");
    // The blank was already on the cleared screen and could have been skipped, but one byte is
    // cheaper than any cursor move.
    EXPECT_NE(send().find("KISSA ISTUU"), std::string::npos) << "a blank, not a jump over it";

    console.gotoXY(1, 3);
    console.textColor(Yellow);
    console.writeText("ööö"_cp);
    console.textColor(Red);
    console.writeText("ö"_cp);
    console.textColor(Yellow);
    console.writeText("öööööö"_cp);
    send();
    // Column 4 is the red ö and columns 6 to 9 hold four yellow ones. Those four would take 8
    // bytes, against 7 for the jump to column 10, so there the jump wins by a single byte.
    for (const auto& [x, letter] : {std::pair{1, "a"}, {3, "b"}, {5, "c"}, {10, "d"}}) {
        console.gotoXY(x, 3);
        console.writeText(letter);
    }
    // Over one ö in the colour at hand (2 bytes in UTF-8) rather than a 6-byte jump; over
    // the red one a jump, as its colour would cost 10 bytes there and back; over four a
    // jump again.
    EXPECT_NE(send().find("aöb\x1b[3;5Hc\x1b[3;10Hd"), std::string::npos);
}

// A window of 24 rows plays, scrolling a row sooner; going from 25 rows to 24 and back
// keeps the cursor's line on the screen.
TEST(Rendering, AWindowOf24RowsScrollsAtRow24) {
    // Keys and size changes are taken in the order they are queued: each new size comes after one
    // answer's Enter and is met by the read that follows.
    MemoryHost host("a\r");
    host.size = {80, 24};
    host.resizeTerminal({80, 25});
    host.type("b\r");
    host.resizeTerminal({80, 24});
    host.type("c\r");
    Console console(host, {&host});
    console.clearScreen(LightGrey, Black);
    for (int row = 1; row <= 30; ++row) console.writeLine("rivi " + std::to_string(row));
    EXPECT_EQ(console.whereY(), 24);
    // After 30 lines the cursor would be on row 31; keeping it on row 24 took 7 scrolls, so "rivi
    // 8" is at the top.
    EXPECT_EQ(console.screen().rowText(1), "rivi 8");
    EXPECT_EQ(console.readLine(), "a");
    EXPECT_EQ(console.whereY(), 24);
    console.writeText("ok");
    EXPECT_EQ(console.readLine(), "b");  // the window grew to 25 rows meanwhile
    // With 25 rows there is room below row 24, so this Enter moves the cursor down without
    // scrolling.
    EXPECT_EQ(console.whereY(), 25);
    EXPECT_EQ(console.screen().rowText(24), "okb");
    EXPECT_EQ(console.readLine(), "c");  // 24 rows again: the screen moved up one row first
    EXPECT_EQ(console.whereY(), 24);
    EXPECT_EQ(console.screen().rowText(22), "okb");
    EXPECT_EQ(console.screen().rowText(23), "c");
    console.delayMs(0);
    // Three more rows have gone since "rivi 8" was at the top: one at the Enter after a, one when
    // the window shrank and one at the Enter after c.
    EXPECT_EQ(console.screen().rowText(1), "rivi 11");
    const std::string& out = host.terminalOutput();
    EXPECT_EQ(out.find("Suurenna"), std::string::npos);
    // The last set-up for 24 rows belongs to the repaint after the window shrank. What came before
    // was partly drawn for 25 rows and would not fit the 24-row view.
    const std::size_t repaint = out.rfind(SetUpSequence24);
    ASSERT_NE(repaint, std::string::npos);
    TerminalView view(80, 24);
    view.feed(std::string_view(out).substr(repaint));
    expectTerminalShowsModel(view, console.screen());
}

TEST(Rendering, CursorShapesAndVisibility) {
    MemoryHost host;
    Console console(host, {&host});
    TerminalView view(80, 25);
    std::size_t fed = 0;
    const auto shown = [&] {
        console.delayMs(0);
        view.feed(host.terminalOutput().substr(fed));
        fed = host.terminalOutput().size();
    };
    // The numbers are the first and last scan line of the cursor within a character: 5 to 7 is a
    // bar at the bottom, shown as an underline, and 0 to 7 fills the cell as a block.
    console.setCursorShape(5, 7);
    shown();
    EXPECT_TRUE(view.cursorVisible());
    EXPECT_EQ(view.cursorShape(), TerminalView::Shape::Underline);
    console.hideCursor();
    shown();
    EXPECT_FALSE(view.cursorVisible());
    // Setting a shape also brings a hidden cursor back; no separate call is needed to show it.
    console.setCursorShape(0, 7);
    shown();
    EXPECT_TRUE(view.cursorVisible());
    EXPECT_EQ(view.cursorShape(), TerminalView::Shape::Block);
}

}  // namespace
}  // namespace console
