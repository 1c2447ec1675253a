// The results log end to end: drills finishing sets at once, kills in the middle of an
// append, the names a child may not take or that a spreadsheet would run, a foreign log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "results_log/results_log.h"
#include "tests/faults/fault_support.h"
#include "tests/mathdrill/pty_child.h"

namespace faults {
namespace {

using harness::PtySession;

// The line end is part of the text, so its size is also the offset of the first result. The loops
// over the log start there, and the ten characters from there are the date of that result.
const std::string FirstLine = "time,utc_offset,program,name,level,right\r\n";
constexpr std::string_view Refusal = "tällä nimellä ei voi pelata, keksi toinen nimi!";

// A drill asks this once a set is over. The tests wait for it before they answer "k" (go on) or
// "e" (stop), so no key arrives while the set is still being played.
std::string_view questionOf(const std::string& program) {
    return program == "mathdrill" ? "yritätkö uudestaan? K/E ?" : "VIELÄKÖ JATKAT? K/E ?";
}

// The lines after the first, each without its time; the log must hold whole lines only.
std::vector<std::string> linesWithoutTime(const std::string& log) {
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. The
    // code below therefore has to cope with a malformed log too.
    EXPECT_TRUE(log.starts_with(FirstLine)) << log;
    EXPECT_TRUE(log.ends_with("\r\n")) << log;
    // Matches 27 characters: 19 for date and time, a comma, 6 for the offset such as "+02:00", and
    // a comma. The cuts at 27 below depend on that sum.
    static const std::regex Time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,[+-]\d\d:\d\d,)");
    std::vector<std::string> lines;
    for (std::size_t at = FirstLine.size(); at < log.size();) {
        const std::size_t end = log.find("\r\n", at);
        // Reached when the last line has no end. The failure is already noted above, and without
        // the break `end + 2` would wrap round and start the loop again near the beginning.
        if (end == std::string::npos) break;
        const std::string line = log.substr(at, end - at);
        at = end + 2;
        const std::string time = line.substr(0, 27);
        EXPECT_TRUE(std::regex_match(time, Time)) << line;
        // substr throws when it starts beyond the end of the string, so a line shorter than 27
        // characters gives an empty rest and a failed expectation instead of an exception.
        lines.push_back(line.substr(std::min<std::size_t>(27, line.size())));
    }
    return lines;
}

// Name, level for mathdrill, then sets of answers right or wrong; "e" after the last.
void playSets(PtySession& drill, const std::string& program, std::string_view name,
              const std::vector<int>& rightPerSet) {
    // On return the drill has been told to stop but may still be running, so callers follow with
    // waitExit. A failed ASSERT in here leaves this helper, not the test that called it.
    waitFor(drill, "anna NIMESI");
    drill.type(std::string(name) + "\r");
    // The level question comes in mathdrill alone. This is why its log lines carry level 2, as in
    // "mathdrill,Anna,2,5", while those of mathdrill-fi have an empty field, as in
    // "mathdrill-fi,Anna,,5".
    if (program == "mathdrill") {
        waitFor(drill, "ja paina \"enter\"");
        drill.type("2\r");
    }
    for (std::size_t set = 0; set < rightPerSet.size(); ++set) {
        // The right answers come first: for a value of 3, problems 1 to 3 are answered right and 4
        // and 5 wrong; for 0 all five are wrong.
        for (int problem = 1; problem <= 5; ++problem) answer(drill, problem <= rightPerSet[set]);
        waitUntil(
            drill,
            [&] { return countOnScreen(drill, questionOf(program)) >= 1; },
            "the question after the set");
        // With {5, 4} the first set is followed by "k" and the second by "e". After "k" the next
        // problem must be on the screen before the loop types an answer to it.
        drill.type(set + 1 < rightPerSet.size() ? "k\r" : "e\r");
        if (set + 1 < rightPerSet.size()) {
            ASSERT_TRUE(drill_test::waitForProblem(drill));
        }
    }
}

// Two different programs share one folder and so one log. Their order in the log depends on timing
// and is not checked; the order within one program is.
TEST(ResultsLog, TwoDrillsFinishingSetsAtOnceEachAddTheirWholeLines) {
    Directory directory;
    PtySession anna(programPath("mathdrill"), in(directory));
    PtySession bertta(programPath("mathdrill-fi"), in(directory));
    waitFor(anna, "anna NIMESI");
    waitFor(bertta, "anna NIMESI");
    anna.type("Anna\r");
    waitFor(anna, "ja paina \"enter\"");
    anna.type("2\r");
    bertta.type("Bertta\r");
    // In each pair the first number is Anna's right answers and the second Bertta's: Anna gets 5
    // and then 3, Bertta 4 and then 0.
    const std::vector<std::pair<int, int>> sets = {{5, 4}, {3, 0}};
    for (std::size_t set = 0; set < sets.size(); ++set) {
        // Answer by answer in step, so that both rate their sets at the same moment.
        for (int problem = 1; problem <= 5; ++problem) {
            answer(anna, problem <= sets[set].first);
            answer(bertta, problem <= sets[set].second);
        }
        waitFor(anna, questionOf("mathdrill"));
        waitFor(bertta, questionOf("mathdrill-fi"));
        // Both questions are on the screen by now, so the two drills get their reply together and
        // start the next set, or end, side by side.
        const std::string next = set + 1 < sets.size() ? "k\r" : "e\r";
        anna.type(next);
        bertta.type(next);
        if (set + 1 < sets.size()) {
            ASSERT_TRUE(drill_test::waitForProblem(anna));
            ASSERT_TRUE(drill_test::waitForProblem(bertta));
        }
    }
    for (PtySession* drill : {&anna, &bertta}) {
        EXPECT_EQ(drill->waitExit(), 0) << drill->standardError();
        EXPECT_EQ(drill->standardError(), "");
    }
    std::vector<std::string> lines = linesWithoutTime(directory.read("tulokset.csv"));
    // Sorted by program before comparing. The comma in the prefix matters: "mathdrill" alone would
    // also match the lines of "mathdrill-fi".
    std::vector<std::string> annas;
    std::vector<std::string> berttas;
    for (const std::string& line : lines) {
        (line.starts_with("mathdrill,") ? annas : berttas).push_back(line);
    }
    EXPECT_EQ(annas, (std::vector<std::string>{"mathdrill,Anna,2,5", "mathdrill,Anna,2,3"}));
    EXPECT_EQ(berttas,
              (std::vector<std::string>{"mathdrill-fi,Bertta,,4", "mathdrill-fi,Bertta,,0"}));
    // The records are as they always were.
    EXPECT_EQ(directory.read("Anna"), playerRecord(1, "Anna"));
    // Both records are expected at 1 after two sets: Anna's 5 and Bertta's 4 count, while the
    // later 3 and 0 add nothing.
    EXPECT_EQ(directory.read("Bertta"), playerRecord(1, "Bertta"));
}

// A copy of the appender, killed some time after it started; what it said it had added.
struct Appender {
    // startAppender fills in the process and the read end of its pipe; killAndCollect reaps the
    // one and closes the other, so it must be called once for each appender started. `said`
    // carries what waitUntilAppending has already taken from the pipe, which cannot be read a
    // second time.
    pid_t pid = -1;
    int output = -1;
    std::string said;  // read so far
};

Appender startAppender(const std::string& directory, long first) {
    int pipeEnds[2];
    // Close-on-exec drops both pipe ends in the new program, while the copy dup2 puts on standard
    // output stays open. The parent closes its own write end after the fork; if it did not, the
    // reading in killAndCollect would never meet the end of the pipe.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    // Made before the fork, so that the child has no memory to allocate between fork and exec.
    const std::string number = std::to_string(first);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        // _exit ends the child without running the exit handlers or flushing the buffers it
        // inherited from the test. The pipe then closes, and waitUntilAppending reports that the
        // appender ended.
        if (::chdir(directory.c_str()) != 0) ::_exit(127);
        ::execl(LOG_APPENDER_PATH, LOG_APPENDER_PATH, number.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    return {pid, pipeEnds[0], {}};
}

// Waits until the appender has added its first line, so that the kill meets it at work
// however slowly the program starts (a sanitizer build, a loaded machine).
void waitUntilAppending(Appender& appender) {
    pollfd ready{appender.output, POLLIN, 0};
    while (appender.said.find('\n') == std::string::npos) {
        // A closed pipe also wakes poll, although only POLLIN is asked for; read then returns 0
        // and the next assertion fails. A silent appender is given up after ten seconds.
        ASSERT_GT(::poll(&ready, 1, 10'000), 0) << "the appender added nothing";
        char buffer[256];
        const ssize_t got = ::read(appender.output, buffer, sizeof buffer);
        ASSERT_GT(got, 0) << "the appender ended";
        appender.said.append(buffer, static_cast<std::size_t>(got));
    }
}

// The order is kill, reap, read. Once the process is dead nobody holds the write end, so the
// reading stops at the end of the pipe, and what was written before the kill is still there to be
// read.
std::vector<long> killAndCollect(Appender& appender) {
    ::kill(appender.pid, SIGKILL);
    int status = 0;
    ::waitpid(appender.pid, &status, 0);
    // An appender that stopped by itself, for example because an append failed, has an exit status
    // instead of a signal and is caught here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    std::string& said = appender.said;
    char buffer[4096];
    for (ssize_t got; (got = ::read(appender.output, buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(appender.output);
    // If the pipe held "1000000\n1000001\n10000", the result is 1000000 and 1000001; the cut
    // number has no line end and is dropped.
    std::vector<long> numbers;
    // Only whole lines: the kill may cut the last one.
    for (std::size_t at = 0, end; (end = said.find('\n', at)) != std::string::npos; at = end + 1) {
        numbers.push_back(std::stol(said.substr(at, end - at)));
    }
    return numbers;
}

TEST(ResultsLog, KillsDuringTheAppendLeaveNoHalfLineAndLoseNoReportedSet) {
    constexpr int Kills = 200;
    Directory directory;
    // The fixed seed repeats the same delays, of 0 to 4000 microseconds, though where in an append
    // a kill falls still varies with the machine.
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> delay(0, 4000);
    std::set<long> reported;
    int halfLines = 0;
    for (int run = 0; run < Kills / 2; ++run) {
        // Two at once, killed at moments of their own, while the other may hold the lock.
        Appender first = startAppender(directory.path(), 1'000'000L * (2 * run + 1));
        // The starting numbers are a million apart: 1000000 and 2000000 in run 0, 3000000 and
        // 4000000 in run 1. So a name seen twice in the log means a line added twice, not two
        // appenders counting over the same range.
        Appender second = startAppender(directory.path(), 1'000'000L * (2 * run + 2));
        waitUntilAppending(first);
        waitUntilAppending(second);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        for (const long number : killAndCollect(first)) reported.insert(number);
        // Here the second appender works alone, and has to carry on even if the first was killed
        // in the middle of its append.
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        for (const long number : killAndCollect(second)) reported.insert(number);
        // Both writers are dead and reaped at this point, so a line without its end is a lasting
        // one and not an append still under way.
        const std::string log = directory.read("tulokset.csv");
        if (!log.empty() && !log.ends_with("\r\n")) ++halfLines;
    }
    EXPECT_EQ(halfLines, 0);

    const std::string log = directory.read("tulokset.csv");
    ASSERT_TRUE(log.starts_with(FirstLine));
    // A multiset keeps repeated names, which the checks at the end need in order to tell one line
    // from two.
    std::multiset<std::string> names;
    int unreadable = 0;
    for (std::size_t at = FirstLine.size(); at < log.size();) {
        const std::size_t end = log.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line without its end";
        const auto entry = results_log::parseLine(log.substr(at, end - at));
        if (entry) {
            names.insert(entry->name);
        } else {
            ++unreadable;
        }
        at = end + 2;
    }
    EXPECT_EQ(unreadable, 0);
    // Guards against an empty success: with nothing reported, the loop below would have nothing to
    // check.
    EXPECT_GT(reported.size(), 0u) << "no append finished before its kill";
    RecordProperty("kills", Kills);
    RecordProperty("reportedSets", static_cast<int>(reported.size()));
    RecordProperty("linesInTheLog", static_cast<int>(names.size()));
    // Count 0 would be a reported set that was lost, 2 a set written twice. A name in the log that
    // was not reported is allowed, since the kill may fall after the append and before the number
    // is written out. The last check covers those names too, for repeats.
    for (const long number : reported) {
        EXPECT_EQ(names.count("Lapsi" + std::to_string(number)), 1u) << number;
    }
    // A line is in the log once, and none is there that no appender began.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

// The logs and the word game's list are the files a folder keeps beside the records.
TEST(ResultsLog, TheFolderFilesNamesAreRefusedAtTheNamePrompt) {
    for (const std::string program : {"mathdrill", "mathdrill-fi"}) {
        SCOPED_TRACE(program);
        Directory directory;
        PtySession drill(programPath(program), in(directory));
        // The capital spellings are refused as well, so the comparison must ignore case. After a
        // refusal the drill asks again, and the same session goes through all five names before a
        // real one is played.
        for (const char* name : {"tulokset.csv", "TULOKSET.CSV", "sanat", "Sanat", "tehtavat.csv"}) {
            waitFor(drill, "anna NIMESI");
            drill.type(std::string(name) + "\r");
            waitFor(drill, Refusal);
        }
        playSets(drill, program, "Anna", {5});
        EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
        Snapshot snapshot = directory.snapshot();
        // Three entries show that the refused names left no file behind. The size is asserted
        // first because looking up a missing name with [] would add it to the snapshot.
        ASSERT_EQ(snapshot.size(), 3u) << snapshot;  // the record and the two logs
        EXPECT_EQ(snapshot["Anna"].content, playerRecord(1, "Anna"));
        EXPECT_EQ(linesWithoutTime(snapshot["tulokset.csv"].content),
                  std::vector<std::string>{program == "mathdrill" ? "mathdrill,Anna,2,5"
                                                                  : "mathdrill-fi,Anna,,5"});
    }
}

TEST(ResultsLog, AFormulaNameStaysTextInTheLog) {
    Directory directory;
    PtySession drill(programPath("mathdrill-fi"), in(directory));
    playSets(drill, "mathdrill-fi", "=1+1", {5});
    EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    // The record's file is named exactly as the child typed it; the apostrophe that keeps a
    // spreadsheet from running the name is added in the log alone.
    EXPECT_EQ(directory.read("=1+1"), playerRecord(1, "=1+1"));
    EXPECT_EQ(linesWithoutTime(directory.read("tulokset.csv")),
              std::vector<std::string>{"mathdrill-fi,'=1+1,,5"});
    // Each answer, right, with the problem kept text as the name is.
    const std::string problems = directory.read("tehtavat.csv");
    ASSERT_TRUE(problems.starts_with(
        "time,utc_offset,program,name,level,problem,answer,right,seconds\r\n"));
    // The problem starts with a sign, as in '+3+4, so it gets an apostrophe like the name. The
    // level between the two commas is empty, and the 1 after the answer marks it right, as all
    // five are here.
    static const std::regex Answered(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,[+-]\d\d:\d\d,mathdrill-fi,'=1\+1,,'\+\d[+-]\d,\d+,1,\d+\.\d)");
    std::size_t lines = 0;
    // Starts after the heading. That its line end is found is assured by the assertion above; the
    // 2 is the length of "\r\n".
    for (std::size_t at = problems.find("\r\n") + 2; at < problems.size(); ++lines) {
        const std::size_t end = problems.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_TRUE(std::regex_match(problems.substr(at, end - at), Answered))
            << problems.substr(at, end - at);
        at = end + 2;
    }
    EXPECT_EQ(lines, 5u);
    // The report shows the name as the child typed it, and keeps it text in its CSV.
    const std::string day = directory.read("tulokset.csv").substr(FirstLine.size(), 10);
    // The one set makes the first and the last day the same. The date comes from the log and not
    // from the clock, so a test that runs past midnight still agrees with the report.
    const auto table = harness::runWithoutTerminal(programPath("mathdrill-fi"),
                                                   {"-C", directory.path(), "--report"});
    EXPECT_EQ(table.standardOutput,
              "name   sets  finished  right  excellent  level 1  level 2  level 3  level 4  "
              "mathdrill-fi   first day    last day\n"
              "=1+1      1         1    5/5          1        0        0        0        0  "
              "           1  " +
                  day + "  " + day +
                  "\n"
                  "total     1         1    5/5          1        0        0        0        0  "
                  "           1  " +
                  day + "  " + day + "\n");
    // The CSV splits the table's "5/5" into two columns, right and asked, and has no total line.
    const auto csv = harness::runWithoutTerminal(programPath("mathdrill-fi"),
                                                 {"-C", directory.path(), "--report", "--csv"});
    EXPECT_EQ(csv.standardOutput,
              "name,sets,finished,right,asked,excellent,level 1,level 2,level 3,level 4,"
              "mathdrill-fi,first day,last day\r\n"
              "'=1+1,1,1,5,5,1,0,0,0,0,1," +
                  day + "," + day + "\r\n");
}

// A child whose only set was cut short is in the report all the same.
TEST(ResultsLog, ASetLeftInTheMiddleKeepsItsAnsweredProblems) {
    Directory directory;
    PtySession drill(programPath("mathdrill-fi"), in(directory));
    waitFor(drill, "anna NIMESI");
    drill.type("Oona\r");
    answer(drill, true);
    answer(drill, false);
    // Waiting for the third problem shows that the second answer has been dealt with before the
    // break key arrives.
    ASSERT_TRUE(drill_test::waitForProblem(drill));
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255);  // the break key
    // No set was finished, so the results log is not even created; the answers stand in the other
    // log.
    EXPECT_FALSE(directory.has("tulokset.csv"));
    const std::string problems = directory.read("tehtavat.csv");
    // Three line ends: the heading and the two answered problems. The third problem, shown but not
    // answered, leaves no line.
    EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), 3) << problems;
    // The other program makes the report, so it must count mathdrill-fi's answers from the shared
    // folder. Expected are 1 set, 0 finished, 1 right of 2 asked, and 1 in the mathdrill-fi
    // column.
    const auto table = harness::runWithoutTerminal(programPath("mathdrill"),
                                                   {"-C", directory.path(), "--report", "--csv"});
    EXPECT_EQ(table.exitCode, 0) << table.standardError;
    const std::string day = problems.substr(problems.find("\r\n") + 2, 10);
    EXPECT_EQ(table.standardOutput,
              "name,sets,finished,right,asked,excellent,level 1,level 2,level 3,level 4,"
              "mathdrill-fi,first day,last day\r\n"
              "Oona,1,0,1,2,0,0,0,0,0,1," +
                  day + "," + day + "\r\n");
}

TEST(ResultsLog, AForeignLogIsLeftAloneAndSaidOnceAtTheEnd) {
    Directory directory;
    const std::string foreign = "name,score\r\nAnna,5\r\n";
    directory.write("tulokset.csv", foreign);
    PtySession drill(programPath("mathdrill"), in(directory));
    // Two sets are lost, yet the message below is expected once, for the whole visit.
    playSets(drill, "mathdrill", "Anna", {5, 4});
    EXPECT_EQ(drill.waitExit(), 0);
    EXPECT_EQ(drill.standardOutput(), "");
    EXPECT_EQ(drill.standardError(), "mathdrill: 'tulokset.csv' in " + directory.path() +
                                         " is not a results log; it was left as it is, and no "
                                         "result was added to it\n");
    EXPECT_EQ(directory.read("tulokset.csv"), foreign);
    // The record does not depend on the log: both sets, 5 and 4 right, are counted in it.
    EXPECT_EQ(directory.read("Anna"), playerRecord(2, "Anna"));
}

// What the child is told when the teacher's list misses sets: on the screen before the
// farewell, in plain lines as one of them, and with --pause-on-error a wait for Enter.
TEST(ResultsLog, LostResultsAreSaidToTheChildBeforeTheFarewell) {
    constexpr std::string_view Lost = "kaikkia tuloksiasi ei saatu opettajan listaan!";
    const std::string foreign = "name,score\r\n";
    for (const std::string program : {"mathdrill", "mathdrill-fi"}) {
        SCOPED_TRACE(program);
        Directory directory;
        directory.write("tulokset.csv", foreign);
        harness::Options options = in(directory);
        options.args.push_back("--pause-on-error");
        PtySession drill(programPath(program), options);
        playSets(drill, program, "Anna", {5});
        waitFor(drill, "HARJOITELLAAN JOSKUS TOISEN KERRAN");
        // Taken once, after the farewell has appeared, so that both positions are compared in the
        // same picture of the screen.
        const std::string screen = drill.screenText();
        const std::size_t lost = screen.find(Lost);
        ASSERT_NE(lost, std::string::npos) << screen;
        EXPECT_LT(lost, screen.find("HARJOITELLAAN JOSKUS TOISEN KERRAN")) << screen;
        waitFor(drill, "Paina Enter, niin ikkuna sulkeutuu.");
        // No exit within 300 milliseconds means the program is waiting; the Enter that follows
        // ends it, and with code 0 in spite of the lost result.
        EXPECT_FALSE(drill.waitExit(std::chrono::milliseconds(300)).has_value());
        drill.type("\r");
        EXPECT_EQ(drill.waitExit(), 0);
        EXPECT_TRUE(drill.standardError().find("is not a results log") != std::string::npos)
            << drill.standardError();
        EXPECT_EQ(directory.read("tulokset.csv"), foreign);
    }

    // In English, and as a plain line: a log that cannot grow (a full disk) loses the set.
    // The child's answers are wrong, so that the record is not written either.
    Directory directory;
    directory.write("Anna", playerRecord(0, "Anna"));
    // The shell sets the limit and then replaces itself with the program, which inherits the limit
    // and whose exit code is the one seen. The path is passed as $0 and needs no quoting of its
    // own. Of the six 1s in the input the first is the level and the other five are the answers.
    const auto run = harness::runWithoutTerminal(
        "/bin/sh",
        {"-c", "ulimit -f 0 && exec \"$0\" --plain -q", programPath("mathdrill"), directory.path()},
        {.input = "E\nAnna\n1\n1\n1\n1\n1\n1\nn\n",
         .workingDirectory = directory.path(), .environment = {}, .userId = {}, .groupId = {},
         .timeout = std::chrono::seconds(20)});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    // The line ends on both sides require the message to stand on a line of its own.
    const std::size_t lost = run.standardOutput.find(
        "\nnot all your results could go on the teacher's list!\n");
    ASSERT_NE(lost, std::string::npos) << run.standardOutput;
    EXPECT_LT(lost, run.standardOutput.find("Bye Bye !")) << run.standardOutput;
    EXPECT_TRUE(run.standardError.find("1 result was not added to the results log") !=
                std::string::npos)
        << run.standardError;
}

// A class folder on one computer with a login per child: two users of one group, each with
// Debian's umask 022, play the same child, add words and log sets in a group-shared folder.
TEST(ClassFolder, TwoLoginsOfOneGroupShareRecordsWordsAndLog) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the programs as two other users";
    constexpr gid_t Class = 61000;
    Directory directory;
    const std::string folder = directory / "luokka";
    // mkdir's mode is cut by the umask, so chmod sets the final one. The leading 2 is the setgid
    // bit, which gives new files in the folder the folder's group.
    ASSERT_EQ(::mkdir(folder.c_str(), 0775), 0);
    ASSERT_EQ(::chown(folder.c_str(), 0, Class), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    // The programs started below inherit this umask. It is put back after the loop, since it
    // belongs to the whole test process.
    const mode_t previous = ::umask(022);
    int login = 0;
    for (const uid_t user : {61001u, 61002u}) {
        SCOPED_TRACE(user);
        harness::Options options;
        options.workingDirectory = folder;
        options.userId = user;
        options.groupId = Class;
        PtySession drill(programPath("mathdrill"), options);
        // The second login plays a child whose record the first login created, so it must be able
        // to read and update another user's file; the record ends at 2.
        playSets(drill, "mathdrill", "Anna", {5});
        EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
        EXPECT_EQ(drill.standardError(), "");
        // Each login adds a different word, KISSA first and KOIRA second, so the list at the end
        // shows whether the second save kept the first one's word.
        const auto added = harness::runWithoutTerminal(
            programPath("wordguess"), {"--add", "-"},
            {.input = login == 0 ? "KISSA\n" : "KOIRA\n", .workingDirectory = folder,
             .environment = {}, .userId = user, .groupId = Class, .timeout = 20s});
        EXPECT_EQ(added.exitCode, 0) << added.standardError;
        ++login;
    }
    ::umask(previous);
    Snapshot snapshot = directory.snapshot();
    EXPECT_EQ(snapshot["luokka/Anna"].content, playerRecord(2, "Anna"));
    EXPECT_EQ(linesWithoutTime(snapshot["luokka/tulokset.csv"].content),
              (std::vector<std::string>{"mathdrill,Anna,2,5", "mathdrill,Anna,2,5"}));
    const auto listed = harness::runWithoutTerminal(programPath("wordguess"), {"-C", folder, "--list"});
    EXPECT_EQ(listed.standardOutput, "KISSA\nKOIRA\n");
    for (const char* name :
         {"luokka/Anna", "luokka/tulokset.csv", "luokka/tehtavat.csv", "luokka/sanat"}) {
        // With umask 022 a file created in the ordinary way gets at most 0644. Group write, 0664,
        // is what lets the other login change the file, so the programs have to set it themselves.
        EXPECT_EQ(snapshot[name].mode, 0664u) << name;
        struct stat status {};
        ASSERT_EQ(::stat((directory / name).c_str(), &status), 0);
        EXPECT_EQ(status.st_gid, Class) << name;
    }
}

}  // namespace
}  // namespace faults
