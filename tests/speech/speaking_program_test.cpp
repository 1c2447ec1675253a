// The programs with --speak in a pty, their sound recorded by SDL's disk driver: typing is
// never held up by speech and cuts it short, and the tunes keep their lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness/pty_session.h"
#include "tests/audio/tone_analysis.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/sound_library_home.h"

namespace {

using harness::PtySession;
using namespace std::chrono_literals;

// The sound libraries keep their own files in a scratch folder.
const test_support::SoundLibraryHome soundLibraryHome;

constexpr int DiskRate = 48000;

class SpeakingProgram : public testing::Test {
protected:
    std::unique_ptr<PtySession> start(const char* program, std::vector<std::string> args = {}) {
        harness::Options options;
        options.workingDirectory = directory_.path();
        options.args = std::move(args);
        // eSpeak NG's own sound is what is recorded, even where a speech-dispatcher runs.
        options.args.insert(options.args.end(), {"--speak", "--speak-with", "espeak-ng"});
        options.environment = soundLibraryHome.environmentWith(
            {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording()});
        return std::make_unique<PtySession>(test_support::programPath(program), options);
    }
    std::string recording() const { return directory_ / "sound.raw"; }
    std::vector<std::int16_t> recorded() const { return audio_test::readSamples(recording()); }

    // Waits until the recording ends in a third of a second of silence: all that was to be said is said.
    bool waitForSilence(PtySession& session) {
        return session.waitUntil(
            [&] {
                const auto samples = recorded();
                if (samples.size() < DiskRate) return false;
                for (std::size_t i = samples.size() - DiskRate / 3; i < samples.size(); ++i) {
                    if (std::abs(samples[i]) > 300) return false;
                }
                return voiced(samples) > 0;
            },
            20s);
    }
    static std::size_t voiced(const std::vector<std::int16_t>& samples) {
        std::size_t count = 0;
        for (const std::int16_t s : samples) count += std::abs(s) > 300;
        return count;
    }

    test_support::ScratchDirectory directory_;
};

// Speech starts on the first screen; a key typed then is on the screen long before the
// speech of that screen could have ended, and nothing more of it is heard.
TEST_F(SpeakingProgram, TypingDuringSpeechIsEchoedAtOnceAndCutsItShort) {
    std::size_t wholeScreen = 0;
    {
        auto drill = start("mathdrill");
        ASSERT_TRUE(drill->waitForText("anna NIMESI"));
        ASSERT_TRUE(waitForSilence(*drill));
        wholeScreen = voiced(recorded());
        drill->type("\x03");
        EXPECT_EQ(drill->waitExit(), 255);
        EXPECT_EQ(drill->standardError(), "");
    }
    // Two lines: well over two seconds of speech.
    ASSERT_GT(wholeScreen, std::size_t{2 * DiskRate / 3});
    std::filesystem::remove(recording());

    auto drill = start("mathdrill");
    ASSERT_TRUE(drill->waitForText("anna NIMESI"));
    // Once the speech has begun.
    ASSERT_TRUE(drill->waitUntil([&] { return voiced(recorded()) > 0; }));
    drill->type("q");
    ASSERT_TRUE(drill->waitUntil([&] { return drill->rowText(6).starts_with("q"); }, 1s))
        << "the echo came while the speech went on";
    ASSERT_TRUE(waitForSilence(*drill));
    // What was said before the key, and the name of the key.
    EXPECT_LT(voiced(recorded()), wholeScreen / 2);
    drill->type("\x03");
    EXPECT_EQ(drill->waitExit(), 255);
    EXPECT_EQ(drill->standardError(), "");
}

// A whole set, some answers typed once all before them has been said: the verdict is said
// after its tune, the next problem after that. Every tune comes at its moment and each of
// its tones has its full length; speech and tones never sound at once.
TEST_F(SpeakingProgram, TheTunesKeepTheirTonesWithSpeechOn) {
    auto drill = start("mathdrill-fi");
    ASSERT_TRUE(drill->waitForText("anna NIMESI"));
    drill->type("Anna\r");
    for (int problem = 1; problem <= 5; ++problem) {
        ASSERT_TRUE(drill->waitUntil([&] {
            int shown = 0;
            for (int row = 1; row <= drill->rows(); ++row) {
                shown += drill->rowText(row).find("=?") != std::string::npos;
            }
            return shown == problem;
        }));
        // Every other answer cuts the reading of its problem short. The first waits, so
        // that the device is open by then (the speech was heard).
        if (problem % 2 == 1) {
            ASSERT_TRUE(waitForSilence(*drill));
        } else {
            // A third of a second into the reading.
            const std::size_t shown = recorded().size();
            ASSERT_TRUE(drill->waitUntil([&] { return recorded().size() > shown + DiskRate / 3; }));
        }
        drill->type("0\r");
    }
    ASSERT_TRUE(drill->waitForText("VIELÄKÖ JATKAT? K/E ?", 15s));
    ASSERT_TRUE(waitForSilence(*drill));
    drill->type("\x03");
    EXPECT_EQ(drill->waitExit(), 255);
    EXPECT_EQ(drill->standardError(), "");

    // The right tune's 400, 300 and 400 Hz, the wrong tune's 40 Hz, each at its length.
    struct Tone {
        double hz;
        int ms;
    };
    const auto heard = audio_test::splitIntoNotes(recorded(), DiskRate);
    int rightTunes = 0;
    int wrongTunes = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        auto matches = [&](std::size_t at, Tone tone) {
            if (at >= heard.size()) return false;
            const double ms = 1000.0 * static_cast<double>(heard[at].frames) / DiskRate;
            return std::abs(heard[at].frequencyHz - tone.hz) < tone.hz * 0.02 &&
                   // The disk driver runs slower than the clock, the more so on a busy
                   // machine, where a stall of its thread shortens a note by tens of frames:
                   // a 500 ms tone is 470 to 490 ms long without speech as well. A tone
                   // that speech cut or sounded over is split apart or loses far more.
                   std::abs(ms - tone.ms) <= std::max(25.0, tone.ms * 0.1);
        };
        if (matches(i, {400, 200}) && matches(i + 1, {300, 500}) && matches(i + 2, {400, 100})) {
            ++rightTunes;
        }
        if (matches(i, {40, 500})) ++wrongTunes;
    }
    std::string notes;
    for (const auto& note : heard) {
        notes += std::to_string(static_cast<int>(note.frequencyHz)) + "Hz " +
                 std::to_string(note.frames * 1000 / DiskRate) + "ms @" +
                 std::to_string(note.firstFrame * 1000 / DiskRate) + "\n";
    }
    EXPECT_EQ(rightTunes + wrongTunes, 5) << "every tune whole, none shortened or overlapped\n"
                                          << notes;
}

// -q silences the tunes and keeps the speech: the verdict's tune is not in the recording,
// the reading of the problem and of the verdict are.
TEST_F(SpeakingProgram, QuietKeepsTheSpeechAndSilencesTheTunes) {
    auto drill = start("mathdrill-fi", {"-q"});
    ASSERT_TRUE(drill->waitForText("anna NIMESI"));
    drill->type("Anna\r");
    ASSERT_TRUE(drill->waitForText("=?"));
    ASSERT_TRUE(waitForSilence(*drill));
    const std::size_t problemRead = voiced(recorded());
    drill->type("0\r");
    ASSERT_TRUE(drill->waitUntil([&] { return voiced(recorded()) > problemRead; }));
    ASSERT_TRUE(waitForSilence(*drill));
    drill->type("\x03");
    EXPECT_EQ(drill->waitExit(), 255);
    for (const auto& note : audio_test::splitIntoNotes(recorded(), DiskRate)) {
        const bool tuneTone = std::abs(note.frequencyHz - 40) < 1 ||
                              std::abs(note.frequencyHz - 300) < 6 ||
                              std::abs(note.frequencyHz - 400) < 8;
        EXPECT_FALSE(tuneTone && note.frames > DiskRate / 20)
            << note.frequencyHz << " Hz for " << note.frames << " frames";
    }
}

// Without the voices' data the program says so on its first screen, goes on to its own,
// and says it again on standard error at the end; eSpeak itself says nothing.
TEST_F(SpeakingProgram, MissingSpeechIsToldInBothLanguagesAndThePlayGoesOn) {
    const std::filesystem::path empty = directory_ / "data";
    std::filesystem::create_directories(empty / "espeak-ng-data");
    harness::Options options;
    options.workingDirectory = directory_.path();
    options.args = {"--speak", "--speak-with", "espeak-ng"};
    options.environment = soundLibraryHome.environmentWith(
        {"ESPEAK_DATA_PATH=" + empty.string(), "SDL_AUDIODRIVER=dummy"});
    PtySession drill(test_support::programPath("mathdrill"), options);
    const std::string finnish = "Ei puhetta: ääniä ei löydy (espeak-ng-data).";
    const std::string english = "No speech: no voices found (espeak-ng-data).";
    ASSERT_TRUE(drill.waitForText(finnish));
    EXPECT_TRUE(drill.waitForText(english));
    ASSERT_TRUE(drill.waitForText("anna NIMESI", 10s));
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255);
    EXPECT_EQ(drill.standardError(), "mathdrill: " + finnish + "\nmathdrill: " + english + "\n");
}

// A voice file that makes the speech library crash is found in its trial, before the drill
// starts: the drill plays on without speech, and says why.
TEST_F(SpeakingProgram, ASpeechLibraryThatCrashesLeavesTheDrillPlaying) {
    std::filesystem::path installed;
    for (const char* place :
         {"/usr/lib/x86_64-linux-gnu/espeak-ng-data", "/usr/lib/aarch64-linux-gnu/espeak-ng-data",
          "/usr/share/espeak-ng-data"}) {
        if (std::filesystem::exists(std::filesystem::path(place) / "fi_dict")) installed = place;
    }
    if (installed.empty()) GTEST_SKIP() << "espeak-ng-data with its Finnish voice is not installed";
    // The voices as installed, but the Finnish dictionary's index overwritten.
    const std::filesystem::path data = directory_ / "data/espeak-ng-data";
    std::filesystem::create_directories(data);
    for (const auto& entry : std::filesystem::directory_iterator(installed)) {
        if (entry.path().filename() != "fi_dict") {
            std::filesystem::create_symlink(entry.path(), data / entry.path().filename());
        }
    }
    std::string dictionary = test_support::readFile((installed / "fi_dict").string());
    ASSERT_GT(dictionary.size(), 64u);
    dictionary.replace(0, 64, 64, '\xff');
    directory_.write("data/espeak-ng-data/fi_dict", dictionary);

    harness::Options options;
    options.workingDirectory = directory_.path();
    options.args = {"--speak", "--speak-with", "espeak-ng", "-q"};
    options.environment = soundLibraryHome.environmentWith(
        {"ESPEAK_DATA_PATH=" + (directory_ / "data"), "SDL_AUDIODRIVER=dummy"});
    PtySession drill(test_support::programPath("mathdrill-fi"), options);
    const std::string finnish =
        "Ei puhetta: puhekirjasto kaatui. Ovatko äänet (espeak-ng-data) ehjät?";
    const std::string english =
        "No speech: the speech library crashed. Are the voices (espeak-ng-data) whole?";
    ASSERT_TRUE(drill.waitForText(finnish)) << drill.screenText();
    EXPECT_TRUE(drill.waitForText(english));
    ASSERT_TRUE(drill.waitForText("anna NIMESI", 10s));
    drill.type("Anna\r");
    ASSERT_TRUE(drill.waitForText("=?"));
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255);
    EXPECT_EQ(drill.standardError(),
              "mathdrill-fi: " + finnish + "\nmathdrill-fi: " + english + "\n");
}

// Speaking changes nothing of what the terminal is told: in a Latin-1 locale the echo and the
// program's text still come as Latin-1 bytes, not UTF-8.
TEST_F(SpeakingProgram, KeepsTheTerminalsCharacterSet) {
    harness::Options options;
    options.workingDirectory = directory_.path();
    options.args = {"--speak", "--speak-with", "espeak-ng", "-q"};
    options.environment =
        soundLibraryHome.environmentWith({"LC_ALL=fi_FI.ISO-8859-1", "SDL_AUDIODRIVER=dummy"});
    options.latin1 = true;
    PtySession drill(test_support::programPath("mathdrill-fi"), options);
    ASSERT_TRUE(drill.waitForText("anna NIMESI"));
    drill.type("\xC4ij\xE4\r");  // Äijä, as a Latin-1 keyboard sends it
    ASSERT_TRUE(drill.waitForText("=?"));
    EXPECT_NE(drill.screenText().find("Äijä"), std::string::npos) << drill.screenText();
    EXPECT_NE(drill.rawOutput().find("\xC4ij\xE4"), std::string::npos);
    EXPECT_EQ(drill.rawOutput().find('\xC3'), std::string::npos) << "no UTF-8 of Ä or ä";
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255);
}

}  // namespace
