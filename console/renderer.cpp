// Terminal sequences for the screen model.
#include "console/renderer.h"

#include <array>
#include <string_view>

#include "console/charset.h"

namespace console {

namespace {

// ANSI colour index of each DOS colour 0 … 7; 8 … 15 are the bright forms of the same.
constexpr std::array<int, 8> AnsiIndex = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view SetUp = "\x1b[?7l\x1b[1;25r";  // autowrap off, scroll rows 1 … 25

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// DECSCUSR: 2 a steady block, 4 a steady underline.
int shapeParameter(const Screen& screen) { return screen.cursorTop <= 2 ? 2 : 4; }

}  // namespace

int foregroundSgr(int color) {
    if (color < 0 || color > 15) return 39;
    return (color < 8 ? 30 : 90) + AnsiIndex[static_cast<std::size_t>(color & 7)];
}

int backgroundSgr(int color) {
    if (color < 0 || color > 7) return 49;
    return 40 + AnsiIndex[static_cast<std::size_t>(color)];
}

void Renderer::start(const Screen& screen) {
    out_ += SetUp;
    x_ = y_ = Unknown;  // DECSTBM homed the cursor; place it explicitly all the same
    cursorShape(screen);
    moveTo(screen.cursorX, screen.cursorY);
}

void Renderer::repaint(const Screen& screen) {
    out_ += SetUp;
    x_ = y_ = Unknown;
    foreground_ = background_ = Unknown;
    visible_ = shape_ = Unknown;
    for (int y = 1; y <= ScreenHeight; ++y) {
        for (int x = 1; x <= ScreenWidth; ++x) drawCell(screen, x, y);
    }
    cursorShape(screen);
    placeCursor(screen);
}

void Renderer::drawCell(const Screen& screen, int x, int y) {
    const Cell& cell = screen.cell(x, y);
    moveTo(x, y);
    setColors(cell.foreground, cell.background);
    // Control bytes are drawn as glyphs, so no text can reach the terminal as a sequence.
    appendInCharset(out_, cell.byte, traits_.charset);
    // With autowrap off the terminal keeps its cursor in column 80.
    x_ = x < ScreenWidth ? x + 1 : Unknown;
}

void Renderer::scrollUp(const Screen& screen) {
    moveTo(x_ == Unknown ? 1 : x_, ScreenHeight);
    // The terminal fills the whole width of the new row with the background in force. In a
    // window wider than 80 columns that must be the terminal's own, or a coloured clear
    // would spread right of the screen row by row; the 80 columns get theirs afterwards.
    setColors(screen.foreground, DefaultColor);
    out_ += '\n';
    // Whether the terminal also returns the carriage depends on its output modes, so the
    // column is no longer known.
    x_ = Unknown;
    if (screen.background != DefaultColor) {
        moveTo(1, ScreenHeight);
        setColors(screen.foreground, screen.background);
        out_ += "\x1b[80X";
    }
}

void Renderer::clearArea(const Screen& screen) {
    setColors(screen.foreground, screen.background);
    // Erasing row by row keeps the rest of a larger window as it was.
    for (int y = 1; y <= ScreenHeight; ++y) {
        moveTo(1, y);
        out_ += "\x1b[80X";
    }
}

void Renderer::cursorShape(const Screen& screen) {
    if (screen.cursorVisible) {
        const int shape = shapeParameter(screen);
        if (shape != shape_) {
            out_ += "\x1b[";
            appendNumber(out_, shape);
            out_ += " q";
            shape_ = shape;
        }
    }
    const int visible = screen.cursorVisible ? 1 : 0;
    if (visible != visible_) {
        out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
        visible_ = visible;
    }
}

void Renderer::placeCursor(const Screen& screen) { moveTo(screen.cursorX, screen.cursorY); }

void Renderer::leave(const Screen& screen, TerminalSize size) {
    handBack(screen.cursorX == 1 ? screen.cursorY : screen.cursorY + 1, size);
}

void Renderer::suspend(const Screen& screen, TerminalSize size) {
    int row = screen.cursorX == 1 ? screen.cursorY : screen.cursorY + 1;
    for (int y = ScreenHeight; y >= row; --y) {
        if (!screen.rowText(y).empty()) {
            row = y + 1;
            break;
        }
    }
    handBack(row, size);
}

void Renderer::handBack(int row, TerminalSize size) {
    out_ += LeaveSequence;
    const int rows = size.rows > 0 ? size.rows : ScreenHeight;
    x_ = y_ = Unknown;
    if (row <= rows) {
        moveTo(1, row);
    } else {
        // Below the last row of the window: a line feed there scrolls the terminal.
        moveTo(1, rows);
        out_ += "\r\n";
    }
    x_ = y_ = foreground_ = background_ = visible_ = shape_ = Unknown;
}

void Renderer::moveTo(int x, int y) {
    if (x == x_ && y == y_) return;
    if (x == 1 && y_ != Unknown && y == y_ + 1 && y <= ScreenHeight) {
        out_ += "\r\n";  // inside the scrolling region a line feed above row 25 only moves
    } else if (x == 1 && y == y_) {
        out_ += '\r';
    } else if (y == y_ && x_ != Unknown && x == x_ - 1) {
        out_ += '\b';
    } else {
        out_ += "\x1b[";
        if (x != 1 || y != 1) {
            appendNumber(out_, y);
            if (x != 1) {
                out_ += ';';
                appendNumber(out_, x);
            }
        }
        out_ += 'H';
    }
    x_ = x;
    y_ = y;
}

void Renderer::setColors(int foreground, int background) {
    if (foreground == foreground_ && background == background_) return;
    out_ += "\x1b[";
    if (foreground != foreground_) {
        appendNumber(out_, foregroundSgr(foreground));
        if (background != background_) out_ += ';';
    }
    if (background != background_) appendNumber(out_, backgroundSgr(background));
    out_ += 'm';
    foreground_ = foreground;
    background_ = background;
}

}  // namespace console
