// The speaker's voice: a square wave like a PC speaker's, its phase running on across notes.
#pragma once

#include <cstdint>
#include <span>

namespace console::audio {

// Peak of the wave in 16-bit samples, about a fifth of full scale: a square wave is as loud
// as its peak, and its odd harmonics carry the 40 Hz tone on small speakers.
inline constexpr std::int16_t SquareWaveAmplitude = 6000;

class SquareWave {
public:
    // sampleRate > 0.
    explicit SquareWave(int sampleRate);

    // Writes the next samples.size() samples of a tone of frequencyHz, or silence for 0
    // (or less). Frequencies above half the sample rate are held there.
    void render(std::span<std::int16_t> samples, int frequencyHz);

private:
    std::uint64_t sampleRate_;
    // A full turn is 2^32: the first half is high, the second low. It runs on across a
    // change of frequency, so one note passes into the next without a break in the wave.
    std::uint32_t phase_ = 0;
};

}  // namespace console::audio
