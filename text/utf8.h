// UTF-8 both ways: an incremental decoder that resynchronises on the first byte that breaks
// a sequence (usable at compile time, where it decodes the text literals), and the encoder.
#pragma once

#include <cstdint>
#include <string>

namespace text {

// Appends the UTF-8 form of codePoint, which must be a Unicode scalar value (as every
// code point out of the decoder is).
inline void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

class Utf8Decoder {
public:
    enum class Step {
        NeedMore,        // the byte was taken into an unfinished sequence
        Complete,        // a code point is ready
        Malformed,       // the byte is not UTF-8 here and is dropped
        MalformedRetry,  // the sequence before the byte was bad; feed the byte again
    };

    // Takes one byte. The accepted ranges follow RFC 3629: overlong forms, surrogates and
    // code points above U+10FFFF are refused at the first byte that proves them wrong, so a
    // bad sequence never swallows the character that follows it.
    constexpr Step feed(unsigned char byte, char32_t& codePoint) {
        if (needed_ == 0) {
            if (byte < 0x80) {
                codePoint = byte;
                return Step::Complete;
            }
            if (byte >= 0xC2 && byte <= 0xDF) {
                start(1, byte & 0x1F);
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                start(2, byte & 0x0F);
                if (byte == 0xE0) lower_ = 0xA0;  // shorter forms are overlong
                if (byte == 0xED) upper_ = 0x9F;  // U+D800 … U+DFFF are surrogates
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                start(3, byte & 0x07);
                if (byte == 0xF0) lower_ = 0x90;
                if (byte == 0xF4) upper_ = 0x8F;  // beyond U+10FFFF
            } else {
                return Step::Malformed;  // a stray continuation byte, C0, C1 or F5 … FF
            }
            return Step::NeedMore;
        }
        if (byte < lower_ || byte > upper_) {
            reset();
            return Step::MalformedRetry;
        }
        lower_ = 0x80;
        upper_ = 0xBF;
        value_ = (value_ << 6) | (byte & 0x3F);
        if (++seen_ < needed_) return Step::NeedMore;
        codePoint = value_;
        reset();
        return Step::Complete;
    }

    // True inside an unfinished sequence.
    constexpr bool inSequence() const { return needed_ != 0; }
    constexpr void reset() {
        needed_ = 0;
        seen_ = 0;
        value_ = 0;
        lower_ = 0x80;
        upper_ = 0xBF;
    }

private:
    constexpr void start(int needed, char32_t value) {
        needed_ = needed;
        seen_ = 0;
        value_ = value;
    }

    int needed_ = 0;
    int seen_ = 0;
    char32_t value_ = 0;
    unsigned char lower_ = 0x80;
    unsigned char upper_ = 0xBF;
};

}  // namespace text
