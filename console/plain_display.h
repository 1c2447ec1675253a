// The plain display: the dialogue as lines of text in reading order, with no sequence and no
// control byte but the line end.
#pragma once

#include <string>
#include <string_view>

#include "console/charset.h"
#include "console/display.h"
#include "console/host.h"
#include "console/listener.h"

namespace console {

// Listens to the reading order and sends its lines in the terminal's character set. Colours
// and the cursor are not shown at all; lines longer than the window are the terminal's to
// wrap.
class PlainDisplay final : public Display, public ConsoleListener {
public:
    // host must outlive it.
    explicit PlainDisplay(Host& host);

    // Display
    void start(Screen& screen, const TerminalTraits& traits) override;
    bool full() override;
    void send(const Screen& screen) override;
    void leave(const Screen& screen) override;
    void drop() override { out_.clear(); }
    void hideTypedLines(bool hidden) override { typedHidden_ = hidden; }
    // Keys are typed with the terminal's own line editing.
    bool terminalEditsLines() const override { return true; }

    // ConsoleListener
    void text(char byte, bool echo) override;
    void lineEnd(bool echo) override;
    // A cleared screen is one empty line.
    void cleared() override;
    void placedLine(std::string_view text) override;

private:
    // The one place where the console's code page 437 becomes the terminal's characters.
    void append(char byte);

    Host& host_;
    // The terminal shows each typed line itself, so the console's echo of it is left out.
    bool terminalEchoes_;
    bool typedHidden_ = false;
    Charset charset_ = Charset::Utf8;
    std::string out_;
};

}  // namespace console
