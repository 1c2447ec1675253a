// Reading the terminfo description. ncurses's headers define many short macros, so nothing
// else lives in this file.
#include "console/terminal_description.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <curses.h>
#include <term.h>

namespace console {

namespace {

// What the light colour is: near white, so the cursor shows on the black area and on
// light text alike.
constexpr const char* CursorColor = "#e5e5e5";
// For a terminal whose own cursor colour cannot be given back.
constexpr const char* SteadyCursorColor = "#808080";

bool hasString(const char* name) {
    const char* value = ::tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

std::string stringOf(const char* name) { return hasString(name) ? ::tigetstr(name) : ""; }

// Terminals that take OSC 12 and OSC 112 whether or not their descriptions say so.
bool takesCursorColor(std::string_view type, Multiplexer multiplexer) {
    for (const std::string_view family : {"xterm", "tmux", "vte", "gnome"}) {
        if (type.starts_with(family)) return true;
    }
    return type.starts_with("screen") && multiplexer == Multiplexer::Tmux;
}

void setCursorColor(TerminalTraits& traits, std::string_view type, Multiplexer multiplexer) {
    if (hasString("Cs") && hasString("Cr")) {
        if (const char* set = ::tiparm(::tigetstr("Cs"), CursorColor)) {
            traits.cursorColor = set;
            traits.cursorColorReset = stringOf("Cr");
            return;
        }
    }
    // A type without colours keeps the terminal's own, where its cursor is seen.
    if (traits.colors <= 0) return;
    const std::string set = std::string("\x1b]12;").append(CursorColor).append("\x07");
    const std::string reset = "\x1b]112\x07";
    if (type.starts_with("rxvt")) {
        // rxvt-unicode draws its cursor in the text colour, black on the program's black page,
        // unless told, and cannot be given its own colour back: it gets a mid grey, which
        // shows on a light background after the program as well as on the black page.
        traits.cursorColor = std::string("\x1b]12;").append(SteadyCursorColor).append("\x07");
        traits.cursorColorReset.clear();
    } else if (takesCursorColor(type, multiplexer)) {
        traits.cursorColor = set;
        traits.cursorColorReset = reset;
    } else if (type.starts_with("screen") && multiplexer == Multiplexer::GnuScreen) {
        // GNU screen hands the body of a DCS string to the terminal it runs in.
        traits.cursorColor = std::string("\x1bP").append(set).append("\x1b\\");
        traits.cursorColorReset = std::string("\x1bP").append(reset).append("\x1b\\");
    }
}

}  // namespace

TerminalTraits describeTerminal(const char* type, bool noColor, Charset charset,
                                Multiplexer multiplexer) {
    TerminalTraits traits;
    traits.charset = charset;
    traits.cursorColor.clear();
    traits.cursorColorReset.clear();
    int status = 0;
    // Without a file descriptor ncurses asks no terminal for its size; with an error
    // variable it prints nothing.
    if (type != nullptr && *type != '\0' && ::setupterm(type, -1, &status) == OK) {
        traits.backgroundColorErase = ::tigetflag("bce") > 0;
        traits.eraseCharacters = hasString("ech");
        const int colors = ::tigetnum("colors");
        traits.colors = colors > 0 ? colors : 0;
        traits.cursorShape = hasString("Ss");
        traits.cursorVisibility = hasString("civis");
        setCursorColor(traits, type, multiplexer);
        ::del_curterm(cur_term);
    }
    if (noColor) traits.colors = 0;
    return traits;
}

TerminalTraits describeTerminalOfEnvironment() {
    const auto given = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    const Multiplexer multiplexer = given("TMUX")  ? Multiplexer::Tmux
                                    : given("STY") ? Multiplexer::GnuScreen
                                                   : Multiplexer::None;
    return describeTerminal(std::getenv("TERM"), given("NO_COLOR"), charsetOfEnvironment(),
                            multiplexer);
}

}  // namespace console
