// The speech engine, the speaking thread and the narrator, set up for a run on the terminal.
#include "speech/speaking_terminal.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>

#include "text/cp437.h"
#include "speech/espeak_engine.h"
#include "speech/espeak_synthesizer.h"
#include "speech/speaking_host.h"

using namespace text::cp437::literals;

namespace speech {

namespace {

// Each fits one line of the screen.
constexpr std::array<std::string_view, 2> NoSpeech{
    "Ei puhetta: puhekirjasto tai ääni puuttuu (libespeak-ng1, espeak-ng-data)."_cp,
    "No speech: speech library or voice missing (libespeak-ng1, espeak-ng-data)."_cp,
};

// Long enough for a parent to read the lines before the program's first screen.
constexpr int NoSpeechShownMs = 3000;

// The synthesizer is made before the narrator and goes after it: its thread must stop
// before the speaker does, and the terminal host, whose speaker it is, outlives this layer.
struct SynthesizerHolder {
    explicit SynthesizerHolder(std::unique_ptr<Synthesizer> made) : synthesizer(std::move(made)) {}
    std::unique_ptr<Synthesizer> synthesizer;
};

class SpeakingTerminal final : private SynthesizerHolder, public SpeakingHost {
public:
    SpeakingTerminal(console::Host& terminal, std::unique_ptr<Synthesizer> made)
        : SynthesizerHolder(std::move(made)), SpeakingHost(terminal, *synthesizer) {}
};

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

int runOnTerminal(const std::function<void(console::Console&)>& program,
                  const SpeechOptions& options) {
    if (!options.speak) {
        return console::runOnTerminal(
            program, {.quiet = options.quiet,
                      .pauseOnError = options.pauseOnError,
                      .plain = options.plain});
    }
    EspeakEngine* engine = EspeakEngine::load();
    const bool complete = engine != nullptr && engine->hasVoice(Language::Finnish) &&
                          engine->hasVoice(Language::English);
    console::TerminalOptions terminal{
        .quiet = options.quiet, .pauseOnError = options.pauseOnError, .plain = options.plain};
    if (engine != nullptr) {
        terminal.layer = [engine](console::Host& host, console::Speaker& speaker) {
            return std::unique_ptr<console::Host>(std::make_unique<SpeakingTerminal>(
                host, std::make_unique<EspeakSynthesizer>(*engine, speaker)));
        };
    }
    int code = 0;
    if (complete) {
        code = console::runOnTerminal(program, terminal);
    } else {
        code = console::runOnTerminal(
            [&program](console::Console& console) {
                for (const std::string_view line : NoSpeech) console.writeLine(line);
                console.delayMs(NoSpeechShownMs);
                program(console);
            },
            terminal);
    }
    if (!complete && code != console::ExitNoTerminal) {
        std::string message;
        for (const std::string_view line : NoSpeech) {
            message += program_invocation_short_name;
            message += ": ";
            message += text::cp437::toUtf8(line);
            message += '\n';
        }
        writeAll(STDERR_FILENO, message);
    }
    return code;
}

}  // namespace speech
