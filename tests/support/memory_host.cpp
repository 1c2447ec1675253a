// The in-memory host: scripted keys, a virtual clock, recorded tones, output and transcript.
#include "tests/support/memory_host.h"

#include <algorithm>

#include "text/cp437.h"

namespace console {

namespace {

// Stands in for a terminal, speaker and clock, so a program can be run from scripted input and
// inspected afterwards. Keys and terminal events share one script: each event remembers how many
// key bytes precede it, and readTerminal hands both out in that order. Time is a counter that
// moves only through timed reads and sleeps, and tones are stamped with it. Output, tones and
// transcript entries pile up for the test to read back.
constexpr char Escape = '\x1b';

// An arbitrary moment of a day in 2024, so that seeds look like real ones.
constexpr std::uint64_t ClockStartNanoseconds = 1'718'000'000'000'000'000ULL;

}  // namespace

MemoryHost::MemoryHost(std::string keys) : keys_(std::move(keys)) {}

void MemoryHost::type(std::string_view bytes) { keys_ += bytes; }

// The new size takes effect only when readTerminal delivers the event, after the keys typed so
// far. After type("ab"), a resize and type("c"), reads give "ab", Resized, then "c".
void MemoryHost::resizeTerminal(TerminalSize newSize) {
    events_.push_back({keys_.size(), InputEvent::Resized, newSize});
}

void MemoryHost::resume() { events_.push_back({keys_.size(), InputEvent::Resumed, size}); }

void MemoryHost::stopWhenKeysRunOut(StopRequest request) { whenKeysRunOut_ = request; }

void MemoryHost::requestStop(StopRequest request) { pending_ = request; }

StopRequest MemoryHost::pendingStop() { return pending_; }

void MemoryHost::writeTerminal(std::string_view bytes) { terminalOutput_ += bytes; }

InputEvent MemoryHost::readTerminal(std::string& bytes, int timeoutMs) {
    if (pending_ != StopRequest::None) return InputEvent::Stop;
    // A timed read after a lone Escape must time out once, or the next scripted key would arrive
    // as if it belonged to an escape sequence.
    if (pauseAfterEscape_ && timeoutMs >= 0) {
        pauseAfterEscape_ = false;
        nowMs_ += static_cast<std::uint64_t>(timeoutMs);
        return InputEvent::Timeout;
    }
    pauseAfterEscape_ = false;
    // Positions never decrease, because keys_ only grows, so checking the front event is enough.
    if (!events_.empty() && events_.front().atKey <= keysRead_) {
        const QueuedEvent due = events_.front();
        events_.erase(events_.begin());
        if (due.event == InputEvent::Resized) size = due.size;
        return due.event;
    }
    std::size_t end = keys_.size();
    if (!events_.empty()) end = std::min(end, events_.front().atKey);
    if (keysRead_ < end) {
        std::size_t stop = keysRead_;
        while (stop < end) {
            const char byte = keys_[stop++];
            if (byte != Escape) continue;
            // Escape followed by '[' or 'O' stays in the same batch as what follows. An Escape
            // that ends the batch, at the last key or just before an event, counts as a lone key.
            const bool sequence = stop < end && (keys_[stop] == '[' || keys_[stop] == 'O');
            if (!sequence) {
                pauseAfterEscape_ = true;
                break;
            }
        }
        bytes.append(keys_, keysRead_, stop - keysRead_);
        keysRead_ = stop;
        return InputEvent::Bytes;
    }
    if (timeoutMs >= 0) {
        nowMs_ += static_cast<std::uint64_t>(timeoutMs);
        return InputEvent::Timeout;
    }
    // A negative timeout would wait forever with the script used up, so the read ends in a stop,
    // HangUp unless the test chose another. It stays pending, so later reads stop too.
    pending_ = whenKeysRunOut_;
    if (pending_ == StopRequest::None) pending_ = StopRequest::HangUp;
    return InputEvent::Stop;
}

void MemoryHost::startTone(int frequencyHz) { toneEvents_.push_back({nowMs_, frequencyHz}); }

void MemoryHost::stopTone() { toneEvents_.push_back({nowMs_, 0}); }

void MemoryHost::sleepMs(int milliseconds) {
    if (milliseconds > 0) nowMs_ += static_cast<std::uint64_t>(milliseconds);
}

std::uint64_t MemoryHost::timeOfDayNanoseconds() {
    // A microsecond passes between two looks at the clock, so no two seeds are equal.
    ++timeOfDayCalls_;
    return ClockStartNanoseconds + nowMs_ * 1'000'000ULL + timeOfDayCalls_ * 1'000ULL;
}

void MemoryHost::written(const TranscriptEntry& entry) { transcript_.push_back(entry); }

void MemoryHost::programEnded(const Screen& finalScreen, int exitCode) {
    finalScreen_ = finalScreen;
    exitCode_ = exitCode;
}

std::vector<MemoryHost::PlayedNote> MemoryHost::playedNotes() const {
    std::vector<PlayedNote> notes;
    for (std::size_t i = 0; i < toneEvents_.size(); ++i) {
        const ToneEvent& event = toneEvents_[i];
        if (event.frequencyHz <= 0) continue;
        // A note lasts until the next tone event, start or stop, or until the current time if it
        // is the last. Starts at 0 and 100 ms and a stop at 250 give notes of 100 and 150 ms.
        const std::uint64_t end = i + 1 < toneEvents_.size() ? toneEvents_[i + 1].atMs : nowMs_;
        notes.push_back({event.frequencyHz, end - event.atMs});
    }
    return notes;
}

std::string MemoryHost::transcriptText() const {
    std::string text;
    for (const TranscriptEntry& entry : transcript_) {
        switch (entry.kind) {
            case TranscriptEntry::Kind::Character:
                text::cp437::appendUtf8(text, entry.byte);
                break;
            case TranscriptEntry::Kind::LineEnd:
                text += '\n';
                break;
            case TranscriptEntry::Kind::Clear:
                text += '\f';
                break;
            case TranscriptEntry::Kind::Erase:  // the echo stays in the record
                break;
        }
    }
    return text;
}

}  // namespace console
