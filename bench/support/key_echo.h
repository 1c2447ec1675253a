// A typed key's echo in a real program in a pty: how soon it comes back and how many bytes.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "bench/support/proc_figures.h"
#include "harness/pty_session.h"

namespace bench {

struct KeyMeasure {
    std::vector<double> latencyMs;
    std::vector<double> bytes;
};

// Types key at the prompt: the time until the first byte of the echo arrives, and every
// byte sent until the cursor stands at (x, y) again.
inline void typeAndMeasure(harness::PtySession& session, std::string_view key, int x, int y,
                           KeyMeasure& measure) {
    using namespace std::chrono_literals;
    const std::size_t before = session.rawOutput().size();
    const auto typed = std::chrono::steady_clock::now();
    session.type(key);
    if (!session.waitUntil([&] { return session.rawOutput().size() > before; }, 5s)) {
        throw std::runtime_error("no echo of a typed key");
    }
    measure.latencyMs.push_back(milliseconds(std::chrono::steady_clock::now() - typed));
    if (!session.waitForCursor(x, y, 5s))
        throw std::runtime_error("the echo leaves the cursor elsewhere");
    // Anything that comes after the cursor has arrived would show in the next key's bytes.
    measure.bytes.push_back(static_cast<double>(session.rawOutput().size() - before));
}

}  // namespace bench
