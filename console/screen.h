// The 80 × 25 (or 80 × 24) model of the text screen: cells of a code page 437 byte and a colour, the cursor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace console {

inline constexpr int ScreenWidth = 80;
inline constexpr int ScreenHeight = 25;

// The 16 console colours by number; DefaultColor is the terminal's own, which the screen
// never starts in: like the PC's text screen, it starts light grey on black.
enum Color : int {
    Black = 0,
    Blue = 1,
    Green = 2,
    Cyan = 3,
    Red = 4,
    Magenta = 5,
    Brown = 6,
    LightGrey = 7,
    DarkGrey = 8,
    LightBlue = 9,
    LightGreen = 10,
    LightCyan = 11,
    LightRed = 12,
    LightMagenta = 13,
    Yellow = 14,
    White = 15,
};
inline constexpr int DefaultColor = -1;

inline constexpr int StartForeground = LightGrey;
inline constexpr int StartBackground = Black;

// Three bytes, so that the whole screen takes 6 KB.
struct Cell {
    char byte = ' ';                           // code page 437
    std::int8_t foreground = StartForeground;  // 0…15 or DefaultColor
    std::int8_t background = StartBackground;  // 0…7 or DefaultColor (changed only by a coloured clear)

    constexpr Cell() = default;
    constexpr Cell(char cellByte, int cellForeground, int cellBackground)
        : byte(cellByte),
          foreground(static_cast<std::int8_t>(cellForeground)),
          background(static_cast<std::int8_t>(cellBackground)) {}
    bool operator==(const Cell&) const = default;
};

class Screen {
public:
    // Cell at 1-based column x, row y; both must be on the screen.
    const Cell& cell(int x, int y) const {
        return cells_[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)];
    }
    Cell& cell(int x, int y) {
        return cells_[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)];
    }
    // Row y as UTF-8, trailing blanks removed.
    std::string rowText(int y) const;
    // The whole screen as UTF-8 rows joined by '\n', trailing blanks and blank rows removed.
    std::string text() const;
    // Moves rows 2 … height up one row and fills row height with blank.
    void scrollUp(const Cell& blank);
    // Rows in use: 25, or 24 in a window of 24 rows, where the screen scrolls a row sooner.
    // Changing it keeps the cursor on the screen; rows it takes in or leaves are blank.
    void setHeight(int rows);
    int height = ScreenHeight;

    int cursorX = 1;  // 1 … 80
    int cursorY = 1;  // 1 … height
    int foreground = StartForeground;
    int background = StartBackground;
    bool cursorVisible = true;
    int cursorTop = 6;  // scan lines of an 8-line cell
    int cursorBottom = 7;

private:
    std::array<std::array<Cell, ScreenWidth>, ScreenHeight> cells_{};
};

}  // namespace console
