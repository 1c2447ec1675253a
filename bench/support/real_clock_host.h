// A host for benchmarks that shows nothing and seeds the random generator from the real clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/host.h"

namespace bench {

class RealClockHost : public console::Host {
public:
    void writeTerminal(std::string_view) override {}
    console::InputEvent readTerminal(std::string&, int) override {
        return console::InputEvent::Stop;
    }
    console::TerminalSize terminalSize() override { return {}; }
    console::StopRequest pendingStop() override { return console::StopRequest::None; }
    void startTone(int) override {}
    void stopTone() override {}
    void sleepMs(int) override {}
    std::uint64_t timeOfDayNanoseconds() override { return console::timeOfDayNanoseconds(); }
};

}  // namespace bench
