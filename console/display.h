// How the console's screen model reaches the terminal: drawn as the screen, or read out as
// plain lines.
#pragma once

#include "console/host.h"
#include "console/screen.h"
#include "console/terminal_traits.h"

namespace console {

// The model's rows in a window of size: 25, or 24 in a window of 24 rows; the screen then
// scrolls a row sooner. A size of zero means the terminal cannot tell.
inline int rowsForWindow(TerminalSize size) {
    return size.rows > 0 && size.rows < ScreenHeight ? ScreenHeight - 1 : ScreenHeight;
}

// Told of every change to the model once it is made, and of the moments to send.
class Display {
public:
    virtual ~Display() = default;

    // The first output: the terminal is set up, and the model's rows fitted to the window.
    virtual void start(Screen& screen, const TerminalTraits& traits) = 0;
    // A character or a line end while the display cannot show the screen (a window too
    // small for it): true when it has written it as it is, and the model is left alone.
    virtual bool writesAside(char /*byte*/) { return false; }
    virtual bool endsLineAside() { return false; }
    // The cell x, y of the model changed.
    virtual void touch(int /*x*/, int /*y*/) {}
    // The model was cleared.
    virtual void modelCleared(const Screen& /*screen*/) {}
    // The model is about to scroll up one row, and has scrolled.
    virtual void scrolling(const Screen& /*screen*/) {}
    virtual void scrolled(const Screen& /*screen*/) {}
    // The model's cursor shape or visibility changed.
    virtual void cursorShapeChanged(const Screen& /*screen*/) {}
    // The window changed size, or the program came back from a stop.
    virtual void sizeChanged(Screen& /*screen*/) {}
    // So much waits to be sent that it should go now.
    virtual bool full() = 0;
    // Sends what waits.
    virtual void send(const Screen& screen) = 0;
    // Hands the terminal back for good, what waits sent first.
    virtual void leave(const Screen& screen) = 0;
    // Drops what waits: the terminal has been handed back.
    virtual void drop() = 0;
    // The echo of what is typed from now on is left out, until told again (a secret word).
    virtual void hideTypedLines(bool /*hidden*/) {}
    // Whether the terminal edits and shows typed lines itself, so that the console echoes
    // no key, and shows the line back only once it is finished.
    virtual bool terminalEditsLines() const { return false; }
};

}  // namespace console
