// The console's output: the screen model, its reading order, and the display that shows it.
#pragma once

#include <memory>
#include <string_view>

#include "console/display.h"
#include "console/host.h"
#include "console/line_editor.h"
#include "console/listener.h"
#include "console/program_stop.h"
#include "console/reading_order.h"
#include "console/screen.h"
#include "console/terminal_traits.h"
#include "console/type_ahead.h"

namespace console {

// Writes into the model, tells the reading order each write, and has the display show it:
// drawn on the screen, or on a plain display (the host's choice) as plain lines, which then
// listen first. What waits is sent in pieces and whenever the program is about to wait. It is
// also the line editor's echo.
class ScreenOutput final : public LineEcho {
public:
    // All must outlive it.
    ScreenOutput(Host& host, ProgramStop& stops, TypeAhead& typeAhead, Listeners& listeners);
    // Sends what is left, unless the terminal has been handed back.
    ~ScreenOutput() override;
    ScreenOutput(const ScreenOutput&) = delete;
    ScreenOutput& operator=(const ScreenOutput&) = delete;

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    // The terminal's traits, known once started.
    const TerminalTraits& traits() const { return traits_; }
    // Whether the terminal edits typed lines itself: keys are then not echoed as they come,
    // and the finished line is shown back with lineTyped.
    bool terminalEditsLines() const { return display_->terminalEditsLines(); }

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
    // The program is about to wait: what it wrote is told and sent.
    void flush();
    // Hands the terminal back for good: nothing more is shown after this.
    void leave() noexcept;

    // LineEcho
    void echoCharacter(char byte) override;
    void eraseCharacter() override;
    void echoLineEnd() override;
    // Text that the terminal itself has already shown if it echoes what is typed.
    void echoText(std::string_view text);
    // A line finished with the terminal's own editing, shown back.
    void lineTyped(std::string_view text);
    // On a plain display, the echo of what is typed from now on is left out of the lines,
    // until told again; the screen shows it as ever.
    void hideTypedLines(bool hidden) { display_->hideTypedLines(hidden); }

private:
    void nextRow();
    TranscriptEntry entry(TranscriptEntry::Kind kind, char byte = 0) const;

    Host& host_;
    Screen screen_;
    TerminalTraits traits_;
    std::unique_ptr<Display> display_;
    ReadingOrder reading_;
    bool started_ = false;
    bool echoing_ = false;  // what is put now is the echo of a key
};

}  // namespace console
