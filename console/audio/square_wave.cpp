// The square wave rendered into sample buffers, its phase carried from one buffer to the next.
#include "console/audio/square_wave.h"

#include <algorithm>

namespace console::audio {

SquareWave::SquareWave(int sampleRate)
    : sampleRate_(static_cast<std::uint64_t>(std::max(sampleRate, 1))) {}

void SquareWave::render(std::span<std::int16_t> samples, int frequencyHz) {
    if (frequencyHz <= 0) {
        std::fill(samples.begin(), samples.end(), std::int16_t{0});
        return;
    }
    const std::uint64_t frequency =
        std::min(static_cast<std::uint64_t>(frequencyHz), sampleRate_ / 2);
    // frequency < 2^31, so the shift stays inside 64 bits.
    const auto step = static_cast<std::uint32_t>((frequency << 32) / sampleRate_);
    for (auto& sample : samples) {
        sample = phase_ < 0x8000'0000u ? SquareWaveAmplitude
                                       : static_cast<std::int16_t>(-SquareWaveAmplitude);
        phase_ += step;
    }
}

}  // namespace console::audio
