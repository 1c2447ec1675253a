// The console's host over the controlling terminal: raw keys in, screen bytes out, signals, clocks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/host.h"
#include "console/speaker.h"

namespace console {

// Owns /dev/tty for as long as it is open: raw mode, the signal dispositions it needs and
// the speaker. Signals are process-wide, so at most one TerminalHost is open at a time.
//
// Signals and what they become:
//   SIGINT  -> StopRequest::Break       SIGHUP  -> StopRequest::HangUp
//   SIGTERM -> StopRequest::Terminate   SIGWINCH -> InputEvent::Resized
//   SIGTSTP -> the terminal is handed back with the cursor below the screen's text, the
//              process stops; once continued, raw mode is back and readTerminal reports
//              InputEvent::Resumed (the console repaints)
//   SIGCONT -> raw mode again and InputEvent::Resumed, whoever stopped the process
//   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT and
//   the real-time signals -> StopRequest::Signal (exit 128 + the signal), unless ignored
//              when the host opened
//   SIGPIPE, SIGXFSZ    ignored
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS, SIGTRAP -> on a stack of
//              their own, the terminal modes are restored and the leave bytes written, then
//              the signal takes its earlier action.
// The first stop request wins; later ones do not replace it.
class TerminalHost final : public Host {
public:
    // Opens /dev/tty, saves its modes, switches it to raw mode and installs the signal
    // handlers, then makes its speaker with makeSpeaker (none: silence). nullptr when the
    // process has no controlling terminal, or when another TerminalHost is open; nothing is
    // changed then, and no speaker is made.
    using SpeakerFactory = std::function<std::unique_ptr<Speaker>()>;
    static std::unique_ptr<TerminalHost> open(const SpeakerFactory& makeSpeaker);
    // The plain display over standard input and output, which may be a terminal, pipes or
    // files. Where standard input is a terminal it gets its own line editing with echo (and
    // raw mode nowhere); nothing else of open changes. nullptr when another TerminalHost is
    // open.
    static std::unique_ptr<TerminalHost> openPlain(const SpeakerFactory& makeSpeaker);

    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // Stops the tone, puts back the saved terminal modes and closes the terminal. Never
    // blocks on a terminal that has gone away. Safe to call more than once.
    void restoreTerminal();
    // Puts back the signal dispositions found at open. Call after restoreTerminal.
    void restoreSignals();
    // The speaker the tones sound through.
    Speaker& speaker() { return *speaker_; }

    // Host
    void writeTerminal(std::string_view bytes) override;
    InputEvent readTerminal(std::string& bytes, int timeoutMs) override;
    TerminalSize terminalSize() override;
    TerminalTraits terminalTraits() override { return traits_; }
    StopRequest pendingStop() override;
    int stopSignal() override;
    void startTone(int frequencyHz) override;
    void stopTone() override;
    void sleepMs(int milliseconds) override;
    std::uint64_t timeOfDayNanoseconds() override;
    void setSuspendSequence(SuspendSequence sequence) override;
    DisplayMode display() const override {
        return plain_ ? DisplayMode::Plain : DisplayMode::Screen;
    }
    bool echoesTypedLines() const override { return plain_ && modesFd_ >= 0; }
    bool breakEchoed() const override;
    void hideTypedLines(bool hidden) override;

private:
    TerminalHost(int inputFd, int outputFd, int modesFd, bool plain,
                 std::unique_ptr<Speaker> speaker);
    static std::unique_ptr<TerminalHost> openOn(bool plain, const SpeakerFactory& makeSpeaker);

    // Raw mode, or on a plain display the terminal's own line editing.
    void enterRawMode();
    void enterLineMode();
    // Whether the terminal echoed what was typed when the program started.
    bool terminalEchoes() const;
    // Waits until the output takes bytes; false when the program is to end instead, or the
    // output has gone.
    bool waitUntilWritable();
    // Restores the terminal, stops the process until it is continued, then raw mode again.
    void suspend();
    // Suspends now if Ctrl-Z came since the last look.
    void handlePendingSuspend();
    // A read or write found the terminal gone: later output is dropped, the program ends.
    void terminalGone();

    int terminalFd_;  // what the keys come from
    int outputFd_;    // what the screen goes to: the same terminal, or standard output
    int modesFd_;     // the terminal whose modes are set and put back; -1: none
    bool plain_ = false;
    bool typedLinesHidden_ = false;
    std::unique_ptr<Speaker> speaker_;
    SuspendSequence suspendSequence_;
    TerminalTraits traits_;
    bool toneOn_ = false;
    // Set by a failed read or write, not by SIGHUP alone: a SIGHUP sent to a program whose
    // terminal is still there gets the terminal handed back as at any other end.
    bool terminalGone_ = false;
    bool terminalRestored_ = false;
    bool signalsRestored_ = false;
};

}  // namespace console
