// Draws the screen model on an ECMA-48 terminal, sending only what changed.
#pragma once

#include <string>
#include <string_view>

#include "console/host.h"
#include "console/screen.h"
#include "console/terminal_traits.h"

namespace console {

// The bytes that hand the terminal back, at the end, on Ctrl-Z and after a crash: its own
// colours, the whole window as scrolling region, autowrap on, the cursor shown in the
// terminal's own shape.
inline constexpr std::string_view LeaveSequence = "\x1b[0m\x1b[r\x1b[?7h\x1b[?25h\x1b[0 q";

// Keeps track of what the terminal shows (cursor, colours, cursor shape) so that each
// change costs a few bytes. The terminal draws with autowrap off inside a scrolling
// region of rows 1 … 25: the 80 × 25 area sits at the top left of a larger window and
// the rest of it is left alone.
class Renderer {
public:
    // What the terminal can do and its character set; set before the first output.
    void setTraits(const TerminalTraits& traits) { traits_ = traits; }
    const TerminalTraits& traits() const { return traits_; }
    // The set-up sequences, the model's cursor shape and position; the cells stay as the
    // terminal shows them.
    void start(const Screen& screen);
    // Everything again from the model: set-up, every cell, cursor shape and position.
    void repaint(const Screen& screen);
    // The cell at x, y as the model holds it.
    void drawCell(const Screen& screen, int x, int y);
    // Scrolls rows 1 … 25 up by one; the new row is blank in the current colours.
    void scrollUp(const Screen& screen);
    // Blanks the 80 × 25 area in the current colours.
    void clearArea(const Screen& screen);
    void cursorShape(const Screen& screen);
    // Moves the terminal's cursor to the model's cursor.
    void placeCursor(const Screen& screen);
    // Hands the terminal back: attributes, scrolling region, autowrap and cursor reset,
    // the cursor on the line below the program's text.
    void leave(const Screen& screen, TerminalSize size);
    // The same for a stop (Ctrl-Z), with the cursor on the line below both the cursor and
    // every row that shows text, so that the shell's lines overwrite nothing.
    void suspend(const Screen& screen, TerminalSize size);

    // The bytes produced so far; the caller sends and clears them.
    std::string& output() { return out_; }

private:
    static constexpr int Unknown = -100;

    // The leave sequence, then the cursor to column 1 of row (below the window: its last
    // row, scrolled up by one).
    void handBack(int row, TerminalSize size);
    void moveTo(int x, int y);
    void setColors(int foreground, int background);

    TerminalTraits traits_;
    std::string out_;
    int x_ = Unknown;  // the terminal's cursor; Unknown after autowrap-free writes in column 80
    int y_ = Unknown;
    int foreground_ = Unknown;
    int background_ = Unknown;
    int visible_ = Unknown;  // 0, 1 or Unknown
    int shape_ = Unknown;    // DECSCUSR parameter last sent
};

// The SGR parameter of a console colour: DOS orders the colours blue, green, cyan, red
// where ANSI orders red, green, yellow, blue.
int foregroundSgr(int color);
int backgroundSgr(int color);

}  // namespace console
