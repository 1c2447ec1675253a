// Output into the 80 × 25 model: wrapping, scrolling, positioning, colours and number forms.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/memory_host.h"

using namespace text::cp437::literals;

namespace console {
namespace {

// Writes text, numbers and colours through the console and reads the result back from the screen
// model: single cells with their colours, whole rows as UTF-8, and the cursor, all counted from 1.
// Each test starts with a new host and console, and within a test the cursor and colours carry
// over from call to call. The last test looks instead at the transcript kept by the host, which
// records what was written, not where it landed.
class ConsoleOutput : public ::testing::Test {
protected:
    MemoryHost host;
    Console console{host, {&host}};
    const Screen& screen() const { return console.screen(); }
    std::pair<int, int> cursor() const { return {console.whereX(), console.whereY()}; }
};

TEST_F(ConsoleOutput, StartsAtTheTopLeftInLightGreyOnBlack) {
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    EXPECT_EQ(screen().foreground, LightGrey);
    EXPECT_EQ(screen().background, Black);
    EXPECT_EQ(screen().cell(80, 25), (Cell{' ', LightGrey, Black}));
    console.writeText("a");
    EXPECT_EQ(screen().cell(1, 1), (Cell{'a', LightGrey, Black}));
}

TEST_F(ConsoleOutput, ACharacterInColumn80MovesToTheNextRow) {
    // The wrap comes at once with the 80th character, not with the one after it. The cursor
    // already stands on row 2, so a line end right after a full row would leave an empty row.
    console.writeText(std::string(79, '-'));
    EXPECT_EQ(cursor(), std::make_pair(80, 1));
    console.writeText("|");
    EXPECT_EQ(screen().cell(80, 1).byte, '|');
    EXPECT_EQ(cursor(), std::make_pair(1, 2));
    console.writeText("next");
    EXPECT_EQ(screen().rowText(2), "next");
    console.writeLine();
    EXPECT_EQ(cursor(), std::make_pair(1, 3));
}

TEST_F(ConsoleOutput, BelowRow25TheScreenScrollsWithTheNewRowInTheCurrentColor) {
    console.clearScreen(LightGrey, Black);
    for (int row = 1; row <= 25; ++row) console.writeLine("row " + std::to_string(row));
    // The line end of row 25 scrolled once.
    EXPECT_EQ(screen().rowText(1), "row 2");
    EXPECT_EQ(screen().rowText(24), "row 25");
    EXPECT_EQ(screen().rowText(25), "");
    EXPECT_EQ(cursor(), std::make_pair(1, 25));

    // Set before the line end that scrolls, because the row that appears takes the colour current
    // at that moment, not that of the cleared screen.
    console.textColor(Yellow);
    console.writeLine("keltainen");
    EXPECT_EQ(screen().rowText(24), "keltainen");
    for (int x = 1; x <= ScreenWidth; ++x) {
        ASSERT_EQ(screen().cell(x, 25), (Cell{' ', Yellow, Black})) << "column " << x;
    }

    // A character written in column 80 of row 25 scrolls too.
    console.gotoXY(80, 25);
    // The write itself wraps and scrolls, so the "!" is found on row 24 and the earlier text has
    // moved up to row 23.
    console.writeText("!");
    EXPECT_EQ(screen().cell(80, 24).byte, '!');
    EXPECT_EQ(screen().rowText(23), "keltainen");
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleOutput, GotoXYOffTheScreenIsIgnored) {
    console.gotoXY(10, 5);
    // The whole call is dropped, not clamped: {81, 5} must not end up in column 80.
    const std::pair<int, int> offScreen[] = {{0, 5},   {81, 5},  {10, 0},
                                             {10, 26}, {-1, -1}, {INT_MAX, 1}};
    for (const auto& [x, y] : offScreen) {
        console.gotoXY(x, y);
        EXPECT_EQ(cursor(), std::make_pair(10, 5)) << x << ", " << y;
    }
    console.gotoXY(80, 25);
    EXPECT_EQ(cursor(), std::make_pair(80, 25));
    console.gotoXY(1, 1);
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(ConsoleOutput, TextColorTakesOnly0To15) {
    console.textColor(LightRed);
    // Masking to four bits would turn 16 into 0 and 255 into 15; both must leave the colour as it
    // was.
    for (int ignored : {-1, 16, 255, INT_MIN}) console.textColor(ignored);
    EXPECT_EQ(screen().foreground, LightRed);
    console.writeText("x");
    EXPECT_EQ(screen().cell(1, 1).foreground, LightRed);
    console.textColor(Black);
    EXPECT_EQ(screen().foreground, Black);
}

TEST_F(ConsoleOutput, ClearScreenBlanksEveryCellAndHomesTheCursor) {
    console.writeText("old text");
    console.gotoXY(40, 12);
    console.textColor(Red);
    // Without arguments the blanks take the current colours, here red on black. With arguments, as
    // below, those colours also become the current ones.
    console.clearScreen();
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    EXPECT_EQ(screen().cell(1, 1), (Cell{' ', Red, Black}));
    EXPECT_EQ(screen().cell(80, 25), (Cell{' ', Red, Black}));

    console.clearScreen(LightGrey, Black);
    EXPECT_EQ(screen().foreground, LightGrey);
    EXPECT_EQ(screen().background, Black);
    EXPECT_EQ(screen().cell(40, 12), (Cell{' ', LightGrey, Black}));
    console.writeText("x");
    EXPECT_EQ(screen().cell(1, 1), (Cell{'x', LightGrey, Black}));
}

TEST_F(ConsoleOutput, ControlBytesInTextAreCellsLikeAnyOther) {
    // CR and LF don't move the cursor here: six bytes fill six cells and leave it in column 7.
    // Line ends come from writeLine.
    console.writeText(std::string("a\r\n\x1b\x07z"));
    EXPECT_EQ(cursor(), std::make_pair(7, 1));
    EXPECT_EQ(screen().rowText(1), "a♪◙←•z");
}

TEST_F(ConsoleOutput, IntegersInShortestForm) {
    console.writeText(0);
    // Has to be written as a character; taken as an integer it would print 32.
    console.writeText(' ');
    console.writeText(-5);
    console.writeText(' ');
    console.writeText(INT_MIN);
    console.writeLine(32767);
    EXPECT_EQ(screen().rowText(1), "0 -5 -214748364832767");
    EXPECT_EQ(cursor(), std::make_pair(1, 2));
}

// Rounding goes by the decimal value meant, not the binary one stored: 1.005 is held as slightly
// less, yet must give 1.01. 0.125 is exact and gives 0.13, where half-to-even would give 0.12. A
// value that rounds to zero loses its minus sign.
TEST_F(ConsoleOutput, RealsInFixedFormWithTwoDecimalsRoundedHalfUp) {
    struct Case {
        double value;
        const char* text;
    };
    // Balances are counts × 0.20 computed in binary floating point (7 / 10.0 * 2 is 1.3999…).
    const Case cases[] = {
        {0 / 10.0 * 2, "0.00"},
        {1 / 10.0 * 2, "0.20"},
        {7 / 10.0 * 2, "1.40"},
        {49 / 10.0 * 2, "9.80"},
        {50 / 10.0 * 2, "10.00"},
        {61 / 10.0 * 2, "12.20"},
        {-32768 / 10.0 * 2, "-6553.60"},
        {32767 / 10.0 * 2, "6553.40"},
        {0.125, "0.13"},
        {2.675, "2.68"},
        {1.005, "1.01"},
        {9.995, "10.00"},
        {99.999, "100.00"},
        {-0.125, "-0.13"},
        {-0.001, "0.00"},
        {1e6, "1000000.00"},
        {0.5e-300, "0.00"},
    };
    for (const Case& c : cases) {
        // Homes the cursor, so that each number stands alone on row 1.
        console.clearScreen();
        console.writeText(c.value);
        EXPECT_EQ(screen().rowText(1), c.text) << c.value;
    }
    console.clearScreen();
    console.writeLine(0.2);
    EXPECT_EQ(cursor(), std::make_pair(1, 2));
}

TEST_F(ConsoleOutput, TranscriptRecordsCharactersLineEndsAndClearsWithColors) {
    console.writeText("Hei");
    console.textColor(Yellow);
    console.writeLine("Ä"_cp);
    console.clearScreen();
    console.writeText(std::string(81, 'x'));  // the wrap is no line end
    EXPECT_EQ(host.transcriptText(), "HeiÄ\n\f" + std::string(81, 'x'));
    // Stops the test before the indexing below could run past the end.
    ASSERT_GE(host.transcript().size(), 4u);
    // Entries 0 to 2 are "Hei" and entry 3 is Ä. The i keeps the colour it was written in,
    // although yellow was set afterwards.
    EXPECT_EQ(host.transcript()[2].foreground, LightGrey);
    EXPECT_EQ(host.transcript()[3].byte, '\x8E');
    EXPECT_EQ(host.transcript()[3].foreground, Yellow);
}

}  // namespace
}  // namespace console
