// Sounds one short tone through the system speaker, for tests of what reaches standard
// output and standard error. Exit code: 0 with audio, 10 silent, 20 still starting up.
// With the argument "exit" it leaves by std::exit while the tone sounds.
#include <cstdlib>
#include <string_view>

#include "console/audio/sdl_speaker.h"
#include "tests/audio/speaker_driving.h"

int main(int argc, char** argv) {
    using console::audio::SdlSpeaker;
    const bool exitMidTone = argc > 1 && std::string_view(argv[1]) == "exit";
    auto speaker = console::makeSystemSpeaker();
    auto* sdl = dynamic_cast<SdlSpeaker*>(speaker.get());
    if (sdl == nullptr) return 30;
    // Whatever SDL and the sound libraries print, they print while starting up.
    audio_test::eventually([&] { return sdl->backend() != SdlSpeaker::Backend::StartingUp; });
    const SdlSpeaker::Backend backend = sdl->backend();
    speaker->start(440);
    audio_test::sleepUntilNs(audio_test::monotonicNs() + 50'000'000);
    if (exitMidTone) std::exit(0);
    speaker->stop();
    speaker.reset();
    switch (backend) {
        case SdlSpeaker::Backend::Audio:
            return 0;
        case SdlSpeaker::Backend::Silent:
            return 10;
        case SdlSpeaker::Backend::StartingUp:
            return 20;
    }
    return 40;
}
