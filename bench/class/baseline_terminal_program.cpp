// The yardstick for a session's cost: the least a full-screen text program for children does.
// It puts the terminal in raw mode, draws one screen, then blocks reading keys and echoes
// each one, until Ctrl-C or the end of input; the terminal is restored on the way out. Only
// the C library is used, and the link drops libstdc++, so it costs what a C program does.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace {

int terminal = -1;
termios saved;
volatile sig_atomic_t stopped = 0;

void onSignal(int) { stopped = 1; }

bool writeAll(const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(terminal, bytes, length);
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

bool writeText(const char* text) { return writeAll(text, std::strlen(text)); }

}  // namespace

int main() {
    // The terminal itself, as the programs use it: standard output may be a pipe.
    terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || ::tcgetattr(terminal, &saved) != 0) return 1;
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(terminal, TCSANOW, &raw);

    // One screen: cleared, a frame of 25 rows, a prompt on the last.
    writeText("\x1b[2J\x1b[H\x1b[44;37m");
    for (int row = 1; row < 25; ++row) {
        writeText(
            "|                                                                              |\r\n");
    }
    writeText("\x1b[0mbaseline ready: ");

    char key = 0;
    while (stopped == 0) {
        const ssize_t got = ::read(terminal, &key, 1);
        if (got == 0) break;
        if (got < 0) continue;  // a signal: the loop condition decides
        if (key == 0x7f) {
            writeText("\b \b");
        } else if (!writeAll(&key, 1)) {
            break;
        }
    }
    ::tcsetattr(terminal, TCSANOW, &saved);
    writeText("\x1b[0m\r\n");
    return 0;
}
