// Code page 437 ↔ UTF-8.
#include <gtest/gtest.h>

#include <optional>

#include "text/cp437.h"

using namespace text::cp437::literals;

namespace text {
namespace {

TEST(Cp437, EveryByteIsDrawnAsItsGlyphAndReadBack) {
    EXPECT_EQ(cp437::toUtf8("SAAT VIISI LASKUTEHTÄVÄÄ ,"_cp), "SAAT VIISI LASKUTEHTÄVÄÄ ,");
    EXPECT_EQ(cp437::toUtf8(std::string("\x00\x01\x0a\x0d\x1b\x7f\xff", 7)), " ☺◙♪←⌂\u00A0");
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte == 0x7F) continue;
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(cp437::fromUtf8(cp437::toUtf8(one)), one) << "byte " << byte;
    }
}

// The look-up against its plain definition, the lowest typable byte whose glyph it is, for
// every glyph and the code points on either side of one.
TEST(Cp437, FromUnicodeFindsTheTypableByteOfAGlyph) {
    auto byteOf = [](char32_t codePoint) -> std::optional<char> {
        for (int byte = 0x20; byte <= 0xFF; ++byte) {
            if (byte != 0x7F && cp437::Glyphs[static_cast<std::size_t>(byte)] == codePoint) {
                return static_cast<char>(byte);
            }
        }
        return std::nullopt;
    };
    for (const char32_t glyph : cp437::Glyphs) {
        for (const char32_t codePoint :
             {static_cast<char32_t>(glyph - 1), glyph, static_cast<char32_t>(glyph + 1)}) {
            EXPECT_EQ(cp437::fromUnicode(codePoint), byteOf(codePoint))
                << "U+" << std::hex << static_cast<unsigned>(codePoint);
        }
    }
    for (const char32_t codePoint : {U'\0', U'\x1F', U'\x7F', U'\x80', U'\x9F', U'\U0010FFFF'}) {
        EXPECT_EQ(cp437::fromUnicode(codePoint), std::nullopt);
    }
    static_assert(cp437::fromUnicode(U'Ä') == '\x8E' && !cp437::fromUnicode(U'☺'));
}

TEST(Cp437, FromUtf8DropsWhatCodePage437CannotHold) {
    struct Case {
        std::string utf8;
        std::string expected;
    };
    const Case cases[] = {
        {"Päärynä", std::string("P\x84\x84ryn\x84")},
        {"a☺b♥c←d⌂e", "abcde"},  // only glyphs of the control range
        {"x€y😀z", "xyz"},        // not in code page 437
        {"a\x80"
         "b\xC3"
         "c\xED\xA0\x80"
         "d",
         "abcd"},                  // malformed bytes, nothing swallowed
        {"tail\xE2\x98", "tail"},  // cut off at the end
        {"line\r\n", "line\r\n"},  // ASCII controls are the same codes
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::fromUtf8(c.utf8), c.expected) << c.utf8;
}

}  // namespace
}  // namespace text
