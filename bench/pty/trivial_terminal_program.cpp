// The yardstick for start-up: a program that opens its terminal, writes one line and ends.
// Only the C library is used, and the link drops libstdc++, so it starts as a C program does.
#include <fcntl.h>
#include <unistd.h>

int main() {
    const int terminal = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return 1;
    constexpr char Line[] = "trivial program ready\n";
    const bool written =
        ::write(terminal, Line, sizeof Line - 1) == static_cast<ssize_t>(sizeof Line - 1);
    ::close(terminal);
    return written ? 0 : 1;
}
