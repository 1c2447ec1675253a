// Plain lines: code page 437 turned into the terminal's characters, line ends as LF.
#include "console/plain_display.h"

namespace console {

namespace {

// Output is sent in pieces of about this size even when the program never waits.
constexpr std::size_t SendThreshold = 16 * 1024;

}  // namespace

PlainDisplay::PlainDisplay(Host& host) : host_(host), terminalEchoes_(host.echoesTypedLines()) {}

// The model keeps its rows as the window has them, as on the screen; a window of any size
// plays.
void PlainDisplay::start(Screen& screen, const TerminalTraits& traits) {
    charset_ = traits.charset;
    screen.setHeight(rowsForWindow(host_.terminalSize()));
}

bool PlainDisplay::full() { return out_.size() >= SendThreshold; }

void PlainDisplay::send(const Screen&) {
    if (out_.empty()) return;
    host_.writeTerminal(out_);
    out_.clear();
}

void PlainDisplay::leave(const Screen& screen) { send(screen); }

void PlainDisplay::text(char byte, bool echo) {
    if (echo && (terminalEchoes_ || typedHidden_)) return;
    append(byte);
}

void PlainDisplay::lineEnd(bool echo) {
    if (echo && (terminalEchoes_ || typedHidden_)) return;
    out_ += '\n';
}

void PlainDisplay::cleared() { out_ += '\n'; }

void PlainDisplay::placedLine(std::string_view text) {
    for (const char byte : text) append(byte);
    out_ += '\n';
}

// Every byte, the control range included, is written as its glyph, so no text can reach the
// terminal as a control character.
void PlainDisplay::append(char byte) { appendInCharset(out_, byte, charset_); }

}  // namespace console
