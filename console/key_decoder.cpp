// The key decoder's states: ground text and UTF-8, Esc, CSI and SS3 sequences.
#include "console/key_decoder.h"

#include "console/cp437.h"

namespace console {

namespace {

constexpr unsigned char Escape = 0x1B;
constexpr unsigned char CarriageReturn = 0x0D;
constexpr unsigned char LineFeed = 0x0A;

}  // namespace

bool KeyDecoder::waitingForMore() const { return state_ != State::Ground; }

std::optional<Key> KeyDecoder::timeout() {
    const State was = state_;
    state_ = State::Ground;
    if (was == State::Escape) return Key{Key::Kind::EraseLine};
    return std::nullopt;
}

std::optional<Key> KeyDecoder::feed(char signedByte) {
    const auto byte = static_cast<unsigned char>(signedByte);
    const bool afterCarriageReturn = afterCarriageReturn_;
    afterCarriageReturn_ = false;

    switch (state_) {
        case State::Ground:
            if (byte == LineFeed && afterCarriageReturn && !utf8_.inSequence()) {
                return std::nullopt;
            }
            return ground(byte);

        case State::Escape:
            if (byte == Escape) return Key{Key::Kind::EraseLine};  // Esc, Esc: the second may start a sequence
            state_ = State::Ground;
            if (byte == '[') {
                state_ = State::ControlSequence;
            } else if (byte == 'O') {
                state_ = State::SingleShift;
            } else if (byte >= 0x80) {
                dropCharacter_ = true;  // Alt with a character typed in UTF-8
                return ground(byte);
            }
            return std::nullopt;  // Alt + an ASCII key

        case State::ControlSequence:
            // Parameter and intermediate bytes go on, a final byte ends the sequence; any
            // other byte cuts it short and is taken on its own, so nothing typed is lost.
            if (byte >= 0x20 && byte <= 0x3F) return std::nullopt;
            state_ = State::Ground;
            if (byte >= 0x40 && byte <= 0x7E) return std::nullopt;
            return ground(byte);

        case State::SingleShift:
            state_ = State::Ground;
            if (byte >= 0x20 && byte <= 0x7E) return std::nullopt;
            return ground(byte);
    }
    return std::nullopt;
}

std::optional<Key> KeyDecoder::ground(unsigned char byte) {
    if (utf8_.inSequence() || byte >= 0x80) return character(byte);
    dropCharacter_ = false;
    if (byte >= 0x20 && byte < 0x7F) return Key{Key::Kind::Character, static_cast<char>(byte)};
    switch (byte) {
        case CarriageReturn:
            afterCarriageReturn_ = true;
            return Key{Key::Kind::Enter};
        case LineFeed:
            return Key{Key::Kind::Enter};
        case 0x08:
        case 0x7F:
            return Key{Key::Kind::Backspace};
        case Escape:
            state_ = State::Escape;
            return std::nullopt;
        default:
            return std::nullopt;  // other control keys insert nothing
    }
}

std::optional<Key> KeyDecoder::character(unsigned char byte) {
    char32_t codePoint = 0;
    switch (utf8_.feed(byte, codePoint)) {
        case Utf8Decoder::Step::NeedMore:
            return std::nullopt;
        case Utf8Decoder::Step::Malformed:
            dropCharacter_ = false;
            return std::nullopt;
        case Utf8Decoder::Step::MalformedRetry:
            dropCharacter_ = false;
            return ground(byte);
        case Utf8Decoder::Step::Complete:
            break;
    }
    if (dropCharacter_) {
        dropCharacter_ = false;
        return std::nullopt;
    }
    // Only multi-byte sequences complete here, so codePoint ≥ 0x80.
    if (const auto cp = cp437::fromUnicode(codePoint)) return Key{Key::Kind::Character, *cp};
    return std::nullopt;
}

}  // namespace console
