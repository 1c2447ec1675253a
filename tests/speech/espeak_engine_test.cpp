// eSpeak NG itself, into memory: a Finnish and an English sentence become real speech.
#include "speech/espeak_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/support/sound_library_home.h"

namespace speech {
namespace {

// The sound libraries keep their own files in a scratch folder.
const test_support::SoundLibraryHome soundLibraryHome;

struct Rendered {
    std::vector<std::int16_t> samples;
    double seconds = 0;
    double rms = 0;           // of the whole, full scale 32768
    double voicedShare = 0;  // of 10 ms windows louder than -40 dBFS
};

Rendered render(EspeakEngine& engine, Language language, std::string_view text) {
    Rendered rendered;
    EXPECT_TRUE(engine.synthesize(language, text, [&](std::span<const std::int16_t> piece) {
        rendered.samples.insert(rendered.samples.end(), piece.begin(), piece.end());
        return true;
    }));
    const auto rate = static_cast<double>(engine.sampleRate());
    rendered.seconds = static_cast<double>(rendered.samples.size()) / rate;
    double sum = 0;
    for (const std::int16_t s : rendered.samples) sum += static_cast<double>(s) * s;
    if (!rendered.samples.empty()) {
        rendered.rms = std::sqrt(sum / static_cast<double>(rendered.samples.size())) / 32768.0;
    }
    const auto window = static_cast<std::size_t>(rate / 100);
    std::size_t windows = 0;
    std::size_t voiced = 0;
    for (std::size_t at = 0; at + window <= rendered.samples.size(); at += window, ++windows) {
        double energy = 0;
        for (std::size_t i = at; i < at + window; ++i) {
            energy += static_cast<double>(rendered.samples[i]) * rendered.samples[i];
        }
        if (std::sqrt(energy / static_cast<double>(window)) / 32768.0 > 0.01) ++voiced;
    }
    if (windows > 0) rendered.voicedShare = static_cast<double>(voiced) / static_cast<double>(windows);
    return rendered;
}

TEST(EspeakEngine, SpeaksAFinnishAndAnEnglishSentenceIntoMemory) {
    EspeakEngine* engine = EspeakEngine::load();
    ASSERT_NE(engine, nullptr) << "libespeak-ng1 and espeak-ng-data are needed";
    ASSERT_TRUE(engine->hasVoice(Language::Finnish));
    ASSERT_TRUE(engine->hasVoice(Language::English));
    EXPECT_GE(engine->sampleRate(), 8000);

    // Six words each: at the rate the programs speak, a second and a half to five seconds.
    const Rendered finnish =
        render(*engine, Language::Finnish, "kolme plus neljä miinus kaksi on viisi");
    const Rendered english =
        render(*engine, Language::English, "three plus four minus two equals five");
    for (const Rendered* r : {&finnish, &english}) {
        EXPECT_GT(r->seconds, 1.5);
        EXPECT_LT(r->seconds, 5.0);
        EXPECT_GT(r->rms, 0.02);
        EXPECT_GT(r->voicedShare, 0.5);
    }
    // The voices differ: the same engine gives two different renderings.
    EXPECT_NE(finnish.samples.size(), english.samples.size());
}

TEST(EspeakEngine, StopsWhereTheListenerSaysSo) {
    EspeakEngine* engine = EspeakEngine::load();
    ASSERT_NE(engine, nullptr);
    std::size_t pieces = 0;
    EXPECT_TRUE(engine->synthesize(Language::Finnish, "yksi kaksi kolme neljä viisi kuusi",
                                   [&](std::span<const std::int16_t>) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2U);
    // The engine is ready for the next sentence at once.
    const Rendered next = render(*engine, Language::English, "hello");
    EXPECT_GT(next.seconds, 0.2);
}

}  // namespace
}  // namespace speech
