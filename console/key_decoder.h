// Turns the bytes a terminal sends for typed keys into the keys the line editor knows.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "console/charset.h"
#include "text/utf8.h"

namespace console {

struct Key {
    enum class Kind {
        Character,  // byte is the code page 437 character
        Enter,
        Backspace,
        EraseLine,  // Esc: erases the typed part of the line
        Compose,    // a combining mark after a character: byte replaces that character
        HearAgain,  // Tab: what the program waits on, said again; never part of the line
    };
    Kind kind = Kind::Character;
    char byte = 0;
    bool operator==(const Key&) const = default;
};

// The keys that one byte, or one pause, completes, in the order they were typed.
class Keys {
public:
    // The most a byte can complete: the three bytes of a broken UTF-8 sequence taken back
    // as Latin-1 characters, and the byte's own key.
    static constexpr std::size_t Capacity = 4;

    void push(const Key& key) {
        if (count_ < Capacity) keys_[count_++] = key;
    }
    const Key* begin() const { return keys_.data(); }
    const Key* end() const { return keys_.data() + count_; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Key& operator[](std::size_t index) const { return keys_[index]; }

private:
    std::array<Key, Capacity> keys_{};
    std::size_t count_ = 0;
};

// A pure state machine: fed bytes, and told when a pause has passed. Escape sequences
// (CSI, SS3, Alt + key, bracketed paste markers), mouse reports (X10 and normal ESC [ M and
// its three bytes, SGR ESC [ < … M or m, urxvt ESC [ … M) and control bytes give no key; UTF-8 is
// decoded, and characters without a typable code page 437 byte give none either.
//
// A terminal that does not send UTF-8 sends ä as the one Latin-1 byte 0xE4: every byte of
// 0x80 or more that does not begin a valid UTF-8 sequence is taken as a Latin-1 character.
// In a Latin-1 or Latin-9 locale every such byte is one character of that set, UTF-8 or
// not. A combining mark right after a character composes with it ("a" U+0308 is "ä").
class KeyDecoder {
public:
    // How long to wait for the rest of an escape sequence, or of a UTF-8 character, before
    // a lone Esc counts as a key and a lone byte as a Latin-1 character.
    static constexpr int EscapeTimeoutMs = 50;

    // The character set of the locale: Utf8 (the default) decodes UTF-8 with the Latin-1
    // fallback, Latin1 and Latin9 take each byte as one character of theirs.
    void setCharset(Charset charset) { charset_ = charset; }

    // Takes one byte; returns the keys it completes.
    Keys feed(char byte);
    // True while an escape sequence or a UTF-8 character may still go on: the caller waits
    // at most EscapeTimeoutMs for the next byte and calls timeout() if none comes.
    bool waitingForMore() const;
    // The pause has passed: a lone Esc becomes EraseLine, an unfinished escape sequence is
    // dropped, and the bytes of an unfinished UTF-8 character are Latin-1 characters.
    Keys timeout();

private:
    enum class State { Ground, Escape, ControlSequence, SingleShift, MouseReport };

    void ground(unsigned char byte, Keys& keys);
    void character(unsigned char byte, Keys& keys);
    // The bytes of the unfinished UTF-8 sequence, each as a Latin-1 character.
    void takeBackAsLatin1(Keys& keys);
    void latin1(unsigned char byte, Keys& keys);
    // A byte of 0x80 or more as a character of the locale's 8-bit set (or of charset).
    void eightBit(unsigned char byte, Keys& keys);
    void eightBit(unsigned char byte, Keys& keys, Charset charset);
    void combiningMark(char32_t mark, Keys& keys);
    void emit(const Key& key, Keys& keys);

    State state_ = State::Ground;
    Charset charset_ = Charset::Utf8;
    bool sequenceHasParameters_ = false;  // the CSI under way has bytes before its final
    int mouseBytesLeft_ = 0;              // of an X10 or normal mouse report
    text::Utf8Decoder utf8_;
    std::array<unsigned char, 4> sequence_{};  // the bytes utf8_ holds
    std::size_t sequenceLength_ = 0;
    bool afterCarriageReturn_ = false;  // an LF right after a CR belongs to the same Enter
    bool dropCharacter_ = false;        // the character being decoded came with Alt
    // The character key given last, while nothing else has been typed since: what a
    // combining mark composes with. composeBase_ holds it while the mark is decoded.
    std::optional<char> lastCharacter_;
    std::optional<char> composeBase_;
};

}  // namespace console
