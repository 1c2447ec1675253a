// The speaker behind the console's tones: a backend that sounds a square wave, or stays silent.
#pragma once

#include <memory>

namespace console {

class Speaker {
public:
    virtual ~Speaker() = default;
    // Starts (or changes to) a tone of frequencyHz > 0; it sounds until stop.
    virtual void start(int frequencyHz) = 0;
    virtual void stop() = 0;
};

// Makes no sound; the console's waits keep the timing by themselves.
class SilentSpeaker final : public Speaker {
public:
    void start(int) override {}
    void stop() override {}
};

// The speaker the terminal programs use: real audio where the machine has it, silence
// otherwise. Never writes anything to the terminal.
std::unique_ptr<Speaker> makeSystemSpeaker();

}  // namespace console
