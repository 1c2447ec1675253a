// Sounds one short tone through the system speaker, for tests of what reaches standard
// output and standard error. Exit code: 0 with audio, 10 silent, 20 still starting up.
// With the argument "exit" it leaves by std::exit while the tone sounds.
#include <cstdlib>
#include <functional>
#include <string_view>

#include "console/audio/alsa_speaker.h"
#include "console/audio/sdl_speaker.h"
#include "tests/audio/speaker_driving.h"

namespace {

enum class State { Audio, Silent, StartingUp };

// The system speaker's state, whichever backend it is.
std::function<State()> stateOf(const console::Speaker& speaker) {
    using console::audio::AlsaSpeaker;
    using console::audio::SdlSpeaker;
    if (const auto* sdl = dynamic_cast<const SdlSpeaker*>(&speaker)) {
        return [sdl] {
            switch (sdl->backend()) {
                case SdlSpeaker::Backend::Audio:
                    return State::Audio;
                case SdlSpeaker::Backend::Silent:
                    return State::Silent;
                case SdlSpeaker::Backend::StartingUp:
                    break;
            }
            return State::StartingUp;
        };
    }
    if (const auto* alsa = dynamic_cast<const AlsaSpeaker*>(&speaker)) {
        return [alsa] {
            switch (alsa->backend()) {
                case AlsaSpeaker::Backend::Audio:
                case AlsaSpeaker::Backend::Fallback:
                    return State::Audio;
                case AlsaSpeaker::Backend::Silent:
                    return State::Silent;
                case AlsaSpeaker::Backend::StartingUp:
                    break;
            }
            return State::StartingUp;
        };
    }
    // Where the machine has no card and no server.
    if (dynamic_cast<const console::SilentSpeaker*>(&speaker) != nullptr) {
        return [] { return State::Silent; };
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const bool exitMidTone = argc > 1 && std::string_view(argv[1]) == "exit";
    auto speaker = console::makeSystemSpeaker();
    const auto state = stateOf(*speaker);
    if (!state) return 30;
    // Whatever SDL and the sound libraries print, they print while starting up.
    audio_test::eventually([&] { return state() != State::StartingUp; });
    const State reached = state();
    speaker->start(440);
    audio_test::sleepUntilNs(audio_test::monotonicNs() + 50'000'000);
    if (exitMidTone) std::exit(0);
    speaker->stop();
    speaker.reset();
    switch (reached) {
        case State::Audio:
            return 0;
        case State::Silent:
            return 10;
        case State::StartingUp:
            return 20;
    }
    return 40;
}
