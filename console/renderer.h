// Draws the screen model on an ECMA-48 terminal, sending only what changed.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/host.h"
#include "console/screen.h"
#include "console/terminal_traits.h"

namespace console {

// The bytes that hand the terminal back after a crash, with nothing known of it: its own
// colours, the whole window as scrolling region, autowrap on, the cursor shown in the
// terminal's own shape. leaveSequence() is the same for the terminal at hand.
inline constexpr std::string_view LeaveSequence = "\x1b[0m\x1b[r\x1b[?7h\x1b[?25h\x1b[0 q";
std::string leaveSequence(const TerminalTraits& traits);

// Keeps track of what the terminal shows (every cell, the cursor, colours, cursor shape)
// so that a change costs a few bytes and what has not changed costs none. The terminal
// draws with autowrap off inside a scrolling region of the screen's rows (24 or 25): the
// area sits at the top left of a larger window and the rest of it is left alone.
class Renderer {
public:
    // What the terminal can do and its character set; set before the first output.
    void setTraits(const TerminalTraits& traits) { traits_ = traits; }
    const TerminalTraits& traits() const { return traits_; }

    // The set-up sequences, the model's cursor shape and position; the cells stay as the
    // terminal shows them, unknown until drawn.
    void start(const Screen& screen);
    // Everything again from the model: set-up, every cell, cursor shape and position.
    void repaint(const Screen& screen);
    // The cell at x, y has changed in the model; drawChanges sends it, if it differs from
    // what the terminal shows by then.
    void touch(int x, int y) {
        dirty_.set(index(x, y));
        DirtySpan& span = dirtySpans_[static_cast<std::size_t>(y - 1)];
        if (span.first == 0 || x < span.first) span.first = static_cast<std::uint8_t>(x);
        if (x > span.last) span.last = static_cast<std::uint8_t>(x);
    }
    // Sends every touched cell that differs from what the terminal shows.
    void drawChanges(const Screen& screen);
    // Scrolls the screen's rows up by one; the model has scrolled already, and drawChanges
    // was called before it did. The new row is blank in the current colours.
    void scrollUp(const Screen& screen);
    // The model has been cleared: blanks the area in the current colours.
    void clearArea(const Screen& screen);
    void cursorShape(const Screen& screen);
    // Moves the terminal's cursor to the model's cursor.
    void placeCursor(const Screen& screen);
    // Hands the terminal back: attributes, scrolling region, autowrap, cursor and its
    // colour reset, the rows below the last one with text in the terminal's own colours,
    // the cursor on the line below the program's text.
    void leave(const Screen& screen, TerminalSize size);
    // The same for a stop (Ctrl-Z), with the cursor on the line below both the cursor and
    // every row that shows text, so that the shell's lines overwrite nothing.
    void suspend(const Screen& screen, TerminalSize size);

    // The bytes produced so far; the caller sends and clears them.
    std::string& output() { return out_; }

private:
    static constexpr int Unknown = -100;

    // What a cell looks like on this terminal: without colour, all in its own colours.
    struct Shown {
        Cell cell;
        bool known = false;
        bool operator==(const Shown&) const = default;
    };

    static std::size_t index(int x, int y) {
        return static_cast<std::size_t>((y - 1) * ScreenWidth + (x - 1));
    }
    // The longest run of unchanged cells that can ever be cheaper to write again than to
    // jump over: a jump costs at most 8 bytes, a cell at least 1.
    static constexpr int MaxBridge = 8;

    Cell rendered(const Cell& cell) const;
    // Whether the cell at x, y is known and may be written again as it shows.
    bool rewritable(int x, int y) const;
    // Writes columns from … to - 1 of row y again as the terminal shows them.
    void rewriteShown(int from, int to, int y);
    // Takes the cursor from where it is to x, y over unchanged cells, writing them again
    // when that costs no more bytes than a jump, else jumping; next is the cell to be drawn
    // there.
    void bridgeGap(int x, int y, const Cell& next);
    void drawCell(const Screen& screen, int x, int y);
    void forgetCells();
    // Blanks columns 1 … 80 of row y in the colours set, unless the terminal shows them so.
    void eraseRow(int y, const Cell& blank);
    // The same whatever the terminal shows.
    void writeErase(int y, const Cell& blank);
    void setUp(const Screen& screen);
    // The leave sequence, the rows below the last one with text back in the terminal's
    // colours, then the cursor to column 1 of row (below the window: its last row,
    // scrolled up by one).
    void handBack(const Screen& screen, int row, TerminalSize size);
    void moveTo(int x, int y);
    void setColors(int foreground, int background);

    TerminalTraits traits_;
    std::string out_;
    std::array<Shown, ScreenWidth * ScreenHeight> shown_{};
    std::bitset<ScreenWidth * ScreenHeight> dirty_;
    // The columns of each row between which cells were touched (0: none), so that a change
    // costs a look at its own cells and not at the whole screen.
    struct DirtySpan {
        std::uint8_t first = 0;
        std::uint8_t last = 0;
    };
    std::array<DirtySpan, ScreenHeight> dirtySpans_{};
    int rows_ = ScreenHeight;  // the scrolling region set up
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
