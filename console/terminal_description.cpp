// Reading the terminfo description. ncurses's headers define many short macros, so nothing
// else lives in this file.
#include "console/terminal_description.h"

#include <cstdlib>
#include <string>

#include <curses.h>
#include <term.h>

namespace console {

namespace {

// What the light colour is: near white, so the cursor shows on the black area and on
// light text alike.
constexpr const char* CursorColor = "#e5e5e5";

bool hasString(const char* name) {
    const char* value = ::tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

std::string stringOf(const char* name) { return hasString(name) ? ::tigetstr(name) : ""; }

}  // namespace

TerminalTraits describeTerminal(const char* type, bool noColor, Charset charset) {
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
        if (hasString("Cs") && hasString("Cr")) {
            const char* set = ::tiparm(::tigetstr("Cs"), CursorColor);
            if (set != nullptr) {
                traits.cursorColor = set;
                traits.cursorColorReset = stringOf("Cr");
            }
        }
        ::del_curterm(cur_term);
    }
    if (noColor) traits.colors = 0;
    return traits;
}

TerminalTraits describeTerminalOfEnvironment() {
    const char* noColor = std::getenv("NO_COLOR");
    return describeTerminal(std::getenv("TERM"), noColor != nullptr && *noColor != '\0',
                            charsetOfEnvironment());
}

}  // namespace console
