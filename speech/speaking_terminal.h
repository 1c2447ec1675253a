// A program on the terminal with speech on: eSpeak NG loaded, the narrator over the terminal.
#pragma once

#include <functional>

#include "console/console.h"

namespace speech {

struct SpeechOptions {
    bool quiet = false;  // no tunes; speech stays
    bool pauseOnError = false;  // as console::TerminalOptions
    bool speak = false;         // read aloud what the program writes
    bool plain = false;         // as console::TerminalOptions
};

// console::runOnTerminal, speaking when options.speak. The speech engine is loaded only
// then. Where it or a voice cannot be had, the program says so on the screen at its start,
// in Finnish and English, plays on without speech, and says it again on standard error
// at exit.
int runOnTerminal(const std::function<void(console::Console&)>& program,
                  const SpeechOptions& options);

}  // namespace speech
