// The square wave on its own: pitch, level and a wave without breaks between notes.
#include "console/audio/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "tests/audio/tone_analysis.h"

namespace {

using audio_test::splitIntoNotes;
using console::audio::SquareWave;
using console::audio::SquareWaveAmplitude;

// The wave is taken by reference, so whatever position it holds carries over from one call to the
// next; the tests below rely on that to join notes.
std::vector<std::int16_t> render(SquareWave& wave, int frequencyHz, std::size_t frames) {
    std::vector<std::int16_t> samples(frames);
    wave.render(samples, frequencyHz);
    return samples;
}

TEST(AudioSquareWave, EveryProgramFrequencyAtCommonRates) {
    for (const int rate : {48000, 44100, 22050}) {
        for (const int frequency : {40, 200, 300, 400, 600, 800}) {
            SCOPED_TRACE(testing::Message() << frequency << " Hz at " << rate);
            SquareWave wave(rate);
            // One second of sound, so the frame count equals the rate and even 40 Hz gives 80
            // half-waves to average over.
            const auto samples = render(wave, frequency, static_cast<std::size_t>(rate));
            EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t sample) {
                return sample == SquareWaveAmplitude || sample == -SquareWaveAmplitude;
            }));
            const auto notes = splitIntoNotes(samples, rate);
            ASSERT_EQ(notes.size(), 1u);
            // A half-wave need not be a whole number of frames: 800 Hz at 22050 takes 13.78, so
            // single lengths vary and only their average comes this close.
            EXPECT_NEAR(notes[0].frequencyHz, frequency, frequency * 0.001);
            EXPECT_EQ(notes[0].frames, rate);
        }
    }
}

TEST(AudioSquareWave, NotesFollowEachOtherWithoutABreakAndSilenceIsZero) {
    SquareWave wave(48000);
    std::vector<std::int16_t> samples;
    // Buffers that end mid-wave, as a device's do.
    for (const auto& [frequency, frames] : std::vector<std::pair<int, std::size_t>>{
             {400, 9'611}, {300, 24'007}, {0, 4'800}, {400, 4'800}}) {
        const auto part = render(wave, frequency, frames);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    // The silent part starts at 9611 + 24007 = 33618 and lasts 4800 frames, up to 38418.
    EXPECT_TRUE(std::all_of(samples.begin() + 33'618, samples.begin() + 38'418,
                            [](std::int16_t sample) { return sample == 0; }));
    const auto notes = splitIntoNotes(samples, 48000);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_NEAR(notes[0].frequencyHz, 400, 0.4);
    EXPECT_NEAR(notes[1].frequencyHz, 300, 0.3);
    EXPECT_NEAR(notes[2].frequencyHz, 400, 0.4);
    // The change of note falls inside one half-wave: no half-wave is shorter than the
    // higher note's, so there is no click of a cut wave.
    EXPECT_LE(std::abs(notes[0].frames - 9'611), 60);
    // The split between the two notes may be placed a little off, but silence bounds the stretch,
    // so their sum is exact.
    EXPECT_EQ(notes[0].frames + notes[1].frames, 9'611 + 24'007);
    EXPECT_EQ(notes[2].firstFrame, 38'418);
    std::int64_t shortest = INT64_MAX;
    std::int64_t length = 0;
    // Measures the distance between sign changes. The last half-wave, which the silence cuts off,
    // has no closing change and so is not counted.
    for (std::size_t index = 1; index < 33'618; ++index) {
        ++length;
        if ((samples[index] > 0) != (samples[index - 1] > 0)) {
            shortest = std::min(shortest, length);
            length = 0;
        }
    }
    // 48000 / (2 * 400) = 60 frames, the half-wave of the higher note.
    EXPECT_GE(shortest, 60);
}

TEST(AudioSquareWave, FrequenciesOutOfRangeStayDefined) {
    SquareWave wave(48000);
    // Above half the rate: held at it, one sample up, one down.
    const auto high = render(wave, INT_MAX, 8);
    for (std::size_t index = 1; index < high.size(); ++index) {
        EXPECT_EQ(high[index], -high[index - 1]);
    }
    // The same wave has just sounded, so this also checks that silence takes hold from the first
    // frame after a tone.
    for (const int silent : {0, -5, INT_MIN}) {
        const auto samples = render(wave, silent, 64);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(),
                                [](std::int16_t sample) { return sample == 0; }));
    }
}

}  // namespace
