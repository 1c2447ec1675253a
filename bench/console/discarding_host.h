// A host for benchmarks: output is counted and thrown away, and every read brings the next
// piece of a keystroke script that starts over when it runs out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/host.h"

namespace bench {

class DiscardingHost final : public console::Host {
public:
    // keys: the bytes one round of typing sends; bytesPerRead: how many of them one read
    // delivers (1 is a person typing, keys.size() is a paste or typing ahead).
    explicit DiscardingHost(std::string keys = {}, std::size_t bytesPerRead = 1)
        : keys_(std::move(keys)), bytesPerRead_(std::max<std::size_t>(1, bytesPerRead)) {}

    std::uint64_t bytesWritten() const { return bytesWritten_; }

    void writeTerminal(std::string_view bytes) override { bytesWritten_ += bytes.size(); }
    console::InputEvent readTerminal(std::string& bytes, int) override {
        // An empty script would leave the console waiting for ever; the program ends instead.
        if (keys_.empty()) return console::InputEvent::Stop;
        if (position_ == keys_.size()) position_ = 0;
        const std::size_t count = std::min(bytesPerRead_, keys_.size() - position_);
        bytes.append(keys_, position_, count);
        position_ += count;
        return console::InputEvent::Bytes;
    }
    console::TerminalSize terminalSize() override { return {}; }
    console::StopRequest pendingStop() override { return console::StopRequest::None; }
    void startTone(int) override {}
    void stopTone() override {}
    void sleepMs(int) override {}
    std::uint64_t timeOfDayNanoseconds() override { return ++clock_; }

private:
    std::string keys_;
    std::size_t bytesPerRead_;
    std::size_t position_ = 0;
    std::uint64_t bytesWritten_ = 0;
    std::uint64_t clock_ = 0;
};

}  // namespace bench
