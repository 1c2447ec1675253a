// The speech engine, the speaking thread and the narrator, set up for a run on the terminal.
#include "speech/speaking_terminal.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console/sound_backend.h"
#include "speech/espeak_engine.h"
#include "speech/espeak_synthesizer.h"
#include "speech/narrator.h"
#include "speech/speech_dispatcher.h"
#include "text/cp437.h"
#include "tty/tty.h"

using namespace text::cp437::literals;

namespace speech {

namespace {

// What keeps speech, or a voice, away; each line fits one line of the screen.
struct Notice {
    std::string_view finnish;
    std::string_view english;
};

constexpr Notice NoLibrary{
    "Ei puhetta: puhekirjasto puuttuu (libespeak-ng1)."_cp,
    "No speech: the speech library is missing (libespeak-ng1)."_cp,
};
constexpr Notice NoVoices{
    "Ei puhetta: ääniä ei löydy (espeak-ng-data)."_cp,
    "No speech: no voices found (espeak-ng-data)."_cp,
};
constexpr Notice LibraryFailed{
    "Ei puhetta: puhekirjasto kaatui. Ovatko äänet (espeak-ng-data) ehjät?"_cp,
    "No speech: the speech library crashed. Are the voices (espeak-ng-data) whole?"_cp,
};
constexpr Notice NoSound{
    "Ei puhetta: koneessa ei ole äänikorttia eikä äänipalvelinta."_cp,
    "No speech: this computer has no sound card and no sound server."_cp,
};
constexpr Notice NoFinnishVoice{
    "Suomen kielen ääni puuttuu: suomea ei lueta ääneen."_cp,
    "The Finnish voice is missing: Finnish is not read aloud."_cp,
};
constexpr Notice NoEnglishVoice{
    "Englannin kielen ääni puuttuu: englantia ei lueta ääneen."_cp,
    "The English voice is missing: English is not read aloud."_cp,
};
constexpr Notice NoDispatcher{
    "speech-dispatcher ei vastaa: puhe tulee eSpeak NG:ltä."_cp,
    "speech-dispatcher does not answer: eSpeak NG speaks instead."_cp,
};

// Long enough for a parent to read the lines before the program's first screen.
constexpr int NoticeShownMs = 3000;

// The synthesizer is made before the narrator and goes after it: its thread must stop
// before the speaker does, and the terminal host, whose speaker it is, outlives the narrator.
struct SynthesizerHolder {
    explicit SynthesizerHolder(std::unique_ptr<Synthesizer> made) : synthesizer(std::move(made)) {}
    std::unique_ptr<Synthesizer> synthesizer;
};

class SpeakingTerminal final : private SynthesizerHolder, public Narrator {
public:
    explicit SpeakingTerminal(std::unique_ptr<Synthesizer> made)
        : SynthesizerHolder(std::move(made)), Narrator(*synthesizer) {}
    bool speaking() { return synthesizer->speaking(); }
};

// The farewell is heard: a program that ends by itself waits until all of its last screen
// has been said, or a key is pressed, before the terminal is handed back.
constexpr auto FarewellLimit = std::chrono::seconds(60);
constexpr int FarewellKeyLookMs = 50;

void waitForLastWords(console::Console& console, SpeakingTerminal& speech) {
    const auto giveUp = std::chrono::steady_clock::now() + FarewellLimit;
    // The program's last text is told first, so that it is being said.
    if (console.keyTyped(0)) return;
    while (speech.speaking() && std::chrono::steady_clock::now() < giveUp) {
        if (console.keyTyped(FarewellKeyLookMs)) return;
    }
}

// What a trial of eSpeak NG in a child process found.
struct EspeakTrial {
    bool library = false;  // libespeak-ng could be opened
    bool loaded = false;   // and set up with its data
    bool finnish = false;  // each voice said a word
    bool english = false;
    bool failed = false;  // the child crashed, or hung
};

// The child's exit code: TrialDone with a bit for each thing found. Any other code is a
// failure (a sanitizer's, say, that caught the crash).
enum TrialBits { LibraryBit = 1, LoadedBit = 2, FinnishBit = 4, EnglishBit = 8, TrialDone = 64 };

// Long enough for eSpeak to load its voices on a slow machine.
constexpr auto TrialLimit = std::chrono::seconds(10);

[[noreturn]] void runTrial() {
    // eSpeak may print its complaints; the terminal is not the child's to write on.
    if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    int bits = TrialDone;
    if (void* library = ::dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL)) {
        bits |= LibraryBit;
        ::dlclose(library);
    }
    if (EspeakEngine* engine = EspeakEngine::load()) {
        bits |= LoadedBit;
        const auto any = [](std::span<const std::int16_t>) { return true; };
        if (engine->hasVoice(Language::Finnish) &&
            engine->synthesize(Language::Finnish, "yksi", any)) {
            bits |= FinnishBit;
        }
        if (engine->hasVoice(Language::English) &&
            engine->synthesize(Language::English, "one", any)) {
            bits |= EnglishBit;
        }
    }
    ::_exit(bits);
}

EspeakTrial tryEspeak() {
    const pid_t child = ::fork();
    if (child == 0) runTrial();
    EspeakTrial trial;
    if (child < 0) {
        // No child to try it in: it is tried here, unguarded.
        trial.library = trial.loaded = EspeakEngine::load() != nullptr;
        trial.finnish = trial.loaded && EspeakEngine::load()->hasVoice(Language::Finnish);
        trial.english = trial.loaded && EspeakEngine::load()->hasVoice(Language::English);
        return trial;
    }
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + TrialLimit;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        trial.failed = true;
        return trial;
    }
    const int bits = ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    if ((bits & ~(LibraryBit | LoadedBit | FinnishBit | EnglishBit)) != TrialDone) {
        trial.failed = true;
        return trial;
    }
    trial.library = (bits & LibraryBit) != 0;
    trial.loaded = (bits & LoadedBit) != 0;
    trial.finnish = (bits & FinnishBit) != 0;
    trial.english = (bits & EnglishBit) != 0;
    return trial;
}

// Whether eSpeak's clips can be heard: the speaker plays where the machine has a sound card
// or server, or where SDL is given a driver of its own.
bool soundCanBeHeard() {
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver != nullptr && *driver != '\0') {
        return true;
    }
    return console::machineMayPlaySound();
}

// The engine a run speaks with, and what it must say about what it lacks.
struct SpeechSetUp {
    std::unique_ptr<SpeechDispatcher> dispatcher;
    EspeakEngine* engine = nullptr;
    std::vector<Notice> notices;
};

void noticeMissingVoices(SpeechSetUp& setUp, bool finnish, bool english) {
    if (!finnish && !english) {
        setUp.notices.push_back(NoVoices);
    } else if (!finnish) {
        setUp.notices.push_back(NoFinnishVoice);
    } else if (!english) {
        setUp.notices.push_back(NoEnglishVoice);
    }
}

SpeechSetUp setUpSpeech(const SpeechOptions& options) {
    SpeechSetUp setUp;
    if (options.engine != SpeechEngine::EspeakNg) {
        setUp.dispatcher = SpeechDispatcher::connect(
            {.startServer = options.engine == SpeechEngine::SpeechDispatcher,
             .wordsPerMinute = options.wordsPerMinute});
        if (setUp.dispatcher) {
            noticeMissingVoices(setUp, setUp.dispatcher->hasVoice(Language::Finnish),
                                setUp.dispatcher->hasVoice(Language::English));
            return setUp;
        }
        if (options.engine == SpeechEngine::SpeechDispatcher) setUp.notices.push_back(NoDispatcher);
    }
    const EspeakTrial trial = tryEspeak();
    if (trial.failed) {
        setUp.notices.push_back(LibraryFailed);
    } else if (!trial.library) {
        setUp.notices.push_back(NoLibrary);
    } else if (!trial.loaded) {
        setUp.notices.push_back(NoVoices);
    } else if (!soundCanBeHeard()) {
        setUp.notices.push_back(NoSound);
    } else {
        noticeMissingVoices(setUp, trial.finnish, trial.english);
        if (trial.finnish || trial.english) setUp.engine = EspeakEngine::load();
        if (setUp.engine != nullptr && options.wordsPerMinute) {
            setUp.engine->setWordsPerMinute(*options.wordsPerMinute);
        }
    }
    return setUp;
}

}  // namespace

std::optional<SpeechEngine> speechEngineNamed(std::string_view name) {
    if (name == "speech-dispatcher") return SpeechEngine::SpeechDispatcher;
    if (name == "espeak-ng") return SpeechEngine::EspeakNg;
    return std::nullopt;
}

std::optional<int> wordsPerMinuteGiven(std::string_view text) {
    int words = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), words);
    if (error != std::errc() || end != text.data() + text.size() || words < 80 || words > 450) {
        return std::nullopt;
    }
    return words;
}

bool readSpeechChoice(std::string_view program, const std::optional<std::string>& engine,
                      const std::optional<std::string>& wordsPerMinute, SpeechOptions& options,
                      const tty::ErrorOutput& err) {
    if (engine) {
        const std::optional<SpeechEngine> named = speechEngineNamed(*engine);
        if (!named) {
            err << program << ": '--speak-with' takes speech-dispatcher or espeak-ng, not '"
                << *engine << "'\n";
            return false;
        }
        options.engine = *named;
    }
    if (wordsPerMinute) {
        options.wordsPerMinute = wordsPerMinuteGiven(*wordsPerMinute);
        if (!options.wordsPerMinute) {
            err << program << ": '--speak-rate' takes words a minute from 80 to 450, not '"
                << *wordsPerMinute << "'\n";
            return false;
        }
    }
    return true;
}

int runOnTerminal(const std::function<void(console::Console&)>& program,
                  console::TerminalOptions terminal, const SpeechOptions& options) {
    if (!options.speak) return console::runOnTerminal(program, terminal);

    SpeechSetUp setUp = setUpSpeech(options);
    // The speech made for the run, once the terminal is open.
    auto made = std::make_shared<SpeakingTerminal*>(nullptr);
    if (setUp.dispatcher) {
        auto dispatcher =
            std::make_shared<std::unique_ptr<SpeechDispatcher>>(std::move(setUp.dispatcher));
        terminal.listener = [dispatcher, made](console::Speaker&) {
            auto speech = std::make_unique<SpeakingTerminal>(std::move(*dispatcher));
            *made = speech.get();
            return std::unique_ptr<console::ConsoleListener>(std::move(speech));
        };
    } else if (EspeakEngine* engine = setUp.engine) {
        terminal.listener = [engine, made](console::Speaker& speaker) {
            auto speech = std::make_unique<SpeakingTerminal>(
                std::make_unique<EspeakSynthesizer>(*engine, speaker));
            *made = speech.get();
            return std::unique_ptr<console::ConsoleListener>(std::move(speech));
        };
    }
    const auto heard = [&program, made](console::Console& console) {
        program(console);
        if (*made != nullptr) waitForLastWords(console, **made);
    };
    if (setUp.notices.empty()) return console::runOnTerminal(heard, terminal);

    const int code = console::runOnTerminal(
        [&](console::Console& console) {
            // Each line in its own language, so that each voice says its own.
            for (const Notice& notice : setUp.notices) {
                console.writeLine(notice.finnish);
                console.setLanguage(Language::English);
                console.writeLine(notice.english);
                console.setLanguage(Language::Finnish);
            }
            console.delayMs(NoticeShownMs);
            heard(console);
        },
        terminal);
    if (code != console::ExitNoTerminal) {
        std::string message;
        for (const Notice& notice : setUp.notices) {
            for (const std::string_view line : {notice.finnish, notice.english}) {
                message += program_invocation_short_name;
                message += ": ";
                message += text::cp437::toUtf8(line);
                message += '\n';
            }
        }
        tty::writeAll(STDERR_FILENO, message);
    }
    return code;
}

}  // namespace speech
