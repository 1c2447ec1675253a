// The speaker the terminal programs use: ALSA's own library where the machine has it, SDL2
// where it has not, silence where neither can play.
#include <cstdlib>
#include <exception>

#include "console/audio/alsa_speaker.h"
#include "console/audio/sdl_speaker.h"
#include "console/audio/sound_presence.h"
#include "console/speaker.h"

namespace console {

std::unique_ptr<Speaker> makeSystemSpeaker() {
    // Only a thread that cannot be started lands in the catches; the programs then play in
    // silence.
    try {
        // A driver named for SDL is a choice of SDL (its file driver, say).
        if (const char* driver = std::getenv("SDL_AUDIODRIVER");
            driver != nullptr && *driver != '\0') {
            return std::make_unique<audio::SdlSpeaker>();
        }
        // No card and no server: nothing of a speaker need stay on the idle program's heap.
        const audio::SoundOutlets outlets =
            audio::findSoundOutlets(audio::SoundPlaces::fromSystem());
        if (!outlets.any()) return std::make_unique<SilentSpeaker>();
        audio::AlsaSpeakerOptions options;
        options.outlets = outlets;
        options.fallback = []() -> std::unique_ptr<Speaker> {
            try {
                return std::make_unique<audio::SdlSpeaker>();
            } catch (const std::exception&) {
                return nullptr;
            }
        };
        return std::make_unique<audio::AlsaSpeaker>(std::move(options));
    } catch (const std::exception&) {
        return std::make_unique<SilentSpeaker>();
    }
}

}  // namespace console
