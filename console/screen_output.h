// The console's output: the screen model, what the terminal is sent for it, and when.
#pragma once

#include <string>
#include <string_view>

#include "console/host.h"
#include "console/line_editor.h"
#include "console/plain_text.h"
#include "console/program_stop.h"
#include "console/reading_order.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "console/transcript.h"
#include "console/type_ahead.h"

namespace console {

// Writes into the model and renders what changed, sending the bytes in pieces and whenever
// the program is about to wait. The first output sets the terminal up; a window too small
// for the screen (under 80 × 24) waits to be enlarged, keeping what is typed meanwhile. It
// is also the line editor's echo.
// On a plain display the model is kept all the same, and what is written goes out as
// plain lines in reading order instead.
class ScreenOutput final : public LineEcho {
public:
    ScreenOutput(Host& host, ProgramStop& stops, TypeAhead& typeAhead);
    // Sends what is left, unless the terminal has been handed back.
    ~ScreenOutput() override;
    ScreenOutput(const ScreenOutput&) = delete;
    ScreenOutput& operator=(const ScreenOutput&) = delete;

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    bool started() const { return started_; }
    // The terminal's traits, known once started.
    const TerminalTraits& traits() const { return renderer_.traits(); }
    bool plain() const { return plain_; }

    void ensureStarted();
    // Text at the cursor: a character in column 80 wraps, below the last row the screen scrolls.
    void put(char byte);
    void putText(std::string_view text);
    void lineEnd();
    // Every cell blank in the current colours, the cursor home.
    void clear();
    // The model's cursor shape and visibility, on the terminal.
    void showCursorShape();
    // The window changed size or the program came back from a stop: all of it again.
    void sizeChanged();
    // Sends what has been rendered, with the cursor where the model has it.
    void flush();
    // Hands the terminal back for good: nothing more is drawn after this.
    void leave() noexcept;

    // LineEcho
    void echoCharacter(char byte) override;
    void eraseCharacter() override;
    void echoLineEnd() override;
    // Text that the terminal itself has already shown if it echoes what is typed.
    void echoText(std::string_view text);
    // On a plain display, the echo of what is typed from now on is left out of the lines,
    // until told again; the screen shows it as ever.
    void hideTypedLines(bool hidden) { typedHidden_ = hidden; }

private:
    bool tooSmall();
    void waitUntilLargeEnough();
    // The screen's rows to the window's: 25, or 24 in a window of 24 rows.
    void fitToWindow();
    void nextRow();
    void sendPlain();
    void transcribe(const TranscriptEntry& entry);
    // What the host sends on Ctrl-Z, from the screen as it stands then.
    std::string suspendSequence();

    Host& host_;
    ConsoleObserver* observer_;
    ProgramStop& stops_;
    TypeAhead& typeAhead_;
    Screen screen_;
    Renderer renderer_;
    bool started_ = false;
    // The request to enlarge the window is on the terminal in place of the screen.
    bool askingToGrow_ = false;
    bool echoing_ = false;  // what is put now is the echo of a key
    bool typedHidden_ = false;
    bool plain_;
    PlainText plainText_;
    ReadingOrder reading_;
};

}  // namespace console
