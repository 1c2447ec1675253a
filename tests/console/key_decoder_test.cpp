// The key decoder against tables of terminal byte sequences.
#include "console/key_decoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/cp437.h"

namespace console {

// Found by GoogleTest through argument-dependent lookup.
void PrintTo(const Key& key, std::ostream* out) {
    *out << "Key{" << static_cast<int>(key.kind) << ", 0x" << std::hex
         << static_cast<int>(static_cast<unsigned char>(key.byte)) << std::dec << "}";
}

namespace {

// The byte is in code page 437, unlike the raw terminal bytes in the chunks: ä is expected as 0x84
// whether it came as UTF-8 or Latin-1.
Key character(char byte) { return Key{Key::Kind::Character, byte}; }
const Key Enter{Key::Kind::Enter};
const Key Backspace{Key::Kind::Backspace};
const Key EraseLine{Key::Kind::EraseLine};
const Key HearAgain{Key::Kind::HearAgain};

// Each chunk arrives in one read; a pause longer than the escape timeout follows it.
std::vector<Key> decode(const std::vector<std::string>& chunks) {
    // One decoder serves all chunks of a case, so state that outlives a pause shows up: a CR in
    // one chunk and an LF in the next give a single Enter.
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const std::string& chunk : chunks) {
        for (char byte : chunk) {
            // One byte can yield no key or several. In "P\xE4\r" the E4 is held as a possible
            // UTF-8 lead, and the CR then releases both ä and Enter.
            for (const Key& key : decoder.feed(byte)) keys.push_back(key);
        }
        // Stands for the pause. It turns a held Esc into EraseLine and a held E4 into ä, and drops
        // an unfinished escape sequence.
        if (decoder.waitingForMore()) {
            for (const Key& key : decoder.timeout()) keys.push_back(key);
        }
        // Nothing may stay pending after the pause, or the next chunk would be read as the rest of
        // the old sequence.
        EXPECT_FALSE(decoder.waitingForMore());
    }
    return keys;
}

// The expected keys run on over all chunks, without marking where a pause fell.
struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<Key> keys;
};

// Failures are reported from this line, not from the table row, so the description is what
// identifies the case.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(decode(c.chunks), c.keys) << c.what;
}

TEST(KeyDecoder, TypedCharactersAndFinnishLettersInUtf8) {
    // ☺, ♥, ← and ⌂ do exist in code page 437, but at 0x01, 0x03, 0x1B and 0x7F. They are dropped
    // so that a typed glyph can't pass for a control byte.
    expectCases({
        {"ASCII",
         {"aZ5 ~"},
         {character('a'), character('Z'), character('5'), character(' '), character('~')}},
        {"ä ö Ä Ö å",
         {"äöÄÖå"},
         {character('\x84'), character('\x94'), character('\x8E'), character('\x99'),
          character('\x86')}},
        {"box drawing and Greek", {"═ß"}, {character('\xCD'), character('\xE1')}},
        {"a character's bytes in one read", {"\xC3\xA4"}, {character('\x84')}},
        {"control-range glyphs insert nothing", {"☺♥←⌂x"}, {character('x')}},
        {"characters code page 437 lacks", {"€ő😀y"}, {character('y')}},
    });
}

TEST(KeyDecoder, EnterBackspaceAndControlBytes) {
    // An LF is swallowed only directly after a CR. Thus CR CR LF gives two Enters, and in CR a LF
    // the letter between makes the LF count again.
    expectCases({
        {"CR", {"\r"}, {Enter}},
        {"LF", {"\n"}, {Enter}},
        {"CR LF is one Enter", {"\r\n"}, {Enter}},
        {"CR LF split over reads", {"\r", "\n"}, {Enter}},
        {"LF CR is two", {"\n\r"}, {Enter, Enter}},
        {"CR CR LF", {"\r\r\n"}, {Enter, Enter}},
        {"LF after a character after CR", {"\ra\n"}, {Enter, character('a'), Enter}},
        {"DEL and BS", {"\x7f\x08"}, {Backspace, Backspace}},
        {"other control bytes", {std::string("\x01\x03\x1a\x00", 4)}, {}},
        {"Tab asks to hear it again", {"a\tb"}, {character('a'), HearAgain, character('b')}},
    });
}

TEST(KeyDecoder, EscapeAloneAndEscapeSequences) {
    // Esc alone can't be told from the start of a sequence until a pause or another byte comes. A
    // byte that can't belong to a CSI ends it, and is then decoded afresh: "\x1b[1\r" still gives
    // Enter, and "\x1b[1\x1b" gives one EraseLine, from the second Esc. The paste markers vanish
    // like other sequences, which leaves the pasted text as ordinary keys.
    expectCases({
        {"lone Esc", {"\x1b"}, {EraseLine}},
        {"Esc twice", {"\x1b\x1b"}, {EraseLine, EraseLine}},
        {"Esc then a key after a pause", {"\x1b", "a"}, {EraseLine, character('a')}},
        {"arrow keys (CSI)", {"\x1b[A\x1b[D"}, {}},
        {"arrow keys (SS3)", {"\x1bOA\x1bOD"}, {}},
        {"modified arrow and function keys", {"\x1b[1;5C\x1b[15~\x1bOP"}, {}},
        {"Alt with an ASCII key", {"\x1bx"}, {}},
        {"Alt with ä", {"\x1bä"}, {}},
        {"bracketed paste types the text between",
         {"\x1b[200~ab\x1b[201~c"},
         {character('a'), character('b'), character('c')}},
        {"unfinished CSI dropped at a pause", {"\x1b[1;", "k"}, {character('k')}},
        {"unfinished SS3 dropped at a pause", {"\x1bO", "k"}, {character('k')}},
        {"CR cuts a CSI short", {"\x1b[1\r"}, {Enter}},
        {"Esc cuts a CSI short", {"\x1b[1\x1b"}, {EraseLine}},
        {"UTF-8 cuts a CSI short", {"\x1b[1ä"}, {character('\x84')}},
        {"Latin-1 cuts a CSI short", {"\x1b[1\xE4"}, {character('\x84')}},
        {"sequence followed by text", {"\x1b[Cab"}, {character('a'), character('b')}},
    });
}

// In an 8-bit locale each byte is one character, even where it could begin UTF-8.
TEST(KeyDecoder, In8BitLocalesEveryByteIsACharacterOfTheSet) {
    // Unlike decode, this never calls timeout: in these sets a high byte is complete by itself,
    // and the check at the end proves that none is held back.
    const auto decode8 = [](Charset charset, std::string_view bytes) {
        KeyDecoder decoder;
        decoder.setCharset(charset);
        std::vector<Key> keys;
        for (const char byte : bytes) {
            for (const Key& key : decoder.feed(byte)) keys.push_back(key);
        }
        EXPECT_FALSE(decoder.waitingForMore());
        return keys;
    };
    // ä, ö, Ä and Ö have the same bytes in Latin-1 and Latin-9, so one expectation serves both.
    const std::vector<Key> finnish = {character('\x84'), character('\x94'), character('\x8E'),
                                      character('\x99')};
    EXPECT_EQ(decode8(Charset::Latin1, "\xE4\xF6\xC4\xD6"), finnish);
    EXPECT_EQ(decode8(Charset::Latin9, "\xE4\xF6\xC4\xD6"), finnish);
    // "Ã¤" typed as two Latin-1 characters is not UTF-8 for ä; Ã has no byte in code page 437.
    EXPECT_EQ(decode8(Charset::Latin1, "\xC3\xA4"), std::vector<Key>{});
    // These are ½ and ¼, which code page 437 has at 0xAB and 0xAC.
    EXPECT_EQ(decode8(Charset::Latin1, "\xBD\xBCx"),
              (std::vector<Key>{character('\xAB'), character('\xAC'), character('x')}));
    // In Latin-9 those bytes are œ and Œ, which code page 437 lacks.
    EXPECT_EQ(decode8(Charset::Latin9, "\xBD\xBCx"), std::vector<Key>{character('x')});
    // Esc takes exactly one character with it, here one byte, so y survives.
    EXPECT_EQ(decode8(Charset::Latin1, "\x1b\xE4y"), std::vector<Key>{character('y')})
        << "Alt with ä";
}

// A terminal left reporting the mouse by an earlier program: a click types nothing.
TEST(KeyDecoder, MouseReportsAreDropped) {
    // An M directly after "\x1b[" starts an X10 report, and the next three bytes belong to it
    // whatever they are, even CR, Esc or DEL. X10 adds 32 to each value, so coordinates past 95
    // arrive as bytes from 0x80 up and must not be taken for letters. In the SGR and urxvt forms
    // the numbers come first and the M or m ends the report, so the text right after it is kept.
    expectCases({
        {"X10 and normal press and release",
         {"K\x1b[M !!I\x1b[M#!!"},
         {character('K'), character('I')}},
        {"X10 bytes that look like keys", {"\x1b[M\r\x1b\x7fok"}, {character('o'), character('k')}},
        {"X10 coordinates past 95", {"\x1b[M \xE4\xF6x"}, {character('x')}},
        {"SGR press and release",
         {"\x1b[<0;12;5M\x1b[<0;12;5mab"},
         {character('a'), character('b')}},
        {"SGR wheel and motion", {"\x1b[<64;1;1M\x1b[<35;80;25Mc"}, {character('c')}},
        {"urxvt", {"\x1b[32;12;5M\x1b[35;12;5Md"}, {character('d')}},
        {"a report cut off by a pause", {"\x1b[M!", "e"}, {character('e')}},
    });
}

// A byte that begins no valid UTF-8 sequence is a Latin-1 character, as an 8-bit terminal
// sends it; one that has no typable code page 437 byte (Latin-1's control codes 0x80 … 0x9F,
// Ã, ¤ …) inserts nothing. What follows a broken sequence is always kept.
TEST(KeyDecoder, BytesThatAreNotUtf8AreLatin1) {
    // Held bytes are released in order, ahead of the byte that broke the sequence, and each is
    // judged alone as Latin-1. For the surrogate, ED becomes í (0xA1), A0 the no-break space
    // (0xFF), and 80 is a control code that gives nothing. In "\xE4\xC3\xA4" the C3 breaks the
    // first sequence and also begins a new one, so both ä come out. The literals are split before
    // "a" because a is a hex digit and would extend the escape.
    expectCases({
        {"ä ö Ä Ö in Latin-1",
         {"\xE4\xF6\xC4\xD6"},
         {character('\x84'), character('\x94'), character('\x8E'), character('\x99')}},
        {"Öljy", {"\xD6ljy"}, {character('\x99'), character('l'), character('j'), character('y')}},
        {"Latin-1 ä at the end of a line", {"P\xE4\r"}, {character('P'), character('\x84'), Enter}},
        {"Latin-1 ä alone, then a pause", {"\xE4", "x"}, {character('\x84'), character('x')}},
        {"Latin-1 ä before a UTF-8 ä", {"\xE4\xC3\xA4"}, {character('\x84'), character('\x84')}},
        {"Latin-1 control codes",
         {"\x80\x9B"
          "a"},
         {character('a')}},
        {"stray continuations",
         {"\xA3\xBF"
          "a"},
         {character('\x9C'), character('\xA8'), character('a')}},
        {"overlong two-byte",
         {"\xC0\xAF"
          "a"},
         {character('a')}},  // À and ¯ are not in it
        {"overlong three-byte",
         {"\xE0\x80\xAF"
          "a"},
         {character('\x85'), character('a')}},
        {"overlong four-byte",
         {"\xF0\x80\x80\xAF"
          "a"},
         {character('a')}},
        {"surrogate",
         {"\xED\xA0\x80"
          "a"},
         {character('\xA1'), character('\xFF'), character('a')}},
        {"beyond U+10FFFF",
         {"\xF4\x90\x80\x80"
          "a"},
         {character('\x93'), character('a')}},
        {"F5 and FF",
         {"\xF5\xFF"
          "a"},
         {character('\x98'), character('a')}},
        {"a broken four-byte sequence gives each byte back",
         {"\xF0\x9F\x98"
          "a"},
         {character('a')}},
        {"truncated three-byte before ASCII",
         {"\xE2\x98"
          "a"},
         {character('\x83'), character('a')}},
        {"truncated before Backspace", {"\xE9\x7f"}, {character('\x82'), Backspace}},
        {"truncated before Esc and a sequence",
         {"\xE4\x1b[Ab"},
         {character('\x84'), character('b')}},
        {"truncated before a lone Esc", {"\xE4\x1b"}, {character('\x84'), EraseLine}},
        {"Alt with a Latin-1 ä",
         {"\x1b\xE4"
          "b"},
         {character('b')}},
    });
}

// The base letter has already been handed out when its mark arrives, so the decoder can't take it
// back. It sends a Compose key with the finished letter, which replaces the one before it: a, then
// Compose ä. Backspace, an arrow key or an earlier mark in between leaves nothing to compose with.
TEST(KeyDecoder, ACombiningMarkComposesWithTheCharacterBeforeIt) {
    // Joined on as a string of its own, so that a following "a" can't run into the escape.
    const std::string diaeresis = "\xCC\x88";  // U+0308
    expectCases({
        {"Päivi decomposed",
         {"Pa" + diaeresis + "ivi"},
         {character('P'), character('a'), Key{Key::Kind::Compose, '\x84'}, character('i'),
          character('v'), character('i')}},
        {"O and a diaeresis", {"O" + diaeresis}, {character('O'), Key{Key::Kind::Compose, '\x99'}}},
        {"a and a ring", {"a\xCC\x8A"}, {character('a'), Key{Key::Kind::Compose, '\x86'}}},
        {"e and an acute", {"e\xCC\x81"}, {character('e'), Key{Key::Kind::Compose, '\x82'}}},
        {"split over reads", {"a", diaeresis}, {character('a'), Key{Key::Kind::Compose, '\x84'}}},
        {"no such letter", {"x" + diaeresis + "y"}, {character('x'), character('y')}},
        {"nothing to compose with", {diaeresis + "a"}, {character('a')}},
        {"not after Backspace", {"a\x7f" + diaeresis}, {character('a'), Backspace}},
        {"not after an arrow key", {"a\x1b[D" + diaeresis}, {character('a')}},
        {"a second mark",
         {"a" + diaeresis + diaeresis},
         {character('a'), Key{Key::Kind::Compose, '\x84'}}},
        {"after a Latin-1 a cut short", {"\xE4" + diaeresis}, {character('\x84')}},
    });
}

TEST(KeyDecoder, WaitsOnlyWhileAnEscapeSequenceOrACharacterMayGoOn) {
    KeyDecoder decoder;
    EXPECT_FALSE(decoder.waitingForMore());
    EXPECT_TRUE(decoder.feed('\xC3').empty());
    EXPECT_TRUE(decoder.waitingForMore()) << "a lone C3 may be Latin-1";
    // The second byte settles it: the two make one ä, not two Latin-1 characters.
    EXPECT_EQ(decoder.feed('\xA4').size(), 1u);
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.feed('\x1b');
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.feed('[');
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.feed('2');
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.feed('~');
    EXPECT_FALSE(decoder.waitingForMore());
    // With nothing pending, a timeout gives no key.
    EXPECT_TRUE(decoder.timeout().empty());
}

}  // namespace
}  // namespace console
