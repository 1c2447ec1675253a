// The input buffer filled by the line editor, and the reads of characters, strings and numbers.
#include "console/line_input.h"

namespace console {

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';

// The longest token readInteger takes.
constexpr std::size_t TokenLength = 32;

// A plain display's keys are edited by the terminal; the line is shown back once it is done.
class NoEcho final : public LineEcho {
public:
    void echoCharacter(char) override {}
    void eraseCharacter() override {}
    void echoLineEnd() override {}
};

bool isDelimiter(char byte) { return static_cast<unsigned char>(byte) <= 32; }

// A signed 32-bit number: optional sign, then decimal digits or "$" and hex digits.
std::optional<std::int32_t> parseInteger(std::string_view token) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < token.size() && token[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == token.size()) return std::nullopt;
    constexpr std::uint64_t Limit = 2147483648ULL;  // the magnitude of the lowest value
    std::uint64_t magnitude = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0) return std::nullopt;
        magnitude =
            magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (magnitude > Limit) return std::nullopt;
    }
    if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    if (magnitude == Limit) return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

}  // namespace

LineInput::LineInput(Host& host, ProgramStop& stops, ScreenOutput& output, TypeAhead& typeAhead,
                     const Listeners& listeners)
    : host_(host), stops_(stops), output_(output), typeAhead_(typeAhead), listeners_(listeners) {}

char LineInput::readChar() { return next(); }

std::string LineInput::readString(std::size_t maxLength) {
    std::string text;
    if (usedUp()) readNewLine();
    while (text.size() < maxLength && peek() != CarriageReturn) text += next();
    return text;
}

void LineInput::skipLine() {
    while (next() != CarriageReturn) {}
    if (!usedUp() && line_[readPosition_] == LineFeed) ++readPosition_;
}

std::optional<std::int32_t> LineInput::readInteger() {
    while (isDelimiter(peek())) next();
    std::string token;
    // The line always ends in CR, so the token never runs past the buffer.
    while (token.size() < TokenLength && !isDelimiter(line_[readPosition_])) {
        token += line_[readPosition_++];
    }
    return parseInteger(token);
}

char LineInput::next() {
    if (usedUp()) readNewLine();
    return line_[readPosition_++];
}

char LineInput::peek() {
    if (usedUp()) readNewLine();
    return line_[readPosition_];
}

bool LineInput::keyWaiting(int timeoutMs) {
    if (!typeAhead_.usedUp()) return true;
    output_.flush();
    typeAhead_.bytes.clear();
    typeAhead_.position = 0;
    const InputEvent event = host_.readTerminal(typeAhead_.bytes, timeoutMs);
    // The end of input, a break or a signal: there is nothing more to wait for, and the
    // program's own end is not changed by it.
    if (event == InputEvent::Stop) return true;
    if (typeAhead_.bytes.empty()) return false;
    listeners_.tell([](ConsoleListener& listener) { listener.keysTyped(); });
    return true;
}

void LineInput::readNewLine() {
    output_.ensureStarted();
    decoder_.setCharset(output_.traits().charset);
    editor_.clear();
    bool lookedMeanwhile = false;
    for (;;) {
        while (!typeAhead_.usedUp()) {
            const char byte = typeAhead_.take();
            // A line from the terminal's own editing ends with its line feed: an Esc or a
            // character cut short before it has nothing more to wait for.
            if (output_.terminalEditsLines() && byte == LineFeed && decoder_.waitingForMore() &&
                applyKeys(decoder_.timeout())) {
                return;
            }
            if (applyKeys(decoder_.feed(byte))) return;
        }
        typeAhead_.bytes.clear();
        typeAhead_.position = 0;
        // Keys typed while the program was busy (in a pause or a tune) are taken before it
        // tells that it waits: they cut short what it said before, not what it waits on.
        const bool meanwhile = !lookedMeanwhile;
        lookedMeanwhile = true;
        if (!meanwhile) output_.flush();
        const int timeout =
            meanwhile ? 0 : decoder_.waitingForMore() ? KeyDecoder::EscapeTimeoutMs : -1;
        const InputEvent event = host_.readTerminal(typeAhead_.bytes, timeout);
        if (!typeAhead_.bytes.empty()) {
            listeners_.tell([](ConsoleListener& listener) { listener.keysTyped(); });
        }
        stops_.check();
        switch (event) {
            case InputEvent::Bytes:
                break;
            case InputEvent::Timeout:
                if (!meanwhile && timeout >= 0 && applyKeys(decoder_.timeout())) return;
                break;
            case InputEvent::Resized:
            case InputEvent::Resumed:
                output_.sizeChanged();
                break;
            case InputEvent::Stop:
                stops_.stop(StopRequest::HangUp);
        }
    }
}

// Enter is always the last key of its byte, so none is lost behind it.
bool LineInput::applyKeys(const Keys& keys) {
    NoEcho noEcho;
    const bool terminalEdits = output_.terminalEditsLines();
    LineEcho& echo = terminalEdits ? static_cast<LineEcho&>(noEcho) : output_;
    for (const Key& key : keys) {
        // On a plain display the screen reader's own review keys do this.
        if (key.kind == Key::Kind::HearAgain && !terminalEdits) {
            listeners_.tell([](ConsoleListener& listener) { listener.hearAgain(); });
        }
        if (editor_.apply(key, echo)) {
            if (terminalEdits) output_.lineTyped(editor_.text());
            completeLine();
            return true;
        }
    }
    return false;
}

void LineInput::completeLine() {
    line_ = editor_.text();
    line_ += CarriageReturn;
    line_ += LineFeed;
    readPosition_ = 0;
    editor_.clear();
    typeAhead_.dropTaken();
}

}  // namespace console
