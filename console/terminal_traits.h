// What the console knows of the terminal it draws on: its character set and what it can do.
#pragma once

#include <string>

#include "console/charset.h"

namespace console {

// The defaults are an xterm-like terminal in a UTF-8 locale.
struct TerminalTraits {
    Charset charset = Charset::Utf8;
    // 0: no colour at all (a monochrome type, or NO_COLOR); 8: the bright colours are the
    // normal ones in bold; 16 or more: SGR 90 … 97 as well.
    int colors = 256;
    // Erased cells take the current background (bce). Without it the black area is written
    // as blanks.
    bool backgroundColorErase = true;
    // ECH, erase characters; without it blanks are written.
    bool eraseCharacters = true;
    // DECSCUSR, the cursor's shape (terminfo's Ss).
    bool cursorShape = true;
    // DECTCEM, the cursor hidden and shown (civis, cnorm).
    bool cursorVisibility = true;
    // Gives the cursor a light colour while the program runs, and gives the terminal's own
    // back (terminfo's Cs and Cr, OSC 12 and OSC 112); empty where the type has none.
    std::string cursorColor = "\x1b]12;#e5e5e5\x07";
    std::string cursorColorReset = "\x1b]112\x07";
};

}  // namespace console
