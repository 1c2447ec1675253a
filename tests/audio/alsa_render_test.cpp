// The ALSA speaker, playing to ALSA's file device: each tune in a stream of its own that
// closes after it, every note as many frames long as written, the first one included; a
// device that cannot play lets the library go; the look for a card or a server.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "console/audio/alsa_speaker.h"
#include "console/audio/sound_presence.h"
#include "tests/audio/speaker_driving.h"
#include "tests/audio/tone_analysis.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/sound_library_home.h"

namespace {

using console::audio::AlsaSpeaker;
using console::audio::AlsaSpeakerOptions;
using console::audio::RenderedChange;
using namespace audio_test;
using namespace std::chrono_literals;

// The sound libraries keep their own files in a scratch folder.
const test_support::SoundLibraryHome soundLibraryHome;

constexpr int SampleRate = 48000;

AlsaSpeakerOptions playingTo(const std::string& file) {
    AlsaSpeakerOptions options;
    options.device = "file:'" + file + "',raw";
    options.outlets = console::audio::SoundOutlets{true, true, true};
    options.closeAfterSilence = 200ms;
    // Room for a loaded machine to hold the writer up without any change coming late.
    options.bufferTime = 200ms;
    return options;
}

// Frames between two changes as their requests were apart on the clock, to the frame.
std::int64_t framesApart(const RenderedChange& first, const RenderedChange& second) {
    return (second.requestedAtNs - first.requestedAtNs) * SampleRate / 1'000'000'000;
}

class AlsaFileRender : public testing::TestWithParam<console::NamedTune> {
protected:
    test_support::ScratchDirectory directory_;
};

TEST_P(AlsaFileRender, EachTuneInAStreamOfItsOwnWithEveryNoteItsLength) {
    const console::NamedTune& tune = GetParam();
    const std::string file = directory_ / "tones.raw";
    AlsaSpeaker speaker(playingTo(file));
    ASSERT_TRUE(eventually([&] { return speaker.backend() != AlsaSpeaker::Backend::StartingUp; }));
    ASSERT_EQ(speaker.backend(), AlsaSpeaker::Backend::Audio);
    ASSERT_EQ(speaker.sampleRate(), SampleRate);
    // Between tunes no stream is open, and only ALSA's own library is held.
    EXPECT_FALSE(speaker.streamOpen());
    EXPECT_TRUE(speaker.libraryLoaded());

    playTune(speaker, tune.notes);
    ASSERT_TRUE(eventually([&] { return !speaker.streamOpen(); }));
    const std::vector<RenderedChange> changes = speaker.renderedChanges();
    ASSERT_EQ(changes.size(), tune.notes.size() + 1);
    // Placed by the times they were asked for, the notes keep their lengths to the frame
    // however late the stream opened, the first one too; a note is never shorter than written.
    for (std::size_t index = 0; index < tune.notes.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "note " << index);
        EXPECT_EQ(changes[index].frequencyHz, tune.notes[index].frequencyHz);
        const std::int64_t frames = changes[index + 1].frame - changes[index].frame;
        EXPECT_NEAR(static_cast<double>(frames),
                    static_cast<double>(framesApart(changes[index], changes[index + 1])), 1);
        EXPECT_GE(frames, std::int64_t{tune.notes[index].durationMs} * SampleRate / 1000 - 1);
    }
    EXPECT_EQ(changes.back().frequencyHz, 0);

    // What reached the device is the tune, note for note.
    const auto heard = splitIntoNotes(readSamples(file), SampleRate);
    ASSERT_EQ(heard.size(), tune.notes.size());
    for (std::size_t index = 0; index < heard.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "heard note " << index);
        const double wanted = tune.notes[index].frequencyHz;
        EXPECT_NEAR(heard[index].frequencyHz, wanted, wanted * 0.01);
        EXPECT_NEAR(static_cast<double>(heard[index].frames),
                    static_cast<double>(changes[index + 1].frame - changes[index].frame),
                    SampleRate / (2 * 40.0));
    }
}

INSTANTIATE_TEST_SUITE_P(AudioProgramTunes, AlsaFileRender, testing::ValuesIn(programTunes()),
                         [](const auto& generated) { return std::string(generated.param.name); });

TEST(AlsaSpeakerClip, AClipSoundsAfterATuneOnTheSameClock) {
    test_support::ScratchDirectory directory;
    const std::string file = directory / "clip.raw";
    AlsaSpeaker speaker(playingTo(file));
    ASSERT_TRUE(eventually([&] { return speaker.backend() == AlsaSpeaker::Backend::Audio; }));
    // 100 ms of a ramp at 24 kHz, right after a 100 ms tone.
    auto samples = std::make_shared<std::vector<std::int16_t>>(2400);
    for (std::size_t index = 0; index < samples->size(); ++index) {
        (*samples)[index] = static_cast<std::int16_t>(1000 + index);
    }
    const std::int64_t started = monotonicNs();
    speaker.start(500);
    sleepUntilNs(started + 100'000'000);
    speaker.startSamples({samples, 24000});
    sleepUntilNs(started + 250'000'000);
    speaker.stop();
    ASSERT_TRUE(eventually([&] { return !speaker.streamOpen(); }));
    const auto changes = speaker.renderedChanges();
    // The tone, the clip, its end, and the stop, which comes after it and changes nothing.
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[1].frequencyHz, console::audio::ClipFrequency);
    EXPECT_NEAR(static_cast<double>(changes[1].frame - changes[0].frame),
                static_cast<double>(framesApart(changes[0], changes[1])), 1);
    EXPECT_EQ(changes[2].frequencyHz, 0);
    EXPECT_EQ(changes[2].frame - changes[1].frame, 4800);
    // At twice the clip's rate each sample comes twice, halfway between at the odd ones.
    const auto written = readSamples(file);
    const auto clipStart =
        static_cast<std::size_t>(changes[1].frame - changes[0].frame) +
        static_cast<std::size_t>(splitIntoNotes(written, SampleRate)[0].firstFrame);
    ASSERT_GT(written.size(), clipStart + 4);
    EXPECT_EQ(written[clipStart], 1000);
    EXPECT_EQ(written[clipStart + 2], 1001);
}

// A recording stand-in for SDL.
class RecordingSpeaker : public console::Speaker {
public:
    explicit RecordingSpeaker(std::vector<int>& tones) : tones_(tones) {}
    void start(int frequencyHz) override { tones_.push_back(frequencyHz); }
    void stop() override { tones_.push_back(0); }

private:
    std::vector<int>& tones_;
};

TEST(AlsaSpeakerFailure, ADeviceThatCannotPlayLetsTheLibraryGo) {
    struct Case {
        const char* name;
        bool withFallback;
        AlsaSpeaker::Backend ends;
    };
    for (const Case& failure : {Case{"alone", false, AlsaSpeaker::Backend::Silent},
                                Case{"with SDL behind it", true, AlsaSpeaker::Backend::Fallback}}) {
        SCOPED_TRACE(failure.name);
        std::vector<int> tones;
        AlsaSpeakerOptions options;
        options.device = "nosuchdevice";
        options.outlets = console::audio::SoundOutlets{true, true, true};
        if (failure.withFallback) {
            options.fallback = [&] { return std::make_unique<RecordingSpeaker>(tones); };
        }
        AlsaSpeaker speaker(std::move(options));
        ASSERT_TRUE(eventually([&] { return speaker.backend() == failure.ends; }));
        EXPECT_FALSE(speaker.libraryLoaded());
        speaker.start(440);
        speaker.stop();
        const std::vector<int> handedOn =
            failure.withFallback ? std::vector<int>{440, 0} : std::vector<int>{};
        EXPECT_EQ(tones, handedOn);
    }
}

// The places the look for outlets goes to, all in directory and all empty.
console::audio::SoundPlaces placesIn(const test_support::ScratchDirectory& directory) {
    std::filesystem::create_directories(directory / "run/pulse");
    std::filesystem::create_directories(directory / "snd");
    std::filesystem::create_directories(directory / "home");
    console::audio::SoundPlaces places;
    places.soundDevices = directory / "snd";
    places.runtimeDirectory = directory / "run";
    places.home = directory / "home";
    places.configHome = directory / "home/.config";
    places.systemAlsaConfig = directory / "asound.conf";
    places.systemPulseDirectory = directory / "system-pulse";
    return places;
}

// Where the look found nothing the speaker is silent as soon as it is made, and no thread of
// its own ever ran; where it found a card, its thread tries it.
TEST(AlsaSpeakerStart, AThreadIsStartedOnlyWhereAnOutletIsFound) {
    for (const bool card : {false, true}) {
        SCOPED_TRACE(card ? "a playback device" : "nothing");
        test_support::ScratchDirectory directory;
        const console::audio::SoundPlaces places = placesIn(directory);
        if (card) directory.write("snd/pcmC0D0p", "");
        AlsaSpeakerOptions options;
        options.outlets = console::audio::findSoundOutlets(places);
        std::atomic<bool> threadRan{false};
        options.device = "nosuchdevice";
        options.beforeStartUp = [&] { threadRan = true; };
        {
            AlsaSpeaker speaker(std::move(options));
            if (!card) {
                EXPECT_EQ(speaker.backend(), AlsaSpeaker::Backend::Silent);
            }
            ASSERT_TRUE(
                eventually([&] { return speaker.backend() == AlsaSpeaker::Backend::Silent; }));
            speaker.start(440);
            speaker.stop();
            EXPECT_TRUE(speaker.renderedChanges().empty());
        }
        EXPECT_EQ(threadRan.load(), card);
    }
}

TEST(AlsaSpeakerStart, NothingIsLoadedWhereNoOutletIsFound) {
    // On a machine with a card or a server this says nothing; the table below does.
    if (console::audio::findSoundOutlets(console::audio::SoundPlaces::fromSystem()).any()) {
        GTEST_SKIP() << "this machine has a sound outlet";
    }
    bool loadedAtAnyTime = false;
    AlsaSpeaker speaker;
    ASSERT_TRUE(eventually([&] {
        loadedAtAnyTime = loadedAtAnyTime || speaker.libraryLoaded();
        return speaker.backend() == AlsaSpeaker::Backend::Silent;
    }));
    EXPECT_FALSE(loadedAtAnyTime);
}

// A socket at path; listening unless it is one left behind by a server that has gone.
class Socket {
public:
    Socket(const std::string& path, bool listening) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, std::min(path.size(), sizeof address.sun_path - 1));
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        if (listening) {
            EXPECT_EQ(::listen(fd_, 4), 0);
        }
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

private:
    int fd_;
};

TEST(SoundOutlets, FoundFromFilesAndTheEnvironment) {
    struct Case {
        const char* name;
        std::function<void(const test_support::ScratchDirectory&, console::audio::SoundPlaces&,
                           std::optional<Socket>&)>
            arrange;
        bool card, server, alsaConfig;
    };
    const Case cases[] = {
        {"nothing", [](auto&, auto&, auto&) {}, false, false, false},
        {"a playback device", [](auto& d, auto&, auto&) { d.write("snd/pcmC0D0p", ""); }, true,
         false, false},
        {"a capture device only", [](auto& d, auto&, auto&) { d.write("snd/pcmC0D0c", ""); }, false,
         false, false},
        {"PulseAudio listening",
         [](auto& d, auto&, auto& s) { s.emplace(d / "run/pulse/native", true); }, false, true,
         false},
        {"PulseAudio gone, its socket left",
         [](auto& d, auto&, auto& s) { s.emplace(d / "run/pulse/native", false); }, false, false,
         false},
        {"PipeWire listening",
         [](auto& d, auto&, auto& s) { s.emplace(d / "run/pipewire-0", true); }, false, true,
         false},
        {"a file where the socket goes",
         [](auto& d, auto&, auto&) { d.write("run/pulse/native", ""); }, false, false, false},
        {"a server named by its socket",
         [](auto& d, auto& p, auto& s) {
             s.emplace(d / "elsewhere", true);
             p.pulseServer = "unix:" + (d / "elsewhere");
         },
         false, true, false},
        {"a server named that does not answer",
         [](auto& d, auto& p, auto&) { p.pulseServer = "unix:" + (d / "elsewhere"); }, false, false,
         false},
        {"a server named by its host", [](auto&, auto& p, auto&) { p.pulseServer = "tcp:teacher"; },
         false, true, false},
        {"the user's ALSA configuration",
         [](auto& d, auto&, auto&) { d.write("home/.asoundrc", ""); }, false, false, true},
        {"the machine's ALSA configuration",
         [](auto& d, auto&, auto&) { d.write("asound.conf", ""); }, false, false, true},
    };
    for (const Case& outlet : cases) {
        SCOPED_TRACE(outlet.name);
        test_support::ScratchDirectory directory;
        console::audio::SoundPlaces places = placesIn(directory);
        std::optional<Socket> socket;
        outlet.arrange(directory, places, socket);
        const auto found = console::audio::findSoundOutlets(places);
        EXPECT_EQ(found.card, outlet.card);
        EXPECT_EQ(found.server, outlet.server);
        EXPECT_EQ(found.alsaConfig, outlet.alsaConfig);
    }
}

}  // namespace
