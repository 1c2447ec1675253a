// A class on one machine: what each idle session costs in memory next to a baseline terminal
// program, what a sound server spends on idle sessions, how soon one child's typing echoes
// while fifty others play, and how long a save takes meanwhile. Run through bench/class/run.sh,
// which starts and ends the sound server; it is no test.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/support/key_echo.h"
#include "bench/support/proc_figures.h"
#include "harness/pty_session.h"
#include "tests/support/scratch_directory.h"

// Turns the command line into one Settings, then runs up to three measurements in turn, each
// printing its own table. Each builds its sessions from a kindsOf entry through Class, in a
// scratch folder declared before them so that it is destroyed after them. A session's output
// reaches this process through a terminal, so every wait of some length here keeps draining it.
// Figures are taken only after the start-up work has had time to settle. Failures travel as
// exceptions to main, which ends with status 1.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using harness::PtySession;
using namespace std::chrono_literals;

struct Settings {
    std::string bin;         // mathdrill's directory
    std::string compareBin;  // another build's programs, for the memory and the bursts
    std::string baseline;    // the baseline terminal program
    std::string terminfoBaseline;  // the small C terminal program that reads terminfo
    std::string terminfoBaselineCxx;  // the same program built as C++
    std::string saveBench;   // fileio_save_bench
    std::string saveFolder;  // where the saves are timed
    std::string server;      // the sound server's name in the report, "" without one
    std::optional<pid_t> serverPid;
    std::vector<std::string> environment;  // for every session ("NAME=value")
    int sessions = 50;                     // the larger count of idle sessions for PSS
    int cpuSessions = 20;                  // the larger count of idle sessions for the server's CPU
    int loadSessions = 50;  // sessions playing while the echo and the saves are timed
    int keys = 200;         // letters, and as many Backspaces, for each echo figure
    int cpuWindowSeconds = 10;
    int settleMs = 3000;  // after the last start, before an idle session is measured
    int paceMs = 1500;    // each playing session answers once in this time
    int saves = 200;
    int burstSessions = 80;  // sessions pressing Enter at once
    int burstRounds = 2;
};

// The tune of a right answer, which a drill plays before the rating of its set.
constexpr int RightTuneMs = 800;

struct Kind {
    std::string name;
    std::string path;
    std::vector<std::string> args;
    const char* firstScreen;
};

// The programs measured: mathdrill with sound and with -q, from the build of bin.
std::vector<Kind> kindsOf(const std::string& bin, const char* label = "") {
    const std::string drill = bin + "/mathdrill";
    return {{std::string(label) + "mathdrill", drill, {}, "anna NIMESI"},
            {std::string(label) + "mathdrill -q", drill, {"-q"}, "anna NIMESI"}};
}

std::vector<Kind> kindsOf(const Settings& settings) { return kindsOf(settings.bin); }

// What the sessions' memory is set against: the libc-only baseline, the terminfo program in
// C, and the same program in C++ with the shared C++ runtime loaded.
std::vector<Kind> yardsticksOf(const Settings& settings) {
    return {{"baseline", settings.baseline, {}, "baseline ready:"},
            {"terminfo C", settings.terminfoBaseline, {}, "baseline ready:"},
            {"terminfo C++", settings.terminfoBaselineCxx, {}, "baseline ready:"}};
}

// Sessions of one kind in one class folder, each at its first screen.
class Class {
public:
    Class(const Kind& kind, int count, const Settings& settings,
          const test_support::ScratchDirectory& folder) {
        harness::Options options;
        options.args = kind.args;
        options.workingDirectory = folder.path();
        options.environment = settings.environment;
        for (int index = 0; index < count; ++index) {
            sessions_.push_back(std::make_unique<PtySession>(kind.path, options));
        }
        for (auto& session : sessions_) {
            if (!session->waitForText(kind.firstScreen, 20s)) {
                throw std::runtime_error(kind.name + ": no first screen");
            }
        }
    }
    std::vector<std::unique_ptr<PtySession>>& sessions() { return sessions_; }
    // Reads what the sessions wrote, so that none of them blocks on a full terminal.
    void drain() {
        for (auto& session : sessions_) session->waitUntil([] { return true; }, 0ms);
    }

private:
    std::vector<std::unique_ptr<PtySession>> sessions_;
};

// Lets start-up work die down before a measurement. It sleeps in 100 ms steps rather than once for
// the whole time because the sessions must be drained meanwhile.
void settle(Class& sessions, const Settings& settings) {
    const auto until = Clock::now() + std::chrono::milliseconds(settings.settleMs);
    while (Clock::now() < until) {
        sessions.drain();
        std::this_thread::sleep_for(100ms);
    }
}

// A field of /proc/PID/smaps_rollup, in kB.
double rollupKb(const std::string& rollup, std::string_view field) {
    const std::size_t at = rollup.find("\n" + std::string(field) + ":");
    if (at == std::string::npos) {
        throw std::runtime_error("no " + std::string(field) + " in smaps_rollup");
    }
    return std::strtod(rollup.c_str() + at + field.size() + 2, nullptr);
}

std::string rollupOf(pid_t pid) {
    return bench::fileText("/proc/" + std::to_string(pid) + "/smaps_rollup");
}

// Proportional set size, in kB.
double pssKb(pid_t pid) { return rollupKb(rollupOf(pid), "Pss"); }

// The pages no other process maps (the unique set size), in kB: unlike the proportional
// size, it does not move with what else runs on the machine.
double privateKb(pid_t pid) {
    const std::string rollup = rollupOf(pid);
    return rollupKb(rollup, "Private_Clean") + rollupKb(rollup, "Private_Dirty");
}

// ---- memory --------------------------------------------------------------------------------

// Proportional set size by mapping, from /proc/PID/smaps, in kB: the heap, anonymous memory
// (data of no file: bss beyond the file's pages, thread stacks and arenas, TLS), the main
// stack, the program's own file, libstdc++, libc, libtinfo, the loader, and the rest (other
// libraries, the vDSO).
enum Mapping {
    Heap,
    Anonymous,
    Stack,
    Program,
    CxxRuntime,
    Libc,
    Libtinfo,
    Loader,
    Other,
    Mappings
};
constexpr const char* MappingNames[Mappings] = {
    "heap", "anon", "stack", "binary", "libstdc++", "libc", "tinfo", "loader", "other"};
using ByMapping = std::array<double, Mappings>;

Mapping mappingOf(std::string_view name, const std::string& program) {
    if (name.empty()) return Anonymous;
    if (name == "[heap]") return Heap;
    if (name == "[stack]") return Stack;
    if (name == program) return Program;
    const std::string_view file = name.substr(name.rfind('/') + 1);
    if (file.starts_with("libstdc++.so")) return CxxRuntime;
    if (file.starts_with("libc.so")) return Libc;
    if (file.starts_with("libtinfo.so")) return Libtinfo;
    if (file.starts_with("ld-linux")) return Loader;
    return Other;
}

ByMapping mappingsKb(pid_t pid, const std::string& program) {
    const std::string smaps = bench::fileText("/proc/" + std::to_string(pid) + "/smaps");
    ByMapping mappings{};
    Mapping current = Other;
    std::size_t start = 0;
    while (start < smaps.size()) {
        std::size_t end = smaps.find('\n', start);
        if (end == std::string::npos) end = smaps.size();
        const std::string_view line(smaps.data() + start, end - start);
        start = end + 1;
        if (line.starts_with("Pss:")) {
            mappings[current] += std::strtod(std::string(line.substr(4)).c_str(), nullptr);
            continue;
        }
        // A mapping's first line: address range, permissions, offset, device, inode, name.
        const std::size_t dash = line.find('-');
        if (dash == std::string_view::npos || dash == 0 ||
            line.find_first_not_of("0123456789abcdef") != dash) {
            continue;
        }
        std::size_t field = 0;
        std::size_t at = 0;
        while (field < 5 && at != std::string_view::npos) {
            at = line.find(' ', at);
            if (at != std::string_view::npos) at = line.find_first_not_of(' ', at);
            ++field;
        }
        current = mappingOf(at == std::string_view::npos ? "" : line.substr(at), program);
    }
    return mappings;
}

void measureMemory(const Settings& settings) {
    std::vector<Kind> kinds = yardsticksOf(settings);
    constexpr std::size_t Baseline = 0;
    constexpr std::size_t TerminfoC = 1;
    constexpr std::size_t TerminfoCxx = 2;
    for (Kind& kind : kindsOf(settings)) kinds.push_back(std::move(kind));
    if (!settings.compareBin.empty()) {
        for (Kind& kind : kindsOf(settings.compareBin, "compare ")) {
            kinds.push_back(std::move(kind));
        }
    }
    const int counts[] = {1, settings.sessions};
    std::vector<std::array<double, 2>> perSession(kinds.size());
    std::vector<double> privatePerSession(kinds.size());
    std::vector<ByMapping> byMapping(kinds.size());
    // Kind after kind, each count in turn, so that all of them meet the same machine.
    for (std::size_t count = 0; count < 2; ++count) {
        for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
            const test_support::ScratchDirectory folder;
            Class sessions(kinds[kind], counts[count], settings, folder);
            settle(sessions, settings);
            double total = 0;
            double unique = 0;
            ByMapping mappings{};
            for (auto& session : sessions.sessions()) {
                total += pssKb(session->pid());
                unique += privateKb(session->pid());
                const ByMapping one = mappingsKb(session->pid(), kinds[kind].path);
                for (std::size_t mapping = 0; mapping < Mappings; ++mapping) {
                    mappings[mapping] += one[mapping];
                }
            }
            perSession[kind][count] = total / counts[count];
            if (count == 1) {
                privatePerSession[kind] = unique / counts[count];
                for (std::size_t mapping = 0; mapping < Mappings; ++mapping) {
                    byMapping[kind][mapping] = mappings[mapping] / counts[count];
                }
            }
        }
    }
    std::printf(
        "\nPSS per idle session, at the first prompt (kB; ratio to the baseline, the terminfo\n"
        "C program and the same in C++)\n");
    std::printf("  %-38s %30s %30s\n", "", "1 session",
                (std::to_string(settings.sessions) + " sessions").c_str());
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        std::printf("  %-38s", kinds[kind].name.c_str());
        for (std::size_t count = 0; count < 2; ++count) {
            std::printf(" %6.0f (%5.2f, %5.2f, %5.2f x)", perSession[kind][count],
                        perSession[kind][count] / perSession[Baseline][count],
                        perSession[kind][count] / perSession[TerminfoC][count],
                        perSession[kind][count] / perSession[TerminfoCxx][count]);
        }
        std::printf("\n");
    }
    std::printf(
        "\n  private to each session at %d sessions, mapped by no other process (kB; ratio\n"
        "  to the terminfo C program and the same in C++)\n",
        settings.sessions);
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        std::printf("  %-38s %6.0f (%5.2f, %5.2f x)\n", kinds[kind].name.c_str(),
                    privatePerSession[kind], privatePerSession[kind] / privatePerSession[TerminfoC],
                    privatePerSession[kind] / privatePerSession[TerminfoCxx]);
    }
    std::printf("\n  by mapping at %d sessions (kB each)\n  %-38s", settings.sessions, "");
    for (const char* name : MappingNames) std::printf(" %9s", name);
    std::printf("\n");
    const auto row = [&](const std::string& name, const ByMapping& mappings, const char* format) {
        std::printf("  %-38s", name.c_str());
        for (const double kb : mappings) std::printf(format, kb);
        std::printf("\n");
    };
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        row(kinds[kind].name, byMapping[kind], " %9.0f");
    }
    // Each mapping beside the yardsticks: what is ours beyond C, and beyond the C++ runtime.
    for (const std::size_t yardstick : {TerminfoC, TerminfoCxx}) {
        for (std::size_t kind = TerminfoCxx + 1; kind < kinds.size(); ++kind) {
            ByMapping over{};
            for (std::size_t mapping = 0; mapping < Mappings; ++mapping) {
                over[mapping] = byMapping[kind][mapping] - byMapping[yardstick][mapping];
            }
            row(kinds[kind].name + " over " + kinds[yardstick].name, over, " %+9.0f");
        }
    }
    std::printf("  total for %d sessions:", settings.sessions);
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        std::printf("%s %s %.1f MB", kind == 0 ? "" : ",", kinds[kind].name.c_str(),
                    perSession[kind][1] * settings.sessions / 1024);
    }
    std::printf("\n");
}

// ---- the sound server's CPU ----------------------------------------------------------------

// Run time of all the process's threads, from /proc/PID/task/*/schedstat, in ns.
double runNs(pid_t pid) {
    // A running total since the threads began, so only the difference between two calls means
    // anything.
    double total = 0;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        // The first number in schedstat is the time spent on a CPU; strtod stops at the blank
        // after it.
        total += std::strtod(bench::fileText(task.path() / "schedstat").c_str(), nullptr);
    }
    return total;
}

// Pass null for sessions to measure the server with none of ours running. The result is a share of
// one CPU, so a server with several busy threads can exceed 100.
double serverCpuPercent(pid_t server, Class* sessions, const Settings& settings) {
    const double before = runNs(server);
    const auto start = Clock::now();
    const auto until = start + std::chrono::seconds(settings.cpuWindowSeconds);
    while (Clock::now() < until) {
        if (sessions != nullptr) sessions->drain();
        std::this_thread::sleep_for(100ms);
    }
    // The loop overshoots its end by up to a sleep and a drain, so the real elapsed time is the
    // divisor. 50 ms of run time in 10 s gives 0.5 %.
    const double elapsedNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return (runNs(server) - before) / elapsedNs * 100.0;
}

void measureServerCpu(const Settings& settings) {
    const pid_t server = *settings.serverPid;
    std::printf(
        "\n%s's CPU while the sessions wait at their first prompt (%% of one CPU over %d s)\n",
        settings.server.c_str(), settings.cpuWindowSeconds);
    std::printf("  no sessions                 %8.3f %%\n",
                serverCpuPercent(server, nullptr, settings));
    const auto kinds = kindsOf(settings);
    for (const int count : {1, settings.cpuSessions}) {
        for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
            const test_support::ScratchDirectory folder;
            Class sessions(kinds[kind], count, settings, folder);
            settle(sessions, settings);
            std::printf("  %2d x %-22s %8.3f %%\n", count, kinds[kind].name.c_str(),
                        serverCpuPercent(server, &sessions, settings));
        }
    }
}

// ---- echo and saves under load -------------------------------------------------------------

// Letters and Backspaces at the name prompt, a few ms apart at random, so that the keys
// fall at every moment of the others' play.
bench::KeyMeasure echoes(PtySession& session, const Settings& settings) {
    // Brings the screen up to date first, so that the cursor read next is the prompt's resting
    // place.
    session.waitUntil([] { return true; }, 0ms);
    const auto home = session.cursor();
    bench::KeyMeasure measure;
    // The fixed seed gives the idle and the loaded run the same sequence of pauses, which keeps
    // the two comparable.
    std::minstd_rand random(11);
    for (int key = 0; key < settings.keys; ++key) {
        // A letter should move the cursor one column right, and the Backspace below brings it
        // home. The line therefore never grows, and the prompt is left empty for a second call on
        // the same session.
        bench::typeAndMeasure(session, "a", home.x + 1, home.y, measure);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
        bench::typeAndMeasure(session, "\x7f", home.x, home.y, measure);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
    }
    return measure;
}

// The last row with text on it: the prompt a session waits at.
std::string lastRow(const PtySession& session) {
    // Rows count from 1, and the search goes upwards from the bottom. It rests on rowText giving
    // an empty string for a blank row.
    for (int row = session.rows(); row >= 1; --row) {
        std::string text = session.rowText(row);
        if (!text.empty()) return text;
    }
    return "";
}

// Drills played at a steady pace: each session answers once every paceMs (a wrong answer,
// so a tune plays each time), starts a new set when one ends, on a thread of its own.
class Players {
public:
    Players(const Settings& settings, const test_support::ScratchDirectory& folder)
        : sessions_(kindsOf(settings)[0], settings.loadSessions, settings, folder),
          pace_(std::chrono::milliseconds(settings.paceMs)) {
        thread_ = std::thread([this] { play(); });
    }
    ~Players() {
        stop_ = true;
        thread_.join();
    }
    Players(const Players&) = delete;
    Players& operator=(const Players&) = delete;
    long answers() const { return answers_.load(); }

private:
    void play() {
        auto& sessions = sessions_.sessions();
        const auto start = Clock::now();
        std::vector<Clock::time_point> next;
        // Spreads the first turns evenly over one pace, so the sessions don't all answer together.
        // With 50 sessions and 1500 ms, session 1 begins at 30 ms and session 49 at 1470 ms.
        for (std::size_t index = 0; index < sessions.size(); ++index) {
            next.push_back(start +
                           pace_ * static_cast<long>(index) / static_cast<long>(sessions.size()));
        }
        while (!stop_) {
            const auto now = Clock::now();
            for (std::size_t index = 0; index < sessions.size(); ++index) {
                PtySession& session = *sessions[index];
                // Done for every session on each pass, due or not: it keeps the terminal from
                // filling and the screen current for lastRow.
                session.waitUntil([] { return true; }, 0ms);
                if (now < next[index]) continue;
                // Adds to the planned time, not to now, so that a late pass doesn't shift the
                // later turns and the average rate holds.
                next[index] += pace_;
                // The text of the prompt alone decides what is typed, so no state is kept per
                // session. If nothing matches, the turn passes without a key and the session is
                // looked at again one pace later.
                const std::string prompt = lastRow(session);
                if (prompt.find("NIMESI") != std::string::npos) {
                    // The index gives each player a name of its own in the shared folder.
                    session.type("Oppilas" + std::to_string(index) + "\r");
                } else if (prompt.find("enter") != std::string::npos) {
                    session.type("1\r");
                } else if (prompt.find("uudestaan") != std::string::npos) {
                    session.type("k");
                } else if (prompt.ends_with("=?")) {
                    session.type("0\r");
                    // Only answers to problems count; names, levels and new sets don't.
                    ++answers_;
                }
            }
            // Keeps this thread from taking a whole CPU from the programs being measured, at the
            // price of turns that come a few ms late.
            std::this_thread::sleep_for(5ms);
        }
    }

    Class sessions_;
    std::chrono::milliseconds pace_;
    std::atomic<bool> stop_{false};
    std::atomic<long> answers_{0};
    std::thread thread_;
};

// fileio_save_bench in the save folder: each save the programs make, fsyncs and all.
void timeSaves(const Settings& settings) {
    // A named string, because argv needs a writable pointer that stays valid until the child is
    // spawned.
    std::string saves = std::to_string(settings.saves);
    std::vector<char*> argv = {const_cast<char*>(settings.saveBench.c_str()),
                               const_cast<char*>("--saves"), saves.data(),
                               const_cast<char*>(settings.saveFolder.c_str()), nullptr};
    pid_t child = -1;
    // Returns an error number rather than setting errno, and doesn't search PATH. With no file
    // actions the child inherits standard output, so its figures land in this report.
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot run " + settings.saveBench);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal counts as a failure too, not only a non-zero exit status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("fileio_save_bench failed");
    }
}

// An idleP99 of 0 means that there is nothing to compare with, and the ratio is left out. A p99 of
// 6 ms against 2 ms idle prints 3.00 x idle.
void printEcho(const char* when, const bench::KeyMeasure& measure, double idleP99) {
    const double p99 = bench::quantile(measure.latencyMs, 0.99);
    std::printf("  %-34s p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms", when,
                bench::median(measure.latencyMs), p99, bench::quantile(measure.latencyMs, 1.0));
    if (idleP99 > 0) std::printf("   p99 %.2f x idle", p99 / idleP99);
    std::printf("\n");
}

void measureUnderLoad(const Settings& settings) {
    const test_support::ScratchDirectory folder;
    Class typist(kindsOf(settings)[0], 1, settings, folder);
    settle(typist, settings);
    const bench::KeyMeasure idle = echoes(*typist.sessions()[0], settings);
    std::printf("\nSaves on an idle machine:\n");
    std::fflush(stdout);
    timeSaves(settings);

    Players players(settings, folder);
    // Every player names itself, picks its level and reaches its first problem.
    const auto warmUp = Clock::now() + std::chrono::milliseconds(3 * settings.paceMs);
    while (Clock::now() < warmUp) {
        typist.drain();
        std::this_thread::sleep_for(50ms);
    }
    const long answersBefore = players.answers();
    const auto loadStart = Clock::now();
    const bench::KeyMeasure loaded = echoes(*typist.sessions()[0], settings);
    const double seconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
    const double answerRate = static_cast<double>(players.answers() - answersBefore) / seconds;
    std::printf("\nSaves while %d others play:\n", settings.loadSessions);
    std::fflush(stdout);
    timeSaves(settings);

    std::printf("\nKeystroke to echo at mathdrill's name prompt (%d letters and %d Backspaces)\n",
                settings.keys, settings.keys);
    printEcho("idle machine", idle, 0);
    printEcho((std::to_string(settings.loadSessions) + " others playing").c_str(), loaded,
              bench::quantile(idle.latencyMs, 0.99));
    std::printf(
        "  (the others answered %.1f times a second while the keys were typed, each\n"
        "  answer a tune)\n",
        answerRate);
}

// ---- saves in a burst ----------------------------------------------------------------------

// The answer to the problem a drill shows on its last row ("+12-7=?"), or -1 if none.
int answerOf(const std::string& row) {
    const std::size_t end = row.find("=?");
    if (row.empty() || row[0] != '+' || end == std::string::npos) return -1;
    int total = 0;
    int sign = 1;
    int number = 0;
    for (std::size_t at = 1; at < end; ++at) {
        const char c = row[at];
        if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
        } else {
            total += sign * number;
            number = 0;
            sign = c == '-' ? -1 : 1;
        }
    }
    return total + sign * number;
}

// Types each session's last key at once, then times, on a thread per session, the wait
// from that key's write until done(session) holds: the end of the screen that follows.
std::vector<double> burst(std::vector<std::unique_ptr<PtySession>>& sessions,
                          const std::function<bool(PtySession&)>& done) {
    const std::size_t count = sessions.size();
    std::vector<Clock::time_point> sent(count);
    std::vector<double> delays(count, -1);
    std::atomic<bool> go{false};
    std::vector<std::thread> waiters;
    for (std::size_t index = 0; index < count; ++index) {
        waiters.emplace_back([&, index] {
            while (!go.load()) std::this_thread::yield();
            PtySession& session = *sessions[index];
            if (session.waitUntil([&] { return done(session); }, 60s)) {
                delays[index] = bench::milliseconds(Clock::now() - sent[index]);
            }
        });
    }
    for (std::size_t index = 0; index < count; ++index) {
        sent[index] = Clock::now();
        sessions[index]->type("\r");
    }
    go = true;
    for (std::thread& waiter : waiters) waiter.join();
    for (std::size_t index = 0; index < count; ++index) {
        if (delays[index] < 0) throw std::runtime_error("a session never finished its screen");
    }
    return delays;
}

// A word of its own for each session and round, in capitals as the list keeps it.
std::string wordOf(int index, int round) {
    std::string word = "SANA";
    int value = index * 100 + round;
    do {
        word += static_cast<char>('A' + value % 26);
        value /= 26;
    } while (value > 0);
    return word;
}

// wordguess at word entry: each round every session types a word of its own, and all
// press Enter at once; the next screen ends with the prompt for the next word. The list
// holds 200 words, so count × rounds must stay within that.
std::vector<double> wordBursts(const Settings& settings, int count, int rounds) {
    const test_support::ScratchDirectory folder;
    const Kind kind{"wordguess", settings.bin + "/wordguess", {}, "HALUATKO"};
    Class sessions(kind, count, settings, folder);
    for (auto& session : sessions.sessions()) session->type("L\r");
    const auto atPrompt = [](PtySession& session) {
        const auto cursor = session.cursor();
        return cursor.x == 1 && cursor.y > 1 &&
               session.rowText(cursor.y - 1).find("lopettaa") != std::string::npos;
    };
    for (auto& session : sessions.sessions()) {
        if (!session->waitUntil([&] { return atPrompt(*session); }, 20s)) {
            throw std::runtime_error("no word entry");
        }
    }
    std::vector<double> delays;
    for (int round = 0; round < rounds; ++round) {
        for (int index = 0; index < count; ++index) {
            PtySession& session = *sessions.sessions()[static_cast<std::size_t>(index)];
            const std::string word = wordOf(index, round);
            const int row = session.cursor().y;
            session.type(word);
            if (!session.waitForCursor(1 + static_cast<int>(word.size()), row, 20s)) {
                throw std::runtime_error("a typed word was not echoed");
            }
        }
        const auto shown = burst(sessions.sessions(), [&](PtySession& session) {
            return atPrompt(session) && session.cursor().y > 3 &&
                   session.rowText(session.cursor().y - 3).starts_with("SANA");
        });
        delays.insert(delays.end(), shown.begin(), shown.end());
    }
    // Nothing lost: every word of every session is in the list.
    for (auto& session : sessions.sessions()) session->type("loppu\rQ\r");
    for (auto& session : sessions.sessions()) session->waitExit(20s);
    const std::string list = folder.read("sanat");
    for (int index = 0; index < count; ++index) {
        for (int round = 0; round < rounds; ++round) {
            if (list.find(wordOf(index, round) + ' ') == std::string::npos) {
                throw std::runtime_error("a word was lost: " + wordOf(index, round));
            }
        }
    }
    return delays;
}

// Drills that reach the last problem of a set together: each answers four problems right,
// types the fifth answer, and all press Enter at once; the next screen ends with the
// question whether to go on, after the tune, the rating, the record's save and the results
// log's line. Each round is one set.
std::vector<double> drillBursts(const Settings& settings, int count, int rounds) {
    const test_support::ScratchDirectory folder;
    Class sessions(kindsOf(settings)[0], count, settings, folder);
    auto& all = sessions.sessions();
    for (std::size_t index = 0; index < all.size(); ++index) {
        all[index]->type("Oppilas" + std::to_string(index) + "\r");
    }
    for (auto& session : all) {
        if (!session->waitForText("enter", 20s)) throw std::runtime_error("no level prompt");
        session->type("1\r");
    }
    // Waits until every session shows its next problem, and answers it (Enter or not).
    // The output each session had sent when its last answer was typed: the problem to
    // answer next comes after it.
    std::vector<std::size_t> answeredAt(all.size(), 0);
    const auto answerAll = [&](bool enter) {
        for (std::size_t index = 0; index < all.size(); ++index) {
            auto& session = all[index];
            int answer = -1;
            if (!session->waitUntil(
                    [&] {
                        if (session->rawOutput().size() <= answeredAt[index]) return false;
                        const auto cursor = session->cursor();
                        const std::string row = session->rowText(cursor.y);
                        answer = answerOf(row);
                        return answer >= 0 && row.ends_with("=?") &&
                               cursor.x == static_cast<int>(row.size()) + 2;
                    },
                    20s)) {
                throw std::runtime_error("no problem on the screen");
            }
            const auto cursor = session->cursor();
            const std::string typed = std::to_string(answer);
            answeredAt[index] = session->rawOutput().size();
            session->type(enter ? typed + "\r" : typed);
            if (!enter && !session->waitForCursor(cursor.x + static_cast<int>(typed.size()),
                                                  cursor.y, 20s)) {
                throw std::runtime_error("an answer was not echoed");
            }
        }
    };
    std::vector<double> delays;
    for (int round = 0; round < rounds; ++round) {
        if (round > 0) {
            for (auto& session : all) session->type("k\r");
        }
        for (int problem = 1; problem < 5; ++problem) answerAll(true);
        answerAll(false);
        const auto shown = burst(all, [](PtySession& session) {
            const auto cursor = session.cursor();
            return cursor.x == 1 && cursor.y > 1 &&
                   session.rowText(cursor.y - 1).find("uudestaan") != std::string::npos;
        });
        delays.insert(delays.end(), shown.begin(), shown.end());
    }
    // Nothing lost: each child's record holds its excellent sets, the log a line for each.
    for (auto& session : all) session->type("e\r");
    for (auto& session : all) session->waitExit(20s);
    const std::string log = folder.read("tulokset.csv");
    for (std::size_t index = 0; index < all.size(); ++index) {
        const std::string name = "Oppilas" + std::to_string(index);
        const std::string record = folder.read(name);
        const int sets = record.size() < 2 ? -1
                                           : static_cast<unsigned char>(record[0]) +
                                                 256 * static_cast<unsigned char>(record[1]);
        int lines = 0;
        for (std::size_t at = log.find("," + name + ","); at != std::string::npos;
             at = log.find("," + name + ",", at + 1)) {
            ++lines;
        }
        if (sets != rounds || lines != rounds) {
            throw std::runtime_error("a set was lost: " + name);
        }
    }
    return delays;
}

void printBurst(const char* what, const std::vector<double>& lone,
                const std::vector<double>& crowd, int count, double pauseMs) {
    const double alone = bench::median(lone) - pauseMs;
    const double p99 = bench::quantile(crowd, 0.99) - pauseMs;
    std::printf("  %s\n    alone %8.2f ms   %d at once: p50 %8.2f  p99 %8.2f ms   p99 / (%d x alone) "
                "%5.2f\n",
                what, alone, count, bench::median(crowd) - pauseMs, p99, count,
                p99 / (count * alone));
}

// With --compare-bin the same for the programs of another build, each figure of one build
// right after the other's, so that both meet the same load.
void measureBursts(const Settings& settings) {
    const int count = settings.burstSessions;
    const int rounds = settings.burstRounds;
    std::printf("\nEnter to the end of the next screen, all pressing Enter at once (%d rounds, as\n"
                "many as a word list of 200 takes; a drill's figures less its %d ms tune)\n",
                rounds, RightTuneMs);
    std::vector<Settings> builds = {settings};
    if (!settings.compareBin.empty()) {
        builds.push_back(settings);
        builds.back().bin = settings.compareBin;
    }
    const auto label = [&](const char* what, const Settings& build) {
        return builds.size() == 1 ? std::string(what) : std::string(what) + " (" + build.bin + ")";
    };
    for (const Settings& build : builds) {
        std::fflush(stdout);
        const auto alone = wordBursts(build, 1, 20);
        const auto crowd = wordBursts(build, count, std::min(rounds, 200 / count));
        printBurst(label("wordguess: a word saved", build).c_str(), alone, crowd, count, 0);
    }
    for (const Settings& build : builds) {
        std::fflush(stdout);
        const auto alone = drillBursts(build, 1, 3 * rounds);
        const auto crowd = drillBursts(build, count, rounds);
        printBurst(label("mathdrill: a set finished", build).c_str(), alone, crowd, count,
                   RightTuneMs);
    }
}

// ---- the command line ----------------------------------------------------------------------

[[noreturn]] void usage() {
    std::fprintf(
        stderr,
        "usage: class_measure --bin DIR --baseline PATH --terminfo-baseline PATH\n"
        "                     --terminfo-baseline-cxx PATH\n"
        "                     --save-bench PATH --save-folder DIR\n"
        "                     [--server NAME --server-pid PID] [--env NAME=VALUE]...\n"
        "                     [--sessions N] [--cpu-sessions N] [--load-sessions N]\n"
        "                     [--keys N] [--cpu-window S] [--settle-ms MS] [--pace-ms MS]\n"
        "                     [--saves N] [--burst-sessions N] [--burst-rounds N]\n"
        "                     [--compare-bin DIR]\n"
        "                     [--skip memory|cpu|load|burst]...\n");
    std::exit(2);
}

// Accepts whole numbers from 1 to 100000 and ends the program on anything else: "12x" stops at the
// x, and an empty string has no digits. A value too large for long is clamped by strtol and fails
// the upper limit, so the cast to int can't lose anything.
int number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 100000) usage();
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    bool memory = true;
    bool cpu = true;
    bool load = true;
    bool bursts = true;
    for (int index = 1; index < argc; ++index) {
        const std::string_view option = argv[index];
        if (index + 1 >= argc) usage();
        const char* value = argv[++index];
        if (option == "--bin")
            settings.bin = value;
        else if (option == "--baseline")
            settings.baseline = value;
        else if (option == "--terminfo-baseline")
            settings.terminfoBaseline = value;
        else if (option == "--terminfo-baseline-cxx")
            settings.terminfoBaselineCxx = value;
        else if (option == "--save-bench")
            settings.saveBench = value;
        else if (option == "--save-folder")
            settings.saveFolder = value;
        else if (option == "--server")
            settings.server = value;
        else if (option == "--server-pid")
            settings.serverPid = number(value);
        else if (option == "--env")
            settings.environment.emplace_back(value);
        else if (option == "--sessions")
            settings.sessions = number(value);
        else if (option == "--cpu-sessions")
            settings.cpuSessions = number(value);
        else if (option == "--load-sessions")
            settings.loadSessions = number(value);
        else if (option == "--keys")
            settings.keys = number(value);
        else if (option == "--cpu-window")
            settings.cpuWindowSeconds = number(value);
        else if (option == "--settle-ms")
            settings.settleMs = number(value);
        else if (option == "--pace-ms")
            settings.paceMs = number(value);
        else if (option == "--saves")
            settings.saves = number(value);
        else if (option == "--skip" && std::string_view(value) == "memory")
            memory = false;
        else if (option == "--skip" && std::string_view(value) == "cpu")
            cpu = false;
        else if (option == "--skip" && std::string_view(value) == "load")
            load = false;
        else if (option == "--skip" && std::string_view(value) == "burst")
            bursts = false;
        else if (option == "--burst-sessions")
            settings.burstSessions = number(value);
        else if (option == "--compare-bin")
            settings.compareBin = value;
        else if (option == "--burst-rounds")
            settings.burstRounds = number(value);
        else
            usage();
    }
    if (settings.bin.empty() || settings.baseline.empty() || settings.terminfoBaseline.empty() ||
        settings.terminfoBaselineCxx.empty() ||
        settings.saveBench.empty() ||
        settings.saveFolder.empty() || settings.server.empty() != !settings.serverPid) {
        usage();
    }
    // The sessions start in class folders of their own.
    for (std::string* path :
         {&settings.bin, &settings.baseline, &settings.terminfoBaseline,
          &settings.terminfoBaselineCxx, &settings.saveBench}) {
        *path = std::filesystem::absolute(*path).string();
    }
    if (!settings.compareBin.empty()) {
        settings.compareBin = std::filesystem::absolute(settings.compareBin).string();
    }
    try {
        std::printf("== %s ==\n",
                    settings.server.empty() ? "no sound server" : settings.server.c_str());
        if (memory) measureMemory(settings);
        if (cpu && settings.serverPid) measureServerCpu(settings);
        if (load) measureUnderLoad(settings);
        if (bursts && !settings.serverPid) measureBursts(settings);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "class_measure: %s\n", error.what());
        return 1;
    }
    return 0;
}
