// How soon speech follows what it says, and what speech costs in memory: the programs with
// --speak in a pty, their sound recorded by SDL's disk driver, which writes at the pace of
// a real device. It is no test; bench/README.md has its figures.
//
//   first_word [RUNS]
//
// For each program: from the first screen's last text on the terminal to its first audible
// sample (the speech engine and the audio device both starting), and at an idle prompt,
// whose device is parked, from a key's echo to the first audible sample of its name. Then
// the resident memory at that prompt, with --speak and without.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/pty_session.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_directory.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Audible = 300;  // of 32767: about -40 dBFS

struct Program {
    const char* name;
    const char* prompt;  // the last text of the first screen
    const char* key;
};

// The offset, in samples, of the first audible sample at or after `from`; -1 if none yet.
long firstAudible(const std::string& file, long from) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1;
    in.seekg(from * 2);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        short sample = 0;
        std::memcpy(&sample, &bytes[i], 2);
        if (std::abs(sample) > Audible) return from + static_cast<long>(i / 2);
    }
    return -1;
}

long samplesIn(const std::string& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<long>(size / 2);
}

// Waits up to `limit` for audible sound at or after sample `from`; the milliseconds from
// `since`, or -1.
double waitForSound(const std::string& file, long from, Clock::time_point since,
                    std::chrono::milliseconds limit = 5s) {
    while (Clock::now() - since < limit) {
        if (firstAudible(file, from) >= 0) {
            return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
        }
        std::this_thread::sleep_for(1ms);
    }
    return -1;
}

// The resident set of the process, in KiB.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const Program programs[] = {
        {"mathdrill", "anna NIMESI", "a"},
        {"mathdrill-fi", "anna NIMESI", "a"},
        {"wordguess", "\"E\"-do you rather play in english ?", "x"},
    };
    std::printf("%-13s %22s %22s %12s %12s\n", "program", "first screen ms (max)",
                "idle key ms (max)", "RSS speak", "RSS plain");
    for (const Program& program : programs) {
        std::vector<double> firstScreen;
        std::vector<double> idleKey;
        long speakingKiB = 0;
        long plainKiB = 0;
        for (int run = 0; run < runs; ++run) {
            test_support::ScratchDirectory directory;
            const std::string file = directory / "sound.raw";
            harness::Options options;
            options.workingDirectory = directory.path();
            options.args = {"--speak"};
            options.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file};
            harness::PtySession session(test_support::programPath(program.name), options);
            if (!session.waitForText(program.prompt)) return 1;
            const auto shown = Clock::now();
            firstScreen.push_back(waitForSound(file, 0, shown));
            // Idle: all said, and the device parked after its second of silence.
            long heard = 0;
            for (;;) {
                std::this_thread::sleep_for(200ms);
                const long now = samplesIn(file);
                if (now == heard && firstAudible(file, std::max(0L, now - 24000)) < 0) break;
                heard = now;
            }
            speakingKiB = std::max(speakingKiB, residentKiB(session.pid()));
            const long before = samplesIn(file);
            const std::size_t written = session.rawOutput().size();
            session.type(program.key);
            // The echo: the first bytes the program sends after the key.
            if (!session.waitUntil([&] { return session.rawOutput().size() > written; }, 5s)) {
                return 1;
            }
            idleKey.push_back(waitForSound(file, before, Clock::now()));
            session.type("\x03");
            session.waitExit();

            test_support::ScratchDirectory plainDirectory;
            harness::Options plainOptions;
            plainOptions.workingDirectory = plainDirectory.path();
            plainOptions.environment = {"SDL_AUDIODRIVER=disk",
                                        "SDL_DISKAUDIOFILE=" + (plainDirectory / "sound.raw")};
            harness::PtySession plain(test_support::programPath(program.name), plainOptions);
            if (!plain.waitForText(program.prompt)) return 1;
            std::this_thread::sleep_for(1500ms);
            plainKiB = std::max(plainKiB, residentKiB(plain.pid()));
            plain.type("\x03");
            plain.waitExit();
        }
        std::printf("%-13s %14.0f (%5.0f) %14.0f (%5.0f) %9ld KiB %9ld KiB\n", program.name,
                    median(firstScreen), *std::max_element(firstScreen.begin(), firstScreen.end()),
                    median(idleKey), *std::max_element(idleKey.begin(), idleKey.end()),
                    speakingKiB, plainKiB);
    }
    return 0;
}
