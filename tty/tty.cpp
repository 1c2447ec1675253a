// Whole writes, and the wait for Enter on /dev/tty.
#include "tty/tty.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace tty {

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void waitForEnter(std::optional<text::Language> language) {
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return;
    std::string prompt;
    if (language != text::Language::English) prompt += "Paina Enter, niin ikkuna sulkeutuu.\n";
    if (language != text::Language::Finnish) prompt += "Press Enter to close the window.\n";
    writeAll(terminal, prompt);
    // The terminal is in its own modes here: the line is echoed and ends with Enter. End of
    // input, a hang-up or a signal end the wait as well.
    char byte = 0;
    while (true) {
        const ssize_t got = ::read(terminal, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == '\n') break;
    }
    ::close(terminal);
}

}  // namespace tty
