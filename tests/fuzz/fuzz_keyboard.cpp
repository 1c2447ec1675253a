// Typed bytes for the console's line input: the line editor and the reads through a Console.
// The input layout is in keyboard_input.h; fuzz_key_decoder takes the decoder and the editor
// on their own, many times faster.
//
// The rounds of reads repeat on a Console over a host that types the bytes until the typed lines run
// out, when the host hangs up. Every result is checked against a model of the input buffer
// (the typed line, CR, LF and a read position), and every number against the token it was
// read from.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/keyboard_input.h"

namespace {

using console::Key;
using fuzz::CarriageReturn;
using fuzz::Escape;
using fuzz::Input;
using fuzz::isDelimiter;
using fuzz::LineFeed;
using fuzz::LongestToken;
using fuzz::Read;
using fuzz::require;
using fuzz::Step;

// --- the host ----------------------------------------------------------------------------

// The keyboard of the in-memory host and nothing else: typed bytes delivered as MemoryHost
// delivers them, output dropped and no transcript kept, since only the reads are checked.
class KeyboardHost : public console::Host {
public:
    explicit KeyboardHost(std::string_view keys) : keys_(keys) {}

    void writeTerminal(std::string_view) override {}
    // All bytes at once, up to and including a lone Esc (one not followed by "[" or "O"),
    // which a pause follows. Once the bytes run out, the terminal hangs up.
    console::InputEvent readTerminal(std::string& bytes, int timeoutMs) override {
        if (pending_ != console::StopRequest::None) return console::InputEvent::Stop;
        if (pauseAfterEscape_ && timeoutMs >= 0) {
            // A look that does not wait finds the pause as well, and the pause goes on: only
            // a wait ends it, as on a real keyboard.
            if (timeoutMs > 0) pauseAfterEscape_ = false;
            return console::InputEvent::Timeout;
        }
        pauseAfterEscape_ = false;
        if (read_ < keys_.size()) {
            std::size_t stop = read_;
            while (stop < keys_.size()) {
                if (keys_[stop++] != Escape) continue;
                if (stop == keys_.size() || (keys_[stop] != '[' && keys_[stop] != 'O')) {
                    pauseAfterEscape_ = true;
                    break;
                }
            }
            bytes.append(keys_.substr(read_, stop - read_));
            read_ = stop;
            return console::InputEvent::Bytes;
        }
        if (timeoutMs >= 0) return console::InputEvent::Timeout;
        pending_ = console::StopRequest::HangUp;
        return console::InputEvent::Stop;
    }
    console::TerminalSize terminalSize() override { return {80, 25}; }
    console::StopRequest pendingStop() override { return pending_; }
    void startTone(int) override {}
    void stopTone() override {}
    void sleepMs(int) override {}
    std::uint64_t timeOfDayNanoseconds() override { return ++clock_; }

private:
    std::string_view keys_;
    std::size_t read_ = 0;
    bool pauseAfterEscape_ = false;
    console::StopRequest pending_ = console::StopRequest::None;
    std::uint64_t clock_ = 0;
};

// --- the lines the console's reads should see ------------------------------------------------

class NoEcho : public console::LineEcho {
public:
    void echoCharacter(char) override {}
    void eraseCharacter() override {}
    void echoLineEnd() override {}
};

// The completed lines of the typed bytes, decoded and edited the way KeyboardHost
// delivers them: all at once, except for a pause after every Esc that does not start a
// sequence ("[" or "O"), and at the end. A line still open at the end never completes.
std::vector<std::string> typedLines(std::string_view typed) {
    console::KeyDecoder decoder;
    console::LineEditor editor;
    NoEcho echo;
    std::vector<std::string> lines;
    auto apply = [&](const console::Keys& keys) {
        for (const Key& key : keys) {
            if (editor.apply(key, echo)) {
                lines.push_back(editor.text());
                editor.clear();
            }
        }
    };
    for (std::size_t i = 0; i < typed.size(); ++i) {
        apply(decoder.feed(typed[i]));
        if (typed[i] != Escape) continue;
        const bool sequence = i + 1 < typed.size() && (typed[i + 1] == '[' || typed[i + 1] == 'O');
        if (!sequence && decoder.waitingForMore()) apply(decoder.timeout());
    }
    return lines;
}

// The input buffer as the reads are meant to use it. nullopt from a read means that it
// needs a line that was never typed: the console hangs up inside that read.
class BufferModel {
public:
    explicit BufferModel(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    std::optional<char> readChar() { return next(); }

    std::optional<std::string> readString(std::size_t limit) {
        if (usedUp() && !refill()) return std::nullopt;
        std::string text;
        while (text.size() < limit) {
            const std::optional<char> character = peek();
            if (!character) return std::nullopt;
            if (*character == CarriageReturn) break;
            text += *next();
        }
        return text;
    }

    bool skipLine() {
        for (;;) {
            const std::optional<char> character = next();
            if (!character) return false;
            if (*character != CarriageReturn) continue;
            if (!usedUp() && buffer_[position_] == LineFeed) ++position_;
            return true;
        }
    }

    std::optional<std::string> readLine(std::size_t limit) {
        std::optional<std::string> text = readString(limit);
        if (!text || !skipLine()) return std::nullopt;
        return text;
    }

    // The token readInteger takes: blanks and line ends skipped, then up to 32 characters.
    std::optional<std::string> integerToken() {
        for (;;) {
            const std::optional<char> character = peek();
            if (!character) return std::nullopt;
            if (!isDelimiter(*character)) break;
            ++position_;
        }
        std::string token;
        // Every buffer ends in CR, so the token stops inside it.
        while (token.size() < LongestToken && !isDelimiter(buffer_[position_])) {
            token += buffer_[position_++];
        }
        return token;
    }

    // Where the reads stand: changes whenever a read takes something.
    std::pair<std::size_t, std::size_t> place() const { return {linesTaken_, position_}; }

private:
    bool usedUp() const { return position_ >= buffer_.size(); }
    bool refill() {
        if (linesTaken_ == lines_.size()) return false;
        buffer_ = lines_[linesTaken_++];
        buffer_ += CarriageReturn;
        buffer_ += LineFeed;
        position_ = 0;
        return true;
    }
    std::optional<char> peek() {
        if (usedUp() && !refill()) return std::nullopt;
        return buffer_[position_];
    }
    std::optional<char> next() {
        const std::optional<char> character = peek();
        if (character) ++position_;
        return character;
    }

    std::vector<std::string> lines_;
    std::size_t linesTaken_ = 0;
    std::string buffer_;
    std::size_t position_ = 0;
};

// readInteger's result against its token: an optional sign, then decimal digits or "$" and
// hex digits. A number in the signed 32-bit range must come back exactly; a hex number
// beyond it but within 32 bits may come back wrapped or be refused; anything else is refused.
void checkNumber(std::string_view token, const std::optional<std::int32_t>& number) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    const bool hex = i < token.size() && token[i] == '$';
    if (hex) ++i;
    bool wellFormed = i < token.size();
    constexpr std::uint64_t Ceiling = std::uint64_t{1} << 40;  // far beyond 32 bits
    std::uint64_t magnitude = 0;
    for (; i < token.size() && wellFormed; ++i) {
        const char c = token[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            wellFormed = false;
        else
            magnitude =
                std::min(Ceiling, magnitude * (hex ? 16 : 10) + static_cast<unsigned>(digit));
    }
    if (!wellFormed) {
        require(!number, "readInteger refuses a token that is not a number");
        return;
    }
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max()) {
        require(number == static_cast<std::int32_t>(value),
                "readInteger gives the number that was typed");
    } else if (hex && magnitude <= 0xFFFFFFFFU) {
        require(!number || *number == static_cast<std::int32_t>(static_cast<std::uint32_t>(value)),
                "a hex number beyond 31 bits is refused or kept in 32 bits");
    } else {
        require(!number, "readInteger refuses a number beyond 32 bits");
    }
}

void checkText(const std::string& text, std::size_t limit) {
    require(text.size() <= limit, "readString gives no more than asked");
    require(text.find(CarriageReturn) == std::string::npos, "readString stops at CR");
    // After a readChar that took the CR, the LF still waiting is the one character that
    // is not typed: the rest of the text comes from the next line.
    const std::size_t lineFeeds = text.starts_with(LineFeed) ? 1 : 0;
    require(text.find(LineFeed, lineFeeds) == std::string::npos,
            "the text spans one line end at most");
    require(text.size() - lineFeeds <= console::LineCapacity,
            "readString gives no more than one line holds");
}

void checkCursor(const console::Console& console) {
    const console::Screen& screen = console.screen();
    require(screen.cursorX >= 1 && screen.cursorX <= console::ScreenWidth && screen.cursorY >= 1 &&
                screen.cursorY <= console::ScreenHeight,
            "the cursor stays on the screen");
}

// One read on the model, then on the console. When the model finds no line for the read,
// outOfLines is set before the console is asked: its read must then end the program and
// never return.
void perform(console::Console& console, BufferModel& model, const Step& step, bool& outOfLines) {
    constexpr const char* waits = "the console waits for a line when none is left";
    switch (step.read) {
        case Read::Char: {
            const std::optional<char> expected = model.readChar();
            outOfLines = !expected;
            const char character = console.readChar();
            require(!outOfLines, waits);
            require(character == *expected, "readChar gives the next character of the buffer");
            break;
        }
        case Read::String: {
            const std::optional<std::string> expected = model.readString(step.limit);
            outOfLines = !expected;
            const std::string text = console.readString(step.limit);
            require(!outOfLines, waits);
            checkText(text, step.limit);
            require(text == *expected, "readString gives the characters up to CR");
            break;
        }
        case Read::SkipLine: {
            outOfLines = !model.skipLine();
            console.skipLine();
            require(!outOfLines, waits);
            break;
        }
        case Read::Line: {
            const std::optional<std::string> expected = model.readLine(step.limit);
            outOfLines = !expected;
            const std::string text = console.readLine(step.limit);
            require(!outOfLines, waits);
            checkText(text, step.limit);
            require(text == *expected, "readLine gives the characters up to CR");
            break;
        }
        case Read::Integer: {
            const std::optional<std::string> token = model.integerToken();
            outOfLines = !token;
            const std::optional<std::int32_t> number = console.readInteger();
            require(!outOfLines, waits);
            checkNumber(*token, number);
            break;
        }
    }
    checkCursor(console);
}

void fuzzReads(const Input& input) {
    BufferModel model(typedLines(input.typed));
    bool outOfLines = false;
    auto program = [&](console::Console& console) {
        for (;;) {
            // Each round starts at the top, as a dialogue's screen does: the echo of a round
            // scrolls only when its lines wrap, and the reads, not the scroll, take the time.
            console.gotoXY(1, 1);
            const auto before = model.place();
            for (const Step& step : input.round) perform(console, model, step, outOfLines);
            // A round that takes nothing (readString at a CR, or with limit 0) would repeat
            // for ever; the program then moves on, as a dialogue does, with skipLine.
            if (model.place() == before) perform(console, model, {Read::SkipLine, 0}, outOfLines);
        }
    };
    KeyboardHost host(input.typed);
    std::string report;
    const int exitCode = console::runProgram(host, program, report);
    require(outOfLines, "the console ends the program only when the typed lines run out");
    require(exitCode == console::ExitHangUp, "running out of typed lines ends with a hang-up");
    require(report.empty(), "a hang-up writes no report");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzReads(fuzz::parse({data, size}));
    return 0;
}
