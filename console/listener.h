// Those who follow the console: the plain display, the narrator that speaks the dialogue and
// the tests' record. Each is handed to the console when it is made, and is told what the
// screen shows in reading order, what the program does around it, and how it ends.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "text/language.h"

namespace console {

class Screen;

// One write of the screen as the program made it.
struct TranscriptEntry {
    // Erase: a typed character taken back (Backspace), `byte` being the one erased.
    enum class Kind { Character, LineEnd, Clear, Erase };
    Kind kind = Kind::Character;
    char byte = 0;        // code page 437, for Character and Erase
    int foreground = -1;  // the colour it was written in (DefaultColor is -1)
    // The cell it went to (for a line end: the cursor before it), 1-based.
    int x = 0;
    int y = 0;
    bool typed = false;  // the echo of a key, not the program's own output
};

// Every call has an empty default: a listener takes what it needs. Text is code page 437.
class ConsoleListener {
public:
    virtual ~ConsoleListener() = default;

    // What the screen shows, in reading order (see ReadingOrder). Echo: a typed key shown back
    // as it is typed, or on a plain display the finished line.
    // Text that continues the current line.
    virtual void text(char /*byte*/, bool /*echo*/) {}
    virtual void lineEnd(bool /*echo*/) {}
    // The screen was cleared.
    virtual void cleared() {}
    // Text drawn away from the running text that shows something new there: a line of its
    // own, told only at the start of a line.
    virtual void placedLine(std::string_view /*text*/) {}
    // A typed character taken back with Backspace.
    virtual void erased(char /*byte*/) {}
    // The program is about to wait (for keys, through a tone, for a pause): all it has
    // written so far has been told.
    virtual void waiting() {}
    // Every write as it was made, in the order made, with its cell and colour.
    virtual void written(const TranscriptEntry& /*entry*/) {}

    // What the program does beside the screen.
    // Keys came from the keyboard.
    virtual void keysTyped() {}
    // Tab, on the drawn screen: the reader asks to hear again what the program waits on.
    virtual void hearAgain() {}
    // The keys typed from now on are a secret (a word for the others to guess), until told
    // again: they are echoed on the screen only.
    virtual void secretTyping(bool /*secret*/) {}
    // A line the console shows on its own, away from the program's screen (the request to
    // enlarge a window too small), in the language it is written in.
    virtual void notice(const text::LineIn& /*line*/) {}
    // A tone is about to sound; the tone has stopped.
    virtual void toneStarting() {}
    virtual void toneStopped() {}
    // The program talks in language from now on.
    virtual void languageChanged(text::Language /*language*/) {}
    // The screen as the program left it, just before runProgram returns.
    virtual void programEnded(const Screen& /*finalScreen*/, int /*exitCode*/) {}
};

// The listeners of one console, told in their order.
class Listeners {
public:
    Listeners() = default;
    explicit Listeners(std::vector<ConsoleListener*> listeners) : list_(std::move(listeners)) {}

    // Put before the others: the display, whose lines come before any voice hears them.
    void addFirst(ConsoleListener& listener) { list_.insert(list_.begin(), &listener); }

    template <typename Tell>
    void tell(const Tell& tell) const {
        for (ConsoleListener* listener : list_) tell(*listener);
    }

private:
    std::vector<ConsoleListener*> list_;
};

}  // namespace console
