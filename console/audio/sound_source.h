// What the speaker sounds, rendered on the audio thread: the square wave of a tone, a clip of
// samples, or silence, each change at the moment the program asked for it.
//
// This is the seam every backend shares. A backend opens a stream of signed 16-bit mono
// samples at some rate, calls begin() and then fill() for each buffer the device wants;
// everything it plays comes from here. Tones and clips (synthesized speech, say) take turns
// on the one stream and are placed on the one clock, so a clip that follows a tune starts
// where the tune ended.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "console/audio/square_wave.h"
#include "console/speaker.h"

namespace console::audio {

// A change of sound as it was rendered. Times are CLOCK_MONOTONIC.
struct RenderedChange {
    int frequencyHz = 0;             // 0: silence, ClipFrequency: a clip of samples
    std::int64_t frame = 0;          // frames rendered since the first begin() before it
    std::int64_t requestedAtNs = 0;  // the request that asked for it
    std::int64_t renderedAtNs = 0;   // the fill that rendered its first frame
};

inline constexpr int ClipFrequency = -1;

using console::SampleClip;

class SoundSource {
public:
    // How a stream places the changes asked for.
    enum class Timing {
        // At the start of the next buffer rendered: for a stream that runs all the while,
        // so that a change sounds within one buffer of the request.
        NextBuffer,
        // Each at its own distance from the first request the stream plays, in frames: for
        // a stream opened for a tune, which the device begins late by the time the opening
        // took. Every note then keeps its length, the first included. The first sound is
        // put leadFrames after the start of the buffer that first sees it, so that later
        // changes, which the writer renders up to a device buffer ahead, are never late.
        Timed,
    };

    // Any thread. frequencyHz <= 0 asks for silence.
    void requestTone(int frequencyHz, std::int64_t requestedAtNs);
    // Any thread. The clip sounds once, then silence. An empty clip or a rate <= 0 is silence.
    void requestClip(SampleClip clip, std::int64_t requestedAtNs);

    // Any thread: forgets what was asked for and not yet rendered.
    void clearPending();

    // Audio thread: a stream at sampleRate (> 0) begins. It starts silent; what was asked
    // for and not yet rendered sounds in it.
    void begin(int sampleRate, Timing timing, std::int64_t leadFrames = 0);
    // Audio thread: the next samples of the stream.
    void fill(std::span<std::int16_t> samples);
    // Audio thread: nothing sounds, and nothing is waiting to.
    bool quiet();

    // Any thread: the latest changes rendered (up to 64), oldest first.
    std::vector<RenderedChange> renderedChanges() const;

private:
    struct Request {
        int frequencyHz = 0;
        SampleClip clip;
        std::int64_t requestedAtNs = 0;
    };
    void push(Request request);
    std::int64_t frameOf(const Request& request) const;
    void apply(Request request, std::int64_t nowNs);
    void render(std::span<std::int16_t> samples);
    void logChange(int frequencyHz, std::int64_t requestedAtNs, std::int64_t nowNs);

    // Requests not yet rendered, oldest first; a full queue drops its oldest.
    static constexpr std::size_t QueueSize = 32;
    mutable std::mutex mutex_;
    std::array<Request, QueueSize> queue_{};
    std::size_t queueFirst_ = 0;
    std::size_t queueCount_ = 0;

    // The audio thread's own.
    int sampleRate_ = 0;
    Timing timing_ = Timing::NextBuffer;
    std::int64_t leadFrames_ = 0;
    std::optional<SquareWave> wave_;
    int frequencyHz_ = 0;
    SampleClip clip_;
    std::uint64_t clipPosition_ = 0;  // in the clip's samples, 32.32 fixed point
    std::uint64_t clipStep_ = 0;
    std::int64_t framesRendered_ = 0;
    std::optional<std::int64_t> anchorFrame_;  // Timed: where the first request sounds
    std::int64_t anchorNs_ = 0;

    struct LoggedChange {
        std::atomic<int> frequencyHz{0};
        std::atomic<std::int64_t> frame{0};
        std::atomic<std::int64_t> requestedAtNs{0};
        std::atomic<std::int64_t> renderedAtNs{0};
    };
    static constexpr std::size_t ChangeLogSize = 64;
    std::array<LoggedChange, ChangeLogSize> changeLog_;
    std::atomic<std::uint64_t> changesLogged_{0};
};

}  // namespace console::audio
