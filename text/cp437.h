// Code page 437: the screen's and the data files' single-byte text, and its UTF-8 form.
//
// Texts stand in the source as UTF-8 and become code page 437 at compile time through the
// literal suffix _cp:  console.writeLine("SAAT VIISI LASKUTEHTÄVÄÄ ,"_cp);
// A character that code page 437 lacks is a compile error.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace text::cp437 {

// The glyph of every byte, the control range included (0x00 is drawn as a blank).
inline constexpr std::array<char32_t, 256> Glyphs = {
    U' ',      U'☺', U'☻',  U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○',  U'◙', U'♂', U'♀', U'♪', U'♫',
    U'☼',      U'►', U'◄',  U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑',  U'↓', U'→', U'←', U'∟', U'↔',
    U'▲',      U'▼', U' ',  U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',',
    U'-',      U'.', U'/',  U'0', U'1', U'2', U'3', U'4', U'5', U'6',  U'7', U'8', U'9', U':', U';',
    U'<',      U'=', U'>',  U'?', U'@', U'A', U'B', U'C', U'D', U'E',  U'F', U'G', U'H', U'I', U'J',
    U'K',      U'L', U'M',  U'N', U'O', U'P', U'Q', U'R', U'S', U'T',  U'U', U'V', U'W', U'X', U'Y',
    U'Z',      U'[', U'\\', U']', U'^', U'_', U'`', U'a', U'b', U'c',  U'd', U'e', U'f', U'g', U'h',
    U'i',      U'j', U'k',  U'l', U'm', U'n', U'o', U'p', U'q', U'r',  U's', U't', U'u', U'v', U'w',
    U'x',      U'y', U'z',  U'{', U'|', U'}', U'~', U'⌂', U'Ç', U'ü',  U'é', U'â', U'ä', U'à', U'å',
    U'ç',      U'ê', U'ë',  U'è', U'ï', U'î', U'ì', U'Ä', U'Å', U'É',  U'æ', U'Æ', U'ô', U'ö', U'ò',
    U'û',      U'ù', U'ÿ',  U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',  U'á', U'í', U'ó', U'ú', U'ñ',
    U'Ñ',      U'ª', U'º',  U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«',  U'»', U'░', U'▒', U'▓', U'│',
    U'┤',      U'╡', U'╢',  U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜',  U'╛', U'┐', U'└', U'┴', U'┬',
    U'├',      U'─', U'┼',  U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠',  U'═', U'╬', U'╧', U'╨', U'╤',
    U'╥',      U'╙', U'╘',  U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█',  U'▄', U'▌', U'▐', U'▀', U'α',
    U'ß',      U'Γ', U'π',  U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω',  U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡',      U'±', U'≥',  U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙',  U'·', U'√', U'ⁿ', U'²', U'■',
    U'\u00A0',
};

namespace detail {

struct GlyphByte {
    char32_t glyph = 0;
    unsigned char byte = 0;
};

// The glyphs of 0x80 … 0xFF with their bytes, sorted by glyph (lower byte first on a tie),
// for a binary search.
inline constexpr std::array<GlyphByte, 128> UpperGlyphs = [] {
    std::array<GlyphByte, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = {Glyphs[0x80 + i], static_cast<unsigned char>(0x80 + i)};
    }
    // Insertion sort: std::sort is constexpr too, but this keeps <algorithm> out of a header
    // that every text includes.
    for (std::size_t i = 1; i < table.size(); ++i) {
        const GlyphByte entry = table[i];
        std::size_t j = i;
        for (; j > 0 && (table[j - 1].glyph > entry.glyph ||
                         (table[j - 1].glyph == entry.glyph && table[j - 1].byte > entry.byte));
             --j) {
            table[j] = table[j - 1];
        }
        table[j] = entry;
    }
    return table;
}();

}  // namespace detail

// The byte of a typable character: one whose glyph lies in 0x20 … 0x7E or 0x80 … 0xFF.
// Characters that code page 437 lacks, or has only as a glyph of its control range
// (☺, ♥, ←, ⌂ …), give nullopt.
constexpr std::optional<char> fromUnicode(char32_t codePoint) {
    // The glyphs of 0x20 … 0x7E are ASCII itself; no glyph of 0x80 … 0xFF is ASCII.
    if (codePoint < 0x80) {
        if (codePoint >= 0x20 && codePoint != 0x7F) return static_cast<char>(codePoint);
        return std::nullopt;
    }
    std::size_t low = 0;
    std::size_t high = detail::UpperGlyphs.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (detail::UpperGlyphs[middle].glyph < codePoint) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < detail::UpperGlyphs.size() && detail::UpperGlyphs[low].glyph == codePoint) {
        return static_cast<char>(detail::UpperGlyphs[low].byte);
    }
    return std::nullopt;
}

// A byte of the control range, 0x00 … 0x1F and 0x7F: on the screen a glyph like any other,
// but never part of a name, whose file a parent must be able to see and type.
constexpr bool isControlByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7F;
}

// Appends the UTF-8 form of the glyph of byte to out.
void appendUtf8(std::string& out, char byte);
// The UTF-8 form of a code page 437 text, every byte drawn as its glyph.
std::string toUtf8(std::string_view text);
// The code page 437 form of a UTF-8 text; characters it lacks (fromUnicode gives nullopt),
// and malformed bytes, are dropped. ASCII, its control codes included, stays as it is.
std::string fromUtf8(std::string_view text);

namespace detail {

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
    }
};

template <std::size_t N>
struct EncodedLiteral {
    std::array<char, N> bytes{};
    std::size_t length = 0;
};

// Decodes the UTF-8 literal and encodes each character as its byte. Failing here (a
// malformed literal, an overlong form, a character outside code page 437) stops the
// compilation.
template <std::size_t N>
consteval EncodedLiteral<N> encode(const Utf8Literal<N>& literal) {
    EncodedLiteral<N> result;
    Utf8Decoder decoder;
    const std::size_t end = N - 1;  // drop the terminating NUL
    for (std::size_t i = 0; i < end; ++i) {
        char32_t codePoint = 0;
        switch (decoder.feed(static_cast<unsigned char>(literal.bytes[i]), codePoint)) {
            case Utf8Decoder::Step::NeedMore:
                continue;
            case Utf8Decoder::Step::Malformed:
            case Utf8Decoder::Step::MalformedRetry:
                throw "malformed UTF-8 in a text literal";
            case Utf8Decoder::Step::Complete:
                break;
        }
        if (codePoint < 0x80) {
            result.bytes[result.length++] = static_cast<char>(codePoint);
            continue;
        }
        const auto byte = fromUnicode(codePoint);
        if (!byte) throw "a text literal holds a character that code page 437 lacks";
        result.bytes[result.length++] = *byte;
    }
    if (decoder.inSequence()) throw "truncated UTF-8 in a text literal";
    return result;
}

template <Utf8Literal Literal>
inline constexpr EncodedLiteral<sizeof(Literal.bytes)> Encoded = encode(Literal);

}  // namespace detail

namespace literals {

// "Hähhähhää!"_cp is the code page 437 text of the UTF-8 literal, as a string_view into
// static storage.
template <detail::Utf8Literal Literal>
consteval std::string_view operator""_cp() {
    return {detail::Encoded<Literal>.bytes.data(), detail::Encoded<Literal>.length};
}

}  // namespace literals

}  // namespace text::cp437
