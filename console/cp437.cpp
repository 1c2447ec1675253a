// Conversions between code page 437 and UTF-8.
#include "console/cp437.h"

#include "console/utf8_decoder.h"

namespace console::cp437 {

void appendUtf8(std::string& out, char byte) {
    const char32_t codePoint = Glyphs[static_cast<unsigned char>(byte)];
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        // Every glyph of the table lies in the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string toUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char byte : text) appendUtf8(out, byte);
    return out;
}

std::string fromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Utf8Decoder decoder;
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        switch (decoder.feed(static_cast<unsigned char>(text[i]), codePoint)) {
            case Utf8Decoder::Step::MalformedRetry:
                continue;  // the same byte starts afresh
            case Utf8Decoder::Step::Complete:
                if (codePoint < 0x80) {
                    out += static_cast<char>(codePoint);
                } else if (const auto byte = fromUnicode(codePoint)) {
                    out += *byte;
                }
                break;
            case Utf8Decoder::Step::NeedMore:
            case Utf8Decoder::Step::Malformed:
                break;
        }
        ++i;
    }
    return out;  // a sequence cut off at the end is dropped with the decoder
}

}  // namespace console::cp437
