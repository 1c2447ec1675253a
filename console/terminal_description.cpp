// The terminal's traits from its terminfo description and the environment.
#include "console/terminal_description.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminfo.h"

namespace console {

namespace {

// What the light colour is: near white, so the cursor shows on the black area and on
// light text alike.
constexpr const char* CursorColor = "#e5e5e5";
// For a terminal whose own cursor colour cannot be given back.
constexpr const char* SteadyCursorColor = "#808080";

// Terminals that take OSC 12 and OSC 112 whether or not their descriptions say so.
bool takesCursorColor(std::string_view type, Multiplexer multiplexer) {
    for (const std::string_view family : {"xterm", "tmux", "vte", "gnome"}) {
        if (type.starts_with(family)) return true;
    }
    return type.starts_with("screen") && multiplexer == Multiplexer::Tmux;
}

void setCursorColor(TerminalTraits& traits, const terminfo::Description& description,
                    std::string_view type, Multiplexer multiplexer) {
    const std::optional<std::string> givenSet = description.string("Cs");
    const std::optional<std::string> givenReset = description.string("Cr");
    if (givenSet && givenReset) {
        if (auto set = terminfo::withStringParameter(*givenSet, CursorColor)) {
            traits.cursorColor = std::move(*set);
            traits.cursorColorReset = *givenReset;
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
    // A hard-copy or generic description (lpr, unknown) has too little in it for a screen,
    // and counts as none.
    const std::optional<terminfo::Description> description =
        type != nullptr ? terminfo::find(type) : std::nullopt;
    if (description && !description->flag("hc") && !description->flag("gn")) {
        traits.backgroundColorErase = description->flag("bce");
        traits.eraseCharacters = description->string("ech").has_value();
        traits.colors = std::max(description->number("colors").value_or(0), 0);
        traits.cursorShape = description->string("Ss").has_value();
        traits.cursorVisibility = description->string("civis").has_value();
        setCursorColor(traits, *description, type, multiplexer);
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
