// The programs with --speak where a speech-dispatcher runs: a private server of the test's
// own, whose one output module writes each message's language, rate and text to a file
// instead of sounding it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness/pty_session.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/transcripts.h"

namespace {

using harness::PtySession;
using namespace std::chrono_literals;

constexpr const char* Server = "/usr/bin/speech-dispatcher";
constexpr const char* Modules = "/usr/lib/speech-dispatcher-modules";

class SpeechDispatcherRun : public testing::Test {
protected:
    void SetUp() override {
        if (::access(Server, X_OK) != 0 ||
            ::access((std::string(Modules) + "/sd_generic").c_str(), X_OK) != 0) {
            GTEST_SKIP() << "speech-dispatcher (with its generic module) is not installed";
        }
        if (void* library = ::dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL)) {
            ::dlclose(library);
        } else {
            GTEST_SKIP() << "libspeechd2 is not installed";
        }
        writeConfiguration();
        startServer();
        if (!waitForSocket()) GTEST_SKIP() << "the private speech-dispatcher did not start";
    }
    void TearDown() override {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }

    void writeConfiguration() {
        std::filesystem::create_directories(directory_ / "config/modules");
        std::filesystem::create_directories(directory_ / "run");
        std::filesystem::create_directories(directory_ / "log");
        directory_.write("config/speechd.conf",
                         "LogLevel 2\n"
                         "AudioOutputMethod \"libao\"\n"
                         "AddModule \"recorder\" \"sd_generic\" \"recorder.conf\"\n"
                         "DefaultModule recorder\n"
                         "DefaultLanguage \"fi\"\n");
        // One line a message: language|rate|text.
        directory_.write("config/modules/recorder.conf",
                         "GenericExecuteSynth \"printf '%s|%s|%s\\\\n' \\'$LANGUAGE\\' "
                         "\\'$RATE\\' \\'$DATA\\' >> " +
                             said() +
                             "\"\n"
                             "AddVoice \"fi\" \"male1\" \"fi\"\n"
                             "AddVoice \"en\" \"male1\" \"en\"\n"
                             "GenericLanguage \"fi\" \"fi\" \"utf-8\"\n"
                             "GenericLanguage \"en\" \"en\" \"utf-8\"\n");
        // libao plays nothing, anywhere.
        directory_.write(".libao", "default_driver=null\n");
    }
    void startServer() {
        const std::vector<std::string> arguments = {Server, "-s",
                                                    "-t",   "0",
                                                    "-C",   directory_ / "config",
                                                    "-c",   "unix_socket",
                                                    "-S",   socket(),
                                                    "-P",   directory_ / "pid",
                                                    "-L",   directory_ / "log",
                                                    "-m",   Modules};
        server_ = ::fork();
        if (server_ == 0) {
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::setenv("HOME", directory_.path().c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (directory_ / "run").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (directory_ / "config").c_str(), 1);
            ::setenv("TMPDIR", directory_.path().c_str(), 1);
            if (const int log = ::open((directory_ / "log/server.txt").c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
                log >= 0) {
                ::dup2(log, STDOUT_FILENO);
                ::dup2(log, STDERR_FILENO);
            }
            ::execv(Server, argv.data());
            ::_exit(127);
        }
    }
    bool waitForSocket() {
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(socket())) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::unique_ptr<PtySession> start(const char* program, std::vector<std::string> args) {
        harness::Options options;
        options.workingDirectory = directory_ / "play";
        std::filesystem::create_directories(options.workingDirectory);
        options.args = std::move(args);
        options.environment = {"SPEECHD_ADDRESS=unix_socket:" + socket(),
                               "XDG_RUNTIME_DIR=" + (directory_ / "run"), "SDL_AUDIODRIVER=dummy"};
        return std::make_unique<PtySession>(test_support::programPath(program), options);
    }
    std::string socket() const { return directory_ / "speechd.sock"; }
    std::string said() const { return directory_ / "said.txt"; }
    // Whether the server was given line as a message of its own.
    bool heard(PtySession& session, const std::string& line) {
        // Built by appending: g++ 12 at -O2 warns falsely (-Wrestrict) on "literal" + string.
        std::string wanted("\n");
        wanted.append(line).append("\n");
        return session.waitUntil(
            [&] {
                std::string said("\n");
                said.append(directory_.read("said.txt"));
                return said.find(wanted) != std::string::npos;
            },
            10s);
    }

    test_support::ScratchDirectory directory_;
    pid_t server_ = -1;
};

// Without a choice, a running speech-dispatcher speaks, each line in its own language, at the
// rate asked for; no eSpeak NG of the program's own is heard of.
TEST_F(SpeechDispatcherRun, ARunningServerSpeaksInEachLanguage) {
    auto drill = start("mathdrill", {"--speak", "--speak-rate", "340"});
    ASSERT_TRUE(drill->waitForText("anna NIMESI"));
    // 340 words a minute is 60 on the server's scale, from 170 in the middle to 449 at 100.
    EXPECT_TRUE(heard(*drill, "fi|60.00|anna NIMESI")) << directory_.read("said.txt");
    drill->type("E\r");
    ASSERT_TRUE(drill->waitForText("type your name"));
    EXPECT_TRUE(heard(*drill, "en|60.00|type your name")) << directory_.read("said.txt");
    drill->type("\x03");
    EXPECT_EQ(drill->waitExit(), 255);
    EXPECT_EQ(drill->standardError(), "");
}

// The farewell is heard: the drill ends once the server has said all of its last screen.
TEST_F(SpeechDispatcherRun, TheFarewellIsSaidWholeBeforeTheEnd) {
    auto drill = start("mathdrill", {"--speak"});
    ASSERT_TRUE(drill->waitForText("anna NIMESI"));
    drill->type("Anna\r");
    ASSERT_TRUE(drill->waitForText("ja paina"));
    drill->type("1\r");
    for (int problem = 1; problem <= 5; ++problem) {
        ASSERT_TRUE(drill->waitUntil([&] {
            return test_support::countOf(drill->screenText(), "=?") >= problem;
        })) << drill->screenText();
        drill->type("0\r");
    }
    ASSERT_TRUE(drill->waitForText("K/E ?", 15s));
    drill->type("e\r");
    // The drill waits for the server to say the whole farewell, one shell a line behind the
    // tune, which takes far longer than the usual exit on a busy machine.
    EXPECT_EQ(drill->waitExit(45s), 0);
    const std::string said = directory_.read("said.txt");
    EXPECT_NE(said.find("|HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?\n"), std::string::npos)
        << said;
    // The server says the last line in two, at its "...".
    EXPECT_NE(said.find("siitä ne löydät !\n"), std::string::npos) << said;
}

// --speak-with espeak-ng passes the server by.
TEST_F(SpeechDispatcherRun, EspeakNgChosenLeavesTheServerAlone) {
    auto drill = start("mathdrill-fi", {"--speak", "--speak-with", "espeak-ng", "-q"});
    ASSERT_TRUE(drill->waitForText("anna NIMESI"));
    drill->type("Anna\r");
    ASSERT_TRUE(drill->waitForText("=?"));
    drill->type("\x03");
    EXPECT_EQ(drill->waitExit(), 255);
    EXPECT_EQ(directory_.read("said.txt"), "");
}

}  // namespace
