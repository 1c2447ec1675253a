// The system speaker: silent for now; the console's waits keep the timing.
#include "console/speaker.h"

namespace console {

std::unique_ptr<Speaker> makeSystemSpeaker() { return std::make_unique<SilentSpeaker>(); }

}  // namespace console
