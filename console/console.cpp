// The console over a host: screen model, output buffering, line input, tones and program ends.
#include "console/console.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <new>

#include "console/line_input.h"
#include "console/program_stop.h"
#include "console/random.h"
#include "console/screen_output.h"
#include "console/type_ahead.h"
#include "text/cp437.h"
#include "text/error_numbers.h"
#include "text/fixed_decimals.h"

namespace console {

namespace {

// A stable 16-bit tag of a source file: FNV-1a of its base name, folded.
std::uint16_t fileTag(std::string_view path) {
    // Cutting the path to its base name gives a file the same tag whichever folder it was built
    // from. A path without a slash or backslash is hashed whole.
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::uint32_t hash = 2166136261U;
    for (char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    // The two halves of the hash are XORed, so all 32 bits count in the 16 that are kept. An empty
    // path leaves the starting value 0x811C9DC5, which folds to 0x1CD9.
    return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

std::string runtimeErrorReport(int number, unsigned segment, unsigned offset) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\n", number, segment & 0xFFFF,
                  offset & 0xFFFF);
    return text;
}

}  // namespace

// The console's parts, and the one place that turns the host's stop requests into ends.
struct Console::State final : ProgramStop {
    // Members are initialised in the order they are declared below, not the order written here.
    // typeAhead and listeners must therefore stay declared above output and input, which are
    // constructed from them.
    State(Host& h, std::vector<ConsoleListener*> given)
        : host(h),
          listeners(std::move(given)),
          output(h, *this, typeAhead, listeners),
          input(h, *this, output, typeAhead, listeners) {}

    // Polled by the Console operations before they act, so a stop request surfaces as an exception
    // at the program's next call and unwinds it from there.
    void check() override {
        const StopRequest request = host.pendingStop();
        if (request != StopRequest::None) stop(request);
    }

    // Ends in a ProgramEnd on every path. The tone goes off first, so it does not sound on while
    // the stack unwinds to runProgram. The empty reports mean that a stop, unlike a run-time
    // error, adds nothing to the report text.
    [[noreturn]] void stop(StopRequest request) override {
        silence();
        switch (request) {
            case StopRequest::Break:
                if (host.breakEchoed()) {
                    output.echoText("^C");
                } else {
                    output.putText("^C");
                }
                output.lineEnd();
                throw ProgramEnd{ExitBreak, ""};
            case StopRequest::Terminate:
                throw ProgramEnd{ExitTerminate, ""};
            case StopRequest::Signal: {
                const int signalNumber = host.stopSignal();
                // The shell's convention for a death by signal: signal 15 gives 143. A number
                // outside 1 to 127 would not fit an exit code this way and falls back to
                // ExitTerminate.
                throw ProgramEnd{
                    signalNumber > 0 && signalNumber < 128 ? 128 + signalNumber : ExitTerminate,
                    ""};
            }
            case StopRequest::HangUp:
            case StopRequest::None:  // the host stopped the wait without saying why
                break;
        }
        throw ProgramEnd{ExitHangUp, ""};
    }

    // May be called again at no cost: stop silences, and finish does so once more on the way out.
    // The flag is cleared before the host is called, so listeners hear toneStopped once for a
    // tone, and a throwing host is not asked a second time.
    void silence() {
        if (!toneOn) return;
        toneOn = false;
        host.stopTone();
        listeners.tell([](ConsoleListener& listener) { listener.toneStopped(); });
    }

    Host& host;
    Listeners listeners;
    Language language = Language::Finnish;
    TypeAhead typeAhead;
    ScreenOutput output;
    LineInput input;
    RandomEngine random;
    bool toneOn = false;
};

// ------------------------------------------------------------------------------------------

Console::Console(Host& host, std::vector<ConsoleListener*> listeners)
    : state_(std::make_unique<State>(host, std::move(listeners))) {}

// Defined here because State is incomplete in the header, and unique_ptr needs the whole type to
// delete it.
Console::~Console() = default;

void Console::writeText(std::string_view text) {
    state_->check();
    state_->output.putText(text);
}

void Console::writeText(char character) {
    state_->check();
    state_->output.put(character);
}

void Console::writeText(int number) {
    state_->check();
    state_->output.putText(std::to_string(number));
}

void Console::writeText(double value) {
    state_->check();
    state_->output.putText(text::fixedTwoDecimals(value));
}

void Console::writeLine() {
    state_->check();
    state_->output.lineEnd();
}

// The stop check is the one inside writeText; the other writeLine overloads with an argument lean
// on it the same way.
void Console::writeLine(std::string_view text) {
    writeText(text);
    state_->output.lineEnd();
}

void Console::writeLine(char character) {
    writeText(character);
    state_->output.lineEnd();
}

void Console::writeLine(int number) {
    writeText(number);
    state_->output.lineEnd();
}

void Console::writeLine(double value) {
    writeText(value);
    state_->output.lineEnd();
}

// Listeners hear of the line's language before its text and of the former one after it, even when
// the two are the same.
void Console::writeLine(const text::LineIn& line) {
    const Language language = this->language();
    setLanguage(line.language);
    writeLine(line.text);
    setLanguage(language);
}

void Console::clearScreen() {
    state_->check();
    state_->output.clear();
}

void Console::clearScreen(int foreground, int background) {
    state_->check();
    // A number out of range leaves that colour as it was. Both are set before clear, which blanks
    // the cells in the current colours. Background 12 becomes 4.
    if (foreground >= 0 && foreground <= 15) state_->output.screen().foreground = foreground;
    // A bright background number means its dark form, as the colour attribute holds 3 bits.
    if (background >= 0 && background <= 15)
        state_->output.screen().background = background & 7;
    else if (background == DefaultColor)
        state_->output.screen().background = DefaultColor;
    state_->output.clear();
}

void Console::gotoXY(int x, int y) {
    state_->check();
    // The lower bound comes from the screen model's own height, not from a fixed 25 rows.
    if (x < 1 || x > ScreenWidth || y < 1 || y > state_->output.screen().height) return;
    state_->output.screen().cursorX = x;
    state_->output.screen().cursorY = y;
}

int Console::whereX() const { return state_->output.screen().cursorX; }

int Console::whereY() const { return state_->output.screen().cursorY; }

void Console::textColor(int color) {
    state_->check();
    if (color >= 0 && color <= 15) state_->output.screen().foreground = color;
}

void Console::setCursorShape(int top, int bottom) {
    state_->check();
    state_->output.ensureStarted();
    state_->output.screen().cursorTop = top;
    state_->output.screen().cursorBottom = bottom;
    state_->output.screen().cursorVisible = true;
    state_->output.showCursorShape();
}

// The scan lines stay in the model; only the visible flag changes.
void Console::hideCursor() {
    state_->check();
    state_->output.ensureStarted();
    state_->output.screen().cursorVisible = false;
    state_->output.showCursorShape();
}

void Console::sound(int frequencyHz) {
    state_->check();
    if (frequencyHz <= 0) {
        noSound();
        return;
    }
    // Text written before the note reaches the terminal before the tone begins. Listeners are told
    // ahead of the host, while the speaker has not yet been asked for the new tone.
    state_->output.flush();
    state_->listeners.tell([](ConsoleListener& listener) { listener.toneStarting(); });
    state_->host.startTone(frequencyHz);
    state_->toneOn = true;
}

void Console::noSound() {
    if (!state_->toneOn) return;
    state_->output.flush();
    state_->silence();
}

// The output is flushed even for a wait of zero. The second check catches a stop that arrived
// during the sleep, so the program does not run on to its next call first.
void Console::delayMs(int milliseconds) {
    state_->check();
    state_->output.flush();
    if (milliseconds > 0) state_->host.sleepMs(milliseconds);
    state_->check();
}

// Notes follow each other without a stop between them; a frequency of 0 is a rest, as sound turns
// it into noSound. A stop during a note leaves through delayMs, and stop has then already silenced
// the tone.
void Console::playTune(std::span<const Note> notes) {
    for (const Note& note : notes) {
        sound(note.frequencyHz);
        delayMs(note.durationMs);
    }
    noSound();
}

char Console::readChar() {
    state_->check();
    return state_->input.readChar();
}

std::string Console::readString(std::size_t maxLength) {
    state_->check();
    return state_->input.readString(maxLength);
}

void Console::skipLine() {
    state_->check();
    state_->input.skipLine();
}

// What exceeds maxLength is dropped with the line end: with a limit of 3, a typed "Matti" returns
// "Mat" and skipLine discards "ti", CR and LF.
std::string Console::readLine(std::size_t maxLength) {
    std::string text = readString(maxLength);
    skipLine();
    return text;
}

std::string Console::readSecretLine(std::size_t maxLength) {
    // Shown again however the read ends: a break's "^C" is then written as usual.
    struct Hidden {
        State& state;
        explicit Hidden(State& reading) : state(reading) { hide(true); }
        ~Hidden() { hide(false); }
        void hide(bool hidden) {
            state.output.hideTypedLines(hidden);
            state.host.hideTypedLines(hidden);
            state.listeners.tell(
                [hidden](ConsoleListener& listener) { listener.secretTyping(hidden); });
        }
    } hidden(*state_);
    // The hiding lasts through skipLine too, which may itself wait for another typed line.
    return readLine(maxLength);
}

bool Console::keyTyped(int timeoutMs) {
    state_->check();
    return state_->input.keyWaiting(timeoutMs);
}

std::optional<std::int32_t> Console::readInteger() {
    state_->check();
    return state_->input.readInteger();
}

std::int64_t Console::monotonicMs() { return state_->host.steadyNanoseconds() / 1'000'000; }

void Console::reseedRandom() { state_->random.seed(state_->host.timeOfDayNanoseconds()); }

int Console::randomBelow(int n) {
    // Tested before the cast, which would turn −1 into a range of 4294967295.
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

const Screen& Console::screen() const { return state_->output.screen(); }

void Console::setLanguage(Language language) {
    state_->language = language;
    state_->listeners.tell([&](ConsoleListener& listener) { listener.languageChanged(language); });
}

Language Console::language() const { return state_->language; }

// Silencing has its own try so that a failure there still lets leave hand the terminal back. Each
// listener is guarded separately as well, so one that throws does not keep the rest from hearing
// of the end.
void Console::finish(int exitCode) noexcept {
    State& state = *state_;
    try {
        state.silence();
    } catch (...) {}
    state.output.leave();
    state.listeners.tell([&](ConsoleListener& listener) {
        try {
            listener.programEnded(state.output.screen(), exitCode);
        } catch (...) {}
    });
}

int runProgram(Host& host, const std::function<void(Console&)>& program, std::string& report,
               std::string* detail, Language* language) {
    return runProgram(host, {}, program, report, detail, language);
}

int runProgram(Host& host, std::vector<ConsoleListener*> listeners,
               const std::function<void(Console&)>& program, std::string& report,
               std::string* detail, Language* language) {
    int exitCode = 0;
    std::string reportText;
    std::string detailText;
    try {
        // The console lives outside the inner try, so it is still there for finish after the
        // program has been unwound.
        Console console(host, std::move(listeners));
        try {
            // A program that catches everything must let ProgramEnd pass, or its stop or run-time
            // error ends here as a normal exit.
            program(console);
        } catch (const ProgramEnd& end) {
            exitCode = end.exitCode;
            reportText = end.report;
            detailText = end.detail;
        } catch (const std::bad_alloc&) {
            exitCode = text::ErrorHeapOverflow;
            reportText = runtimeErrorReport(text::ErrorHeapOverflow, 0, 0);
        } catch (...) {
            exitCode = text::ErrorUnhandled;
            reportText = runtimeErrorReport(text::ErrorUnhandled, 0, 0);
        }
        if (language != nullptr) *language = console.language();
        console.finish(exitCode);
    } catch (...) {
        // Only the console's own construction can get here (out of memory).
        exitCode = text::ErrorHeapOverflow;
        reportText = runtimeErrorReport(text::ErrorHeapOverflow, 0, 0);
    }
    // Both texts are appended to what the caller already holds. If memory fails here the text is
    // lost, but the exit code still gets back.
    try {
        report += reportText;
        if (detail != nullptr) *detail += detailText;
    } catch (...) {}
    return exitCode;
}

}  // namespace console
