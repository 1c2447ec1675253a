// Locale names to character sets, and code page 437 glyphs to Latin-1 and Latin-9 bytes.
#include "console/charset.h"

#include <cstdlib>
#include <string>

#include <langinfo.h>
#include <locale.h>

#include "text/cp437.h"

namespace console {

namespace {

// "ISO-8859-1", "iso88591" and "ISO_8859-1" are the same name to the C library. Names are
// ASCII; the tests are written out rather than left to <cctype>, whose tables every start
// would otherwise fault in before its first screen for this alone.
std::string normalised(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
            out += c;
        } else if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

Charset charsetOfCodeset(std::string_view codeset) {
    const std::string name = normalised(codeset);
    if (name == "iso88591" || name == "latin1" || name == "l1") return Charset::Latin1;
    if (name == "iso885915" || name == "latin9" || name == "l9") return Charset::Latin9;
    return Charset::Utf8;
}

// The bytes where Latin-9 differs from Latin-1, and what it puts there.
struct Latin9Change {
    unsigned char byte;
    char32_t codePoint;
};
constexpr Latin9Change Latin9Changes[] = {
    {0xA4, U'€'}, {0xA6, U'Š'}, {0xA8, U'š'}, {0xB4, U'Ž'},
    {0xB8, U'ž'}, {0xBC, U'Œ'}, {0xBD, U'œ'}, {0xBE, U'Ÿ'},
};

// Whether Latin-9 gives the byte of this Latin-1 code point to another character.
bool replacedInLatin9(char32_t codePoint) {
    for (const Latin9Change& change : Latin9Changes) {
        if (change.byte == codePoint) return true;
    }
    return false;
}

}  // namespace

Charset charsetOfLocale(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::size_t at = name.find('@');
    if (dot != std::string_view::npos && (at == std::string_view::npos || dot < at)) {
        const std::size_t end = at == std::string_view::npos ? name.size() : at;
        return charsetOfCodeset(name.substr(dot + 1, end - dot - 1));
    }
    if (name.empty() || name == "C" || name == "POSIX") return Charset::Utf8;
    // "fi_FI" or an alias: the locale's own definition says, where it is installed.
    const std::string copy(name);
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, copy.c_str(), locale_t{});
    if (locale != locale_t{}) {
        const Charset charset = charsetOfCodeset(::nl_langinfo_l(CODESET, locale));
        ::freelocale(locale);
        return charset;
    }
    // glibc's "@euro" locales without a named character set are Latin-9.
    if (at != std::string_view::npos && name.substr(at) == "@euro") return Charset::Latin9;
    return Charset::Utf8;
}

Charset charsetOfEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return charsetOfLocale(value);
    }
    return Charset::Utf8;
}

char32_t codePointOf(unsigned char byte, Charset charset) {
    if (charset == Charset::Latin9) {
        for (const Latin9Change& change : Latin9Changes) {
            if (change.byte == byte) return change.codePoint;
        }
    }
    return byte;  // Latin-1 is the first 256 code points
}

void appendInCharset(std::string& out, char byte, Charset charset) {
    if (charset == Charset::Utf8) {
        text::cp437::appendUtf8(out, byte);
        return;
    }
    const char32_t codePoint = text::cp437::Glyphs[static_cast<unsigned char>(byte)];
    // Latin-1 is the first 256 code points; its 0x80 … 0x9F are control codes, not glyphs.
    const bool inLatin1 = (codePoint >= 0x20 && codePoint < 0x7F) ||
                          (codePoint >= 0xA0 && codePoint <= 0xFF);
    if (!inLatin1 || (charset == Charset::Latin9 && replacedInLatin9(codePoint))) {
        out += '?';
        return;
    }
    out += static_cast<char>(static_cast<unsigned char>(codePoint));
}

std::string inCharset(std::string_view text, Charset charset) {
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) appendInCharset(out, byte, charset);
    return out;
}

}  // namespace console
