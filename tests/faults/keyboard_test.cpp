// A hostile keyboard at every prompt: random bytes, invalid UTF-8, escape sequences, a pasted
// megabyte and lines past 126 characters. On a 100 × 30 terminal nothing may be drawn outside
// the 80 × 25 screen, and after each assault the program answers an ordinary key.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include <termios.h>

#include "tests/faults/fault_support.h"
#include "tests/mathdrill/pty_child.h"

namespace faults {
namespace {

using harness::PtySession;

// Bytes a keyboard must never send here: the terminal turns them into signals (Ctrl-C,
// Ctrl-Z), or they end the line.
const std::string NeverTyped = "\x03\x1a\r\n";
// Typed at a number read, these could make a number and answer a problem by chance.
const std::string NumberBytes = "0123456789$";

std::string randomKeys(std::size_t size, unsigned seed, std::string_view excluded = "",
                       bool withEscape = true) {
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string keys;
    keys.reserve(size);
    while (keys.size() < size) {
        const char b = static_cast<char>(byte(engine));
        if (NeverTyped.find(b) != std::string::npos || excluded.find(b) != std::string_view::npos)
            continue;
        if (!withEscape && b == '\x1b') continue;
        keys += b;
    }
    return keys;
}

// Malformed UTF-8 of every kind the decoder must survive, and escape sequences of keys,
// mice, pastes and strings that a terminal sends, some cut short.
const std::string Malformed =
    "\xC3\x28"
    "\xA0\xA1"
    "\xE2\x28\xA1"
    "\xE2\x82"  // cut short
    "\xF0\x28\x8C\xBC"
    "\xF0\x90\x28\xBC"
    "\xF8\xA1\xA1\xA1\xA1"
    "\xC0\xAF"
    "\xE0\x80\xAF"
    "\xED\xA0\x80"
    "\xF4\x90\x80\x80"
    "\xFE\xFF"
    "\xC3\xA4\xC3";
const std::string Escapes =
    "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1bOP\x1bOQ\x1b[15~\x1b[24~\x1b[3~\x1b[5~"
    "\x1b[1;5C\x1b[<0;10;20M\x1b[<0;10;20m\x1b[M !!\x1b[200~pasted\x1b[201~"
    "\x1b]0;title\x07\x1b]52;c;aGVsbG8=\x1b\\\x1bP+q544e\x1b\\\x1b[?1049h\x1b[6n"
    "\x1b\x1b[A\x1b"
    "a\x1b\xC3\xA4\x1b[" +
    std::string(500, '1') + "x\x1b[";
constexpr std::size_t Mebibyte = 1 << 20;
const std::string Megabyte = randomKeys(Mebibyte, 99);

// Types keys at the prompt where the program waits, then erases whatever they left on the
// line, and waits until an ordinary key is echoed in its place: proof that every byte before
// it has been read. "\x1b[0m" ends any sequence the keys left open, whatever the decoder's
// state; the Backspaces then erase the 126 characters a line can hold.
void typeAndErase(PtySession& session, const std::string& keys) {
    const auto cursor = session.cursor();
    // rowText drops trailing blanks, such as the one behind a problem's "=? ".
    const std::string row = session.rowText(cursor.y);
    std::string withZ = row.substr(0, static_cast<std::size_t>(cursor.x - 1));
    withZ.resize(static_cast<std::size_t>(cursor.x - 1), ' ');
    withZ += 'Z';
    const auto showing = [&](const std::string& text, int x) {
        return [&session, text, x] {
            const auto now = session.cursor();
            return now.x == x && session.rowText(now.y) == text;
        };
    };
    session.type(keys + "\x1b[0m" + std::string(130, '\x7f') + "Z");
    waitUntil(session, showing(withZ, cursor.x + 1), "Z in place of the keys", 30s);
    session.type("\x7f");
    waitUntil(session, showing(row, cursor.x), "the prompt as it was");
    expectNothingOutside80x25(session);
}

// Every assault that leaves the prompt as it was: none of it is ever entered.
void assault(PtySession& session, unsigned seed) {
    typeAndErase(session, randomKeys(4000, seed));
    typeAndErase(session, Malformed + Escapes);
    typeAndErase(session, Megabyte);
}

harness::Options largeTerminal(const Directory& directory) {
    harness::Options options = in(directory);
    options.columns = 100;
    options.rows = 30;
    return options;
}

// A line of 200 typed characters with no number in it, and Enter; the line editor keeps 126.
std::string longLine(unsigned seed, std::string_view excluded = "") {
    return randomKeys(200, seed, std::string(excluded) + NumberBytes) + "\r";
}

void expectCleanEnd(PtySession& session) {
    EXPECT_EQ(session.waitExit(), 0) << session.standardError();
    EXPECT_EQ(session.standardOutput(), "");
    EXPECT_EQ(session.standardError(), "");
    expectNothingOutside80x25(session);
}

TEST(HostileKeyboard, Mathdrill) {
    Directory directory;
    PtySession drill(programPath("mathdrill"), largeTerminal(directory));
    waitFor(drill, "anna NIMESI");
    assault(drill, 1);

    // A name too long for a file name (each ░ is three bytes of UTF-8) is refused; 126 plain
    // letters make a file of that name, its record holding the first 20.
    std::string shades;
    for (int i = 0; i < 200; ++i) shades += "░";
    drill.type(shades + "\r");
    waitFor(drill, "tällä nimellä ei voi pelata, keksi toinen nimi!");
    drill.type(std::string(200, 'x') + "\r");
    waitFor(drill, "ja paina \"enter\"");
    EXPECT_EQ(directory.read(std::string(126, 'x')), playerRecord(0, std::string(20, 'x')));

    assault(drill, 2);
    drill.type(longLine(3));
    drill.type("1\r");
    auto value = drill_test::waitForProblem(drill);
    ASSERT_TRUE(value);

    assault(drill, 4);
    drill.type(longLine(5) + std::to_string(*value) + "\r");
    waitFor(drill, "OIKEIN !!");
    for (int problem = 2; problem <= 5; ++problem) answer(drill);
    waitFor(drill, "yritätkö uudestaan? K/E ?");

    const std::string answers = "EKNYekny";
    assault(drill, 6);
    drill.type(longLine(7, answers));
    drill.type("n\r");
    waitFor(drill, "imuroi tiedosto \"vokko*.zip\"... siitä ne löydät !");
    expectCleanEnd(drill);
    EXPECT_EQ(directory.read(std::string(126, 'x')), playerRecord(1, std::string(20, 'x')));
}

TEST(HostileKeyboard, FinnishDrill) {
    Directory directory;
    directory.write("Anna", playerRecord(3, "Anna"));
    PtySession drill(programPath("mathdrill-fi"), largeTerminal(directory));
    waitFor(drill, "anna NIMESI");
    assault(drill, 11);
    drill.type("Anna\r");

    auto value = drill_test::waitForProblem(drill);
    ASSERT_TRUE(value);
    assault(drill, 12);
    drill.type(longLine(13) + std::to_string(*value) + "\r");
    waitFor(drill, "OIKEIN !!");
    for (int problem = 2; problem <= 5; ++problem) answer(drill);
    waitFor(drill, "VIELÄKÖ JATKAT? K/E ?");

    const std::string answers = "EKek";
    assault(drill, 14);
    drill.type(longLine(15, answers));
    drill.type("e\r");
    waitFor(drill, "HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?");
    expectCleanEnd(drill);
    EXPECT_EQ(directory.read("Anna"), playerRecord(4, "Anna"));
}

TEST(HostileKeyboard, WordGuess) {
    Directory directory;
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    PtySession game(programPath("wordguess"), largeTerminal(directory));
    waitForMainMenu(game);
    assault(game, 21);

    // Word entry, then a megabyte pasted in lines of 150 characters: the vocabulary fills up
    // and the end word still ends the visit.
    typeAndCount(game, "L", "\"loppu\" lopettaa", 1);
    assault(game, 22);
    std::string lines;
    for (unsigned line = 0; lines.size() + 151 <= Mebibyte; ++line) {
        lines += randomKeys(150, line, "", false) + "\r";
    }
    // In pieces, each within the harness's time for one write: the pty passes a few KiB at a
    // time anyway, so the program sees the same stream, and a slow sanitizer build under load
    // still gets through it.
    for (std::size_t at = 0; at < lines.size(); at += 64 * 1024)
        game.type(lines.substr(at, 64 * 1024));
    waitFor(game, "sanavarasto on jo täynnä, uusi sana ei mahdu !!!", 60s);
    game.type(std::string(130, '\x7f') + "loppu\r");
    waitForMainMenu(game);
    expectNothingOutside80x25(game);
    const std::string saved = directory.read("sanat");
    ASSERT_EQ(saved.size(), 6233u);
    EXPECT_EQ(saved.substr(6231), std::string("\xC8\x00", 2)) << "200 words";
    std::set<std::string> words;
    for (int k = 1; k <= 200; ++k) {
        const std::string slot = saved.substr(static_cast<std::size_t>(31 * k), 31);
        ASSERT_LE(static_cast<unsigned char>(slot[0]), 30) << "slot " << k;
        words.insert(slot.substr(1, static_cast<unsigned char>(slot[0])));
    }
    EXPECT_EQ(words.size(), 200u) << "every word once";
    EXPECT_EQ(saved.substr(31, 31), vocabularyFile({"KISSA"}).substr(31, 31));

    // The play menu, a random line as the typed secret word, random lines as guesses.
    typeAndCount(game, "P", "\"L\"= paluu alkuvalikkoon", 1);
    const std::string menuKeys = "AaKkLl";
    assault(game, 23);
    game.type(longLine(24, menuKeys));
    waitUntil(
        game, [&] { return countOnScreen(game, "\"L\"= paluu alkuvalikkoon") == 2; },
        "the play menu again");
    typeAndCount(game, "K", "joku pelaajista kirjoittakoon nyt ajattelemansa sanan", 1);
    assault(game, 25);
    game.type(longLine(26));
    // The prompt follows the stars, which may wrap anywhere: the cursor below it tells.
    waitUntil(
        game,
        [&] {
            return countOnScreen(game, "salaisen sanan pituus on:") == 1 && game.cursor().x == 1;
        },
        "the first guess prompt");
    assault(game, 27);
    game.type(longLine(28, "9") + longLine(29, "9"));
    game.type("9\r");
    waitUntil(
        game, [&] { return countOnScreen(game, "\"L\"= paluu alkuvalikkoon") == 1; },
        "the play menu after the game");
    game.type("L\r");
    waitForMainMenu(game);

    // Any other first character ends the game with the farewell.
    game.type(longLine(30, "LlPpEe"));
    waitFor(game, "uusin versio: vokko361.zip");
    expectCleanEnd(game);
}

// An 8-bit terminal sends ä as Latin-1, and a pasted name may come decomposed: either way
// the letters arrive, and the record file gets the name as it was meant.
TEST(KeysFromOtherTerminals, Latin1AndDecomposedNamesMakeTheFileTheyNamed) {
    struct Case {
        const char* what;
        std::string keys;
        std::string fileName;    // UTF-8
        std::string recordName;  // code page 437
    };
    const Case cases[] = {
        {"Latin-1", "\xD6ljy", "Öljy", "\x99ljy"},
        {"Latin-1, the last letter alone", "Pekk\xE4", "Pekkä", "Pekk\x84"},
        {"decomposed", "Pa\xCC\x88ivi", "Päivi", "P\x84ivi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Directory directory;
        PtySession drill(programPath("mathdrill"), in(directory));
        waitFor(drill, "anna NIMESI");
        const int row = drill.cursor().y;
        drill.type(c.keys);
        waitUntil(
            drill, [&] { return drill.rowText(row).ends_with(c.fileName); },
            "the echo of " + c.fileName);
        drill.type("\r");
        waitFor(drill, "ja paina \"enter\"");
        Snapshot expected;
        expected[c.fileName] = Entry{Entry::Kind::File, playerRecord(0, c.recordName), 0};
        auto files = directory.snapshot();
        for (auto& [name, entry] : files) entry.mode = 0;
        EXPECT_EQ(files, expected);
        drill.type("\x03");
        EXPECT_EQ(drill.waitExit(), 255);
    }
}

// Like a PC's type-ahead buffer: what is typed while the window is too small to show the
// screen takes effect once it is large enough again, whatever the resizes in between.
TEST(KeysFromOtherTerminals, KeysTypedWhileTheWindowIsTooSmallAreKept) {
    Directory directory;
    PtySession drill(programPath("mathdrill"), in(directory));
    waitFor(drill, "anna NIMESI");
    const std::string name = "Kalle-Kustaa-Ville";
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i % 3 == 0) drill.resize(60 + static_cast<int>(i), 20);
        if (i % 3 == 2) drill.resize(80, 25);
        drill.type(name.substr(i, 1));
    }
    drill.resize(80, 25);
    waitUntil(
        drill, [&] { return drill.rowText(drill.cursor().y).ends_with(name); },
        "the whole name, echoed");
    // Enter too is kept.
    drill.resize(70, 20);
    waitFor(drill, "Please make the window at least 80 x 24.");
    drill.type("\r");
    drill.resize(80, 25);
    waitFor(drill, "ja paina \"enter\"");
    EXPECT_EQ(directory.read(name), playerRecord(0, name));
    EXPECT_EQ(directory.snapshot().size(), 1u);
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255);
    expectTerminalHandedBack(drill);
}

// Ctrl-\ is a control key like the others: it inserts nothing and ends nothing.
TEST(KeysFromOtherTerminals, CtrlBackslashInsertsNothing) {
    Directory directory;
    PtySession drill(programPath("mathdrill"), in(directory));
    waitFor(drill, "anna NIMESI");
    drill.type("An\x1c\x1cna\x1c\r");
    waitFor(drill, "ja paina \"enter\"");
    EXPECT_EQ(directory.read("Anna"), playerRecord(0, "Anna"));
    EXPECT_EQ(directory.snapshot().size(), 1u);
    drill.type(
        "\x1c"
        "1\r");
    ASSERT_TRUE(drill_test::waitForProblem(drill)) << drill.screenText();
    EXPECT_EQ(drill.screenText().find("Quit"), std::string::npos);
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255);
    expectTerminalHandedBack(drill);
    EXPECT_EQ(drill.terminalModesAfterExit().c_cc[VQUIT], '\x1c') << "the shell's Ctrl-\\ is back";
}

}  // namespace
}  // namespace faults
