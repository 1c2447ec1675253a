// What the console shows, told as it happens to an observer that keeps a record (the tests).
#pragma once

#include "text/language.h"

namespace console {

class Screen;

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

// A host that is also a ConsoleObserver (the in-memory host) is told by the console what it
// shows; the terminal host is not one, and is told nothing.
class ConsoleObserver {
public:
    virtual ~ConsoleObserver() = default;
    // Every character the console puts on the screen, echo included, every line end and
    // every clear, in order.
    virtual void transcribe(const TranscriptEntry& entry) = 0;
    // The screen as the program left it, just before runProgram returns.
    virtual void programEnded(const Screen& finalScreen, int exitCode) = 0;
    // The program talks in language from now on.
    virtual void languageChanged(text::Language language) { (void)language; }
};

}  // namespace console
