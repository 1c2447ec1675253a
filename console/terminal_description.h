// The terminal's traits from its terminfo description, NO_COLOR and the locale.
#pragma once

#include "console/terminal_traits.h"

namespace console {

// The traits of terminal type `type` (TERM) as its terminfo description gives them, read
// once (console/terminfo.h):
//   bce -> backgroundColorErase     ech -> eraseCharacters    colors -> colors (none: 0)
//   Ss  -> cursorShape              civis -> cursorVisibility
//   Cs, Cr -> the cursor's light colour and the terminal's own given back
// A type without a description (or none given) keeps the xterm-like defaults, but gets no
// cursor colour. noColor (NO_COLOR set and not empty) turns all colour off.
// Where the description has no Cs, the cursor's colour is still sent where the terminal is
// known to take it: rxvt-unicode and the xterm-like types as OSC 12 and OSC 112, the screen
// types inside tmux the same, and inside GNU screen passed through to the terminal around it.
enum class Multiplexer { None, GnuScreen, Tmux };
TerminalTraits describeTerminal(const char* type, bool noColor, Charset charset,
                                Multiplexer multiplexer = Multiplexer::None);
// The same for TERM, NO_COLOR, the locale of this process, and $TMUX or $STY.
TerminalTraits describeTerminalOfEnvironment();

}  // namespace console
