// The screen model: its scroll, and the screen as text for tests and for reading back what a
// program showed.
#include "console/screen.h"

#include <algorithm>

#include "text/cp437.h"

namespace console {

namespace {

// Byte 0x00 is drawn as a blank too, so it counts as one when trimming.
bool isBlank(char byte) { return text::cp437::Glyphs[static_cast<unsigned char>(byte)] == U' '; }

}  // namespace

std::string Screen::rowText(int y) const {
    int end = ScreenWidth;
    while (end > 0 && isBlank(cell(end, y).byte)) --end;
    std::string out;
    for (int x = 1; x <= end; ++x) text::cp437::appendUtf8(out, cell(x, y).byte);
    return out;
}

void Screen::scrollUp(const Cell& blank) {
    // Whole rows at a time: this runs at every line end on the bottom row.
    const auto end = cells_.begin() + height;
    std::copy(cells_.begin() + 1, end, cells_.begin());
    (end - 1)->fill(blank);
}

void Screen::setHeight(int rows) {
    rows = std::clamp(rows, ScreenHeight - 1, ScreenHeight);
    const Cell blank{' ', foreground, background};
    while (cursorY > rows) {
        scrollUp(blank);
        --cursorY;
    }
    height = rows;
    for (int y = height + 1; y <= ScreenHeight; ++y) {
        cells_[static_cast<std::size_t>(y - 1)].fill(blank);
    }
}

std::string Screen::text() const {
    std::string out;
    std::size_t keep = 0;  // length up to the last row that is not blank
    for (int y = 1; y <= ScreenHeight; ++y) {
        if (y > 1) out += '\n';
        out += rowText(y);
        if (!out.empty() && out.back() != '\n') keep = out.size();
    }
    out.resize(keep);
    return out;
}

}  // namespace console
