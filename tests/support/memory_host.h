// An in-memory host for tests: scripted key bytes, a virtual clock, recorded tones and output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/screen.h"
#include "console/listener.h"

namespace console {

// Also the tests' record of what the console showed: hand it to the console as a listener
// (runProgram(host, {&host}, {&host}, ...)) to fill transcript(), finalScreen() and exitCode().
class MemoryHost : public Host, public ConsoleListener {
public:
    // keys are the bytes the "keyboard" delivers, in order (UTF-8, as a terminal sends them).
    // A read delivers all bytes typed so far at once, except that a lone Esc (one that is
    // not followed by "[" or "O") ends its delivery and is followed by a pause, so the
    // console takes it for the Esc key and not for the start of an escape sequence.
    explicit MemoryHost(std::string keys = {});

    // Appends more typed bytes.
    void type(std::string_view bytes);
    // The terminal takes the new size once the keys typed so far have been read; the read
    // then reports Resized. resume() likewise reports Resumed (back from Ctrl-Z).
    void resizeTerminal(TerminalSize newSize);
    void resume();
    // A stop request that becomes pending once the keys typed so far have all been read
    // (Break simulates Ctrl-C at the next prompt). With no request set, running out of
    // keys gives HangUp: the program ends with ExitHangUp.
    void stopWhenKeysRunOut(StopRequest request);
    // A stop request pending from the next console operation on.
    void requestStop(StopRequest request);

    // Virtual clock: sleepMs returns at once and advances it.
    std::uint64_t nowMs() const { return nowMs_; }

    // A tone switched on (frequencyHz > 0) or off (0) at a moment of the virtual clock.
    struct ToneEvent {
        std::uint64_t atMs;
        int frequencyHz;
        bool operator==(const ToneEvent&) const = default;
    };
    const std::vector<ToneEvent>& toneEvents() const { return toneEvents_; }
    // The tones as (frequency, duration) pairs, silence between them left out.
    struct PlayedNote {
        int frequencyHz;
        std::uint64_t durationMs;
        bool operator==(const PlayedNote&) const = default;
    };
    std::vector<PlayedNote> playedNotes() const;

    // Everything sent to the terminal, in order.
    const std::string& terminalOutput() const { return terminalOutput_; }
    // The transcript, and the same as UTF-8 text: line ends as '\n', clears as '\f'.
    const std::vector<TranscriptEntry>& transcript() const { return transcript_; }
    std::string transcriptText() const;
    // The screen and exit code as the program left them (valid after runProgram).
    const Screen& finalScreen() const { return finalScreen_; }
    int exitCode() const { return exitCode_; }

    TerminalSize size{80, 25};
    TerminalTraits traits;
    // The display the console is to use; for a plain one, whether the terminal echoes keys.
    DisplayMode shownAs = DisplayMode::Screen;
    bool terminalEchoes = false;

    // Host
    void writeTerminal(std::string_view bytes) override;
    InputEvent readTerminal(std::string& bytes, int timeoutMs) override;
    TerminalSize terminalSize() override { return size; }
    TerminalTraits terminalTraits() override { return traits; }
    DisplayMode display() const override { return shownAs; }
    bool echoesTypedLines() const override { return terminalEchoes; }
    StopRequest pendingStop() override;
    void startTone(int frequencyHz) override;
    void stopTone() override;
    void sleepMs(int milliseconds) override;
    std::uint64_t timeOfDayNanoseconds() override;
    std::int64_t steadyNanoseconds() override {
        return static_cast<std::int64_t>(nowMs_) * 1'000'000;
    }

    // ConsoleListener
    void written(const TranscriptEntry& entry) override;
    void programEnded(const Screen& finalScreen, int exitCode) override;

private:
    // A resize or resume, due once the keys up to atKey have been read.
    struct QueuedEvent {
        std::size_t atKey;
        InputEvent event;
        TerminalSize size;
    };

    std::string keys_;
    std::size_t keysRead_ = 0;
    bool pauseAfterEscape_ = false;
    std::vector<QueuedEvent> events_;
    StopRequest whenKeysRunOut_ = StopRequest::HangUp;
    StopRequest pending_ = StopRequest::None;
    std::uint64_t nowMs_ = 0;
    std::uint64_t timeOfDayCalls_ = 0;
    std::vector<ToneEvent> toneEvents_;
    std::string terminalOutput_;
    std::vector<TranscriptEntry> transcript_;
    Screen finalScreen_;
    int exitCode_ = -1;
};

}  // namespace console
