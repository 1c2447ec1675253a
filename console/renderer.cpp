// Terminal sequences for the screen model.
#include "console/renderer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "console/charset.h"
#include "text/cp437.h"

namespace console {

namespace {

// ANSI colour index of each DOS colour 0 … 7; 8 … 15 are the bright forms of the same.
constexpr std::array<int, 8> AnsiIndex = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int value) {
    std::array<char, 12> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc{}) out.append(digits.data(), end);
}

// DECSCUSR: 2 a steady block, 4 a steady underline.
int shapeParameter(const Screen& screen) { return screen.cursorTop <= 2 ? 2 : 4; }

// The lowest row that shows text, 0 if none does: a glyph other than a blank (byte 0x00 is
// drawn as one too).
int lastTextRow(const Screen& screen) {
    for (int y = screen.height; y >= 1; --y) {
        for (int x = 1; x <= ScreenWidth; ++x) {
            if (text::cp437::Glyphs[static_cast<unsigned char>(screen.cell(x, y).byte)] != U' ') {
                return y;
            }
        }
    }
    return 0;
}

}  // namespace

int foregroundSgr(int color) {
    if (color < 0 || color > 15) return 39;
    return (color < 8 ? 30 : 90) + AnsiIndex[static_cast<std::size_t>(color & 7)];
}

int backgroundSgr(int color) {
    if (color < 0 || color > 7) return 49;
    return 40 + AnsiIndex[static_cast<std::size_t>(color)];
}

std::string leaveSequence(const TerminalTraits& traits) {
    std::string out = "\x1b[0m\x1b[r\x1b[?7h";
    if (traits.cursorVisibility) out += "\x1b[?25h";
    if (traits.cursorShape) out += "\x1b[0 q";
    out += traits.cursorColorReset;
    return out;
}

Cell Renderer::rendered(const Cell& cell) const {
    if (traits_.colors <= 0) return Cell{cell.byte, DefaultColor, DefaultColor};
    return cell;
}

void Renderer::forgetCells() {
    for (Shown& shown : shown_) shown.known = false;
}

void Renderer::setUp(const Screen& screen) {
    // Autowrap off, the screen's rows as scrolling region; DECSTBM homes the cursor.
    out_ += "\x1b[?7l\x1b[1;";
    appendNumber(out_, screen.height);
    out_ += 'r';
    rows_ = screen.height;
    out_ += traits_.cursorColor;
    x_ = y_ = Unknown;
}

void Renderer::start(const Screen& screen) {
    setUp(screen);
    forgetCells();
    cursorShape(screen);
    moveTo(screen.cursorX, screen.cursorY);
}

void Renderer::repaint(const Screen& screen) {
    setUp(screen);
    forgetCells();
    dirty_.reset();
    dirtySpans_.fill({});
    foreground_ = background_ = Unknown;
    visible_ = shape_ = Unknown;
    for (int y = 1; y <= screen.height; ++y) {
        for (int x = 1; x <= ScreenWidth; ++x) drawCell(screen, x, y);
    }
    cursorShape(screen);
    placeCursor(screen);
}

void Renderer::drawChanges(const Screen& screen) {
    for (int y = 1; y <= screen.height; ++y) {
        const DirtySpan span = dirtySpans_[static_cast<std::size_t>(y - 1)];
        if (span.first == 0) continue;
        for (int x = span.first; x <= span.last; ++x) {
            const std::size_t i = index(x, y);
            if (!dirty_.test(i)) continue;
            const Shown now{rendered(screen.cell(x, y)), true};
            if (shown_[i] == now) continue;
            bridgeGap(x, y, now.cell);
            drawCell(screen, x, y);
        }
    }
    dirty_.reset();
    dirtySpans_.fill({});
}

bool Renderer::rewritable(int x, int y) const {
    const Shown& shown = shown_[index(x, y)];
    return shown.known && shown.cell.foreground >= DefaultColor && shown.cell.foreground <= 15 &&
           shown.cell.background >= DefaultColor && shown.cell.background <= 7;
}

void Renderer::rewriteShown(int from, int to, int y) {
    for (int x = from; x < to; ++x) {
        const Cell& cell = shown_[index(x, y)].cell;
        setColors(cell.foreground, cell.background);
        appendInCharset(out_, cell.byte, traits_.charset);
    }
    x_ = to;
}

void Renderer::bridgeGap(int x, int y, const Cell& next) {
    if (y != y_ || x_ == Unknown || x <= x_ || x - x_ > MaxBridge) return;
    for (int column = x_; column < x; ++column) {
        if (!rewritable(column, y)) return;
    }
    // Both ways are tried on the output and the dearer one taken back, colours included:
    // the cells in between keep the colours they show, so the next cell may need a change.
    const std::size_t mark = out_.size();
    const int from = x_;
    const int foreground = foreground_;
    const int background = background_;
    rewriteShown(from, x, y);
    setColors(next.foreground, next.background);
    const std::size_t rewriteCost = out_.size() - mark;
    out_.resize(mark);
    foreground_ = foreground;
    background_ = background;
    x_ = from;
    moveTo(x, y);
    setColors(next.foreground, next.background);
    const std::size_t jumpCost = out_.size() - mark;
    // A tie goes to the rewrite: a log of the stream then keeps its word breaks.
    if (rewriteCost > jumpCost) return;
    out_.resize(mark);
    foreground_ = foreground;
    background_ = background;
    x_ = from;
    rewriteShown(from, x, y);
}

void Renderer::drawCell(const Screen& screen, int x, int y) {
    const Cell cell = rendered(screen.cell(x, y));
    moveTo(x, y);
    setColors(cell.foreground, cell.background);
    // Control bytes are drawn as glyphs, so no text can reach the terminal as a sequence.
    appendInCharset(out_, cell.byte, traits_.charset);
    shown_[index(x, y)] = Shown{cell, true};
    // With autowrap off the terminal keeps its cursor in column 80.
    x_ = x < ScreenWidth ? x + 1 : Unknown;
}

void Renderer::scrollUp(const Screen& screen) {
    const int bottom = screen.height;
    moveTo(x_ == Unknown ? 1 : x_, bottom);
    // The terminal fills the whole width of the new row with the background in force. In a
    // window wider than 80 columns that must be the terminal's own, or a coloured clear
    // would spread right of the screen row by row; the 80 columns get theirs afterwards.
    setColors(rendered(Cell{' ', screen.foreground, screen.background}).foreground, DefaultColor);
    out_ += '\n';
    // Whether the terminal also returns the carriage depends on its output modes, so the
    // column is no longer known.
    x_ = Unknown;
    // Whole rows at a time: a scroll comes at every line end on the bottom row.
    const auto row = [this](int y) { return shown_.begin() + static_cast<std::ptrdiff_t>(index(1, y)); };
    std::copy(row(2), row(bottom + 1), row(1));
    const Cell blank = rendered(Cell{' ', screen.foreground, screen.background});
    if (blank.background != DefaultColor) {
        // The new row in the terminal's background differs from a coloured blank in every
        // cell, so it is erased at once.
        writeErase(bottom, blank);
    } else {
        std::fill(row(bottom), row(bottom + 1), Shown{Cell{' ', foreground_, DefaultColor}, true});
    }
}

void Renderer::eraseRow(int y, const Cell& blank) {
    DirtySpan& span = dirtySpans_[static_cast<std::size_t>(y - 1)];
    if (span.first != 0) {
        for (int x = span.first; x <= span.last; ++x) dirty_.reset(index(x, y));
        span = {};
    }
    const auto begin = shown_.begin() + static_cast<std::ptrdiff_t>(index(1, y));
    const Shown erased{blank, true};
    if (std::all_of(begin, begin + ScreenWidth, [&](const Shown& shown) { return shown == erased; })) {
        return;
    }
    writeErase(y, blank);
}

void Renderer::writeErase(int y, const Cell& blank) {
    const auto begin = shown_.begin() + static_cast<std::ptrdiff_t>(index(1, y));
    moveTo(1, y);
    setColors(blank.foreground, blank.background);
    // Without background colour erase an erased cell takes the terminal's own background,
    // so a coloured area is written as blanks.
    if (traits_.eraseCharacters &&
        (traits_.backgroundColorErase || blank.background == DefaultColor)) {
        out_ += "\x1b[80X";
    } else {
        out_.append(ScreenWidth, ' ');
        x_ = Unknown;
    }
    std::fill(begin, begin + ScreenWidth, Shown{blank, true});
}

void Renderer::clearArea(const Screen& screen) {
    const Cell blank = rendered(Cell{' ', screen.foreground, screen.background});
    // Erasing row by row keeps the rest of a larger window as it was.
    for (int y = 1; y <= screen.height; ++y) eraseRow(y, blank);
}

void Renderer::cursorShape(const Screen& screen) {
    if (screen.cursorVisible && traits_.cursorShape) {
        const int shape = shapeParameter(screen);
        if (shape != shape_) {
            out_ += "\x1b[";
            appendNumber(out_, shape);
            out_ += " q";
            shape_ = shape;
        }
    }
    const int visible = screen.cursorVisible ? 1 : 0;
    if (visible != visible_ && traits_.cursorVisibility) {
        out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
    }
    visible_ = visible;
}

void Renderer::placeCursor(const Screen& screen) { moveTo(screen.cursorX, screen.cursorY); }

void Renderer::leave(const Screen& screen, TerminalSize size) {
    handBack(screen, screen.cursorX == 1 ? screen.cursorY : screen.cursorY + 1, size);
}

void Renderer::suspend(const Screen& screen, TerminalSize size) {
    const int row = screen.cursorX == 1 ? screen.cursorY : screen.cursorY + 1;
    handBack(screen, std::max(row, lastTextRow(screen) + 1), size);
}

void Renderer::handBack(const Screen& screen, int row, TerminalSize size) {
    out_ += leaveSequence(traits_);
    foreground_ = background_ = DefaultColor;
    x_ = y_ = Unknown;
    // The shell's next lines come on the terminal's own colours, not on black strips.
    const Cell ownBlank{' ', DefaultColor, DefaultColor};
    for (int y = lastTextRow(screen) + 1; y <= std::min(screen.height, rows_); ++y) {
        eraseRow(y, ownBlank);
    }
    const int rows = size.rows > 0 ? size.rows : screen.height;
    if (row <= rows) {
        moveTo(1, row);
    } else {
        // Below the last row of the window: a line feed there scrolls the terminal.
        moveTo(1, rows);
        out_ += "\r\n";
    }
    x_ = y_ = foreground_ = background_ = visible_ = shape_ = Unknown;
    forgetCells();
}

void Renderer::moveTo(int x, int y) {
    if (x == x_ && y == y_) return;
    if (x == 1 && y_ != Unknown && y == y_ + 1 && y <= rows_) {
        out_ += "\r\n";  // inside the scrolling region a line feed above its last row only moves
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
    if (traits_.colors <= 0) {
        foreground_ = background_ = DefaultColor;
        return;
    }
    if (foreground == foreground_ && background == background_) return;
    if (traits_.colors < 16) {
        // Eight colours: the bright ones are the normal ones in bold. Every change starts
        // from a reset, as the oldest types have no code that ends bold alone.
        out_ += "\x1b[0";
        if (foreground >= 8 && foreground <= 15) out_ += ";1";
        if (foreground >= 0 && foreground <= 15) {
            out_ += ';';
            appendNumber(out_, foregroundSgr(foreground & 7));
        }
        if (background >= 0 && background <= 7) {
            out_ += ';';
            appendNumber(out_, backgroundSgr(background));
        }
        out_ += 'm';
    } else {
        out_ += "\x1b[";
        if (foreground != foreground_) {
            appendNumber(out_, foregroundSgr(foreground));
            if (background != background_) out_ += ';';
        }
        if (background != background_) appendNumber(out_, backgroundSgr(background));
        out_ += 'm';
    }
    foreground_ = foreground;
    background_ = background;
}

}  // namespace console
