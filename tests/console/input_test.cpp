// The line editor and the reads over the typed-line buffer.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/memory_host.h"

namespace console {
namespace {

// Queues terminal bytes in an in-memory host, lets the console's reads consume them, and compares
// the returned code page 437 text with the echo on the screen and the cursor. Keys are queued
// before the read that needs them. The reads share one typed-line buffer, so what one leaves
// behind is what the next one gets, and the order of calls within a test matters. The editing and
// integer tables build a separate host and console for each row instead of using the fixture's.
class ConsoleInput : public ::testing::Test {
protected:
    // Must stay declared before the console, which is constructed from it: members are initialised
    // in declaration order.
    MemoryHost host;
    Console console{host, {&host}};
    const Screen& screen() const { return console.screen(); }
    std::pair<int, int> cursor() const { return {console.whereX(), console.whereY()}; }
};

TEST_F(ConsoleInput, ALineIsEchoedAsTypedAndEndsWithALineEnd) {
    host.type("Anna\r");
    console.writeText("NIMI ? ");
    EXPECT_EQ(console.readLine(), "Anna");
    EXPECT_EQ(screen().rowText(1), "NIMI ? Anna");
    EXPECT_EQ(cursor(), std::make_pair(1, 2));
    EXPECT_EQ(host.transcriptText(), "NIMI ? Anna\n");
}

TEST_F(ConsoleInput, EditingKeys) {
    struct Case {
        const char* what;
        std::string keys;
        std::string line;  // code page 437
    };
    // The first row runs Annx, Ann, Anna, An, Anna. Some literals are split because a hex escape
    // takes in every hex digit after it: "\x7fa" would be one escape, not DEL and a.
    const Case cases[] = {
        {"DEL and BS erase one character",
         "Annx\x7f"
         "a\x08\x08na\r",
         "Anna"},
        {"Backspace on an empty line does nothing",
         "\x7f\x7f"
         "ok\r",
         "ok"},
        {"Esc erases the whole line", "Kalle\x1bPekka\r", "Pekka"},
        {"arrow and function keys insert nothing", "ab\x1b[D\x1b[3~c\x1bOA\x1bOP\r", "abc"},
        {"Finnish letters typed in UTF-8", "Päärynä Öljy\r",
         std::string("P\x84\x84ryn\x84 \x99ljy")},
        {"control-range glyphs insert nothing", "a☺b♥c\r", "abc"},
        {"control keys insert nothing",
         "a\x01\t\x04"
         "b\r",
         "ab"},
        {"LF ends a line like CR", "lf\n", "lf"},
        {"a pasted line", "\x1b[200~liitetty\x1b[201~\r", "liitetty"},
        {"Finnish letters from an 8-bit terminal", "P\xE4\xE4ryn\xE4 \xD6ljy\r",
         std::string("P\x84\x84ryn\x84 \x99ljy")},
        {"Latin-1 ä as the last key before Enter", "Pekk\xE4\r", std::string("Pekk\x84")},
        {"decomposed letters", "Pa\xCC\x88ivi O\xCC\x88ljy\r", std::string("P\x84ivi \x99ljy")},
        {"a combining mark after Backspace", "ab\x7f\xCC\x88\r", "a"},
    };
    for (const Case& c : cases) {
        MemoryHost keys(c.keys);
        Console typed(keys);
        EXPECT_EQ(typed.readLine(), c.line) << c.what;
        // readLine gives code page 437 bytes while rowText gives UTF-8, hence the conversion.
        EXPECT_EQ(typed.screen().rowText(1), text::cp437::toUtf8(c.line)) << c.what;
        EXPECT_EQ(typed.whereY(), 2) << c.what;
    }
}

TEST_F(ConsoleInput, BackspaceStepsBackAcrossAWrap) {
    // a, b and c fill columns 78 to 80 and d lands on row 2. The second DEL has to step from
    // column 1 of row 2 back to column 80 of row 1. X then fills that column and wraps, and Enter
    // moves on to row 3.
    console.gotoXY(78, 1);
    host.type("abcd\x7f\x7f");
    host.type("X\r");
    EXPECT_EQ(console.readLine(), "abX");
    EXPECT_EQ(screen().rowText(1), std::string(77, ' ') + "abX");
    EXPECT_EQ(screen().rowText(2), "");
    EXPECT_EQ(cursor(), std::make_pair(1, 3));
}

TEST_F(ConsoleInput, EscErasesAcrossWrapsAndLeavesThePromptAlone) {
    console.writeText("? ");
    // After the two-column prompt, 78 of the letters fit on row 1 and 22 go to row 2, so Esc has
    // to clear both rows and stop at column 3.
    host.type(std::string(100, 'k') + "\x1b" + "ok\r");
    EXPECT_EQ(console.readLine(), "ok");
    EXPECT_EQ(screen().rowText(1), "? ok");
    EXPECT_EQ(screen().rowText(2), "");
}

TEST_F(ConsoleInput, Only126CharactersFit) {
    // The last four x are refused, so DEL removes the 126th character and y takes its place. The
    // line covers 80 columns of row 1 and 46 of row 2.
    host.type(std::string(130, 'x') + "\x7fy\r");
    const std::string line = console.readLine();
    EXPECT_EQ(line, std::string(125, 'x') + "y");
    EXPECT_EQ(screen().rowText(1), std::string(80, 'x'));
    EXPECT_EQ(screen().rowText(2), std::string(45, 'x') + "y");
    EXPECT_EQ(cursor(), std::make_pair(1, 3));
}

TEST_F(ConsoleInput, ACombiningMarkComposesOnlyWithACharacterTheLineKept) {
    // The a is the 127th character and is refused, so its mark must not turn the last x into ä. In
    // the second line a is the 126th and is replaced. That line starts on row 3, which puts its
    // end on row 4.
    host.type(std::string(126, 'x') + "a\xCC\x88\r");
    EXPECT_EQ(console.readLine(), std::string(126, 'x'));
    host.type(std::string(125, 'x') + "a\xCC\x88\r");
    EXPECT_EQ(console.readLine(), std::string(125, 'x') + "\x84");
    EXPECT_EQ(screen().rowText(4), std::string(45, 'x') + "ä");
}

TEST_F(ConsoleInput, TypeAheadWaitsForTheNextReadAndIsEchoedThen) {
    // Both lines are queued at once, yet the prompt must appear before the second one is echoed.
    host.type("eka\rtoka\r");
    EXPECT_EQ(console.readLine(), "eka");
    EXPECT_EQ(screen().text(), "eka");
    console.writeText("> ");
    EXPECT_EQ(console.readLine(), "toka");
    EXPECT_EQ(screen().text(), "eka\n> toka");
}

TEST_F(ConsoleInput, ReadCharGivesEveryCharacterThenCrAndLf) {
    host.type("\rab\r");
    EXPECT_EQ(console.readChar(), '\r');
    EXPECT_EQ(console.readChar(), '\n');
    EXPECT_EQ(console.readChar(), 'a');
    EXPECT_EQ(console.readChar(), 'b');
    EXPECT_EQ(console.readChar(), '\r');
    EXPECT_EQ(console.readChar(), '\n');
    EXPECT_EQ(screen().text(), "\nab");
}

TEST_F(ConsoleInput, ReadStringTakesUpToMaxAndLeavesTheLineEnd) {
    // The line end stays in the buffer, so a repeated readString returns empty instead of waiting
    // for another line.
    host.type("Anna\r");
    EXPECT_EQ(console.readString(2), "An");
    EXPECT_EQ(console.readString(255), "na");
    EXPECT_EQ(console.readString(255), "") << "at the CR nothing more is taken";
    EXPECT_EQ(console.readChar(), '\r');
}

TEST_F(ConsoleInput, SkipLineDropsTheRestOfTheLineAndItsEnd) {
    host.type("abc\rdef\r");
    EXPECT_EQ(console.readChar(), 'a');
    console.skipLine();
    EXPECT_EQ(console.readLine(), "def");
}

TEST_F(ConsoleInput, SkipLineWaitsForANewLineWhenTheBufferRunsOut) {
    // Enter alone as a key: readChar takes the CR, skipLine finds only the LF before the
    // buffer runs out, so it waits for one more line and drops it.
    host.type("\rdropped\rkept\r");
    EXPECT_EQ(console.readChar(), '\r');
    console.skipLine();
    EXPECT_EQ(console.readLine(), "kept");

    // With the buffer used up, skipLine drops a whole new line.
    host.type("also dropped\rlast\r");
    // readLine took the end of its line too, so nothing is buffered here.
    console.skipLine();
    EXPECT_EQ(console.readLine(), "last");
}

TEST_F(ConsoleInput, ReadIntegerTokens) {
    struct Case {
        std::string keys;
        std::vector<std::optional<std::int32_t>> numbers;
        std::string rest;  // readLine after the numbers
    };
    // A bad token is consumed whole: "12abc def" gives no number and leaves " def". The range is
    // that of 32 signed bits, so $80000000 is refused, not wrapped to a negative number. Of the 32
    // zeros and a 7, the zeros fill one token and the 7 starts the next.
    const Case cases[] = {
        {"  12 7\r", {12, 7}, ""},
        {"abc 5\r", {std::nullopt, 5}, ""},
        {"12abc def\r", {std::nullopt}, " def"},
        {"-3\r", {-3}, ""},
        {"+42\r", {42}, ""},
        {"+\r", {std::nullopt}, ""},
        {"-\r", {std::nullopt}, ""},
        {"$\r", {std::nullopt}, ""},
        {"$1F $ff -$10\r", {31, 255, -16}, ""},
        {"$1G\r", {std::nullopt}, ""},
        {"65542\r", {65542}, ""},
        {"2147483647 -2147483648\r", {2147483647, INT32_MIN}, ""},
        {"2147483648\r", {std::nullopt}, ""},
        {"-2147483649\r", {std::nullopt}, ""},
        {"$80000000\r", {std::nullopt}, ""},
        {"99999999999999999999\r", {std::nullopt}, ""},
        {"5ä\r", {std::nullopt}, ""},                    // ä is part of the token
        {std::string(32, '0') + "7 x\r", {0, 7}, " x"},  // a token is at most 32 characters
        {"\r\r  8\r", {8}, ""},                          // Enter alone just waits
    };
    for (const Case& c : cases) {
        MemoryHost keys(c.keys);
        Console typed(keys);
        // An empty optional stands for a token that is no number; the next read goes on after it.
        for (const auto& expected : c.numbers) EXPECT_EQ(typed.readInteger(), expected) << c.keys;
        EXPECT_EQ(typed.readLine(), c.rest) << c.keys;
    }
}

TEST_F(ConsoleInput, ReadIntegerLeavesWhatFollowsTheToken) {
    host.type("12\r");
    EXPECT_EQ(console.readInteger(), 12);
    EXPECT_EQ(console.readChar(), '\r');
    EXPECT_EQ(console.readChar(), '\n');
}

}  // namespace
}  // namespace console
