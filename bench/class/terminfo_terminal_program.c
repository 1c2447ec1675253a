/* The yardstick for a session's cost, written as a small C terminal game is: it reads the
 * terminal's description through terminfo, draws one screen with the capabilities it found
 * (clear, cursor addressing, colours), then blocks reading keys and echoes each one until
 * Ctrl-C or the end of input; the terminal is restored on the way out. Only the C library
 * and libtinfo are linked.
 *
 * terminfo_terminal_program_cxx.cpp builds the same program as C++, where its prompt is a
 * std::string: what the smallest C++ program of this kind costs with the shared C++ runtime
 * loaded. */
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#ifdef __cplusplus
#include <string>
#endif

static int terminal = -1;
static struct termios saved;
static volatile sig_atomic_t stopped = 0;

static void onSignal(int signo) {
    (void)signo;
    stopped = 1;
}

static int writeAll(const char *bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = write(terminal, bytes, length);
        if (written <= 0) return 0;
        bytes += written;
        length -= (size_t)written;
    }
    return 1;
}

static int putByte(int byte) {
    const char c = (char)byte;
    return writeAll(&c, 1) ? byte : EOF;
}

/* A capability, sent through tputs; nothing where the terminal has none. */
static void send(const char *capability) {
    if (capability != NULL && capability != (char *)-1) tputs(capability, 1, putByte);
}

int main(void) {
    terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || tcgetattr(terminal, &saved) != 0) return 1;
    int error = 0;
    if (setupterm(NULL, terminal, &error) != 0) return 1;
    char *clear = tigetstr("clear");
    char *cup = tigetstr("cup");
    char *setaf = tigetstr("setaf");
    char *setab = tigetstr("setab");
    char *sgr0 = tigetstr("sgr0");

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGHUP, &action, NULL);
    struct termios raw = saved;
    raw.c_lflag &= ~(tcflag_t)(ECHO | ICANON | IEXTEN);
    raw.c_iflag &= ~(tcflag_t)(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(terminal, TCSANOW, &raw);

    /* One screen: cleared, a frame of 24 rows in white on blue, a prompt on row 25. */
    send(clear);
    if (setaf != NULL && setaf != (char *)-1) send(tparm(setaf, 7, 0, 0, 0, 0, 0, 0, 0, 0));
    if (setab != NULL && setab != (char *)-1) send(tparm(setab, 4, 0, 0, 0, 0, 0, 0, 0, 0));
    for (int row = 0; row < 24; ++row) {
        if (cup != NULL && cup != (char *)-1) send(tparm(cup, row, 0, 0, 0, 0, 0, 0, 0, 0));
        writeAll("|                                                                              |",
                 80);
    }
    send(sgr0);
    if (cup != NULL && cup != (char *)-1) send(tparm(cup, 24, 0, 0, 0, 0, 0, 0, 0, 0));
#ifdef __cplusplus
    std::string prompt = "baseline";
    prompt += " ready: ";
    writeAll(prompt.data(), prompt.size());
#else
    writeAll("baseline ready: ", 16);
#endif

    char key = 0;
    while (stopped == 0) {
        const ssize_t got = read(terminal, &key, 1);
        if (got == 0) break;
        if (got < 0) continue; /* a signal: the loop condition decides */
        if (key == 0x7f) {
            writeAll("\b \b", 3);
        } else if (!writeAll(&key, 1)) {
            break;
        }
    }
    tcsetattr(terminal, TCSANOW, &saved);
    send(sgr0);
    writeAll("\r\n", 2);
    return 0;
}
