// A libvterm emulator fed with what the console sent, to read back cells, colours and cursor.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace console_test {

class TerminalView {
public:
    TerminalView(int columns, int rows);
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    void feed(std::string_view bytes);

    struct CellInfo {
        std::string text;    // UTF-8; an empty cell is " "
        int foreground;      // console colour 0…15, or -1 for the terminal's own
        int background;
    };
    // 1-based column x, row y.
    CellInfo cell(int x, int y) const;
    std::string rowText(int y) const;  // trailing blanks removed
    int cursorX() const;
    int cursorY() const;
    bool cursorVisible() const;
    enum class Shape { Block = 1, Underline = 2, Bar = 3 };
    Shape cursorShape() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace console_test
