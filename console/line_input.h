// The console's keyboard input: one typed line at a time, and the reads that take it apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/host.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/listener.h"
#include "console/program_stop.h"
#include "console/screen_output.h"
#include "console/type_ahead.h"

namespace console {

// The input buffer: the typed line, its CR and LF, and a read position. A read that finds it
// used up runs the line editor, echoing on output, until Enter.
class LineInput {
public:
    // All must outlive it; listeners are told when keys come.
    LineInput(Host& host, ProgramStop& stops, ScreenOutput& output, TypeAhead& typeAhead,
              const Listeners& listeners);

    // The next character, CR and LF included.
    char readChar();
    // The characters up to the next CR, at most maxLength; the line end stays.
    std::string readString(std::size_t maxLength);
    // Drops all through the next CR and an LF right after it.
    void skipLine();
    // Skips codes up to 32, then reads a token of up to 32 characters as a number;
    // nullopt for a token that is not one.
    std::optional<std::int32_t> readInteger();
    // Whether keys typed beyond the line read wait, looked for at most timeoutMs.
    bool keyWaiting(int timeoutMs);

private:
    bool usedUp() const { return readPosition_ >= line_.size(); }
    char next();
    char peek();
    // Runs the line editor until Enter; bytes typed beyond the line stay for the next one.
    void readNewLine();
    bool applyKeys(const Keys& keys);
    void completeLine();

    Host& host_;
    ProgramStop& stops_;
    ScreenOutput& output_;
    TypeAhead& typeAhead_;
    const Listeners& listeners_;
    KeyDecoder decoder_;
    LineEditor editor_;
    // The typed line being read, CR and LF at its end; empty or fully read means used up.
    std::string line_;
    std::size_t readPosition_ = 0;
};

}  // namespace console
