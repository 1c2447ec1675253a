// The UTF-8 encoder against the decoder, at each length of a sequence and its edges.
#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace text {
namespace {

TEST(Utf8, EncodesEachLengthSoThatTheDecoderGivesItBack) {
    struct Case {
        char32_t codePoint;
        std::string bytes;
    };
    // The code points come in pairs around each change of length: 7F is the last with one byte and
    // 80 the first with two, then 7FF and 800, FFFF and 10000. 10FFFF is the highest there is.
    const Case cases[] = {
        {U'\0', std::string(1, '\0')},
        {U'\x7F', "\x7F"},
        {U'\x80', "\xC2\x80"},
        {U'Ä', "\xC3\x84"},
        {U'\u07FF', "\xDF\xBF"},
        {U'\u0800', "\xE0\xA0\x80"},
        {U'▒', "\xE2\x96\x92"},
        {U'\uFFFF', "\xEF\xBF\xBF"},
        {U'\U00010000', "\xF0\x90\x80\x80"},
        {U'😀', "\xF0\x9F\x98\x80"},
        {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        // The leading "x" must survive, which shows that the encoder appends and does not
        // overwrite.
        std::string out = "x";
        appendUtf8(out, c.codePoint);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.codePoint);

        Utf8Decoder decoder;
        char32_t decoded = 0;
        Utf8Decoder::Step step = Utf8Decoder::Step::NeedMore;
        // Only the step of the last byte is kept, so the sequence has to be complete exactly
        // there.
        for (const char byte : c.bytes)
            step = decoder.feed(static_cast<unsigned char>(byte), decoded);
        EXPECT_EQ(step, Utf8Decoder::Step::Complete);
        EXPECT_EQ(decoded, c.codePoint);
    }
}

}  // namespace
}  // namespace text
