// What the console knows of the terminal it draws on: its character set and what it can do.
#pragma once

#include "console/charset.h"

namespace console {

// The defaults are an xterm-like terminal in a UTF-8 locale.
struct TerminalTraits {
    Charset charset = Charset::Utf8;
};

}  // namespace console
