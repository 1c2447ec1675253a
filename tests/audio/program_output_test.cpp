// A real program in a pty: whatever the machine's audio, nothing from the audio layer
// reaches the terminal or the program's standard output and error, and every way out of
// the program ends the tone that sounds.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "harness/pty_session.h"
#include "tests/audio/tone_analysis.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/sound_library_home.h"

namespace {

using harness::PtySession;
using namespace std::chrono_literals;

// The sound libraries keep their own files in a scratch folder.
const test_support::SoundLibraryHome soundLibraryHome;

class AudioProgram : public testing::Test {
protected:
    std::unique_ptr<PtySession> startDrill(std::vector<std::string> environment) {
        harness::Options options;
        options.workingDirectory = directory_.path();
        options.environment = soundLibraryHome.environmentWith(std::move(environment));
        return std::make_unique<PtySession>(test_support::programPath("mathdrill"), options);
    }
    std::string diskFile() const { return directory_ / "tones.raw"; }

    test_support::ScratchDirectory directory_;
};

int rowsContaining(const PtySession& session, std::string_view text) {
    int count = 0;
    for (int row = 1; row <= session.rows(); ++row) {
        count += session.rowText(row).find(text) != std::string::npos;
    }
    return count;
}

// Name and level 1.
void startFirstSet(PtySession& drill) {
    ASSERT_TRUE(drill.waitForText("anna NIMESI"));
    drill.type("Anna\r");
    ASSERT_TRUE(drill.waitForText("ja paina \"enter\""));
    drill.type("1\r");
}

// Answers problem number `problem` once it is asked, which sets off the right or the
// wrong tune, and waits until the verdict is on the screen.
void answerProblem(PtySession& drill, int problem) {
    ASSERT_TRUE(drill.waitUntil([&] { return rowsContaining(drill, "=?") == problem; }));
    drill.type("0\r");
    ASSERT_TRUE(drill.waitUntil([&] {
        return rowsContaining(drill, "OIKEIN !!") + rowsContaining(drill, "väärin,") == problem;
    }));
}

std::uintmax_t sizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

void expectNothingFromTheAudioLayer(PtySession& drill) {
    EXPECT_EQ(drill.standardOutput(), "");
    EXPECT_EQ(drill.standardError(), "");
    const std::string terminal = drill.rawOutput();
    for (const char* trace : {"ALSA", "SDL", "CRITICAL", "audio", "pulse"}) {
        EXPECT_EQ(terminal.find(trace), std::string::npos) << trace;
    }
}

struct Machine {
    const char* name;
    const char* driver;  // SDL_AUDIODRIVER, or nullptr for SDL's own choice
};

void PrintTo(const Machine& machine, std::ostream* out) { *out << machine.name; }

class AudioProgramOnMachine : public AudioProgram, public testing::WithParamInterface<Machine> {};

TEST_P(AudioProgramOnMachine, AWholeDrillWritesNothingButTheDialogue) {
    std::vector<std::string> environment;
    if (GetParam().driver != nullptr) {
        environment.push_back(std::string("SDL_AUDIODRIVER=") + GetParam().driver);
        environment.push_back("SDL_DISKAUDIOFILE=" + diskFile());
    }
    auto drill = startDrill(environment);
    ASSERT_NO_FATAL_FAILURE(startFirstSet(*drill));
    for (int problem = 1; problem <= 5; ++problem) {
        ASSERT_NO_FATAL_FAILURE(answerProblem(*drill, problem));
    }
    ASSERT_TRUE(drill->waitForText("yritätkö uudestaan? K/E ?", 15s));
    drill->type("n\r");
    EXPECT_EQ(drill->waitExit(15s), 0);
    expectNothingFromTheAudioLayer(*drill);
    if (std::string_view(GetParam().name) != "disk") return;
    // With a device the drill was heard, down to the farewell tune at its end.
    const auto heard = audio_test::splitIntoNotes(audio_test::readSamples(diskFile()), 48000);
    ASSERT_GE(heard.size(), 6u);
    const int farewell[] = {600, 800, 300, 600, 800, 300};
    for (std::size_t index = 0; index < 6; ++index) {
        EXPECT_NEAR(heard[heard.size() - 6 + index].frequencyHz, farewell[index],
                    farewell[index] * 0.01);
    }
}

// With no sound server or card, SDL's own choice ends at ALSA, which reports the missing
// card on standard error unless told not to.
INSTANTIATE_TEST_SUITE_P(AudioMachines, AudioProgramOnMachine,
                         testing::Values(Machine{"default", nullptr}, Machine{"alsa", "alsa"},
                                         Machine{"unknownDriver", "nosuchdriver"},
                                         Machine{"disk", "disk"}),
                         [](const auto& generated) { return std::string(generated.param.name); });

// On the plain display, here through pipes, the tunes play as on the screen; -q silences them.
TEST_F(AudioProgram, ThePlainDisplayPlaysTheTunesAndQuietSilencesThem) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "-q" : "with sound");
        std::filesystem::remove(diskFile());
        harness::DetachedOptions run;
        run.workingDirectory = directory_.path();
        run.environment = soundLibraryHome.environmentWith(
            {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + diskFile()});
        run.input = "Anna\n1\n0\n0\n0\n0\n0\nn\n";
        run.timeout = 30s;
        std::vector<std::string> args = {"--plain"};
        if (quiet) args.push_back("-q");
        const harness::DetachedRun ended =
            harness::runWithoutTerminal(test_support::programPath("mathdrill"), args, run);
        EXPECT_EQ(ended.exitCode, 0);
        EXPECT_EQ(ended.standardError, "");
        EXPECT_NE(ended.standardOutput.find("HARJOITELLAAN JOSKUS TOISEN KERRAN"),
                  std::string::npos);
        if (quiet) {
            EXPECT_EQ(sizeOf(diskFile()), 0u);
            continue;
        }
        const auto heard = audio_test::splitIntoNotes(audio_test::readSamples(diskFile()), 48000);
        ASSERT_GE(heard.size(), 6u);
        const int farewell[] = {600, 800, 300, 600, 800, 300};
        for (std::size_t index = 0; index < 6; ++index) {
            EXPECT_NEAR(heard[heard.size() - 6 + index].frequencyHz, farewell[index],
                        farewell[index] * 0.01);
        }
    }
}

TEST_F(AudioProgram, EveryWayOutEndsTheToneAtOnce) {
    const struct {
        const char* name;
        std::function<void(PtySession&)> leave;
        int exitCode;
    } exits[] = {
        {"Ctrl-C", [](PtySession& drill) { drill.type("\x03"); }, 255},
        {"SIGTERM", [](PtySession& drill) { drill.signal(SIGTERM); }, 143},
        {"hang-up", [](PtySession& drill) { drill.hangUp(); }, 129},
    };
    for (const auto& way : exits) {
        SCOPED_TRACE(way.name);
        std::filesystem::remove(diskFile());
        auto drill = startDrill({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + diskFile()});
        ASSERT_NO_FATAL_FAILURE(startFirstSet(*drill));
        // The first tune may come before the device is ready, and so stay silent; by the
        // second problem it is ready.
        ASSERT_NO_FATAL_FAILURE(answerProblem(*drill, 1));
        ASSERT_TRUE(drill->waitUntil([&] { return rowsContaining(*drill, "=?") == 2; }));
        const std::uintmax_t before = sizeOf(diskFile());
        ASSERT_NO_FATAL_FAILURE(answerProblem(*drill, 2));
        ASSERT_TRUE(drill->waitUntil([&] { return sizeOf(diskFile()) > before; }));
        way.leave(*drill);
        EXPECT_EQ(drill->waitExit(5s), way.exitCode);
        EXPECT_EQ(drill->standardOutput(), "");
        EXPECT_EQ(drill->standardError(), "");
        // The right tune lasts 800 ms, the wrong one 500 ms; what was rendered of either
        // ended with the program.
        const auto samples = audio_test::readSamples(diskFile());
        ASSERT_GE(samples.size(), before / 2);
        const std::span<const std::int16_t> secondTune(
            samples.begin() + static_cast<std::ptrdiff_t>(before / 2), samples.end());
        std::int64_t toneFrames = 0;
        for (const auto& note : audio_test::splitIntoNotes(secondTune, 48000))
            toneFrames += note.frames;
        EXPECT_GT(toneFrames, 0);
        EXPECT_LT(toneFrames, 48000 * 300 / 1000);
    }
}

// The libraries mapped into the process, one path a line as /proc shows them.
std::string mappedFiles(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str();
}

std::size_t threadCount(pid_t pid) {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator task("/proc/" + std::to_string(pid) + "/task", error),
         end;
         !error && task != end; task.increment(error)) {
        ++count;
    }
    return count;
}

TEST_F(AudioProgram, WhereNothingCanPlayNoSoundLibraryStaysLoaded) {
    // The programs start with a clean environment; what is left is the machine's own.
    if (std::filesystem::exists("/dev/snd") || std::filesystem::exists("/etc/asound.conf") ||
        std::filesystem::exists("/run/user/0/pulse/native")) {
        GTEST_SKIP() << "this machine may have a sound card or server";
    }
    const struct {
        const char* name;
        std::vector<std::string> environment;
    } machines[] = {
        // Nothing to play on: nothing is loaded at all.
        {"no card, no server", {}},
        // A server is named but does not answer: ALSA and then SDL are tried, and let go.
        {"a server that does not answer", {"PULSE_SERVER=unix:/nonexistent/pulse/native"}},
    };
    for (const auto& machine : machines) {
        SCOPED_TRACE(machine.name);
        auto drill = startDrill(machine.environment);
        ASSERT_TRUE(drill->waitForText("anna NIMESI"));
        // The speaker's thread ends once it knows that nothing can play.
        ASSERT_TRUE(drill->waitUntil([&] { return threadCount(drill->pid()) == 1; }, 15s));
        const std::string mapped = mappedFiles(drill->pid());
        for (const char* library : {"libasound", "libSDL2", "libpulse"}) {
            EXPECT_EQ(mapped.find(library), std::string::npos) << library;
        }
        drill->type("\x03");
        EXPECT_EQ(drill->waitExit(5s), 255);
        expectNothingFromTheAudioLayer(*drill);
    }
}

}  // namespace
