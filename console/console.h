// The 80 × 25 colour text screen, line-edited keyboard and speaker that all three programs use.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/line_editor.h"
#include "console/listener.h"
#include "console/screen.h"
#include "console/speaker.h"
#include "text/cp437.h"
#include "text/error_numbers.h"
#include "text/language.h"

namespace console {

using Language = text::Language;

// One note of a tune: a tone of frequencyHz for durationMs, then the next note.
struct Note {
    int frequencyHz;
    int durationMs;
};

// A tune of a program under the name its tests and tools know it by.
struct NamedTune {
    std::string_view name;
    std::span<const Note> notes;
};

// Exit codes that are not run-time error numbers.
using text::ExitBreak;
using text::ExitHangUp;
using text::ExitNoTerminal;
using text::ExitTerminate;

// The place in the source that raised a run-time error: its file and line. Taken as a
// default argument, it names the caller.
struct CallSite {
    const char* file = "";
    unsigned line = 0;
    static constexpr CallSite current(const char* file = __builtin_FILE(),
                                      unsigned line = __builtin_LINE()) noexcept {
        return CallSite{file, line};
    }
};

// Thrown by the console to end the program; only runProgram catches it. Programs never
// construct it themselves: they call Console::runtimeError.
struct ProgramEnd {
    int exitCode;
    std::string report;  // written to standard output after the terminal is restored
    // What went wrong, in words, for standard error ("cannot create 'Anna' in /home/x:
    // Permission denied"); empty when there is nothing to add to the report.
    std::string detail = {};
};

class Console {
public:
    // The console draws on and reads from host, and tells listeners (console/listener.h)
    // what it shows and does; all must outlive it.
    explicit Console(Host& host, std::vector<ConsoleListener*> listeners = {});
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Output at the cursor in the current colour. Text is code page 437; every byte,
    // the control range included, is drawn as its glyph. A line end, and a character
    // written in column 80, move the cursor to column 1 of the next row; below row 25
    // the screen scrolls up.
    void writeText(std::string_view text);
    void writeText(char character);
    void writeText(int number);  // shortest decimal form
    // A real in fixed form: two decimals rounded half up, right-aligned in 4 columns,
    // never cut (0.00, 0.20, 12.20).
    void writeText(double value);
    void writeLine();
    void writeLine(std::string_view text);
    void writeLine(char character);
    void writeLine(int number);
    void writeLine(double value);
    // A line in a language of its own: the same on the screen, said in its own voice.
    void writeLine(const text::LineIn& line);

    // Every cell blank in the current colour; cursor to column 1, row 1.
    void clearScreen();
    // Sets foreground and background first (the only place a background is set).
    void clearScreen(int foreground, int background);
    // 1-based; a position off the screen is ignored.
    void gotoXY(int x, int y);
    int whereX() const;
    int whereY() const;
    // Foreground colour 0…15 for later output; other values are ignored.
    void textColor(int color);
    // A visible cursor on scan lines top…bottom of an 8-line cell (5, 7 is an underline).
    void setCursorShape(int top, int bottom);
    void hideCursor();

    // Speaker: a tone until noSound; waits block the program.
    void sound(int frequencyHz);
    void noSound();
    void delayMs(int milliseconds);
    // sound and delayMs for each note, then noSound.
    void playTune(std::span<const Note> notes);

    // Input. A read that finds the buffer used up waits for a new typed line, echoed as
    // typed; the buffer then holds its characters, CR (13) and LF (10).
    // The next character, CR and LF included.
    char readChar();
    // The characters up to the next CR, at most maxLength; the line end stays.
    std::string readString(std::size_t maxLength);
    // Drops all through the next CR and an LF right after it; if the buffer runs out
    // first, waits for a new line and drops that too.
    void skipLine();
    // readString, then skipLine.
    std::string readLine(std::size_t maxLength = 255);
    // readLine for a line that the others must not see, a secret word: on a plain display the
    // terminal does not echo it and it is not written back; the screen shows it as readLine.
    std::string readSecretLine(std::size_t maxLength = 255);
    // Waits at most timeoutMs for a key; true once one has been typed, which stays for the
    // next read, or when the input has ended or a stop is on its way.
    bool keyTyped(int timeoutMs);
    // Skips codes up to 32, then takes up to 32 characters up to the next such code as a
    // signed 32-bit number ("+" or "-", then decimal digits or "$" and hex digits).
    // A token that is not a number is consumed and gives nullopt (error 106 for callers
    // whose read is guarded); what follows it stays.
    std::optional<std::int32_t> readInteger();

    // Milliseconds on the host's steady clock from some fixed start: the time between two
    // moments of the dialogue, which a change of the system time does not move.
    std::int64_t monotonicMs();

    // The pseudo-random generator: reseeded from the time of day alone.
    void reseedRandom();
    // A uniform integer in 0 … n − 1, for n ≥ 1 (n < 1 gives 0).
    int randomBelow(int n);

    // Ends the program with the run-time error report "Runtime error NNN at XXXX:XXXX."
    // and exit code `number`. The location is derived from the call site.
    [[noreturn]] void runtimeError(int number, CallSite where = CallSite::current());
    // The same, with a line for the parent that says what failed: which file, which folder
    // and why. The terminal host writes it on standard error after the report.
    [[noreturn]] void runtimeError(int number, std::string_view detail,
                                   CallSite where = CallSite::current());

    // The screen model, for tests and for repainting.
    const Screen& screen() const;

    // The language the program talks in now (Finnish at start); what the console says on its
    // own after the program, such as the wait for Enter after a run-time error, is in it. Its
    // listeners are told of each change.
    void setLanguage(Language language);
    Language language() const;

private:
    friend int runProgram(Host& host, std::vector<ConsoleListener*> listeners,
                          const std::function<void(Console&)>& program, std::string& report,
                          std::string* detail, Language* language);
    // Silences the speaker, sends what is buffered and hands the terminal back; then
    // tells the host how the program ended. Never throws.
    void finish(int exitCode) noexcept;

    struct State;
    std::unique_ptr<State> state_;
};

// Ends the program with the run-time error of a failed step (a file operation's outcome),
// reported at the step's own call site with the line for the parent; anything else passes.
template <typename Result>
requires requires(const Result& result) {
    { result.failed() } -> std::convertible_to<bool>;
    { result.errorNumber() } -> std::convertible_to<int>;
    { result.detail() } -> std::convertible_to<std::string>;
}
void guard(Console& console, const Result& result, CallSite where = CallSite::current()) {
    if (result.failed()) console.runtimeError(result.errorNumber(), result.detail(), where);
}

// Runs program on a console over host and returns the exit code: 0 at a normal end, the
// error number after a run-time error, 255 after the break key. An exception that is not
// the console's own ends the program as run-time error 217 at 0000:0000 (203 when memory
// ran out). The report of a run-time error is appended to `report` (standard output for
// the real terminal). The detail line of a run-time error, if any, goes to `*detail`, and
// the language the program last talked in to `*language`. On every path the tone is
// stopped and the terminal handed back. The console is made with listeners.
int runProgram(Host& host, std::vector<ConsoleListener*> listeners,
               const std::function<void(Console&)>& program, std::string& report,
               std::string* detail = nullptr, Language* language = nullptr);
// The same with no one listening.
int runProgram(Host& host, const std::function<void(Console&)>& program, std::string& report,
               std::string* detail = nullptr, Language* language = nullptr);

// How a program is run on the terminal.
struct TerminalOptions {
    // No tunes: they keep their timing as silence, as without an audio device.
    bool quiet = false;
    // After a run-time error, ask for Enter before returning, so that a terminal window that
    // closes with the program (one opened from the menu) leaves the report readable.
    bool pauseOnError = false;
    // A listener of the console (speech), made once the terminal is open, with the speaker
    // it may sound through. It is destroyed before the terminal is handed back. With quiet,
    // its speaker sounds speech but no tones.
    std::function<std::unique_ptr<ConsoleListener>(Speaker& speaker)> listener = {};
    // Plain lines in reading order on standard output, keys typed with the terminal's own
    // line editing from standard input; either may be a pipe or a file.
    bool plain = false;
};

// Runs program on the controlling terminal (/dev/tty), restoring the terminal on every
// exit path, and writes the run-time error report to standard output, then its detail
// line, if any, on standard error as "<program>: <detail>". Without a terminal it says so
// on standard error and returns ExitNoTerminal without sending a byte. With options.plain,
// or on a terminal that cannot move the cursor (TERM=dumb), it runs on standard input and
// output instead, which need not be a terminal.
int runOnTerminal(const std::function<void(Console&)>& program,
                  const TerminalOptions& options = {});

}  // namespace console
