// The terminal and the standard streams outside the console, in the line mode the shell
// left them in: whole writes to a descriptor, and the wait for Enter before a window closes.
#pragma once

#include <optional>
#include <string_view>

#include "text/language.h"

namespace tty {

// Writes all of bytes to fd (standard output or error, a terminal in its own modes), going
// on after a signal; gives up at the first real error.
void writeAll(int fd, std::string_view bytes);

// Says on the controlling terminal, in language (in both when unset), that Enter closes the
// window, and waits for a line there. Returns at once without a terminal. For the error ends
// of a program started from the menu, whose window would close with the message in it.
void waitForEnter(std::optional<text::Language> language);

}  // namespace tty
