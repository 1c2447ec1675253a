// The libvterm side of TerminalView.
#include "terminal_view.h"

#include <array>

#include <vterm.h>

namespace console_test {

namespace {

// The console colour of each ANSI colour index 0 … 7 (red and blue, yellow and cyan swap).
constexpr std::array<int, 8> ConsoleOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Turns a libvterm colour into a console colour number: -1 for the terminal's default, -2 for
// anything that is not one of the 16 indexed colours. The low three bits go through the table and
// brightness is added back: index 12 gives ConsoleOfAnsi[4] = 1, plus 8 = 9.
int consoleColour(const VTermColor& colour, bool isDefault) {
    if (isDefault) return -1;
    // The type is tested first because the index field has a meaning only for indexed colours.
    if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return -2;
    const int index = colour.indexed.idx;
    return ConsoleOfAnsi[static_cast<std::size_t>(index % 8)] + (index >= 8 ? 8 : 0);
}

// Writes one, two or three bytes, enough for code points up to U+FFFF. For example ☺, U+263A,
// becomes E2 98 BA.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

struct TerminalView::State {
    VTerm* terminal = nullptr;
    VTermScreen* screen = nullptr;
    // libvterm keeps the pointer to this table instead of copying it, so it lives in State, which
    // stays at one address as long as the terminal.
    VTermScreenCallbacks callbacks{};
    bool visible = true;
    Shape shape = Shape::Block;

    static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<State*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self->visible = value->boolean != 0;
        // The number is cast directly, so the values of Shape have to equal libvterm's cursor
        // shape numbers.
        if (prop == VTERM_PROP_CURSORSHAPE) self->shape = static_cast<Shape>(value->number);
        return 1;
    }
};

TerminalView::TerminalView(int columns, int rows) : state_(std::make_unique<State>()) {
    // libvterm takes the rows first, the reverse of this constructor's order.
    state_->terminal = vterm_new(rows, columns);
    vterm_set_utf8(state_->terminal, 1);
    state_->screen = vterm_obtain_screen(state_->terminal);
    state_->callbacks.settermprop = &State::onTermProp;
    // Set before the reset, so that the cursor properties the reset reports already reach State.
    vterm_screen_set_callbacks(state_->screen, &state_->callbacks, state_.get());
    vterm_screen_reset(state_->screen, 1);
}

// Frees the screen along with the terminal, so it needs no call of its own.
TerminalView::~TerminalView() { vterm_free(state_->terminal); }

void TerminalView::feed(std::string_view bytes) {
    vterm_input_write(state_->terminal, bytes.data(), bytes.size());
}

TerminalView::CellInfo TerminalView::cell(int x, int y) const {
    VTermScreenCell cell{};
    // Callers count from 1 with x first; libvterm counts from 0 with the row first.
    vterm_screen_get_cell(state_->screen, VTermPos{y - 1, x - 1}, &cell);
    CellInfo info;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        appendUtf8(info.text, cell.chars[i]);
    }
    // A cell that was never written has no characters. It is returned as a space so that it
    // compares equal to a written blank.
    if (info.text.empty()) info.text.push_back(' ');
    info.foreground = consoleColour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    info.background = consoleColour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    return info;
}

std::string TerminalView::rowText(int y) const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(state_->terminal, &rows, &columns);
    std::string text;
    // The byte length up to the last glyph that is not a space. Bytes and not columns, since a
    // glyph can take several: "a ☺" keeps 5.
    std::size_t keep = 0;
    for (int x = 1; x <= columns; ++x) {
        const std::string glyph = cell(x, y).text;
        text += glyph;
        if (glyph != " ") keep = text.size();
    }
    text.resize(keep);
    return text;
}

int TerminalView::cursorX() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(state_->terminal), &position);
    return position.col + 1;
}

int TerminalView::cursorY() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(state_->terminal), &position);
    return position.row + 1;
}

bool TerminalView::cursorVisible() const { return state_->visible; }

TerminalView::Shape TerminalView::cursorShape() const { return state_->shape; }

}  // namespace console_test
