// Conversions between code page 437 and UTF-8.
#include "text/cp437.h"

#include "text/utf8.h"

namespace text::cp437 {

void appendUtf8(std::string& out, char byte) {
    text::appendUtf8(out, Glyphs[static_cast<unsigned char>(byte)]);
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

}  // namespace text::cp437
