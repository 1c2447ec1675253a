// The terminal's traits from its terminfo description, NO_COLOR and the locale.
#pragma once

#include "console/terminal_traits.h"

namespace console {

// The traits of terminal type `type` (TERM) as its terminfo description gives them, read
// once with ncurses's low-level calls and no curses screen handling:
//   bce -> backgroundColorErase     ech -> eraseCharacters    colors -> colors (none: 0)
//   Ss  -> cursorShape              civis -> cursorVisibility
//   Cs, Cr -> the cursor's light colour and the terminal's own given back
// A type without a description (or none given) keeps the xterm-like defaults, but gets no
// cursor colour. noColor (NO_COLOR set and not empty) turns all colour off.
TerminalTraits describeTerminal(const char* type, bool noColor, Charset charset);
// The same for TERM, NO_COLOR and the locale of this process.
TerminalTraits describeTerminalOfEnvironment();

}  // namespace console
