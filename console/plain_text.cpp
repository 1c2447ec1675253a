// Plain lines: code page 437 turned into the terminal's characters, line ends as LF.
#include "console/plain_text.h"

namespace console {

void PlainText::text(char byte, bool echo) {
    if (echo && terminalEchoes_) return;
    append(byte);
}

void PlainText::lineEnd(bool echo) {
    if (echo && terminalEchoes_) return;
    out_ += '\n';
}

void PlainText::cleared() { out_ += '\n'; }

void PlainText::placedLine(std::string_view text) {
    for (const char byte : text) append(byte);
    out_ += '\n';
}

// Every byte, the control range included, is written as its glyph, so no text can reach the
// terminal as a control character.
void PlainText::append(char byte) { appendInCharset(out_, byte, charset_); }

}  // namespace console
