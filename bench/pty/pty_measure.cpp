// Measures the programs as a person meets them in a terminal: start-up to the first screen,
// key echo latency and bytes, and the CPU a program spends waiting at a prompt.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include "bench/support/key_echo.h"
#include "bench/support/proc_figures.h"
#include "harness/pty_session.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_directory.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using bench::fileText;
using bench::KeyMeasure;
using bench::median;
using bench::milliseconds;
using bench::processTicks;
using bench::quantile;
using bench::typeAndMeasure;

struct Program {
    std::string name;
    std::string path;
    // All of these on the screen: the first screen is complete.
    std::vector<std::string> firstScreen;
    bool isYardstick = false;
};

// What the programs show first; the last text of each is the prompt they then wait at. The
// two yardsticks come first: the trivial program as C, and as C++ with the shared runtime.
constexpr std::size_t CYardstick = 0;
constexpr std::size_t CxxYardstick = 1;
std::vector<Program> ourProgramsIn(const std::string& directory, std::string_view mark = "") {
    const auto named = [&](const char* name) { return std::string(name).append(mark); };
    return {
        {named("mathdrill"),
         directory + "/mathdrill",
         {"if you are english, then type E+Enter", "anna NIMESI"}},
        {named("mathdrill-fi"), directory + "/mathdrill-fi", {"anna NIMESI"}},
        {named("wordguess"),
         directory + "/wordguess",
         {"HALUATKO:", "\"E\"-do you rather play in english ?"}},
    };
}

// The yardsticks, our programs, and those of another build to compare with, marked "*".
std::vector<Program> programsIn(const std::string& directory, const std::string& trivial,
                                const std::string& trivialCxx,
                                const std::optional<std::string>& compared) {
    std::vector<Program> programs = {
        {"trivial C", trivial, {"trivial program ready"}, true},
        {"trivial C++", trivialCxx, {"trivial C++ program ready"}, true},
    };
    for (Program& program : ourProgramsIn(directory)) programs.push_back(std::move(program));
    if (compared) {
        for (Program& program : ourProgramsIn(*compared, "*")) programs.push_back(std::move(program));
    }
    return programs;
}

// The audio set-ups start-up is measured under: whatever the caller has, SDL's dummy
// driver (a device that always opens), a driver that does not exist (SDL and the libraries
// it links are loaded all the same), and no SDL at all: a stand-in library without SDL's
// functions is found first, as if SDL were not installed.
struct AudioSetup {
    std::string label;
    std::optional<std::string> driver;  // nullopt: SDL_AUDIODRIVER as the caller has it
    bool withoutSdl = false;
};
const std::vector<AudioSetup> AudioSetups = {
    {"as inherited", std::nullopt},
    {"SDL_AUDIODRIVER=dummy", "dummy"},
    {"SDL_AUDIODRIVER=nosuchdriver", "nosuchdriver"},
    {"no SDL library", std::nullopt, true},
};

struct Settings {
    std::string programDirectory = test_support::binaryDirectory();
    std::string trivialProgram = TRIVIAL_PROGRAM;
    std::string trivialCxxProgram = TRIVIAL_CXX_PROGRAM;
    std::string absentSdlDirectory = ABSENT_SDL_DIRECTORY;
    std::optional<std::string> comparedDirectory;  // --compare: another build's programs
    int runs = 30;
    int keySamples = 200;
    int idleSeconds = 10;
};

// The caller's environment for the program, with the audio as the set-up wants it. TERM
// is the harness's own.
std::vector<std::string> environmentFor(const AudioSetup& setup, const Settings& settings) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("TERM=")) continue;
        if (setup.driver && text.starts_with("SDL_AUDIODRIVER=")) continue;
        if (setup.withoutSdl && text.starts_with("LD_LIBRARY_PATH=")) continue;
        environment.emplace_back(text);
    }
    if (setup.driver) environment.push_back("SDL_AUDIODRIVER=" + *setup.driver);
    if (setup.withoutSdl) environment.push_back("LD_LIBRARY_PATH=" + settings.absentSdlDirectory);
    return environment;
}

// A working directory of the measurement's own, so that no program finds or leaves files
// anywhere else.
using test_support::ScratchDirectory;

harness::Options optionsFor(const AudioSetup& setup, const Settings& settings,
                            const ScratchDirectory& directory) {
    harness::Options options;
    options.workingDirectory = directory.path();
    options.environment = environmentFor(setup, settings);
    return options;
}

bool showsFirstScreen(const harness::PtySession& session, const Program& program) {
    const std::string screen = session.screenText();
    return std::all_of(
        program.firstScreen.begin(), program.firstScreen.end(),
        [&](const std::string& text) { return screen.find(text) != std::string::npos; });
}

// What a program that did not show its first screen did instead, for the error message.
std::string howItEnded(harness::PtySession& session) {
    const std::optional<int> exitCode = session.waitExit(1s);
    std::string text =
        exitCode ? "; it ended with exit code " + std::to_string(*exitCode) : "; it still runs";
    text += "; its screen: \"" + session.screenText() + "\"";
    if (!session.standardError().empty())
        text += "; its standard error: \"" + session.standardError() + "\"";
    return text;
}

// Ends a program that waits at its prompt; a yardstick has ended by itself.
void finish(harness::PtySession& session, const Program& program) {
    if (!program.isYardstick) session.signal(SIGTERM);
    if (!session.waitExit(5s)) throw std::runtime_error(program.name + " does not end");
}

// ---- start-up ---------------------------------------------------------------------------

// From before the fork until the first screen stands in the emulator.
double startToFirstScreen(const Program& program, const harness::Options& options) {
    const auto started = Clock::now();
    harness::PtySession session(program.path, options);
    if (!session.waitUntil([&] { return showsFirstScreen(session, program); }, 10s)) {
        throw std::runtime_error(program.name + " shows no first screen" + howItEnded(session));
    }
    const double elapsed = milliseconds(Clock::now() - started);
    finish(session, program);
    return elapsed;
}

// Keeps this process, and so every program it starts, on one CPU while it lives: what a
// machine with a single core would do with a program's threads.
class OneCpu {
public:
    OneCpu() {
        if (::sched_getaffinity(0, sizeof previous_, &previous_) != 0) {
            throw std::runtime_error("cannot read the CPU affinity");
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &previous_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        if (::sched_setaffinity(0, sizeof one, &one) != 0)
            throw std::runtime_error("cannot pin to one CPU");
    }
    ~OneCpu() { ::sched_setaffinity(0, sizeof previous_, &previous_); }
    OneCpu(const OneCpu&) = delete;
    OneCpu& operator=(const OneCpu&) = delete;

private:
    cpu_set_t previous_{};
};

void measureStartUp(const std::vector<Program>& programs, const Settings& settings,
                    const ScratchDirectory& directory) {
    std::printf("\n== Start to the first screen: median of %d runs, milliseconds ==\n",
                settings.runs);
    std::printf(
        "(from before the fork until the prompt text stands in the emulator; the trivial\n"
        " programs open /dev/tty, write one line and exit, one as C with the C library\n"
        " alone, one as C++ with the shared C++ runtime; ratio: median over the trivial\n"
        " program's median in the same set-up, /C and /C++; target: /C++ <= 1.10)\n");
    if (settings.comparedDirectory) {
        std::printf("(marked *: the programs in %s)\n", settings.comparedDirectory->c_str());
    }
    for (const bool pinned : {false, true}) {
        std::printf("\n-- %s --\n", pinned ? "everything on one CPU" : "all CPUs");
        std::optional<OneCpu> oneCpu;
        if (pinned) oneCpu.emplace();
        // One sample of everything per round, so that a slow spell of the machine falls on
        // all alike; each round starts one program further on, so that each takes every
        // place in the order as often (the start after a yardstick's came out slower than
        // the same program's later in the round).
        std::map<std::pair<std::size_t, std::size_t>, std::vector<double>> samples;
        for (int round = 0; round < settings.runs; ++round) {
            for (std::size_t s = 0; s < AudioSetups.size(); ++s) {
                const harness::Options options = optionsFor(AudioSetups[s], settings, directory);
                for (std::size_t k = 0; k < programs.size(); ++k) {
                    const std::size_t p = (static_cast<std::size_t>(round) + k) % programs.size();
                    samples[{s, p}].push_back(startToFirstScreen(programs[p], options));
                }
            }
        }
        std::printf("%-30s %-13s %8s %8s %8s %8s %8s\n", "audio", "program", "median", "min",
                    "p90", "/C", "/C++");
        for (std::size_t s = 0; s < AudioSetups.size(); ++s) {
            const double cYardstick = median(samples[{s, CYardstick}]);
            const double cxxYardstick = median(samples[{s, CxxYardstick}]);
            for (std::size_t p = 0; p < programs.size(); ++p) {
                const auto& times = samples[{s, p}];
                const double middle = median(times);
                std::printf("%-30s %-13s %8.3f %8.3f %8.3f %8.2f %8.2f\n",
                            AudioSetups[s].label.c_str(), programs[p].name.c_str(), middle,
                            quantile(times, 0.0), quantile(times, 0.9), middle / cYardstick,
                            middle / cxxYardstick);
            }
        }
    }
}

// ---- typed keys -------------------------------------------------------------------------

void printKeyMeasure(const char* program, const char* what, const KeyMeasure& measure) {
    std::printf("%-13s %-10s %9.3f %9.3f %9.3f %7.0f %7.0f %7.0f\n", program, what,
                median(measure.latencyMs), quantile(measure.latencyMs, 0.99),
                quantile(measure.latencyMs, 1.0), quantile(measure.bytes, 0.0),
                median(measure.bytes), quantile(measure.bytes, 1.0));
}

void measureKeys(const std::vector<Program>& programs, const Settings& settings,
                 const ScratchDirectory& directory) {
    std::printf("\n== A typed key at the first prompt: %d letters and %d Backspaces ==\n",
                settings.keySamples, settings.keySamples);
    std::printf(
        "(latency: key written to the master until the first echoed byte is back; bytes:\n"
        " all the program sends for the key; target: median latency < 1 ms)\n\n");
    std::printf("%-13s %-10s %9s %9s %9s %7s %7s %7s\n", "program", "key", "median ms", "p99 ms",
                "max ms", "min B", "med B", "max B");
    for (const Program& program : programs) {
        if (program.isYardstick) continue;
        harness::PtySession session(program.path, optionsFor(AudioSetups[0], settings, directory));
        if (!session.waitUntil([&] { return showsFirstScreen(session, program); }, 10s)) {
            throw std::runtime_error(program.name + " shows no first screen" + howItEnded(session));
        }
        const auto home = session.cursor();
        KeyMeasure letters;
        KeyMeasure backspaces;
        for (int i = 0; i < settings.keySamples; ++i) {
            typeAndMeasure(session, "a", home.x + 1, home.y, letters);
            typeAndMeasure(session, "\x7f", home.x, home.y, backspaces);
        }
        printKeyMeasure(program.name.c_str(), "letter", letters);
        printKeyMeasure(program.name.c_str(), "Backspace", backspaces);
        finish(session, program);
    }
}

// ---- waiting at a prompt ----------------------------------------------------------------

// One thread's share: time on a CPU (-1: not known) and its context switches.
struct TaskUsage {
    long long runNanoseconds = -1;
    long long voluntarySwitches = 0;
    long long involuntarySwitches = 0;
};

struct Usage {
    long long ticks = 0;  // utime + stime of the whole process, ended threads included
    std::map<std::string, TaskUsage> tasks;  // by thread id, the threads alive now
};

long long statusValue(const std::string& status, std::string_view name) {
    const std::size_t at = status.find(std::string(name) + ":");
    if (at == std::string::npos) return 0;
    return std::atoll(status.c_str() + at + name.size() + 1);
}

Usage usageOf(pid_t pid) {
    Usage usage;
    usage.ticks = processTicks(pid);
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        const std::string status = fileText(task.path() / "status");
        const std::string schedstat = fileText(task.path() / "schedstat");
        if (status.empty()) continue;  // ended while we looked
        TaskUsage& entry = usage.tasks[task.path().filename().string()];
        entry.voluntarySwitches = statusValue(status, "voluntary_ctxt_switches");
        entry.involuntarySwitches = statusValue(status, "nonvoluntary_ctxt_switches");
        if (!schedstat.empty()) entry.runNanoseconds = std::atoll(schedstat.c_str());
    }
    return usage;
}

// What the threads alive at the end did in the window; one born in it counts from zero.
// A thread that ended in the window is left out but for its ticks, which the process keeps.
struct WindowUsage {
    long long ticks = 0;
    double runMicroseconds = 0;  // NaN: not known
    long long voluntarySwitches = 0;
    long long involuntarySwitches = 0;
    std::size_t threadsBefore = 0;
    std::size_t threadsAfter = 0;
    std::size_t threadsEnded = 0;
};

WindowUsage windowBetween(const Usage& before, const Usage& after) {
    WindowUsage window;
    window.ticks = after.ticks - before.ticks;
    window.threadsBefore = before.tasks.size();
    window.threadsAfter = after.tasks.size();
    for (const auto& [id, task] : before.tasks) {
        if (!after.tasks.contains(id)) ++window.threadsEnded;
    }
    for (const auto& [id, task] : after.tasks) {
        const auto earlier = before.tasks.find(id);
        const TaskUsage start =
            earlier == before.tasks.end() ? TaskUsage{0, 0, 0} : earlier->second;
        window.voluntarySwitches += task.voluntarySwitches - start.voluntarySwitches;
        window.involuntarySwitches += task.involuntarySwitches - start.involuntarySwitches;
        if (task.runNanoseconds < 0 || start.runNanoseconds < 0) {
            window.runMicroseconds = std::nan("");
        } else {
            window.runMicroseconds +=
                static_cast<double>(task.runNanoseconds - start.runNanoseconds) / 1000;
        }
    }
    return window;
}

void measureIdle(const std::vector<Program>& programs, const Settings& settings,
                 const ScratchDirectory& directory) {
    std::printf("\n== Waiting at the first prompt: two windows of %d s ==\n", settings.idleSeconds);
    std::printf(
        "(the first window opens as the prompt shows, the second follows it; ticks:\n"
        " utime+stime of the process, 1 tick = %ld ms; run time and context switches:\n"
        " the threads alive at the window's end; target: 0 ticks and no wake-ups)\n\n",
        1000 / ::sysconf(_SC_CLK_TCK));
    struct Waiting {
        const Program* program;
        const AudioSetup* setup;
        std::unique_ptr<harness::PtySession> session;
        Usage atPrompt;
        Usage afterFirstWindow;
    };
    // All wait at once, each measured on its own process: the whole takes the two windows.
    std::vector<Waiting> waiting;
    for (const AudioSetup& setup : AudioSetups) {
        for (const Program& program : programs) {
            if (program.isYardstick) continue;
            auto session = std::make_unique<harness::PtySession>(
                program.path, optionsFor(setup, settings, directory));
            if (!session->waitUntil([&] { return showsFirstScreen(*session, program); }, 10s)) {
                throw std::runtime_error(program.name + " shows no first screen" +
                                         howItEnded(*session));
            }
            Usage atPrompt = usageOf(session->pid());
            waiting.push_back({&program, &setup, std::move(session), std::move(atPrompt), {}});
        }
    }
    // A fixed wait is the measurement itself: the window is the time the program is left alone.
    std::this_thread::sleep_for(std::chrono::seconds(settings.idleSeconds));
    for (auto& entry : waiting) entry.afterFirstWindow = usageOf(entry.session->pid());
    std::this_thread::sleep_for(std::chrono::seconds(settings.idleSeconds));
    std::printf("%-30s %-13s %-6s %6s %10s %10s %10s  %s\n", "audio", "program", "window", "ticks",
                "run us", "voluntary", "involunt.", "threads");
    for (auto& entry : waiting) {
        const Usage last = usageOf(entry.session->pid());
        const WindowUsage windows[] = {windowBetween(entry.atPrompt, entry.afterFirstWindow),
                                       windowBetween(entry.afterFirstWindow, last)};
        for (int w = 0; w < 2; ++w) {
            const WindowUsage& window = windows[w];
            std::printf("%-30s %-13s %-6s %6lld %10.1f %10lld %10lld  %zu->%zu",
                        entry.setup->label.c_str(), entry.program->name.c_str(),
                        w == 0 ? "first" : "second", window.ticks, window.runMicroseconds,
                        window.voluntarySwitches, window.involuntarySwitches, window.threadsBefore,
                        window.threadsAfter);
            if (window.threadsEnded > 0) std::printf(" (%zu ended)", window.threadsEnded);
            std::printf("\n");
        }
        finish(*entry.session, *entry.program);
    }
}

void printMachine() {
    std::string model = "unknown";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.starts_with("model name")) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    std::printf("machine: %u CPUs (nproc %ld), %s\n", std::thread::hardware_concurrency(),
                ::sysconf(_SC_NPROCESSORS_ONLN), model.c_str());
}

[[noreturn]] void usage() {
    std::fprintf(
        stderr,
        "usage: pty_measure [--bin DIR] [--compare DIR] [--trivial PATH] [--trivial-cxx PATH]\n"
        "                   [--no-sdl DIR] [--runs N] [--keys N] [--idle SECONDS]\n"
        "  --bin      the directory of mathdrill, mathdrill-fi and wordguess\n"
        "  --compare  the directory of another build's programs, started interleaved with\n"
        "             the others and marked '*' (start-up only)\n"
        "  --trivial  the C yardstick program (trivial_terminal_program)\n"
        "  --trivial-cxx  the C++ yardstick program (trivial_cxx_terminal_program)\n"
        "  --no-sdl   the directory of the stand-in libSDL2-2.0.so.0 without SDL in it\n"
        "  --runs     start-ups of each program under each audio set-up (30)\n"
        "  --keys     letters, and as many Backspaces, typed at each prompt (200)\n"
        "  --idle     seconds of each of the two windows at the prompt; 0 skips them (10)\n");
    std::exit(2);
}

int positive(const char* text, bool zeroAllowed) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < (zeroAllowed ? 0 : 1) || value > 100000) usage();
    return static_cast<int>(value);
}

Settings parse(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) usage();
        const char* value = argv[++i];
        // The programs start in a scratch directory: relative paths would not find them.
        if (option == "--bin")
            settings.programDirectory = std::filesystem::absolute(value);
        else if (option == "--compare")
            settings.comparedDirectory = std::filesystem::absolute(value);
        else if (option == "--trivial")
            settings.trivialProgram = std::filesystem::absolute(value);
        else if (option == "--trivial-cxx")
            settings.trivialCxxProgram = std::filesystem::absolute(value);
        else if (option == "--no-sdl")
            settings.absentSdlDirectory = std::filesystem::absolute(value);
        else if (option == "--runs")
            settings.runs = positive(value, false);
        else if (option == "--keys")
            settings.keySamples = positive(value, false);
        else if (option == "--idle")
            settings.idleSeconds = positive(value, true);
        else
            usage();
    }
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    try {
        const std::vector<Program> programs =
            programsIn(settings.programDirectory, settings.trivialProgram,
                       settings.trivialCxxProgram, settings.comparedDirectory);
        for (const Program& program : programs) {
            if (::access(program.path.c_str(), X_OK) != 0) {
                std::fprintf(stderr, "pty_measure: %s is not there; build it first\n",
                             program.path.c_str());
                return 2;
            }
        }
        const ScratchDirectory directory;
        printMachine();
        measureStartUp(programs, settings, directory);
        const std::vector<Program> ours = ourProgramsIn(settings.programDirectory);
        measureKeys(ours, settings, directory);
        if (settings.idleSeconds > 0) measureIdle(ours, settings, directory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pty_measure: %s\n", error.what());
        return 1;
    }
    return 0;
}
