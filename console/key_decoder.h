// Turns the bytes a terminal sends for typed keys into the keys the line editor knows.
#pragma once

#include <optional>

#include "console/utf8_decoder.h"

namespace console {

struct Key {
    enum class Kind {
        Character,  // byte is the code page 437 character
        Enter,
        Backspace,
        EraseLine,  // Esc: erases the typed part of the line
    };
    Kind kind = Kind::Character;
    char byte = 0;
    bool operator==(const Key&) const = default;
};

// A pure state machine: fed bytes, and told when a pause has passed. Escape sequences
// (CSI, SS3, Alt + key, bracketed paste markers) and control bytes give no key; UTF-8 is
// decoded, and characters without a typable code page 437 byte give none either.
class KeyDecoder {
public:
    // How long to wait for the rest of an escape sequence before a lone Esc counts as a key.
    static constexpr int EscapeTimeoutMs = 50;

    // Takes one byte; returns the key it completes, if any. One byte completes at most one key.
    std::optional<Key> feed(char byte);
    // True while an escape sequence may still go on: the caller waits at most
    // EscapeTimeoutMs for the next byte and calls timeout() if none comes.
    bool waitingForMore() const;
    // The pause has passed: a lone Esc becomes EraseLine, an unfinished sequence is dropped.
    std::optional<Key> timeout();

private:
    enum class State { Ground, Escape, ControlSequence, SingleShift };

    std::optional<Key> ground(unsigned char byte);
    std::optional<Key> character(unsigned char byte);

    State state_ = State::Ground;
    Utf8Decoder utf8_;
    bool afterCarriageReturn_ = false;  // an LF right after a CR belongs to the same Enter
    bool dropCharacter_ = false;        // the character being decoded came with Alt
};

}  // namespace console
