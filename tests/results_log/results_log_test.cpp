// The results log: lines as a spreadsheet reads them, the append on real files, the report.
#include "results_log/results_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "tests/support/scratch_directory.h"

namespace results_log {
namespace {

using test_support::readFile;
using test_support::writeFile;

constexpr std::string_view Time = "2026-12-25T21:05:03+02:00";
const std::string FirstLine = "time,program,name,level,right\r\n";

Entry entryOf(std::string name, std::optional<int> level = 3, int right = 4,
              std::string program = "mathdrill") {
    return Entry{std::string(Time), std::move(program), std::move(name), level, right};
}

bool operator==(const Entry& a, const Entry& b) {
    return a.time == b.time && a.program == b.program && a.name == b.name &&
           a.level == b.level && a.right == b.right;
}

TEST(ResultsLogLine, NamesAreQuotedWhereNeededAndFormulasStayText) {
    struct Case {
        std::string name;
        std::string field;
    };
    const std::vector<Case> cases = {
        {"Anna", "Anna"},
        {"Äiti Öljy", "Äiti Öljy"},
        {"Anna, B", "\"Anna, B\""},
        {"Anna; B", "\"Anna; B\""},
        {"Ei \"x\"", "\"Ei \"\"x\"\"\""},
        {"=1+1", "'=1+1"},
        {"+358", "'+358"},
        {"-x", "'-x"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=A1,B1", "\"'=A1,B1\""},
        {"Anna=1", "Anna=1"},
        // Two children, two records: each reads back as its own name.
        {"-2", "'-2"},
        {"'-2", "''-2"},
        {"'x", "''x"},
        {"x'", "x'"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Entry entry = entryOf(testCase.name);
        const std::string line = formatLine(entry);
        EXPECT_EQ(line, std::string(Time) + ",mathdrill," + testCase.field + ",3,4");
        const auto back = parseLine(line + "\r");
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == entry) << back->name;
        const auto semicolons = parseLine(csvLine(entryFields(entry), ';'), ';');
        ASSERT_TRUE(semicolons.has_value());
        EXPECT_TRUE(*semicolons == entry) << semicolons->name;
    }
    EXPECT_EQ(formatLine(entryOf("Anna", std::nullopt, 5, "mathdrill-fi")),
              std::string(Time) + ",mathdrill-fi,Anna,,5");
    // No field ever runs across a line end.
    EXPECT_EQ(formatLine(entryOf("rivi\r\nloppu")),
              std::string(Time) + ",mathdrill,rivi\\x0d\\x0aloppu,3,4");
}

TEST(ResultsLogLine, VisibleTextEscapesWhatATerminalWouldObey) {
    EXPECT_EQ(visibleText("\x1b]0;PWNED\a\x1b[2J"), "\\x1b]0;PWNED\\x07\\x1b[2J");
    EXPECT_EQ(visibleText("Äiti \x7f\xc2\x9b" "2J"), "Äiti \\x7f\\xc2\\x9b2J");
    EXPECT_EQ(visibleText("a\xff\xc3" "b\xe2\x82"), "a\\xff\\xc3b\\xe2\\x82");
    EXPECT_EQ(visibleText("€ ok"), "€ ok");
}

TEST(ResultsLogLine, ALineThatIsNoEntryIsNotRead) {
    const std::string time(Time);
    const std::vector<std::string> lines = {
        "",
        "time,program,name,level,right",
        time + ",mathdrill,Anna,3",
        time + ",mathdrill,Anna,3,4,5",
        time + ",mathdrill,Anna,0,4",
        time + ",mathdrill,Anna,5,4",
        time + ",mathdrill,Anna,,4",
        time + ",mathdrill-fi,Anna,1,4",
        time + ",mathdrill,Anna,3,6",
        time + ",mathdrill,Anna,3,-1",
        time + ",hangman,Anna,3,4",
        time + ",mathdrill,,3,4",
        time + ",mathdrill,\"Anna,3,4",
        time + ",mathdrill,An\"na,3,4",
        time + ",mathdrill,\"An\"na,3,4",
        time + ",mathdrill,Anna,03,4",
        time + ",mathdrill,Anna,3,04",
        "2026-12-25T21:05,mathdrill,Anna,3,4",
        "2026-02-30T21:05:03+02:00,mathdrill,Anna,3,4",
        "2026-12-25T25:05:03+02:00,mathdrill,Anna,3,4",
        "2026-12-25 21:05:03+02:00,mathdrill,Anna,3,4",
        "2026-12-25T21:05:03+0200,mathdrill,Anna,3,4",
        time.substr(0, 15),
    };
    for (const std::string& line : lines) {
        EXPECT_FALSE(parseLine(line).has_value()) << line;
    }
}

TEST(ResultsLogTime, LocalTimeToTheSecondWithItsOffset) {
    const std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
    const bool hadZone = std::getenv("TZ") != nullptr;
    struct Case {
        const char* zone;
        std::string time;
    };
    // 19:05:03 UTC.
    const std::time_t when = 1798225503;
    for (const Case& testCase : {Case{"EET-2", "2026-12-25T21:05:03+02:00"},
                                 Case{"UTC0", "2026-12-25T19:05:03+00:00"},
                                 Case{"<-0330>3:30", "2026-12-25T15:35:03-03:30"}}) {
        ::setenv("TZ", testCase.zone, 1);
        ::tzset();
        EXPECT_EQ(localTime(when), testCase.time) << testCase.zone;
    }
    if (hadZone) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

class ResultsLogFile : public ::testing::Test {
protected:
    // Appends a line given as the log would hold it with ','.
    static AppendStatus append(const std::string& line) {
        std::vector<std::string> fields;
        EXPECT_TRUE(splitLine(line, ',', fields)) << line;
        return appendRecord(ResultsFormat, fields, [] { FAIL() << "nobody else holds the log"; })
            .status;
    }
    test_support::ScratchDirectory directory{test_support::ScratchDirectory::Current::Enter};
};

const std::string Line1 = "2026-12-25T21:05:03+02:00,mathdrill,Anna,1,5";
const std::string Line2 = "2026-12-25T21:06:10+02:00,mathdrill-fi,'=B,,2";

TEST_F(ResultsLogFile, TheFirstLineStartsANewLogAndEachLineEndsInCrLf) {
    ASSERT_EQ(append(Line1), AppendStatus::Done);
    ASSERT_EQ(append(Line2), AppendStatus::Done);
    EXPECT_EQ(readFile("tulokset.csv"), FirstLine + Line1 + "\r\n" + Line2 + "\r\n");
}

TEST_F(ResultsLogFile, OnlyWhatAKilledAppendLeftIsTakenAwayBeforeTheNextLine) {
    struct Case {
        std::string what;
        std::string before;
        std::string after;
    };
    const std::string log = FirstLine + Line1 + "\r\n";
    const std::string next = Line2 + "\r\n";
    const std::vector<Case> cases = {
        // The start of a line of ours: it goes.
        {"a time cut short", log + "2026-12-25T21:0", log + next},
        {"a time and a separator", log + "2026-12-25T21:06:10+02:00,", log + next},
        {"a program cut short", log + "2026-12-25T21:06:10+02:00,mathdrill-", log + next},
        {"a quoted name still open", log + "2026-12-25T21:06:10+02:00,mathdrill,\"Anna, ", log + next},
        {"a level without its right answers", log + "2026-12-25T21:06:10+02:00,mathdrill,Anna,2,",
         log + next},
        {"a line cut before its LF", log + Line1 + "\r", log + Line1 + "\r\n" + next},
        {"a whole entry without its line end", FirstLine + Line1, log + next},
        {"a first line cut short", "time,progr", FirstLine + next},
        {"an empty file", "", FirstLine + next},
        {"lines ending in LF alone", "time,program,name,level,right\n" + Line1 + "\n",
         "time,program,name,level,right\n" + Line1 + "\n" + next},
        // Anything else stays as it is, with a line end.
        {"a teacher's note", log + "HUOM: Bertta sairaana viikolla 2",
         log + "HUOM: Bertta sairaana viikolla 2\r\n" + next},
        {"a line typed by hand", log + "2026-12-25T21:06:10+02:00,mathdril,Anna,1,5",
         log + "2026-12-25T21:06:10+02:00,mathdril,Anna,1,5\r\n" + next},
        {"a number no drill writes", log + "2026-12-25T21:06:10+02:00,mathdrill,Anna,7",
         log + "2026-12-25T21:06:10+02:00,mathdrill,Anna,7\r\n" + next},
        {"a year", log + "2027 alkaa", log + "2027 alkaa\r\n" + next},
        {"a field too many", log + Line1 + ",x", log + Line1 + ",x\r\n" + next},
        {"a stray quote", log + "2026-12-25T21:06:10+02:00,mathdrill,Q\"x",
         log + "2026-12-25T21:06:10+02:00,mathdrill,Q\"x\r\n" + next},
        {"a long line", log + std::string(5000, '2'), log + std::string(5000, '2') + "\r\n" + next},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        writeFile("tulokset.csv", testCase.before);
        ASSERT_EQ(append(Line2), AppendStatus::Done);
        EXPECT_EQ(readFile("tulokset.csv"), testCase.after);
    }
}

TEST_F(ResultsLogFile, ALogSavedAgainByASpreadsheetGoesOnWorking) {
    struct Case {
        std::string what;
        std::string before;
        std::string added;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<Case> cases = {
        {"a byte-order mark", bom + FirstLine + Line1 + "\r\n", Line2 + "\r\n"},
        {"semicolons", "time;program;name;level;right\n2026-12-25T21:05:03+02:00;mathdrill;Anna, B;1;5\n",
         "2026-12-25T21:06:10+02:00;mathdrill-fi;'=B;;2\r\n"},
        {"both at once",
         bom + "time;program;name;level;right\r\n2026-12-25T21:05:03+02:00;mathdrill;Anna;1;5\r\n",
         "2026-12-25T21:06:10+02:00;mathdrill-fi;'=B;;2\r\n"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        writeFile("tulokset.csv", testCase.before);
        ASSERT_EQ(append(Line2), AppendStatus::Done);
        EXPECT_EQ(readFile("tulokset.csv"), testCase.before + testCase.added);
    }
    // A kill that cut a line written with ';' takes that line away.
    writeFile("tulokset.csv", cases[1].before + "2026-12-25T21:06:10+02:00;mathdrill;An");
    ASSERT_EQ(append(Line2), AppendStatus::Done);
    EXPECT_EQ(readFile("tulokset.csv"), cases[1].before + cases[1].added);
}

TEST_F(ResultsLogFile, AForeignLogIsLeftAsItIsAndSaidOnce) {
    const std::vector<std::string> foreign = {
        "name,score\r\nAnna,5\r\n",
        "Time,Program,Name,Level,Right\r\n",
        std::string("\x05\x00\x04" "Anna", 7) + std::string(16, '\0'),
        "time,program,name,level,right,extra\r\n",
        "time,program;name,level,right\r\n",
    };
    for (const std::string& bytes : foreign) {
        SCOPED_TRACE(bytes);
        writeFile("tulokset.csv", bytes);
        EXPECT_EQ(append(Line1), AppendStatus::Foreign);
        EXPECT_EQ(readFile("tulokset.csv"), bytes);
    }

    ResultsLog log("mathdrill");
    log.addSet("Anna", 1, 5, [] {});
    log.addSet("Anna", 1, 3, [] {});
    EXPECT_EQ(log.problem(), "mathdrill: 'tulokset.csv' in " + directory.path() +
                                 " is not a results log; it was left as it is, and no result "
                                 "was added to it");
    EXPECT_EQ(readFile("tulokset.csv"), foreign.back());

    // Other files in the log's place: a link, a directory.
    std::filesystem::remove("tulokset.csv");
    writeFile("muu.csv", FirstLine);
    std::filesystem::create_symlink("muu.csv", "tulokset.csv");
    EXPECT_EQ(append(Line1), AppendStatus::Foreign);
    EXPECT_EQ(readFile("muu.csv"), FirstLine);
    std::filesystem::remove("tulokset.csv");
    std::filesystem::create_directory("tulokset.csv");
    EXPECT_EQ(append(Line1), AppendStatus::Foreign);
}

TEST_F(ResultsLogFile, ALineThatCannotBeWrittenIsCountedAndSaidWithItsReason) {
    writeFile("tulokset.csv", FirstLine + Line1 + "\r\n");
    // Room for no more line under the file-size limit, as on a full disk.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = FirstLine.size() + Line1.size() + 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ResultsLog log("mathdrill-fi");
    log.addSet("Anna", std::nullopt, 4, [] {});
    log.addSet("Anna", std::nullopt, 5, [] {});
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(log.problem(), "mathdrill-fi: 2 results were not added to the results log: cannot "
                             "write 'tulokset.csv' in " +
                                 directory.path() + ": File too large");
    EXPECT_EQ(readFile("tulokset.csv"), FirstLine + Line1 + "\r\n");

    ResultsLog clean("mathdrill-fi");
    clean.addSet("Anna", std::nullopt, 4, [] {});
    EXPECT_EQ(clean.problem(), "");
}

TEST(ResultsLogName, TheLogsNamesInAnyCaseAreTaken) {
    for (const char* name : {"tulokset.csv", "TULOKSET.CSV", "Tulokset.csv", "tehtavat.csv", "TEHTAVAT.csv"}) {
        EXPECT_TRUE(isLogFileName(name)) << name;
    }
    for (const char* name : {"tulokset", "tulokset.csv ", "tulokset.csv.bak", "xtulokset.csv"}) {
        EXPECT_FALSE(isLogFileName(name)) << name;
    }
}

TEST(ResultsLogDate, OnlyDaysOfTheCalendarAreDates) {
    for (const char* date : {"2026-12-25", "2024-02-29", "2000-02-29", "2026-01-31"}) {
        EXPECT_TRUE(isIsoDate(date)) << date;
    }
    for (const char* date : {"2026-12-32", "2026-13-01", "2026-00-10", "2026-02-29", "1900-02-29",
                             "2026-1-01", "26-12-25", "2026/12/25", "2026-12-25T00", ""}) {
        EXPECT_FALSE(isIsoDate(date)) << date;
    }
}

class Report : public ResultsLogFile {
protected:
    int report(ReportOptions options) {
        out.str("");
        err.str("");
        return printReport(options, out, err);
    }
    std::ostringstream out;
    std::ostringstream err;
};

// Two days of two children in both drills, a line a spreadsheet broke, and a formula name.
const std::string ClassLog = FirstLine +
                             "2026-12-20T09:00:00+02:00,mathdrill,Bertta,1,5\r\n"
                             "2026-12-20T09:01:00+02:00,mathdrill,Bertta,2,3\r\n"
                             "2026-12-20T09:02:00+02:00,mathdrill-fi,Bertta,,4\r\n"
                             "2026-12-21T10:00:00+02:00,mathdrill,Anna,4,4\r\n"
                             "not a line of the log\r\n"
                             "2026-12-22T11:00:00+02:00,mathdrill,'=1+1,1,0\r\n"
                             "2026-12-24T12:00:00+02:00,mathdrill,Bertta,2,4\r\n"
                             "2026-12-24T12:05:00+02:00,mathdrill-fi,Anna,,5\r\n"
                             "2026-12-24T12:06:00+02:00,mathdrill,Bertta,1,2,9\r\n";

TEST_F(Report, OneLinePerChildOfTheDrillAskedFor) {
    writeFile("tulokset.csv", ClassLog);
    EXPECT_EQ(report({.program = "mathdrill", .withLevels = true, .since = "", .csv = false}), 0);
    EXPECT_EQ(out.str(),
              "name    sets  right  excellent  level 1  level 2  level 3  level 4  last played\n"
              "=1+1       1    0/5          0        1        0        0        0  2026-12-22\n"
              "Anna       1    4/5          1        0        0        0        1  2026-12-21\n"
              "Bertta     3  12/15          2        1        2        0        0  2026-12-24\n");
    EXPECT_EQ(err.str(), "mathdrill: 2 lines of 'tulokset.csv' could not be read and were skipped: "
                         "lines 6, 10\n");

    EXPECT_EQ(report({.program = "mathdrill-fi", .withLevels = false, .since = "", .csv = false}),
              0);
    EXPECT_EQ(out.str(),
              "name    sets  right  excellent  last played\n"
              "Anna       1    5/5          1  2026-12-24\n"
              "Bertta     1    4/5          1  2026-12-20\n");
}

TEST_F(Report, SinceADayAndAsCsv) {
    writeFile("tulokset.csv", ClassLog);
    EXPECT_EQ(report({.program = "mathdrill", .withLevels = true, .since = "2026-12-22", .csv = true}),
              0);
    EXPECT_EQ(out.str(),
              "name,sets,right,asked,excellent,level 1,level 2,level 3,level 4,last played\r\n"
              "'=1+1,1,0,5,0,1,0,0,0,2026-12-22\r\n"
              "Bertta,1,4,5,1,0,1,0,0,2026-12-24\r\n");
    EXPECT_EQ(report({.program = "mathdrill", .withLevels = true, .since = "2027-01-01", .csv = true}),
              0);
    EXPECT_EQ(out.str(),
              "name,sets,right,asked,excellent,level 1,level 2,level 3,level 4,last played\r\n");
}

TEST_F(Report, AStrayQuoteHidesNoLaterLine) {
    writeFile("tulokset.csv",
              "time,program,name,level,right\r\n"
              "2027-01-04T05:36:12+00:00,mathdrill,Anna,1,5\r\n"
              "2027-01-04T05:36:12+00:00,mathdrill,Q\"x,1,5\r\n"
              "2027-01-04T05:36:12+00:00,mathdrill,\"Open,1,5\r\n"
              "2027-01-04T05:36:13+00:00,mathdrill,Bertta,1,5\r\n");
    EXPECT_EQ(report({.program = "mathdrill", .withLevels = false, .since = "", .csv = false}), 0);
    EXPECT_EQ(out.str(),
              "name    sets  right  excellent  last played\n"
              "Anna       1    5/5          1  2027-01-04\n"
              "Bertta     1    5/5          1  2027-01-04\n");
    EXPECT_EQ(err.str(), "mathdrill: 2 lines of 'tulokset.csv' could not be read and were skipped: "
                         "lines 3, 4\n");
}

TEST_F(Report, NamesStayApartAndControlBytesAreShownEscaped) {
    writeFile("tulokset.csv",
              "\xEF\xBB\xBFtime;program;name;level;right\n"
              "2027-01-04T05:36:12+00:00;mathdrill-fi;'-2;;5\n"
              "2027-01-04T05:36:12+00:00;mathdrill-fi;''-2;;3\n"
              "2027-01-04T05:36:12+00:00;mathdrill-fi;\x1b]0;PWNED\a\x1b[2J;;4\n"
              "2027-01-04T05:36:12+00:00;mathdrill-fi;\"\x1b]0;PWNED\a\x1b[2J\";;4\n");
    EXPECT_EQ(report({.program = "mathdrill-fi", .withLevels = false, .since = "", .csv = false}), 0);
    EXPECT_EQ(out.str(),
              "name                     sets  right  excellent  last played\n"
              "\\x1b]0;PWNED\\x07\\x1b[2J     1    4/5          1  2027-01-04\n"
              "'-2                         1    3/5          0  2027-01-04\n"
              "-2                          1    5/5          1  2027-01-04\n");
    EXPECT_EQ(err.str(), "mathdrill-fi: 1 line of 'tulokset.csv' could not be read and was "
                         "skipped: line 4\n");
    EXPECT_EQ(report({.program = "mathdrill-fi", .withLevels = false, .since = "", .csv = true}), 0);
    EXPECT_EQ(out.str(),
              "name,sets,right,asked,excellent,last played\r\n"
              "\"\\x1b]0;PWNED\\x07\\x1b[2J\",1,4,5,1,2027-01-04\r\n"
              "''-2,1,3,5,0,2027-01-04\r\n"
              "'-2,1,5,5,1,2027-01-04\r\n");
}

TEST_F(Report, ManyUnreadableLinesAreCountedAndTheFirstSaidByNumber) {
    std::string log = FirstLine;
    for (int k = 0; k < 12; ++k) log += "rikki\r\n";
    log += std::string(100000, 'x') + "\r\n2027-01-04T05:36:12+00:00,mathdrill,Anna,1,5";
    writeFile("tulokset.csv", log);
    EXPECT_EQ(report({.program = "mathdrill", .withLevels = false, .since = "", .csv = true}), 0);
    EXPECT_EQ(out.str(), "name,sets,right,asked,excellent,last played\r\nAnna,1,5,5,1,2027-01-04\r\n");
    EXPECT_EQ(err.str(), "mathdrill: 13 lines of 'tulokset.csv' could not be read and were "
                         "skipped: lines 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, ...\n");
}

TEST_F(Report, AMissingOrForeignLogIsSaid) {
    const ReportOptions options{.program = "mathdrill", .withLevels = true, .since = "", .csv = false};
    EXPECT_EQ(report(options), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "mathdrill: there is no results log 'tulokset.csv' in " + directory.path() + "\n");
    const std::string notALog =
        "mathdrill: 'tulokset.csv' in " + directory.path() + " is not a results log\n";
    for (const std::string bytes : {"name,score\r\n", "", "\xEF\xBB\xBF"}) {
        writeFile("tulokset.csv", bytes);
        EXPECT_EQ(report(options), 1);
        EXPECT_EQ(err.str(), notALog);
        EXPECT_EQ(readFile("tulokset.csv"), bytes);
    }
    std::filesystem::remove("tulokset.csv");
    ASSERT_EQ(::mkfifo("tulokset.csv", 0600), 0);
    EXPECT_EQ(report(options), 1);
    EXPECT_EQ(err.str(), notALog);
}

// Logs that a spreadsheet opened and saved again: each child's sets are read, and the next
// set goes on in the log's own separator.
TEST_F(Report, LogsSavedAgainByLibreOfficeAndGnumericGoOnWorking) {
    struct Case {
        std::string file;
        char separator;
        // The child "'-2" as the CSV report gives it: Gnumeric takes a leading apostrophe off
        // when it reads a file, so that the child becomes "-2" there.
        std::string apostropheChild;
    };
    for (const Case& saved : {Case{"libreoffice.csv", ';', "''-2"}, Case{"gnumeric.csv", ',', "'-2"},
                              Case{"gnumeric-semicolon.csv", ';', "'-2"}}) {
        SCOPED_TRACE(saved.file);
        const std::string fixture = readFile(std::string(SPREADSHEET_FIXTURES) + "/" + saved.file);
        ASSERT_FALSE(fixture.empty());
        writeFile("tulokset.csv", fixture);
        EXPECT_EQ(report({.program = "mathdrill", .withLevels = true, .since = "", .csv = true}), 0);
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(out.str(),
                  "name,sets,right,asked,excellent,level 1,level 2,level 3,level 4,last played\r\n"
                  "'=1+1,1,5,5,1,0,0,1,0,2027-01-04\r\n"
                  "Anna,1,5,5,1,1,0,0,0,2027-01-04\r\n"
                  "\"Bertta, B.\",1,4,5,1,0,0,0,1,2027-01-04\r\n"
                  "\"Ei \"\"x\"\"\",1,0,5,0,0,1,0,0,2027-01-04\r\n");
        EXPECT_EQ(report({.program = "mathdrill-fi", .withLevels = false, .since = "", .csv = true}), 0);
        EXPECT_EQ(out.str(), "name,sets,right,asked,excellent,last played\r\n" +
                                 saved.apostropheChild + ",1,2,5,0,2027-01-04\r\n"
                                 "Äiti Öljy,1,3,5,0,2027-01-04\r\n");

        const Entry next{"2027-01-05T09:00:00+02:00", "mathdrill", "Anna, B", 2, 5};
        ASSERT_TRUE(appendEntry(next, [] {}).done());
        const std::string s(1, saved.separator);
        EXPECT_EQ(readFile("tulokset.csv"),
                  fixture + "2027-01-05T09:00:00+02:00" + s + "mathdrill" + s + "\"Anna, B\"" + s + "2" + s + "5\r\n");
    }
}

}  // namespace
}  // namespace results_log
