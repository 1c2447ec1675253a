// What the console needs from its platform: terminal bytes in and out, the clock and tones.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/terminal_traits.h"

namespace console {

struct TerminalSize {
    int columns = 80;
    int rows = 25;
};

// Why the program must stop, as the host has noticed it (signals arrive asynchronously).
enum class StopRequest {
    None,
    Break,      // Ctrl-C
    HangUp,     // the terminal went away (SIGHUP, end of input)
    Terminate,  // SIGTERM
    Signal,     // another signal whose default is to end the program: see stopSignal()
};

// What a wait for input brought.
enum class InputEvent {
    Bytes,    // bytes were appended
    Timeout,  // the time limit passed with nothing typed
    Resized,  // the terminal changed size: repaint
    Resumed,  // the program came back from a suspend (Ctrl-Z, fg): raw mode is back, repaint
    Stop,     // a stop request is pending: see pendingStop()
};

// How the console shows the dialogue.
enum class DisplayMode {
    Screen,  // the 80 × 25 colour screen, drawn with terminal sequences; keys read raw
    Plain,   // plain lines in reading order; lines typed with the terminal's own editing
};

class Host {
public:
    virtual ~Host() = default;

    virtual DisplayMode display() const { return DisplayMode::Screen; }
    // Plain display: whether the terminal shows what is typed itself (its echo). When not
    // (input from a pipe or a file), the console writes each finished line.
    virtual bool echoesTypedLines() const { return false; }
    // Whether the terminal has already shown the break key as "^C": its echo of Ctrl-C
    // typed on a plain display.
    virtual bool breakEchoed() const { return false; }
    // Plain display: the terminal shows nothing of the lines typed from now on (a secret
    // word), until told again.
    virtual void hideTypedLines(bool hidden) { (void)hidden; }

    // Sends bytes to the terminal (text in its character set and ECMA-48 sequences). Blocks until done.
    virtual void writeTerminal(std::string_view bytes) = 0;
    // Waits for typed bytes and appends them to `bytes`. timeoutMs < 0 waits without a
    // limit; the wait also ends for a resize, a resume and a stop request.
    virtual InputEvent readTerminal(std::string& bytes, int timeoutMs) = 0;
    // The terminal's size now.
    virtual TerminalSize terminalSize() = 0;
    // The terminal's character set and what it can do; asked once, before the first output.
    virtual TerminalTraits terminalTraits() { return {}; }
    // The stop request noticed so far, if any. Cheap: polled before every console operation.
    virtual StopRequest pendingStop() = 0;
    // The number of the signal behind StopRequest::Signal; the program ends with the exit
    // status a shell gives to a death by it, 128 + the number.
    virtual int stopSignal() { return 0; }

    // Speaker: a tone of frequencyHz until stopTone.
    virtual void startTone(int frequencyHz) = 0;
    virtual void stopTone() = 0;
    // Waits milliseconds on a monotonic clock; returns early when a stop request arrives.
    virtual void sleepMs(int milliseconds) = 0;
    // The time of day, as finely as the host can tell it: the random generator's seed.
    virtual std::uint64_t timeOfDayNanoseconds() = 0;
    // Nanoseconds on the clock that sleepMs waits by, from some fixed start: how long a
    // child took. The system's monotonic clock unless the host keeps its own.
    virtual std::int64_t steadyNanoseconds() { return monotonicNanoseconds(); }

    // What the host sends to hand the terminal back when the program is stopped (Ctrl-Z):
    // made at that moment from the screen as it stands. Empty: the host's own plain reset.
    // The console sets it once it has drawn, and clears it when it hands the terminal back.
    using SuspendSequence = std::function<std::string()>;
    virtual void setSuspendSequence(SuspendSequence sequence) { (void)sequence; }
};

}  // namespace console
