// The report on a school year: 30 children, 200 days, 20 sets a day each, every problem
// logged. Writes the two logs, then times --report, --report --child and --report --html,
// each beside a Python csv read of the same two files, interleaved in one run, with the
// peak memory of each. Usage: report_measure --bin DIR --folder DIR [--runs N]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// With five problems in a set, these give 30 × 200 × 20 = 120,000 set lines and 600,000 problem
// lines. The five is written out in writeLogs and again in main's message, so the two must change
// together.
constexpr int Children = 30;
constexpr int Days = 200;
constexpr int SetsADay = 20;

// One run of one command. main keeps the seconds of each run for the median, but only the largest
// peak.
struct Figures {
    double seconds = 0;
    long peakKiB = 0;
};

// Runs argv with standard output to /dev/null; its wall time and peak resident memory.
Figures run(const std::vector<std::string>& argv) {
    // Started before fork, so the time takes in process creation, exec and the exit that wait4
    // sees.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::FILE* null = std::freopen("/dev/null", "w", stdout);
        (void)null;
        // The pointers borrow from argv's strings, which live on in the child's copy of memory
        // until exec replaces it.
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        // execvp finds the end of the list by this null. It returns only on failure; _exit(127)
        // then ends the child, and the parent reports the non-zero status.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    // wait4 hands back the usage of this one child, where RUSAGE_CHILDREN would give the largest
    // peak of all children so far.
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    // A command that fails early would pass for a fast one, so one failure ends the whole
    // measurement.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "report_measure: " << argv[0] << " " << argv.back() << " failed\n";
        std::exit(1);
    }
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

// Appends number with at least two digits.
void appendTwo(std::string& text, int number) {
    if (number < 10) text += '0';
    text += std::to_string(number);
}

// A school year's days from Monday 2026-08-10 on, weekends left out.
std::vector<std::string> schoolDays() {
    // A 28-day February is enough: 200 weekdays are 40 weeks, from 2026-08-10 to 2027-05-14. A
    // larger Days that reaches February 2028 would need the leap day.
    static constexpr int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::string> days;
    int year = 2026;
    int month = 8;
    int day = 10;
    // weekday counts calendar days from a Monday, so remainders 0 to 4 are Monday to Friday. The
    // date below advances on weekends too, or the two would drift apart.
    for (int weekday = 0; static_cast<int>(days.size()) < Days; ++weekday) {
        if (weekday % 7 < 5) {
            std::string text = std::to_string(year);
            text += '-';
            appendTwo(text, month);
            text += '-';
            appendTwo(text, day);
            days.push_back(std::move(text));
        }
        if (++day > MonthDays[month - 1]) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    return days;
}

// Replaces any logs of these names in folder. Lines are in time order within a child's day but not
// across children: the next child starts again near eight o'clock.
void writeLogs(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream sets(folder / "tulokset.csv", std::ios::binary);
    std::ofstream problems(folder / "tehtavat.csv", std::ios::binary);
    sets << "time,utc_offset,program,name,level,right\r\n";
    problems << "time,utc_offset,program,name,level,problem,answer,right,seconds\r\n";
    // The fixed seed and the plain remainder give the same logs each time, so figures from
    // separate runs compare. Adding or reordering a draw changes everything after it.
    std::mt19937 random(2027);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (const std::string& day : schoolDays()) {
        for (int child = 0; child < Children; ++child) {
            std::string name = "Lapsi ";
            appendTwo(name, child + 1);
            // Child 1 starts at 08:00 and child 30 at 08:29. A set takes at most 5 × 10 + 1 + 20 =
            // 71 seconds, so 20 sets end well within the day.
            int seconds = 8 * 3600 + child * 60;
            for (int set = 0; set < SetsADay; ++set) {
                // Sets 3, 7, 11, 15 and 19 go to mathdrill-fi, whose level field stays empty; the
                // level drawn for them is not used.
                const bool finnish = set % 4 == 3;
                const int level = 1 + below(4);
                const std::string program = finnish ? "mathdrill-fi" : "mathdrill";
                const std::string levelField = finnish ? "" : std::to_string(level);
                const int largest = finnish ? 6 : level == 1 ? 5 : level == 2 ? 10 : level == 3 ? 15 : 99;
                int right = 0;
                // Fills two columns, the time and the offset: 28,865 seconds gives
                // "08:01:05,+03:00" after the day and the T.
                const auto time = [&day](int at) {
                    std::string text = day;
                    text += 'T';
                    appendTwo(text, at / 3600 % 24);
                    text += ':';
                    appendTwo(text, at / 60 % 60);
                    text += ':';
                    appendTwo(text, at % 60);
                    text += ",+03:00";
                    return text;
                };
                // As the drills draw them: three operands below level 4, two at level 4 and
                // in mathdrill-fi, the value from 0 to 99.
                const int operands = finnish || level == 4 ? 2 : 3;
                for (int k = 0; k < 5; ++k) {
                    int numbers[3] = {};
                    bool plus[2] = {};
                    int value = 0;
                    // Only the final value is checked: 2-5+4 passes with 1 although it dips below
                    // zero, while 2-5 is drawn again. Numbers run from 2 to largest.
                    do {
                        for (int& number : numbers) number = 2 + below(largest - 1);
                        for (bool& sign : plus) sign = below(2) == 0;
                        value = numbers[0];
                        for (int step = 1; step < operands; ++step) {
                            value += plus[step - 1] ? numbers[step] : -numbers[step];
                        }
                    } while (value < 0 || value > 99);
                    std::string problem = "'+" + std::to_string(numbers[0]);
                    for (int step = 1; step < operands; ++step) {
                        problem += plus[step - 1] ? '+' : '-';
                        problem += std::to_string(numbers[step]);
                    }
                    // About one answer in five is wrong, and is logged as value + 1, so it can't
                    // match by chance.
                    const bool good = below(5) != 0;
                    right += good ? 1 : 0;
                    seconds += 3 + below(8);
                    problems << time(seconds) << ',' << program << ',' << name << ',' << levelField
                             << ',' << problem << ',' << (good ? value : value + 1) << ','
                             << (good ? 1 : 0) << ',' << 1 + below(9) << '.' << below(10) << "\r\n";
                }
                // The set's line comes a second after its fifth problem, so its problems are all
                // older than it.
                sets << time(++seconds) << ',' << program << ',' << name << ',' << levelField
                     << ',' << right << "\r\n";
                seconds += 20;
            }
        }
    }
}

// For an even count this is the upper of the middle two: 1, 2, 3, 4 gives 3. values must not be
// empty, which main ensures with at least one run.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string bin;
    std::string folder;
    int runs = 3;
    // Arguments are taken in pairs; an unknown flag is skipped with its value. A --runs that is
    // zero or no number becomes 1.
    for (int k = 1; k + 1 < argc; k += 2) {
        if (std::strcmp(argv[k], "--bin") == 0) bin = argv[k + 1];
        if (std::strcmp(argv[k], "--folder") == 0) folder = argv[k + 1];
        if (std::strcmp(argv[k], "--runs") == 0) runs = std::max(1, std::atoi(argv[k + 1]));
    }
    if (bin.empty() || folder.empty()) {
        std::cerr << "usage: report_measure --bin DIR --folder DIR [--runs N]\n";
        return 2;
    }
    writeLogs(folder);
    const auto size = [&folder](const char* name) {
        return static_cast<double>(std::filesystem::file_size(std::filesystem::path(folder) / name)) / 1e6;
    };
    // The flush by std::endl matters: a forked child inherits unflushed output, and its freopen
    // would write it a second time.
    std::cout << "logs: tulokset.csv " << size("tulokset.csv") << " MB ("
              << Children * Days * SetsADay << " sets), tehtavat.csv " << size("tehtavat.csv")
              << " MB (" << Children * Days * SetsADay * 5 << " problems)" << std::endl;

    const std::string drill = bin + "/mathdrill";
    const std::string python =
        "import csv,sys\n"
        "rows=0\n"
        "for name in sys.argv[1:]:\n"
        "    with open(name, newline='', encoding='utf-8') as f:\n"
        "        for row in csv.reader(f): rows+=1\n"
        "print(rows)\n";
    // The labels are also the keys of the maps below, and the Python one is looked up by its text
    // as the baseline. "Lapsi 07" must be a name that writeLogs makes.
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"python csv read", {"python3", "-c", python, folder + "/tulokset.csv", folder + "/tehtavat.csv"}},
        {"--report", {drill, "-C", folder, "--report"}},
        {"--report --child", {drill, "-C", folder, "--report", "--child", "Lapsi 07"}},
        {"--report --html", {drill, "-C", folder, "--report", "--html"}},
    };
    std::map<std::string, std::vector<double>> seconds;
    std::map<std::string, long> peak;
    // Each round runs every command once, so a slow spell of the machine falls on them all rather
    // than on one.
    for (int round = 0; round < runs; ++round) {
        for (const auto& [label, command] : commands) {
            const Figures figures = run(command);
            seconds[label].push_back(figures.seconds);
            peak[label] = std::max(peak[label], figures.peakKiB);
        }
    }
    const double baseTime = median(seconds["python csv read"]);
    const double baseMemory = static_cast<double>(peak["python csv read"]);
    std::printf("%-18s %10s %12s %10s %12s\n", "", "median s", "x python", "peak MiB", "x python");
    for (const auto& [label, command] : commands) {
        const double time = median(seconds[label]);
        // Ratios below 1 mean less time or memory than Python, whose own row shows 1.00. The peaks
        // are in KiB, so 51,200 prints as 50.0 MiB.
        std::printf("%-18s %10.3f %12.2f %10.1f %12.2f\n", label.c_str(), time, time / baseTime,
                    static_cast<double>(peak[label]) / 1024, static_cast<double>(peak[label]) / baseMemory);
    }
    return 0;
}
