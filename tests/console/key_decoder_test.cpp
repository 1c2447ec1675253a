// The key decoder against tables of terminal byte sequences.
#include "console/key_decoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/cp437.h"

namespace console {

// Found by GoogleTest through argument-dependent lookup.
void PrintTo(const Key& key, std::ostream* out) {
    *out << "Key{" << static_cast<int>(key.kind) << ", 0x" << std::hex
         << static_cast<int>(static_cast<unsigned char>(key.byte)) << std::dec << "}";
}

namespace {

Key character(char byte) { return Key{Key::Kind::Character, byte}; }
const Key Enter{Key::Kind::Enter};
const Key Backspace{Key::Kind::Backspace};
const Key EraseLine{Key::Kind::EraseLine};

// Each chunk arrives in one read; a pause longer than the escape timeout follows it.
std::vector<Key> decode(const std::vector<std::string>& chunks) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const std::string& chunk : chunks) {
        for (char byte : chunk) {
            if (const auto key = decoder.feed(byte)) keys.push_back(*key);
        }
        if (decoder.waitingForMore()) {
            if (const auto key = decoder.timeout()) keys.push_back(*key);
        }
        EXPECT_FALSE(decoder.waitingForMore());
    }
    return keys;
}

struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<Key> keys;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(decode(c.chunks), c.keys) << c.what;
}

TEST(KeyDecoder, TypedCharactersAndFinnishLettersInUtf8) {
    expectCases({
        {"ASCII", {"aZ5 ~"}, {character('a'), character('Z'), character('5'), character(' '), character('~')}},
        {"ä ö Ä Ö å", {"äöÄÖå"}, {character('\x84'), character('\x94'), character('\x8E'), character('\x99'), character('\x86')}},
        {"box drawing and Greek", {"═ß"}, {character('\xCD'), character('\xE1')}},
        {"one byte per read", {"\xC3", "\xA4"}, {character('\x84')}},
        {"control-range glyphs insert nothing", {"☺♥←⌂x"}, {character('x')}},
        {"characters code page 437 lacks", {"€ő😀y"}, {character('y')}},
    });
}

TEST(KeyDecoder, EnterBackspaceAndControlBytes) {
    expectCases({
        {"CR", {"\r"}, {Enter}},
        {"LF", {"\n"}, {Enter}},
        {"CR LF is one Enter", {"\r\n"}, {Enter}},
        {"CR LF split over reads", {"\r", "\n"}, {Enter}},
        {"LF CR is two", {"\n\r"}, {Enter, Enter}},
        {"CR CR LF", {"\r\r\n"}, {Enter, Enter}},
        {"LF after a character after CR", {"\ra\n"}, {Enter, character('a'), Enter}},
        {"DEL and BS", {"\x7f\x08"}, {Backspace, Backspace}},
        {"other control bytes", {std::string("\x01\x03\t\x1a\x00", 5)}, {}},
    });
}

TEST(KeyDecoder, EscapeAloneAndEscapeSequences) {
    expectCases({
        {"lone Esc", {"\x1b"}, {EraseLine}},
        {"Esc twice", {"\x1b\x1b"}, {EraseLine, EraseLine}},
        {"Esc then a key after a pause", {"\x1b", "a"}, {EraseLine, character('a')}},
        {"arrow keys (CSI)", {"\x1b[A\x1b[D"}, {}},
        {"arrow keys (SS3)", {"\x1bOA\x1bOD"}, {}},
        {"modified arrow and function keys", {"\x1b[1;5C\x1b[15~\x1bOP"}, {}},
        {"Alt with an ASCII key", {"\x1bx"}, {}},
        {"Alt with ä", {"\x1bä"}, {}},
        {"bracketed paste types the text between", {"\x1b[200~ab\x1b[201~c"}, {character('a'), character('b'), character('c')}},
        {"unfinished CSI dropped at a pause", {"\x1b[1;", "k"}, {character('k')}},
        {"unfinished SS3 dropped at a pause", {"\x1bO", "k"}, {character('k')}},
        {"CR cuts a CSI short", {"\x1b[1\r"}, {Enter}},
        {"Esc cuts a CSI short", {"\x1b[1\x1b"}, {EraseLine}},
        {"UTF-8 cuts a CSI short", {"\x1b[1ä"}, {character('\x84')}},
        {"sequence followed by text", {"\x1b[Cab"}, {character('a'), character('b')}},
    });
}

TEST(KeyDecoder, InvalidUtf8InsertsNothingAndKeepsWhatFollows) {
    expectCases({
        {"stray continuation", {"\x80\xBF" "a"}, {character('a')}},
        {"overlong two-byte", {"\xC0\xAF" "a"}, {character('a')}},
        {"overlong C1", {"\xC1\x81" "a"}, {character('a')}},
        {"overlong three-byte", {"\xE0\x80\xAF" "a"}, {character('a')}},
        {"overlong four-byte", {"\xF0\x80\x80\xAF" "a"}, {character('a')}},
        {"surrogate", {"\xED\xA0\x80" "a"}, {character('a')}},
        {"beyond U+10FFFF", {"\xF4\x90\x80\x80" "a"}, {character('a')}},
        {"F5 and FF", {"\xF5\xFF" "a"}, {character('a')}},
        {"truncated two-byte before ASCII", {"\xC3" "a"}, {character('a')}},
        {"truncated three-byte before ASCII", {"\xE2\x98" "a"}, {character('a')}},
        {"truncated before a new lead", {"\xC3\xC3\xA4"}, {character('\x84')}},
        {"truncated before Enter", {"\xE2\r"}, {Enter}},
        {"truncated before Backspace", {"\xE2\x98\x7f"}, {Backspace}},
        {"truncated before Esc and a sequence", {"\xC3\x1b[Ab"}, {character('b')}},
        {"truncated before a lone Esc", {"\xC3\x1b"}, {EraseLine}},
        {"truncated over a pause", {"\xC3", "b"}, {character('b')}},
    });
}

TEST(KeyDecoder, WaitsOnlyWhileAnEscapeSequenceMayGoOn) {
    KeyDecoder decoder;
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.feed('\xC3');
    EXPECT_FALSE(decoder.waitingForMore()) << "an unfinished UTF-8 character needs no timeout";
    decoder.feed('\xA4');
    decoder.feed('\x1b');
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.feed('[');
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.feed('2');
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.feed('~');
    EXPECT_FALSE(decoder.waitingForMore());
    EXPECT_EQ(decoder.timeout(), std::nullopt);
}

}  // namespace
}  // namespace console
