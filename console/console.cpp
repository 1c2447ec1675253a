// The console over a host: screen model, output buffering, line input, tones and program ends.
#include "console/console.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/random.h"
#include "console/renderer.h"
#include "console/transcript.h"

namespace console {

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';

// Output is sent in pieces of about this size even when the program never waits.
constexpr std::size_t FlushThreshold = 16 * 1024;

// Bytes kept while the window is too small to show the screen: far more than anyone types
// there, and a bound on what a paste into it can cost.
constexpr std::size_t TypeAheadLimit = 64 * 1024;

// Run-time errors that come from outside the program's own guarded operations.
constexpr int ErrorHeapOverflow = 203;
constexpr int ErrorUnhandled = 217;

bool isDelimiter(char byte) { return static_cast<unsigned char>(byte) <= 32; }

// Two decimals, rounded half up (away from zero) on the shortest decimal form of value,
// so that 7 / 10.0 * 2 (1.39999…) prints 1.40.
std::string formatFixed2(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "+INF";
    char buffer[400];  // the longest fixed form of a double has 309 integer or 324 decimals
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                            std::chars_format::fixed);
    if (error != std::errc{}) return "0.00";
    std::string_view shortest(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = !shortest.empty() && shortest.front() == '-';
    if (negative) shortest.remove_prefix(1);
    const std::size_t point = shortest.find('.');
    std::string digits(shortest.substr(0, point));  // integer part
    std::string decimals = point == std::string_view::npos ? "" : std::string(shortest.substr(point + 1));
    const bool roundUp = decimals.size() > 2 && decimals[2] >= '5';
    decimals.resize(2, '0');
    std::string number = digits + decimals;  // all digits, two of them decimals
    if (roundUp) {
        std::size_t i = number.size();
        while (i > 0) {
            --i;
            if (number[i] == '9') {
                number[i] = '0';
            } else {
                ++number[i];
                break;
            }
            if (i == 0) number.insert(number.begin(), '1');
        }
    }
    const bool zero = number.find_first_not_of('0') == std::string::npos;
    std::string text = (negative && !zero) ? "-" : "";
    text += number.substr(0, number.size() - 2);
    text += '.';
    text += number.substr(number.size() - 2);
    if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
    return text;
}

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
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (magnitude > Limit) return std::nullopt;
    }
    if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    if (magnitude == Limit) return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

// A stable 16-bit tag of a source file: FNV-1a of its base name, folded.
std::uint16_t fileTag(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::uint32_t hash = 2166136261U;
    for (char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

std::string runtimeErrorReport(int number, unsigned segment, unsigned offset) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\n", number,
                  segment & 0xFFFF, offset & 0xFFFF);
    return text;
}

}  // namespace

int errorNumberFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return ErrorFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return ErrorPathNotFound;
        case EMFILE:
        case ENFILE:
            return ErrorTooManyOpenFiles;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return ErrorShortWrite;
        default:
            return ErrorAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY, EEXIST, the rest
    }
}

struct Console::State final : LineEcho {
    explicit State(Host& h) : host(h), observer(dynamic_cast<ConsoleObserver*>(&h)) {}

    Host& host;
    ConsoleObserver* observer;
    Screen screen;
    Renderer renderer;
    bool started = false;
    bool toneOn = false;

    // The typed line being read, CR and LF at its end; empty or fully read means used up.
    std::string line;
    std::size_t readPosition = 0;
    // Bytes typed ahead that the decoder has not reached yet.
    std::string typedAhead;
    std::size_t typedAheadPosition = 0;
    KeyDecoder decoder;
    LineEditor editor;

    RandomEngine random;

    // --- stop requests -----------------------------------------------------------------

    void checkStop() {
        const StopRequest request = host.pendingStop();
        if (request != StopRequest::None) stop(request);
    }

    [[noreturn]] void stop(StopRequest request) {
        silence();
        switch (request) {
            case StopRequest::Break:
                putText("^C");
                lineEnd();
                throw ProgramEnd{ExitBreak, ""};
            case StopRequest::Terminate:
                throw ProgramEnd{ExitTerminate, ""};
            case StopRequest::Signal: {
                const int signalNumber = host.stopSignal();
                throw ProgramEnd{signalNumber > 0 && signalNumber < 128 ? 128 + signalNumber
                                                                         : ExitTerminate,
                                 ""};
            }
            case StopRequest::HangUp:
            case StopRequest::None:  // the host stopped the wait without saying why
                break;
        }
        throw ProgramEnd{ExitHangUp, ""};
    }

    void silence() {
        if (!toneOn) return;
        toneOn = false;
        host.stopTone();
    }

    // --- terminal ------------------------------------------------------------------------

    // The first output sets the terminal up; a window too small waits to be enlarged.
    void ensureStarted() {
        if (started) return;
        started = true;
        host.setSuspendSequence([this] { return suspendSequence(); });
        if (tooSmall()) {
            waitUntilLargeEnough();
            renderer.repaint(screen);
        } else {
            renderer.start(screen);
        }
    }

    // Made apart from the renderer, whose own output may hold bytes not yet sent; the
    // repaint after the stop puts its state right again.
    std::string suspendSequence() {
        Renderer handBack;
        handBack.suspend(screen, host.terminalSize());
        return std::move(handBack.output());
    }

    // A size of zero means the terminal cannot tell; drawing is then all we can do.
    bool tooSmall() {
        const TerminalSize size = host.terminalSize();
        if (size.columns <= 0 || size.rows <= 0) return false;
        return size.columns < ScreenWidth || size.rows < ScreenHeight;
    }

    void waitUntilLargeEnough() {
        while (tooSmall()) {
            std::string request = "\x1b[0m\x1b[r\x1b[?7h\x1b[H\x1b[2J";
            request += cp437::toUtf8("Suurenna ikkuna vähintään 80 x 25 merkin kokoiseksi."_cp);
            request += "\r\n";
            request += cp437::toUtf8("Please make the window at least 80 x 25."_cp);
            host.writeTerminal(request);
            for (;;) {
                // Keys typed meanwhile wait, as in a PC's type-ahead buffer, for the line
                // editor to take them once the screen is back; but not without limit.
                std::string typed;
                const InputEvent event = host.readTerminal(typed, -1);
                if (typedAhead.size() + typed.size() <= TypeAheadLimit) typedAhead += typed;
                checkStop();
                if (event == InputEvent::Stop) stop(StopRequest::HangUp);
                if (event == InputEvent::Resized || event == InputEvent::Resumed) break;
            }
        }
    }

    void sizeChanged() {
        if (tooSmall()) waitUntilLargeEnough();
        renderer.repaint(screen);
    }

    void flush() {
        if (!started) return;
        renderer.placeCursor(screen);
        std::string& out = renderer.output();
        if (out.empty()) return;
        host.writeTerminal(out);
        out.clear();
    }

    void flushIfLarge() {
        if (renderer.output().size() >= FlushThreshold) flush();
    }

    // --- the model -------------------------------------------------------------------------

    void transcribeEntry(const TranscriptEntry& entry) {
        if (observer != nullptr) observer->transcribe(entry);
    }

    void put(char byte) {
        ensureStarted();
        const int x = screen.cursorX;
        const int y = screen.cursorY;
        screen.cell(x, y) = Cell{byte, screen.foreground, screen.background};
        renderer.drawCell(screen, x, y);
        transcribeEntry({TranscriptEntry::Kind::Character, byte, screen.foreground});
        if (x < ScreenWidth) {
            screen.cursorX = x + 1;
        } else {
            nextRow();
        }
        flushIfLarge();
    }

    void putText(std::string_view text) {
        for (char byte : text) put(byte);
    }

    void lineEnd() {
        ensureStarted();
        transcribeEntry({TranscriptEntry::Kind::LineEnd, 0, screen.foreground});
        nextRow();
    }

    void nextRow() {
        screen.cursorX = 1;
        if (screen.cursorY < ScreenHeight) {
            ++screen.cursorY;
            return;
        }
        for (int y = 1; y < ScreenHeight; ++y) {
            for (int x = 1; x <= ScreenWidth; ++x) screen.cell(x, y) = screen.cell(x, y + 1);
        }
        for (int x = 1; x <= ScreenWidth; ++x) {
            screen.cell(x, ScreenHeight) = Cell{' ', screen.foreground, screen.background};
        }
        renderer.scrollUp(screen);
    }

    void clear() {
        ensureStarted();
        for (int y = 1; y <= ScreenHeight; ++y) {
            for (int x = 1; x <= ScreenWidth; ++x) {
                screen.cell(x, y) = Cell{' ', screen.foreground, screen.background};
            }
        }
        renderer.clearArea(screen);
        screen.cursorX = 1;
        screen.cursorY = 1;
        transcribeEntry({TranscriptEntry::Kind::Clear, 0, screen.foreground});
    }

    // --- the line editor's echo --------------------------------------------------------

    void echoCharacter(char byte) override { put(byte); }

    void eraseCharacter() override {
        if (screen.cursorX > 1) {
            --screen.cursorX;
        } else if (screen.cursorY > 1) {
            screen.cursorX = ScreenWidth;
            --screen.cursorY;
        } else {
            return;
        }
        screen.cell(screen.cursorX, screen.cursorY) = Cell{' ', screen.foreground, screen.background};
        renderer.drawCell(screen, screen.cursorX, screen.cursorY);
    }

    void echoLineEnd() override { lineEnd(); }

    // --- input -----------------------------------------------------------------------------

    bool lineUsedUp() const { return readPosition >= line.size(); }

    // Runs the line editor until Enter; bytes typed beyond the line stay for the next one.
    void readNewLine() {
        ensureStarted();
        editor.clear();
        for (;;) {
            while (typedAheadPosition < typedAhead.size()) {
                const char byte = typedAhead[typedAheadPosition++];
                if (applyKeys(decoder.feed(byte))) return;
            }
            typedAhead.clear();
            typedAheadPosition = 0;
            flush();
            const int timeout = decoder.waitingForMore() ? KeyDecoder::EscapeTimeoutMs : -1;
            const InputEvent event = host.readTerminal(typedAhead, timeout);
            checkStop();
            switch (event) {
                case InputEvent::Bytes:
                    break;
                case InputEvent::Timeout:
                    if (timeout >= 0 && applyKeys(decoder.timeout())) return;
                    break;
                case InputEvent::Resized:
                case InputEvent::Resumed:
                    sizeChanged();
                    break;
                case InputEvent::Stop:
                    stop(StopRequest::HangUp);
            }
        }
    }

    // Gives the keys to the line editor; true when one of them completed the line. Enter is
    // always the last key of its byte, so none is lost behind it.
    bool applyKeys(const Keys& keys) {
        for (const Key& key : keys) {
            if (editor.apply(key, *this)) {
                completeLine();
                return true;
            }
        }
        return false;
    }

    void completeLine() {
        line = editor.text();
        line += CarriageReturn;
        line += LineFeed;
        readPosition = 0;
        editor.clear();
        // Keep what was typed ahead, but not the part already decoded.
        typedAhead.erase(0, typedAheadPosition);
        typedAheadPosition = 0;
    }

    char next() {
        if (lineUsedUp()) readNewLine();
        return line[readPosition++];
    }

    char peek() {
        if (lineUsedUp()) readNewLine();
        return line[readPosition];
    }
};

// ------------------------------------------------------------------------------------------

Console::Console(Host& host) : state_(new State(host)) {}

Console::~Console() {
    try {
        state_->flush();
        if (state_->started) state_->host.setSuspendSequence({});
    } catch (...) {
        // The terminal is gone; nothing more can be shown.
    }
    delete state_;
}

void Console::writeText(std::string_view text) {
    state_->checkStop();
    state_->putText(text);
}

void Console::writeText(char character) {
    state_->checkStop();
    state_->put(character);
}

void Console::writeText(int number) {
    state_->checkStop();
    state_->putText(std::to_string(number));
}

void Console::writeText(double value) {
    state_->checkStop();
    state_->putText(formatFixed2(value));
}

void Console::writeLine() {
    state_->checkStop();
    state_->lineEnd();
}

void Console::writeLine(std::string_view text) {
    writeText(text);
    state_->lineEnd();
}

void Console::writeLine(char character) {
    writeText(character);
    state_->lineEnd();
}

void Console::writeLine(int number) {
    writeText(number);
    state_->lineEnd();
}

void Console::writeLine(double value) {
    writeText(value);
    state_->lineEnd();
}

void Console::clearScreen() {
    state_->checkStop();
    state_->clear();
}

void Console::clearScreen(int foreground, int background) {
    state_->checkStop();
    if (foreground >= 0 && foreground <= 15) state_->screen.foreground = foreground;
    // A bright background number means its dark form, as the colour attribute holds 3 bits.
    if (background >= 0 && background <= 15) state_->screen.background = background & 7;
    else if (background == DefaultColor) state_->screen.background = DefaultColor;
    state_->clear();
}

void Console::gotoXY(int x, int y) {
    state_->checkStop();
    if (x < 1 || x > ScreenWidth || y < 1 || y > ScreenHeight) return;
    state_->screen.cursorX = x;
    state_->screen.cursorY = y;
}

int Console::whereX() const { return state_->screen.cursorX; }

int Console::whereY() const { return state_->screen.cursorY; }

void Console::textColor(int color) {
    state_->checkStop();
    if (color >= 0 && color <= 15) state_->screen.foreground = color;
}

void Console::setCursorShape(int top, int bottom) {
    state_->checkStop();
    state_->ensureStarted();
    state_->screen.cursorTop = top;
    state_->screen.cursorBottom = bottom;
    state_->screen.cursorVisible = true;
    state_->renderer.cursorShape(state_->screen);
}

void Console::hideCursor() {
    state_->checkStop();
    state_->ensureStarted();
    state_->screen.cursorVisible = false;
    state_->renderer.cursorShape(state_->screen);
}

void Console::sound(int frequencyHz) {
    state_->checkStop();
    if (frequencyHz <= 0) {
        noSound();
        return;
    }
    state_->flush();
    state_->host.startTone(frequencyHz);
    state_->toneOn = true;
}

void Console::noSound() {
    if (!state_->toneOn) return;
    state_->flush();
    state_->silence();
}

void Console::delayMs(int milliseconds) {
    state_->checkStop();
    state_->flush();
    if (milliseconds > 0) state_->host.sleepMs(milliseconds);
    state_->checkStop();
}

void Console::playTune(std::span<const Note> notes) {
    for (const Note& note : notes) {
        sound(note.frequencyHz);
        delayMs(note.durationMs);
    }
    noSound();
}

char Console::readChar() {
    state_->checkStop();
    return state_->next();
}

std::string Console::readString(std::size_t maxLength) {
    state_->checkStop();
    std::string text;
    if (state_->lineUsedUp()) state_->readNewLine();
    while (text.size() < maxLength && state_->peek() != CarriageReturn) text += state_->next();
    return text;
}

void Console::skipLine() {
    state_->checkStop();
    for (;;) {
        if (state_->next() != CarriageReturn) continue;
        if (!state_->lineUsedUp() && state_->line[state_->readPosition] == LineFeed) {
            ++state_->readPosition;
        }
        return;
    }
}

std::string Console::readLine(std::size_t maxLength) {
    std::string text = readString(maxLength);
    skipLine();
    return text;
}

std::optional<std::int32_t> Console::readInteger() {
    state_->checkStop();
    while (isDelimiter(state_->peek())) state_->next();
    std::string token;
    // The line always ends in CR, so the token never runs past the buffer.
    while (token.size() < 32 && !isDelimiter(state_->line[state_->readPosition])) {
        token += state_->line[state_->readPosition++];
    }
    return parseInteger(token);
}

void Console::reseedRandom() { state_->random.seed(state_->host.timeOfDayNanoseconds()); }

int Console::randomBelow(int n) {
    if (n < 1) return 0;
    return static_cast<int>(state_->random.below(static_cast<std::uint32_t>(n)));
}

void Console::runtimeError(int number, CallSite where) {
    throw ProgramEnd{number, runtimeErrorReport(number, fileTag(where.file), where.line)};
}

void Console::runtimeError(int number, std::string_view detail, CallSite where) {
    throw ProgramEnd{number, runtimeErrorReport(number, fileTag(where.file), where.line),
                     std::string(detail)};
}

const Screen& Console::screen() const { return state_->screen; }

void Console::finish(int exitCode) noexcept {
    State& state = *state_;
    try {
        state.silence();
    } catch (...) {
    }
    try {
        if (state.started) {
            state.flush();
            state.renderer.leave(state.screen, state.host.terminalSize());
            state.host.writeTerminal(state.renderer.output());
        }
    } catch (...) {
    }
    // The terminal is handed back: nothing more is drawn on it.
    state.renderer.output().clear();
    state.started = false;
    try {
        state.host.setSuspendSequence({});
    } catch (...) {
    }
    try {
        if (state.observer != nullptr) state.observer->programEnded(state.screen, exitCode);
    } catch (...) {
    }
}

int runProgram(Host& host, const std::function<void(Console&)>& program, std::string& report,
               std::string* detail) {
    int exitCode = 0;
    std::string text;
    std::string detailText;
    try {
        Console console(host);
        try {
            program(console);
        } catch (const ProgramEnd& end) {
            exitCode = end.exitCode;
            text = end.report;
            detailText = end.detail;
        } catch (const std::bad_alloc&) {
            exitCode = ErrorHeapOverflow;
            text = runtimeErrorReport(ErrorHeapOverflow, 0, 0);
        } catch (...) {
            exitCode = ErrorUnhandled;
            text = runtimeErrorReport(ErrorUnhandled, 0, 0);
        }
        console.finish(exitCode);
    } catch (...) {
        // Only the console's own construction can get here (out of memory).
        exitCode = ErrorHeapOverflow;
        text = runtimeErrorReport(ErrorHeapOverflow, 0, 0);
    }
    try {
        report += text;
        if (detail != nullptr) *detail += detailText;
    } catch (...) {
    }
    return exitCode;
}

}  // namespace console
