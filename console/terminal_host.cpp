// The POSIX terminal host: /dev/tty in raw mode, signals turned into events, and runOnTerminal.
#include "console/terminal_host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/clock.h"
#include "console/console.h"
#include "console/renderer.h"
#include "console/terminal_description.h"
#include "tty/tty.h"

namespace console {

namespace {

// Everything the signal handlers touch. Handlers only set these flags and write one byte
// to the wake-up pipe; the waits in readTerminal and sleepMs act on them.
std::atomic<int> stopRequest{static_cast<int>(StopRequest::None)};
std::atomic<int> stopSignalNumber{0};  // the signal behind StopRequest::Signal
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need a lock-free flag");
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
// The break came from Ctrl-C typed on the terminal (not from kill), which a terminal in its
// own line editing has already echoed as "^C".
volatile std::sig_atomic_t breakTyped = 0;
int wakeRead = -1;
int wakeWrite = -1;

// For the crash handler: the terminal and the modes to put back. crashTerminalFd is -1
// once the host has restored the terminal itself.
volatile std::sig_atomic_t crashTerminalFd = -1;
volatile std::sig_atomic_t crashWritesLeave = 1;  // 0 on a plain display: no sequences
termios savedModes{};
// What hands this terminal back, made at open; LeaveSequence until then.
std::array<char, 256> crashLeave{};
std::size_t crashLeaveLength = 0;

std::atomic<bool> hostOpen{false};

constexpr std::array RequestSignals = {SIGINT, SIGHUP, SIGTERM, SIGWINCH, SIGTSTP, SIGCONT};
// Sent from outside (kill, timeout -s ALRM, ulimit -t), they would kill the program on the
// spot with the terminal raw; they end it as SIGTERM does. The real-time signals join them.
constexpr std::array EndingSignals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                      SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
// Raised by the processor or the kernel for the instruction that runs: no waiting for the
// next read, the terminal is handed back in the handler.
constexpr std::array CrashSignals = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                     SIGABRT, SIGQUIT, SIGSYS, SIGTRAP};

// The crash handler's own stack, so that a stack overflow can still hand the terminal back.
constexpr std::size_t CrashStackSize = 64 * 1024;
alignas(16) char crashStack[CrashStackSize];
stack_t previousCrashStack{};
bool crashStackInstalled = false;

// What the signals we took over did before, put back at close (and by the crash handler
// before it passes the signal on). A program starts with each signal at its default action
// or ignored, and an ending signal found ignored is left alone, so what was there is nearly
// always the default, which a bit records. Only another action (SIGPIPE ignored by the
// parent, a sanitizer's or a test's handler) is copied whole: a plain start writes none of
// the copies, and their pages are never touched.
std::bitset<NSIG> changedSignals;
std::bitset<NSIG> foreignSignals;  // of the changed ones, those whose action is copied
std::array<struct sigaction, NSIG> foreignActions{};

// Makes the real speaker when it is first wanted: finding out whether and how the machine can
// play costs file lookups, and a thread and its work where it can, which the first screen
// need not wait for. Callers on other threads (speech) may be the first.
class DeferredSpeaker final : public Speaker {
public:
    explicit DeferredSpeaker(TerminalHost::SpeakerFactory make) : make_(std::move(make)) {}
    void start(int frequencyHz) override { made().start(frequencyHz); }
    void startSamples(SampleClip clip) override { made().startSamples(std::move(clip)); }
    void stop() override { made().stop(); }
    bool starting() const override { return made().starting(); }

private:
    Speaker& made() const {
        std::call_once(once_, [this] {
            speaker_ = make_();
            if (!speaker_) speaker_ = std::make_unique<SilentSpeaker>();
        });
        return *speaker_;
    }

    TerminalHost::SpeakerFactory make_;
    mutable std::once_flag once_;
    mutable std::unique_ptr<Speaker> speaker_;
};

// Puts back what a signal did before we took it over; safe in a signal handler.
void restorePreviousAction(int signo) {
    const auto index = static_cast<std::size_t>(signo);
    if (!changedSignals.test(index)) return;
    if (foreignSignals.test(index)) {
        ::sigaction(signo, &foreignActions[index], nullptr);
        return;
    }
    struct sigaction defaultAction{};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signo, &defaultAction, nullptr);
}

void noteStop(StopRequest request, int signalNumber = 0) {
    int expected = static_cast<int>(StopRequest::None);
    // The number goes first, so that whoever sees the request sees its number too.
    if (request == StopRequest::Signal && stopRequest.load() == expected) {
        stopSignalNumber = signalNumber;
    }
    stopRequest.compare_exchange_strong(expected, static_cast<int>(request));
}

// Every signal the request handler serves: the fixed ones and the real-time signals.
template <typename Action>
void forEachEndingSignal(Action action) {
    for (const int signo : EndingSignals) action(signo);
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) action(signo);
}

void wake() {
    if (wakeWrite >= 0) {
        const char byte = 1;
        // A full pipe already guarantees a wake-up, so a failed write loses nothing.
        [[maybe_unused]] const auto written = ::write(wakeWrite, &byte, 1);
    }
}

void drainWakePipe() {
    char buffer[64];
    while (::read(wakeRead, buffer, sizeof buffer) > 0) {}
}

void onRequestSignal(int signo, siginfo_t* info, void*) {
    const int savedErrno = errno;
    switch (signo) {
        case SIGINT:
            if (stopRequest.load() == static_cast<int>(StopRequest::None)) {
                breakTyped = info != nullptr && info->si_code == SI_KERNEL;
            }
            noteStop(StopRequest::Break);
            break;
        case SIGHUP:
            noteStop(StopRequest::HangUp);
            break;
        case SIGTERM:
            noteStop(StopRequest::Terminate);
            break;
        case SIGWINCH:
            resized = 1;
            break;
        case SIGTSTP:
            suspendRequested = 1;
            break;
        // A Ctrl-Z that came before this continue is over: acting on it now would stop the
        // program again after the fg that was meant to end it.
        case SIGCONT:
            continued = 1;
            suspendRequested = 0;
            break;
        default:
            noteStop(StopRequest::Signal, signo);
            break;
    }
    wake();
    errno = savedErrno;
}

// Sets the action of a signal, and notes the one it replaces, in one call.
bool takeOver(int signo, const struct sigaction& ours, struct sigaction& previous) {
    if (::sigaction(signo, &ours, &previous) != 0) return false;
    const auto index = static_cast<std::size_t>(signo);
    if (previous.sa_handler != SIG_DFL) {
        foreignActions[index] = previous;
        foreignSignals.set(index);
    }
    changedSignals.set(index);
    return true;
}

void takeOver(int signo, const struct sigaction& ours) {
    struct sigaction previous{};
    takeOver(signo, ours, previous);
}

void onCrashSignal(int signo, siginfo_t* info, void*) {
    const int fd = crashTerminalFd;
    if (fd >= 0) ::tcsetattr(fd, TCSANOW, &savedModes);
    if (fd >= 0 && crashWritesLeave != 0) {
        const std::string_view leave = crashLeaveLength > 0
                                           ? std::string_view(crashLeave.data(), crashLeaveLength)
                                           : LeaveSequence;
        [[maybe_unused]] const auto written = ::write(fd, leave.data(), leave.size());
    }
    restorePreviousAction(signo);
    // A fault raised by the processor comes back by itself when the instruction is retried,
    // now with the earlier action and its true details; a sent signal has to be sent again.
    if (info == nullptr || info->si_code <= 0) ::raise(signo);
}

void installHandlers() {
    changedSignals.reset();
    foreignSignals.reset();
    struct sigaction request{};
    request.sa_sigaction = onRequestSignal;
    request.sa_flags = SA_RESTART | SA_SIGINFO;
    sigemptyset(&request.sa_mask);
    for (const int signo : RequestSignals) sigaddset(&request.sa_mask, signo);
    for (const int signo : RequestSignals) takeOver(signo, request);

    // A signal the parent chose to ignore stays ignored. Each is set and its old action read
    // in one call, and the rare ignored one put back; held back meanwhile, so that one sent
    // in between is not taken for ours: putting SIG_IGN back discards it.
    sigset_t ending;
    sigemptyset(&ending);
    forEachEndingSignal([&](int signo) { sigaddset(&ending, signo); });
    sigset_t previousMask;
    ::sigprocmask(SIG_BLOCK, &ending, &previousMask);
    forEachEndingSignal([&](int signo) {
        struct sigaction previous{};
        if (takeOver(signo, request, previous) && previous.sa_handler == SIG_IGN) {
            ::sigaction(signo, &previous, nullptr);
            changedSignals.reset(static_cast<std::size_t>(signo));
            foreignSignals.reset(static_cast<std::size_t>(signo));
        }
    });
    ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);

    // Only where no one has set up an alternate stack already (a sanitizer has its own):
    // theirs is put back at once.
    stack_t ours{};
    ours.ss_sp = crashStack;
    ours.ss_size = CrashStackSize;
    crashStackInstalled = ::sigaltstack(&ours, &previousCrashStack) == 0;
    if (crashStackInstalled && (previousCrashStack.ss_flags & SS_DISABLE) == 0) {
        ::sigaltstack(&previousCrashStack, nullptr);
        crashStackInstalled = false;
    }
    struct sigaction crash{};
    crash.sa_sigaction = onCrashSignal;
    crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&crash.sa_mask);
    for (const int signo : CrashSignals) takeOver(signo, crash);

    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    takeOver(SIGPIPE, ignore);
    // Under a file-size limit a write past it must fail with EFBIG, so that the program
    // reports a short write and keeps the old file, instead of being killed mid-save.
    takeOver(SIGXFSZ, ignore);
}

void restorePreviousHandlers() {
    for (int signo = 1; signo < NSIG; ++signo) restorePreviousAction(signo);
    changedSignals.reset();
    foreignSignals.reset();
    if (crashStackInstalled) {
        ::sigaltstack(&previousCrashStack, nullptr);
        crashStackInstalled = false;
    }
}

timespec toTimespec(std::int64_t nanoseconds) {
    return timespec{static_cast<time_t>(nanoseconds / 1'000'000'000),
                    static_cast<long>(nanoseconds % 1'000'000'000)};
}

bool stopPending() { return stopRequest.load() != static_cast<int>(StopRequest::None); }

// A program told to end must not wait for a terminal that takes no more output.
bool endRequested() {
    const int request = stopRequest.load();
    return request == static_cast<int>(StopRequest::HangUp) ||
           request == static_cast<int>(StopRequest::Terminate) ||
           request == static_cast<int>(StopRequest::Signal);
}

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::open(const SpeakerFactory& makeSpeaker) {
    return openOn(false, makeSpeaker);
}

std::unique_ptr<TerminalHost> TerminalHost::openPlain(const SpeakerFactory& makeSpeaker) {
    return openOn(true, makeSpeaker);
}

std::unique_ptr<TerminalHost> TerminalHost::openOn(bool plain, const SpeakerFactory& makeSpeaker) {
    bool expected = false;
    if (!hostOpen.compare_exchange_strong(expected, true)) return nullptr;

    int inputFd = STDIN_FILENO;
    int outputFd = STDOUT_FILENO;
    int modesFd = -1;
    termios modes{};
    if (plain) {
        // Standard input and output are the shell's: no flag of theirs is changed, so reads
        // and writes wait in poll first.
        if (::isatty(STDIN_FILENO) != 0 && ::tcgetattr(STDIN_FILENO, &modes) == 0) {
            modesFd = STDIN_FILENO;
        }
    } else {
        // The controlling terminal is already ours; O_NOCTTY only guards against acquiring
        // one. The descriptor is a file description of its own, so O_NONBLOCK affects no one
        // else.
        const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 || ::tcgetattr(fd, &modes) != 0) {
            if (fd >= 0) ::close(fd);
            hostOpen = false;
            return nullptr;
        }
        inputFd = outputFd = modesFd = fd;
    }
    int wakePipe[2];
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (!plain) ::close(inputFd);
        hostOpen = false;
        return nullptr;
    }
    wakeRead = wakePipe[0];
    wakeWrite = wakePipe[1];
    stopRequest = static_cast<int>(StopRequest::None);
    stopSignalNumber = 0;
    suspendRequested = 0;
    resized = 0;
    continued = 0;
    breakTyped = 0;
    savedModes = modes;
    crashTerminalFd = modesFd;
    crashWritesLeave = plain ? 0 : 1;
    installHandlers();

    // The speaker comes last: without a terminal there is nothing to play for, and audio
    // start-up then never begins. It is made at the first wait, once the first screen stands.
    auto host = std::unique_ptr<TerminalHost>(new TerminalHost(
        inputFd, outputFd, modesFd, plain,
        makeSpeaker ? std::make_unique<DeferredSpeaker>(makeSpeaker) : nullptr));
    host->enterRawMode();
    return host;
}

TerminalHost::TerminalHost(int inputFd, int outputFd, int modesFd, bool plain,
                           std::unique_ptr<Speaker> speaker)
    : terminalFd_(inputFd),
      outputFd_(outputFd),
      modesFd_(modesFd),
      plain_(plain),
      speaker_(std::move(speaker)) {
    if (!speaker_) speaker_ = std::make_unique<SilentSpeaker>();
    traits_ = describeTerminalOfEnvironment();
    const std::string leave = leaveSequence(traits_);
    const std::string_view crashBytes =
        leave.size() <= crashLeave.size() ? std::string_view(leave) : LeaveSequence;
    crashBytes.copy(crashLeave.data(), crashBytes.size());
    crashLeaveLength = crashBytes.size();
}

TerminalHost::~TerminalHost() {
    restoreTerminal();
    restoreSignals();
}

void TerminalHost::restoreTerminal() {
    if (terminalRestored_) return;
    terminalRestored_ = true;
    stopTone();
    crashTerminalFd = -1;
    // TCSANOW: nothing of the output modes changed, and a terminal that went away or stopped
    // reading must not hold the program up while it ends.
    if (modesFd_ >= 0) ::tcsetattr(modesFd_, TCSANOW, &savedModes);
    // Standard input and output stay open for the report.
    if (!plain_) ::close(terminalFd_);
    terminalFd_ = outputFd_ = modesFd_ = -1;
}

void TerminalHost::restoreSignals() {
    if (signalsRestored_) return;
    signalsRestored_ = true;
    restorePreviousHandlers();
    // Only now can no handler write to the pipe any more.
    ::close(wakeRead);
    ::close(wakeWrite);
    wakeRead = -1;
    wakeWrite = -1;
    hostOpen = false;
}

void TerminalHost::enterRawMode() {
    if (modesFd_ < 0) return;
    if (plain_) {
        enterLineMode();
        return;
    }
    termios raw = savedModes;
    // ISIG stays on: Ctrl-C and Ctrl-Z keep their signals. Ctrl-\ is a control key like the
    // others and inserts nothing, instead of killing the program with its record unsaved.
    // ISTRIP would cut the high bit off every UTF-8 byte of ä and ö.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(modesFd_, TCSANOW, &raw);
}

void TerminalHost::enterLineMode() {
    termios line = savedModes;
    // The terminal's own editing and echo, so that a screen reader speaks the keys as they
    // are typed. Control keys echo as "^X", never as the bytes themselves; Ctrl-C leaves
    // what was written before it on the way out (NOFLSH). Ctrl-\ inserts nothing, as in
    // raw mode; Enter ends the line whatever the terminal was set to.
    // A terminal whose echo was off (an editor's shell buffer, which shows the typed text
    // itself) keeps it off, and so does a line typed hidden.
    line.c_lflag |= ICANON | ISIG | NOFLSH;
    constexpr tcflag_t Echo = ECHO | ECHOE | ECHOK | ECHOCTL;
    if (terminalEchoes() && !typedLinesHidden_) {
        line.c_lflag |= Echo;
    } else {
        line.c_lflag &= ~Echo;
    }
    line.c_lflag &= ~static_cast<tcflag_t>(ECHONL);
    line.c_cc[VQUIT] = _POSIX_VDISABLE;
    line.c_iflag |= ICRNL;
    line.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ISTRIP);
    ::tcsetattr(modesFd_, TCSANOW, &line);
}

void TerminalHost::suspend() {
    stopTone();
    if (modesFd_ >= 0) ::tcsetattr(modesFd_, TCSANOW, &savedModes);
    if (!plain_) writeTerminal(suspendSequence_ ? suspendSequence_() : leaveSequence(traits_));

    // Stop with the default action of SIGTSTP, so that the shell sees an ordinary stop. In
    // an orphaned process group (a program run directly as a terminal's session, say) the
    // kernel discards it, as no one could continue us: the program simply goes on.
    //
    // Both signals are held back while the stop is made, so that the Ctrl-Zs of a burst
    // merge into this one stop, and a continue sent since then cancels it instead of being
    // lost to it; one fg is then always enough.
    sigset_t heldBack;
    sigemptyset(&heldBack);
    sigaddset(&heldBack, SIGTSTP);
    sigaddset(&heldBack, SIGCONT);
    sigset_t previousMask;
    ::sigprocmask(SIG_BLOCK, &heldBack, &previousMask);
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    if (suspendRequested && sigismember(&pending, SIGCONT) == 0) {
        struct sigaction defaultAction{};
        defaultAction.sa_handler = SIG_DFL;
        sigemptyset(&defaultAction.sa_mask);
        struct sigaction ours{};
        ::sigaction(SIGTSTP, &defaultAction, &ours);
        ::raise(SIGTSTP);
        sigset_t stopSignal;
        sigemptyset(&stopSignal);
        sigaddset(&stopSignal, SIGTSTP);
        ::sigprocmask(SIG_UNBLOCK, &stopSignal, nullptr);  // the process stops here
        ::sigaction(SIGTSTP, &ours, nullptr);
    }
    suspendRequested = 0;
    ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);

    enterRawMode();
    // The leave bytes changed the terminal's state whether or not we stopped: repaint.
    continued = 1;
}

void TerminalHost::terminalGone() {
    terminalGone_ = true;
    noteStop(StopRequest::HangUp);
}

void TerminalHost::handlePendingSuspend() {
    if (terminalFd_ < 0) return;
    if (suspendRequested) suspend();
}

void TerminalHost::writeTerminal(std::string_view bytes) {
    while (!bytes.empty()) {
        if (outputFd_ < 0 || terminalGone_) return;
        // Standard output may block: a wait in poll first lets a hang-up or SIGTERM end it,
        // and a piece no larger than a pipe's atomic write then goes without blocking.
        std::size_t piece = bytes.size();
        if (plain_) {
            if (!waitUntilWritable()) return;
            piece = std::min<std::size_t>(piece, PIPE_BUF);
        }
        const auto written = ::write(outputFd_, bytes.data(), piece);
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The terminal is not taking output now. Wait for it, but not past a hang-up or
            // SIGTERM: then the rest is dropped so that the program can end.
            if (!waitUntilWritable()) return;
            continue;
        }
        // EIO, EPIPE, ENXIO and the like: the terminal has gone away.
        terminalGone();
        return;
    }
}

InputEvent TerminalHost::readTerminal(std::string& bytes, int timeoutMs) {
    // The first wait that blocks makes the speaker, once the first screen is on the
    // terminal: the sound device is then found while the child reads it. A look for keys
    // typed ahead (no wait) comes before the screen is written.
    if (timeoutMs != 0) (void)speaker_->starting();
    const std::int64_t deadline =
        timeoutMs >= 0 ? monotonicNanoseconds() + std::int64_t{timeoutMs} * 1'000'000 : 0;
    for (;;) {
        if (stopPending() || terminalFd_ < 0) {
            if (terminalFd_ < 0) noteStop(StopRequest::HangUp);
            return InputEvent::Stop;
        }
        handlePendingSuspend();
        if (continued) {
            continued = 0;
            enterRawMode();
            return InputEvent::Resumed;
        }
        if (resized) {
            resized = 0;
            return InputEvent::Resized;
        }

        timespec remaining{};
        const timespec* limit = nullptr;
        if (timeoutMs >= 0) {
            const std::int64_t left = deadline - monotonicNanoseconds();
            if (left <= 0) return InputEvent::Timeout;
            remaining = toTimespec(left);
            limit = &remaining;
        }
        pollfd fds[2] = {{terminalFd_, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        const int ready = ::ppoll(fds, 2, limit, nullptr);
        if (ready < 0) {
            if (errno != EINTR) terminalGone();
            continue;
        }
        if (fds[1].revents != 0) drainWakePipe();
        if (fds[0].revents == 0) continue;

        char buffer[512];
        const auto count = ::read(terminalFd_, buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, static_cast<std::size_t>(count));
            return InputEvent::Bytes;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        // Input has ended (a pipe, a file, Ctrl-D on an empty line); the output may well go
        // on, and what the program writes as it ends is not lost.
        if (plain_ && count == 0) {
            noteStop(StopRequest::HangUp);
            continue;
        }
        // End of input, EIO or ENXIO: the terminal is gone.
        terminalGone();
    }
}

TerminalSize TerminalHost::terminalSize() {
    winsize size{};
    if (outputFd_ >= 0 && ::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
        size.ws_row > 0) {
        return TerminalSize{size.ws_col, size.ws_row};
    }
    // A pseudo-terminal nobody gave a size reports 0 × 0.
    return TerminalSize{80, 25};
}

StopRequest TerminalHost::pendingStop() { return static_cast<StopRequest>(stopRequest.load()); }

int TerminalHost::stopSignal() { return stopSignalNumber.load(); }

void TerminalHost::startTone(int frequencyHz) {
    speaker_->start(frequencyHz);
    toneOn_ = true;
}

void TerminalHost::stopTone() {
    if (!toneOn_) return;
    speaker_->stop();
    toneOn_ = false;
}

void TerminalHost::sleepMs(int milliseconds) {
    if (milliseconds <= 0) return;
    (void)speaker_->starting();
    const std::int64_t deadline = monotonicNanoseconds() + std::int64_t{milliseconds} * 1'000'000;
    for (;;) {
        if (stopPending()) return;
        handlePendingSuspend();
        // Raw mode back at once after a stop by someone else; the repaint waits for the
        // next read, which still reports Resumed.
        if (continued) enterRawMode();
        const std::int64_t left = deadline - monotonicNanoseconds();
        if (left <= 0) return;
        const timespec remaining = toTimespec(left);
        pollfd wakeUp{wakeRead, POLLIN, 0};
        if (::ppoll(&wakeUp, 1, &remaining, nullptr) > 0) drainWakePipe();
    }
}

bool TerminalHost::waitUntilWritable() {
    for (;;) {
        pollfd fds[2] = {{outputFd_, POLLOUT, 0}, {wakeRead, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR) {
            terminalGone();
            return false;
        }
        if (fds[1].revents != 0) drainWakePipe();
        if (endRequested()) return false;
        if (ready > 0 && fds[0].revents != 0) return true;
    }
}

bool TerminalHost::breakEchoed() const {
    return echoesTypedLines() && terminalEchoes() && !typedLinesHidden_ && breakTyped != 0;
}

bool TerminalHost::terminalEchoes() const { return (savedModes.c_lflag & ECHO) != 0; }

void TerminalHost::hideTypedLines(bool hidden) {
    if (typedLinesHidden_ == hidden) return;
    typedLinesHidden_ = hidden;
    if (plain_ && modesFd_ >= 0) enterLineMode();
}

void TerminalHost::setSuspendSequence(SuspendSequence sequence) {
    suspendSequence_ = std::move(sequence);
}

std::uint64_t TerminalHost::timeOfDayNanoseconds() { return console::timeOfDayNanoseconds(); }

// Exit codes beyond the program's own: ExitHangUp (129, as a shell reports death by SIGHUP)
// after a hang-up or the end of input, ExitTerminate (143, likewise for SIGTERM) after
// SIGTERM, ExitBreak (255) after Ctrl-C, ExitNoTerminal (1) without a terminal. The
// program ends normally in each case, so the terminal is always restored first.
int runOnTerminal(const std::function<void(Console&)>& program, const TerminalOptions& options) {
    // A dumb terminal (an editor's shell buffer, a speech mode) would print every sequence
    // as text: it gets plain lines.
    const char* term = std::getenv("TERM");
    const bool plain = options.plain || (term != nullptr && std::string_view(term) == "dumb");
    TerminalHost::SpeakerFactory makeSpeaker = makeSystemSpeaker;
    if (options.quiet && options.listener) {
        makeSpeaker = [] { return std::make_unique<ToneSilencedSpeaker>(makeSystemSpeaker()); };
    } else if (options.quiet) {
        makeSpeaker = {};
    }
    auto host = plain ? TerminalHost::openPlain(makeSpeaker) : TerminalHost::open(makeSpeaker);
    if (!host) {
        tty::writeAll(STDERR_FILENO,
                   std::string(program_invocation_short_name) + ": needs a terminal to run in\n");
        return ExitNoTerminal;
    }
    std::string report;
    std::string detail;
    Language language = Language::Finnish;
    std::unique_ptr<ConsoleListener> listener =
        options.listener ? options.listener(host->speaker()) : nullptr;
    std::vector<ConsoleListener*> listeners;
    if (listener) listeners.push_back(listener.get());
    const int code = runProgram(*host, std::move(listeners), program, report, &detail, &language);
    listener.reset();
    host->restoreTerminal();
    // SIGPIPE is still ignored here: a closed standard output loses the report, not the
    // exit code.
    tty::writeAll(STDOUT_FILENO, report);
    if (!detail.empty()) {
        tty::writeAll(STDERR_FILENO,
                   std::string(program_invocation_short_name) + ": " + detail + "\n");
    }
    host->restoreSignals();
    // Only a run-time error has a report; the break key, a hang-up and the signals end
    // the program without one.
    if (options.pauseOnError && !report.empty()) tty::waitForEnter(language);
    return code;
}

}  // namespace console
