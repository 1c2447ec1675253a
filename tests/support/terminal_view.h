// A libvterm terminal fed with what a program sent: cells, colours and cursor read back as a
// child would see them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A colour as a terminal paints it.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The colours a terminal shows where nothing has set one.
struct TerminalColors {
    Rgb foreground;
    Rgb background;
};
inline constexpr TerminalColors BlackOnWhite{{0, 0, 0}, {255, 255, 255}};

// Color numbers of CellInfo beyond the 16 console colours.
inline constexpr int DefaultColor = -1;  // the terminal's own
inline constexpr int OtherColor = -2;    // RGB, or a palette index above 15

struct CellInfo {
    std::string text;  // UTF-8; an empty cell is " "
    int foreground;    // console colour 0…15, DefaultColor or OtherColor
    int background;
    Rgb shownForeground;  // as painted: the defaults and the palette resolved, reverse applied
    Rgb shownBackground;
    bool bold = false;
};

// DECSCUSR shapes as libvterm reports them.
enum class CursorShape { Block = 1, Underline = 2, Bar = 3 };

struct CursorInfo {
    int x;  // 1-based
    int y;
    bool visible;
    CursorShape shape;
};

class TerminalView {
public:
    // defaultColors unset: libvterm's light grey on black.
    TerminalView(int columns, int rows, std::optional<TerminalColors> defaultColors = std::nullopt);
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    using CellInfo = test_support::CellInfo;

    void feed(std::string_view bytes);
    // From now on the bytes fed are read as an 8-bit terminal in ISO-8859-1 reads them.
    void readLatin1() { latin1_ = true; }
    // What the terminal has answered since the last call (cursor reports and the like), to
    // be sent back to the program.
    std::string takeReplies();
    void resize(int columns, int rows);

    // The cell at 1-based column x, row y; off the screen, a blank in the default colours.
    CellInfo cell(int x, int y) const;
    // Row y (1-based) as UTF-8, trailing blanks removed.
    std::string rowText(int y) const;
    // Every row joined by '\n', trailing blanks and trailing blank rows removed.
    std::string screenText() const;
    CursorInfo cursor() const;
    int columns() const;
    int rows() const;
    // Whether the alternate screen was ever switched to.
    bool usedAlternateScreen() const;
    // The rows that scrolled off the top of the whole screen, oldest first, each as UTF-8
    // with trailing blanks removed.
    const std::vector<std::string>& scrolledOff() const;

    // The cursor one fact at a time, as the console's rendering tests read it.
    using Shape = CursorShape;
    int cursorX() const { return cursor().x; }
    int cursorY() const { return cursor().y; }
    bool cursorVisible() const { return cursor().visible; }
    Shape cursorShape() const { return cursor().shape; }

private:
    struct State;
    std::unique_ptr<State> state_;
    bool latin1_ = false;
};

}  // namespace test_support
