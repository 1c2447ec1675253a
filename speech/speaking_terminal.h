// A program on the terminal with speech on: speech-dispatcher or eSpeak NG, and the narrator
// over the terminal.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "tty/error_output.h"

namespace speech {

// What speaks: speech-dispatcher where one is running (the screen reader's own), else
// eSpeak NG; or the one chosen.
enum class SpeechEngine { Automatic, SpeechDispatcher, EspeakNg };

// The engine named on the command line ("speech-dispatcher", "espeak-ng"); nullopt for any
// other name.
std::optional<SpeechEngine> speechEngineNamed(std::string_view name);
// Words a minute as given on the command line: a whole number from 80 to 450; nullopt
// otherwise.
std::optional<int> wordsPerMinuteGiven(std::string_view text);

// Speech's own settings; the rest of a run's are console::TerminalOptions.
struct SpeechOptions {
    bool speak = false;  // read aloud what the program writes
    SpeechEngine engine = SpeechEngine::Automatic;
    // Unset: speech-dispatcher's rate as its user set it, eSpeak NG's 150 words a minute.
    std::optional<int> wordsPerMinute;
};

// The values of --speak-with and --speak-rate, when given, into options; false, with
// "<program>: ..." said on err, for one that is not understood.
bool readSpeechChoice(std::string_view program, const std::optional<std::string>& engine,
                      const std::optional<std::string>& wordsPerMinute, SpeechOptions& options,
                      const tty::ErrorOutput& err);

// console::runOnTerminal with terminal, speaking when options.speak: the speech engine is
// loaded only then, and its narrator takes the place of terminal.listener. With
// terminal.quiet the tunes are silent; speech stays. eSpeak NG is first tried in a child
// process, so that a library that crashes on its voices ends only that. Where no engine, no
// sound or a voice can be had, the program says so at its start, in Finnish and English, on
// the screen and aloud where it can, plays on without that speech, and says it again on
// standard error at exit.
int runOnTerminal(const std::function<void(console::Console&)>& program,
                  console::TerminalOptions terminal, const SpeechOptions& options);

}  // namespace speech
