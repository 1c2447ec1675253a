// The key decoder's states: ground text, UTF-8 with its Latin-1 fallback, Esc, CSI and SS3.
#include "console/key_decoder.h"

#include "text/cp437.h"

namespace console {

namespace {

constexpr unsigned char Escape = 0x1B;
constexpr unsigned char CarriageReturn = 0x0D;
constexpr unsigned char LineFeed = 0x0A;

// The letters of code page 437 that Unicode also writes as a letter and a combining mark.
struct Composition {
    char base;
    char32_t mark;
    char32_t composed;
};
constexpr Composition Compositions[] = {
    {'A', U'\u0308', U'Ä'}, {'O', U'\u0308', U'Ö'}, {'a', U'\u0308', U'ä'}, {'o', U'\u0308', U'ö'},
    {'A', U'\u030A', U'Å'}, {'a', U'\u030A', U'å'}, {'U', U'\u0308', U'Ü'}, {'u', U'\u0308', U'ü'},
    {'e', U'\u0308', U'ë'}, {'i', U'\u0308', U'ï'}, {'y', U'\u0308', U'ÿ'}, {'a', U'\u0301', U'á'},
    {'e', U'\u0301', U'é'}, {'E', U'\u0301', U'É'}, {'i', U'\u0301', U'í'}, {'o', U'\u0301', U'ó'},
    {'u', U'\u0301', U'ú'}, {'a', U'\u0300', U'à'}, {'e', U'\u0300', U'è'}, {'i', U'\u0300', U'ì'},
    {'o', U'\u0300', U'ò'}, {'u', U'\u0300', U'ù'}, {'a', U'\u0302', U'â'}, {'e', U'\u0302', U'ê'},
    {'i', U'\u0302', U'î'}, {'o', U'\u0302', U'ô'}, {'u', U'\u0302', U'û'}, {'n', U'\u0303', U'ñ'},
    {'N', U'\u0303', U'Ñ'}, {'c', U'\u0327', U'ç'}, {'C', U'\u0327', U'Ç'},
};

bool isCombiningMark(char32_t codePoint) { return codePoint >= 0x300 && codePoint <= 0x36F; }

}  // namespace

bool KeyDecoder::waitingForMore() const { return state_ != State::Ground || utf8_.inSequence(); }

Keys KeyDecoder::timeout() {
    Keys keys;
    const State was = state_;
    state_ = State::Ground;
    if (utf8_.inSequence()) {
        utf8_.reset();
        takeBackAsLatin1(keys);
    } else if (was == State::Escape) {
        emit(Key{Key::Kind::EraseLine}, keys);
    }
    return keys;
}

Keys KeyDecoder::feed(char signedByte) {
    const auto byte = static_cast<unsigned char>(signedByte);
    Keys keys;
    if (!utf8_.inSequence()) composeBase_ = lastCharacter_;
    lastCharacter_.reset();
    const bool afterCarriageReturn = afterCarriageReturn_;
    afterCarriageReturn_ = false;

    switch (state_) {
        case State::Ground:
            if (byte == LineFeed && afterCarriageReturn && !utf8_.inSequence()) break;
            ground(byte, keys);
            break;

        case State::Escape:
            if (byte == Escape) {  // Esc, Esc: the second may start a sequence
                emit(Key{Key::Kind::EraseLine}, keys);
                break;
            }
            state_ = State::Ground;
            if (byte == '[') {
                state_ = State::ControlSequence;
                sequenceHasParameters_ = false;
            } else if (byte == 'O') {
                state_ = State::SingleShift;
            } else if (byte >= 0x80) {
                dropCharacter_ = true;  // Alt with a character typed in UTF-8 or Latin-1
                ground(byte, keys);
            }
            break;  // Alt + an ASCII key gives nothing

        case State::ControlSequence:
            // Parameter and intermediate bytes go on, a final byte ends the sequence; any
            // other byte cuts it short and is taken on its own, so nothing typed is lost.
            if (byte >= 0x20 && byte <= 0x3F) {
                sequenceHasParameters_ = true;
                break;
            }
            state_ = State::Ground;
            // ESC [ M alone is a mouse report whose three bytes (button, column, row) can
            // be any; with parameters (SGR, urxvt) the report ends at its final byte.
            if (byte == 'M' && !sequenceHasParameters_) {
                state_ = State::MouseReport;
                mouseBytesLeft_ = 3;
                break;
            }
            if (byte < 0x40 || byte > 0x7E) ground(byte, keys);
            break;

        case State::MouseReport:
            if (--mouseBytesLeft_ <= 0) state_ = State::Ground;
            break;

        case State::SingleShift:
            state_ = State::Ground;
            if (byte < 0x20 || byte > 0x7E) ground(byte, keys);
            break;
    }
    return keys;
}

void KeyDecoder::ground(unsigned char byte, Keys& keys) {
    if (byte >= 0x80 && charset_ != Charset::Utf8) {
        eightBit(byte, keys);
        return;
    }
    if (utf8_.inSequence() || byte >= 0x80) {
        character(byte, keys);
        return;
    }
    dropCharacter_ = false;
    if (byte >= 0x20 && byte < 0x7F) {
        emit(Key{Key::Kind::Character, static_cast<char>(byte)}, keys);
        return;
    }
    switch (byte) {
        case CarriageReturn:
            afterCarriageReturn_ = true;
            emit(Key{Key::Kind::Enter}, keys);
            break;
        case LineFeed:
            emit(Key{Key::Kind::Enter}, keys);
            break;
        case 0x08:
        case 0x7F:
            emit(Key{Key::Kind::Backspace}, keys);
            break;
        case '\t':
            emit(Key{Key::Kind::HearAgain}, keys);
            break;
        case Escape:
            state_ = State::Escape;
            break;
        default:
            break;  // other control keys insert nothing
    }
}

void KeyDecoder::character(unsigned char byte, Keys& keys) {
    char32_t codePoint = 0;
    switch (utf8_.feed(byte, codePoint)) {
        case text::Utf8Decoder::Step::NeedMore:
            // A sequence is at most four bytes, and the fourth completes or breaks it.
            if (sequenceLength_ < sequence_.size()) sequence_[sequenceLength_++] = byte;
            return;
        case text::Utf8Decoder::Step::Malformed:
            latin1(byte, keys);
            return;
        case text::Utf8Decoder::Step::MalformedRetry:
            takeBackAsLatin1(keys);
            // The byte starts afresh, after the characters just given.
            composeBase_ = lastCharacter_;
            lastCharacter_.reset();
            ground(byte, keys);
            return;
        case text::Utf8Decoder::Step::Complete:
            break;
    }
    sequenceLength_ = 0;
    if (dropCharacter_) {
        dropCharacter_ = false;
        return;
    }
    // Only multi-byte sequences complete here, so codePoint ≥ 0x80.
    if (isCombiningMark(codePoint)) {
        combiningMark(codePoint, keys);
    } else if (const auto cp = text::cp437::fromUnicode(codePoint)) {
        emit(Key{Key::Kind::Character, *cp}, keys);
    }
}

void KeyDecoder::takeBackAsLatin1(Keys& keys) {
    const std::size_t length = sequenceLength_;
    sequenceLength_ = 0;
    for (std::size_t i = 0; i < length; ++i) latin1(sequence_[i], keys);
}

// Latin-1 is the first 256 code points of Unicode; 0x80 … 0x9F are control codes there.
void KeyDecoder::latin1(unsigned char byte, Keys& keys) { eightBit(byte, keys, Charset::Latin1); }

void KeyDecoder::eightBit(unsigned char byte, Keys& keys) { eightBit(byte, keys, charset_); }

void KeyDecoder::eightBit(unsigned char byte, Keys& keys, Charset charset) {
    if (dropCharacter_) {
        dropCharacter_ = false;
        return;
    }
    if (const auto cp = text::cp437::fromUnicode(codePointOf(byte, charset)))
        emit(Key{Key::Kind::Character, *cp}, keys);
}

void KeyDecoder::combiningMark(char32_t mark, Keys& keys) {
    if (!composeBase_) return;
    for (const Composition& composition : Compositions) {
        if (composition.base != *composeBase_ || composition.mark != mark) continue;
        if (const auto cp = text::cp437::fromUnicode(composition.composed)) {
            emit(Key{Key::Kind::Compose, *cp}, keys);
        }
        return;
    }
}

void KeyDecoder::emit(const Key& key, Keys& keys) {
    keys.push(key);
    if (key.kind == Key::Kind::Character || key.kind == Key::Kind::Compose) {
        lastCharacter_ = key.byte;
    } else {
        lastCharacter_.reset();
    }
}

}  // namespace console
