// The terminal's character set, as the locale names it, and screen text written in it.
#pragma once

#include <string>
#include <string_view>

namespace console {

// What a byte written to the terminal means. UTF-8 is also what the C and POSIX locales
// get: the terminals of today show it, and a plain ASCII terminal shows its ASCII part.
enum class Charset {
    Utf8,
    Latin1,  // ISO-8859-1
    Latin9,  // ISO-8859-15: Latin-1 with € Š š Ž ž Œ œ Ÿ in the place of eight signs
};

// The character set of a locale name such as "fi_FI.ISO-8859-1", "fi_FI.UTF-8" or
// "fi_FI@euro". A name without one is asked of the C library; a locale it does not know,
// C and POSIX give Utf8.
Charset charsetOfLocale(std::string_view name);
// The character set of the locale in force for characters: the first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty.
Charset charsetOfEnvironment();

// The character a byte of 0x80 or more stands for in an 8-bit set (Latin1 or Latin9).
char32_t codePointOf(unsigned char byte, Charset charset);

// Appends the code page 437 byte as the terminal shows its glyph. A glyph the character
// set lacks is written as "?", so that every cell still takes one column.
void appendInCharset(std::string& out, char byte, Charset charset);
// A code page 437 text in the terminal's character set.
std::string inCharset(std::string_view text, Charset charset);

}  // namespace console
