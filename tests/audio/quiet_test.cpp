// Nothing from SDL or the sound libraries reaches the terminal, and the signals stay the
// terminal host's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/audio/sdl_speaker.h"
#include "tests/audio/speaker_driving.h"
#include "tests/support/sound_library_home.h"

extern char** environ;

namespace {

using audio_test::eventually;
using console::audio::SdlSpeaker;

// The sound libraries keep their own files in a scratch folder.
const test_support::SoundLibraryHome soundLibraryHome;

struct ProbeRun {
    std::optional<int> exitCode;  // nullopt: it did not end in time and was killed
    std::string output;           // standard output and standard error together
};

// Runs the probe with the environment changed as given ("NAME=value" sets, "NAME" unsets).
ProbeRun runProbe(const std::vector<std::string>& changes, const char* argument = nullptr) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        bool replaced = false;
        for (const std::string& change : changes) {
            const std::string name = change.substr(0, change.find('='));
            replaced = replaced || variable.substr(0, name.size() + 1) == name + "=";
        }
        if (!replaced) environment.emplace_back(variable);
    }
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos) environment.push_back(change);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string program = AUDIO_SPEAKER_PROBE;
    std::vector<char*> argv = {program.data()};
    std::string extra = argument != nullptr ? argument : "";
    if (argument != nullptr) argv.push_back(extra.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ProbeRun run;
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return run;
    }
    const std::int64_t deadline = audio_test::monotonicNs() + 20'000'000'000;
    char buffer[4096];
    for (;;) {
        pollfd readable{pipeFds[0], POLLIN, 0};
        const auto left = static_cast<int>((deadline - audio_test::monotonicNs()) / 1'000'000);
        if (left <= 0 || ::poll(&readable, 1, left) <= 0) break;
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (audio_test::monotonicNs() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return run;
        }
        audio_test::sleepUntilNs(audio_test::monotonicNs() + 1'000'000);
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

struct QuietCase {
    const char* name;
    std::vector<std::string> environment;
    std::optional<int> exitCode;  // nullopt: audio or silence, as the machine has it
};

TEST(AudioQuiet, NoDriverPrintsAnything) {
    const std::vector<QuietCase> cases = {
        // Without a sound server or card, SDL tries PulseAudio and then ALSA, which reports
        // the missing card on standard error unless told not to.
        {"the machine's own", {"SDL_AUDIODRIVER"}, std::nullopt},
        {"ALSA without a card", {"SDL_AUDIODRIVER=alsa", "ALSA_CARD=NoSuchCard"}, 10},
        {"PulseAudio without a server",
         {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:/nonexistent"},
         10},
        {"a driver SDL does not have", {"SDL_AUDIODRIVER=nosuchdriver"}, 10},
        // SDL's disk driver warns on its log that it writes to a file.
        {"disk", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}, 0},
        {"dummy", {"SDL_AUDIODRIVER=dummy"}, 0},
    };
    for (const QuietCase& quietCase : cases) {
        SCOPED_TRACE(quietCase.name);
        const ProbeRun run = runProbe(quietCase.environment);
        ASSERT_TRUE(run.exitCode.has_value());
        if (quietCase.exitCode) {
            EXPECT_EQ(run.exitCode, quietCase.exitCode);
        } else {
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 10) << *run.exitCode;
        }
        EXPECT_EQ(run.output, "");
    }
}

TEST(AudioQuiet, LeavingWhileAToneSoundsEndsCleanly) {
    const ProbeRun run = runProbe({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}, "exit");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

// The blocked-signal mask of every thread but the program's own, from /proc.
std::vector<std::uint64_t> otherThreadsBlocked() {
    std::vector<std::uint64_t> masks;
    const std::string tasks = "/proc/self/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        if (task.path().filename() == std::to_string(::getpid())) continue;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigBlk:", 0) == 0)
                masks.push_back(std::stoull(line.substr(7), nullptr, 16));
        }
    }
    return masks;
}

TEST(AudioQuiet, SignalsStayWithTheProgramsThread) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    const int hostSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGWINCH, SIGTSTP, SIGCONT, SIGQUIT};
    // SDL takes over SIGINT and SIGTERM where it finds them at their defaults, as they are
    // while the terminal host is still opening.
    for (const int signo : hostSignals) ::signal(signo, SIG_DFL);
    auto handlersUnchanged = [&] {
        for (const int signo : hostSignals) {
            struct sigaction now{};
            ::sigaction(signo, nullptr, &now);
            if (now.sa_handler != SIG_DFL) return false;
        }
        return true;
    };
    {
        SdlSpeaker speaker;
        ASSERT_TRUE(eventually([&] { return speaker.backend() == SdlSpeaker::Backend::Audio; }));
        speaker.start(400);
        ASSERT_TRUE(eventually([&] { return !speaker.renderedChanges().empty(); }));
        EXPECT_TRUE(handlersUnchanged());
        // The start-up thread and SDL's audio thread take none of the host's signals, so
        // they reach the thread whose waits they are meant to wake.
        const auto masks = otherThreadsBlocked();
        EXPECT_GE(masks.size(), 2u);
        for (const std::uint64_t mask : masks) {
            for (const int signo : hostSignals) {
                EXPECT_TRUE(mask & (std::uint64_t{1} << (signo - 1))) << "signal " << signo;
            }
        }
        speaker.stop();
    }
    EXPECT_TRUE(handlersUnchanged());
}

}  // namespace
