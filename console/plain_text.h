// The plain display: the dialogue as lines of text in reading order, with no sequence and no
// control byte but the line end.
#pragma once

#include <string>
#include <string_view>

#include "console/charset.h"
#include "console/reading_order.h"

namespace console {

// Collects the bytes of the dialogue in the terminal's character set; the caller sends and
// clears them. Colours and the cursor are not shown at all.
class PlainText final : public ReadingListener {
public:
    // terminalEchoes: the terminal shows each typed line itself, so the console's echo of it
    // is left out.
    explicit PlainText(bool terminalEchoes) : terminalEchoes_(terminalEchoes) {}

    void setCharset(Charset charset) { charset_ = charset; }
    std::string& output() { return out_; }

    // ReadingListener
    void text(char byte, bool echo) override;
    void lineEnd(bool echo) override;
    // A cleared screen is one empty line.
    void cleared() override;
    void placedLine(std::string_view text) override;

private:
    // The one place where the console's code page 437 becomes the terminal's characters.
    void append(char byte);

    bool terminalEchoes_;
    Charset charset_ = Charset::Utf8;
    std::string out_;
};

}  // namespace console
