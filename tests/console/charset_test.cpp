// The terminal's character set from the locale, and screen text and echo written in it.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "console/charset.h"
#include "console/console.h"
#include "tests/support/memory_host.h"

using namespace text::cp437::literals;

namespace console {
namespace {

TEST(Charset, TheLocaleNameGivesTheCharacterSet) {
    struct Case {
        const char* name;
        Charset expected;
    };
    const Case cases[] = {
        {"fi_FI.ISO-8859-1", Charset::Latin1}, {"fi_FI.iso88591", Charset::Latin1},
        {"de_DE.ISO_8859-1@euro", Charset::Latin1}, {"fi_FI.ISO-8859-15", Charset::Latin9},
        {"fi_FI.iso885915@euro", Charset::Latin9}, {"fi_FI.UTF-8", Charset::Utf8},
        {"en_US.utf8", Charset::Utf8},           {"C", Charset::Utf8},
        {"POSIX", Charset::Utf8},                {"", Charset::Utf8},
        {"fi_FI.KOI8-R", Charset::Utf8},  // another 8-bit set: no better guess than today's
    };
    for (const Case& c : cases) EXPECT_EQ(charsetOfLocale(c.name), c.expected) << c.name;
}

// LC_ALL before LC_CTYPE before LANG, an empty one skipped, as the C library reads them.
TEST(Charset, TheFirstSetLocaleVariableCounts) {
    struct Case {
        const char* all;
        const char* ctype;
        const char* lang;
        Charset expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "fi_FI.ISO-8859-1", Charset::Latin1},
        {nullptr, "fi_FI.ISO-8859-15", "fi_FI.UTF-8", Charset::Latin9},
        {"fi_FI.ISO-8859-1", "fi_FI.UTF-8", "fi_FI.UTF-8", Charset::Latin1},
        {"", "fi_FI.ISO-8859-1", nullptr, Charset::Latin1},
        {"fi_FI.UTF-8", "fi_FI.ISO-8859-1", nullptr, Charset::Utf8},
        {nullptr, nullptr, nullptr, Charset::Utf8},
    };
    auto set = [](const char* name, const char* value) {
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.all);
        set("LC_CTYPE", c.ctype);
        set("LANG", c.lang);
        EXPECT_EQ(charsetOfEnvironment(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    ::unsetenv("LANG");
}

TEST(Charset, GlyphsAreWrittenInTheTerminalsCharacterSet) {
    const std::string_view finnish = "äöÄÖ"_cp;
    EXPECT_EQ(inCharset(finnish, Charset::Utf8), "äöÄÖ");
    EXPECT_EQ(inCharset(finnish, Charset::Latin1), "\xE4\xF6\xC4\xD6");
    EXPECT_EQ(inCharset(finnish, Charset::Latin9), "\xE4\xF6\xC4\xD6");
    // ½ and ¼ have a byte in Latin-1 only, a box corner in neither, ß in both.
    EXPECT_EQ(inCharset("½¼┌ß"_cp, Charset::Latin1), "\xBD\xBC?\xDF");
    EXPECT_EQ(inCharset("½¼┌ß"_cp, Charset::Latin9), "???\xDF");
    // Control bytes are drawn as glyphs that no 8-bit set has; none reaches the terminal as
    // a control code. 0x00 is a blank, 0xFF the no-break space.
    EXPECT_EQ(inCharset(std::string("\x01\x1b\x7f\x00\xff", 5), Charset::Latin1), "??? \xA0");
}

TEST(Charset, TheEchoOfTypedLettersIsInTheTerminalsCharacterSet) {
    // A Latin-1 terminal sends ä as one byte.
    MemoryHost host("k\xE4\xF6 \xC4\xD6\r");
    host.traits.charset = Charset::Latin1;
    std::string report;
    runProgram(
        host, {&host},
        [](Console& console) {
            console.writeText("SANA ? "_cp);
            EXPECT_EQ(console.readLine(), "käö ÄÖ"_cp);
            console.writeLine("Hyvä!"_cp);
        },
        report);
    const std::string& sent = host.terminalOutput();
    EXPECT_NE(sent.find("\xE4"), std::string::npos);
    EXPECT_EQ(sent.find("\xC3"), std::string::npos) << "no UTF-8 lead byte";
    EXPECT_NE(sent.find("Hyv\xE4!"), std::string::npos);
    for (const char byte : {'\xE4', '\xF6', '\xC4', '\xD6'}) {
        EXPECT_NE(sent.find(byte), std::string::npos);
    }
}

}  // namespace
}  // namespace console
