// The speaker the terminal programs use: SDL2's audio where the machine has it.
#include <exception>

#include "console/audio/sdl_speaker.h"
#include "console/speaker.h"

namespace console {

std::unique_ptr<Speaker> makeSystemSpeaker() {
    // Only a thread that cannot be started lands here; the programs then play in silence.
    try {
        return std::make_unique<audio::SdlSpeaker>();
    } catch (const std::exception&) {
        return std::make_unique<SilentSpeaker>();
    }
}

}  // namespace console
