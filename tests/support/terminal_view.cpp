// The libvterm side of TerminalView.
#include "tests/support/terminal_view.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <vterm.h>

namespace test_support {

namespace {

// The console colour of each ANSI colour index 0 … 7 (red and blue, yellow and cyan swap).
constexpr std::array<int, 8> ConsoleColorOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Turns a cell's colour into a console colour number. The caller passes isDefault because libvterm
// marks the default foreground and the default background with separate flags. Index 9, bright
// red, gives ConsoleColorOfAnsi[1] = 4 plus 8, so 12.
int consoleColor(const VTermColor& color, bool isDefault) {
    if (isDefault) return DefaultColor;
    if (!VTERM_COLOR_IS_INDEXED(&color) || color.indexed.idx > 15) return OtherColor;
    const int index = color.indexed.idx;
    return ConsoleColorOfAnsi[static_cast<std::size_t>(index % 8)] + (index >= 8 ? 8 : 0);
}

VTermColor vtermColor(const Rgb& rgb) {
    VTermColor color{};
    vterm_color_rgb(&color, static_cast<std::uint8_t>(rgb.red),
                    static_cast<std::uint8_t>(rgb.green), static_cast<std::uint8_t>(rgb.blue));
    return color;
}

// Takes the colour by value because the conversion overwrites it in place with RGB.
Rgb shownColor(const VTermScreen* screen, VTermColor color) {
    vterm_screen_convert_color_to_rgb(screen, &color);
    return Rgb{color.rgb.red, color.rgb.green, color.rgb.blue};
}

// One code point as UTF-8: a lead byte with as many high bits set as the sequence has
// bytes, then six bits a continuation byte.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
        return;
    }
    // U+20AC lies below 0x10000 and takes 2 continuation bytes: the lead is 0xFF00 >> 3, cut to
    // 0xE0, joined with 0x20AC >> 12 = 2, so E2; then 82 and AC follow.
    const int continuations = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
    const auto lead = (0xFF00U >> (continuations + 1)) & 0xFFU;
    out += static_cast<char>(lead | (codePoint >> (6 * continuations)));
    for (int i = continuations - 1; i >= 0; --i) {
        out += static_cast<char>(0x80U | ((codePoint >> (6 * i)) & 0x3FU));
    }
}

}  // namespace

// What the libvterm callbacks write to. It is held by pointer, and the view cannot be copied,
// because libvterm keeps the addresses of this object and of its callbacks member.
struct TerminalView::State {
    VTerm* terminal = nullptr;
    VTermScreen* screen = nullptr;
    VTermScreenCallbacks callbacks{};
    std::string replies;
    bool cursorVisible = true;
    CursorShape cursorShape = CursorShape::Block;
    bool alternateScreen = false;
    std::vector<std::string> scrolledOff;

    // A row that scrolls off the top, as UTF-8 with its trailing blanks removed.
    static int onPushLine(int columns, const VTermScreenCell* cells, void* user) {
        std::string text;
        for (int x = 0; x < columns; ++x) {
            const std::uint32_t first = cells[x].chars[0];
            if (first == static_cast<std::uint32_t>(-1)) continue;
            // An unwritten cell becomes a blank so that the text after it keeps its column.
            if (first == 0) {
                text += ' ';
                continue;
            }
            // A cell holds a base character and any combining ones, ended by 0 unless the array is
            // full.
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cells[x].chars[i] != 0; ++i) {
                appendUtf8(text, cells[x].chars[i]);
            }
        }
        const auto end = text.find_last_not_of(' ');
        text.erase(end == std::string::npos ? 0 : end + 1);
        static_cast<State*>(user)->scrolledOff.push_back(std::move(text));
        return 1;
    }

    static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<State*>(user);
        switch (prop) {
            case VTERM_PROP_CURSORVISIBLE:
                self->cursorVisible = value->boolean != 0;
                break;
            case VTERM_PROP_CURSORSHAPE:
                // The numbers 1 to 3 that libvterm reports are the values of the enumerators.
                self->cursorShape = static_cast<CursorShape>(value->number);
                break;
            case VTERM_PROP_ALTSCREEN:
                // Leaving the alternate screen does not clear the flag, so a program that used it
                // and went back is still noticed.
                if (value->boolean) self->alternateScreen = true;
                break;
            default:
                break;
        }
        return 1;
    }

    static void onOutput(const char* bytes, std::size_t length, void* user) {
        static_cast<State*>(user)->replies.append(bytes, length);
    }
};

TerminalView::TerminalView(int columns, int rows, std::optional<TerminalColors> defaultColors)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    // libvterm takes rows before columns, the reverse of this class; the same holds in resize.
    s.terminal = vterm_new(rows, columns);
    vterm_set_utf8(s.terminal, 1);
    vterm_output_set_callback(s.terminal, &State::onOutput, &s);
    s.screen = vterm_obtain_screen(s.terminal);
    s.callbacks.settermprop = &State::onTermProp;
    s.callbacks.sb_pushline = &State::onPushLine;
    vterm_screen_set_callbacks(s.screen, &s.callbacks, &s);
    // Without this libvterm refuses the switch to an alternate screen, and usedAlternateScreen
    // would stay false.
    vterm_screen_enable_altscreen(s.screen, 1);
    if (defaultColors) {
        const VTermColor foreground = vtermColor(defaultColors->foreground);
        const VTermColor background = vtermColor(defaultColors->background);
        vterm_state_set_default_colors(vterm_obtain_state(s.terminal), &foreground, &background);
    }
    // Comes last so that the cleared cells and the first property reports meet the default colours
    // and callbacks set above.
    vterm_screen_reset(s.screen, 1);
}

// Frees the screen and the state layer too, which belong to the terminal.
TerminalView::~TerminalView() { vterm_free(state_->terminal); }

void TerminalView::feed(std::string_view bytes) {
    if (!latin1_) {
        vterm_input_write(state_->terminal, bytes.data(), bytes.size());
        return;
    }
    // Latin-1 is the first 256 code points; the emulator itself reads UTF-8.
    std::string utf8;
    // The cast keeps bytes from 0x80 up from turning negative: 0xE4 becomes C3 A4, the UTF-8 form
    // of ä.
    for (const char byte : bytes) appendUtf8(utf8, static_cast<unsigned char>(byte));
    vterm_input_write(state_->terminal, utf8.data(), utf8.size());
}

// Leaves the buffer empty, so that each answer is handed out once.
std::string TerminalView::takeReplies() { return std::exchange(state_->replies, {}); }

void TerminalView::resize(int columns, int rows) {
    vterm_set_size(state_->terminal, rows, columns);
}

CellInfo TerminalView::cell(int x, int y) const {
    const State& s = *state_;
    VTermColor foreground{};
    VTermColor background{};
    vterm_state_get_default_colors(vterm_obtain_state(s.terminal), &foreground, &background);
    // The result starts as a blank in the default colours, which is what the early returns below
    // give back.
    CellInfo info{" ", DefaultColor, DefaultColor, shownColor(s.screen, foreground),
                  shownColor(s.screen, background)};
    VTermScreenCell cell{};
    if (x < 1 || y < 1 || x > columns() || y > rows()) return info;
    // Positions here count from 1, libvterm's from 0 and with the row first.
    if (!vterm_screen_get_cell(s.screen, VTermPos{y - 1, x - 1}, &cell)) return info;
    // The right half of a wide character holds -1.
    if (cell.chars[0] != 0 && cell.chars[0] != static_cast<std::uint32_t>(-1)) {
        info.text.clear();
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
            appendUtf8(info.text, cell.chars[i]);
        }
    }
    info.foreground = consoleColor(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    info.background = consoleColor(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    info.shownForeground = shownColor(s.screen, cell.fg);
    info.shownBackground = shownColor(s.screen, cell.bg);
    // Reverse video swaps the painted colours only; foreground and background keep the numbers the
    // program chose.
    if (cell.attrs.reverse) std::swap(info.shownForeground, info.shownBackground);
    info.bold = cell.attrs.bold != 0;
    return info;
}

std::string TerminalView::rowText(int y) const {
    std::string text;
    // Goes cell by cell, so the right half of a wide character adds a blank here, where onPushLine
    // skips it.
    for (int x = 1; x <= columns(); ++x) text += cell(x, y).text;
    const auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::string TerminalView::screenText() const {
    std::string text;
    for (int y = 1; y <= rows(); ++y) {
        if (y > 1) text += '\n';
        text += rowText(y);
    }
    // Takes off empty rows at the end only; those between texts stay as empty lines.
    const auto end = text.find_last_not_of('\n');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

CursorInfo TerminalView::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(state_->terminal), &position);
    return CursorInfo{position.col + 1, position.row + 1, state_->cursorVisible,
                      state_->cursorShape};
}

int TerminalView::columns() const {
    int height = 0;
    int width = 0;
    // Asked of libvterm each time, so a resize is followed at once.
    vterm_get_size(state_->terminal, &height, &width);
    return width;
}

int TerminalView::rows() const {
    int height = 0;
    int width = 0;
    vterm_get_size(state_->terminal, &height, &width);
    return height;
}

bool TerminalView::usedAlternateScreen() const { return state_->alternateScreen; }

// The reference also shows rows added by later calls of feed, and is valid only while the view
// lives.
const std::vector<std::string>& TerminalView::scrolledOff() const { return state_->scrolledOff; }

}  // namespace test_support
