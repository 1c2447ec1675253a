// The results log: lines as a spreadsheet reads them, the append on real files, the report.
#include "results_log/results_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "tests/support/scratch_directory.h"

namespace results_log {
namespace {

using test_support::readFile;
using test_support::writeFile;

// These tests fix the bytes of the two CSV logs, 'tulokset.csv' for sets and 'tehtavat.csv' for
// single problems, and what is read back from them. The first tests turn entries into lines and
// lines into entries without a file. The ResultsLogFile tests then write a file as it might be
// found, append to it or read it, and compare the status and the whole content. A log may have the
// time and its offset in one column or in two, and ',' or ';' between fields; an append follows
// the first line it finds. ResultsLog sits on top and gathers failures into one message.
constexpr std::string_view Time = "2026-12-25T21:05:03+02:00";
// The same moment as the log writes it now, in two columns.
const std::string TimeFields = "2026-12-25T21:05:03,+02:00";
// The first line of a log of the older form, with the offset at the end of the time.
const std::string FirstLine = "time,program,name,level,right\r\n";

// The defaults make an entry that parseLine accepts for mathdrill, which needs a level. For
// mathdrill-fi pass std::nullopt as the level too, because that program's lines must leave the
// field empty and are refused otherwise.
Entry entryOf(std::string name, std::optional<int> level = 3, int right = 4,
              std::string program = "mathdrill") {
    return Entry{std::string(Time), std::move(program), std::move(name), level, right};
}

// Two empty levels compare equal, as std::optional defines it. The tests write EXPECT_TRUE(a == b)
// because EXPECT_EQ compares inside gtest's own namespace, where argument-dependent lookup does
// not find an operator declared in this unnamed namespace.
bool operator==(const Entry& a, const Entry& b) {
    return a.time == b.time && a.program == b.program && a.name == b.name &&
           a.level == b.level && a.right == b.right;
}

TEST(ResultsLogLine, NamesAreQuotedWhereNeededAndFormulasStayText) {
    struct Case {
        std::string name;
        std::string field;
    };
    // A name that starts with '=', '+', '-' or '@' gets an apostrophe in front, so a spreadsheet
    // shows it as text. A name that already starts with an apostrophe gets one more; without that,
    // the children "-2" and "'-2" would both be stored as '-2. The apostrophe goes on before the
    // quoting, so =A1,B1 becomes "'=A1,B1". A ';' is quoted even in a line separated by commas.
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
        EXPECT_EQ(line, TimeFields + ",mathdrill," + testCase.field + ",3,4");
        // The "\r" stands for what is left of a CRLF line after a split at LF; it must not end up
        // in the last field, the right answers.
        const auto back = parseLine(line + "\r");
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == entry) << back->name;
        // The same entry has to come back from all three shapes: two time columns with ',', the
        // same with ';', and the older single time column. parseLine takes ',' unless told
        // otherwise.
        const auto semicolons = parseLine(csvLine(entryFields(entry), ';'), ';');
        ASSERT_TRUE(semicolons.has_value());
        EXPECT_TRUE(*semicolons == entry) << semicolons->name;
        const auto older = parseLine(csvLine(olderEntryFields(entry), ','));
        ASSERT_TRUE(older.has_value());
        EXPECT_TRUE(*older == entry) << older->name;
    }
    // A missing level is written as an empty field, not as 0, which gives the two commas in a row
    // before the 5.
    EXPECT_EQ(formatLine(entryOf("Anna", std::nullopt, 5, "mathdrill-fi")),
              TimeFields + ",mathdrill-fi,Anna,,5");
    // No field ever runs across a line end.
    EXPECT_EQ(formatLine(entryOf("rivi\r\nloppu")),
              TimeFields + ",mathdrill,rivi\\x0d\\x0aloppu,3,4");
}

TEST(ResultsLogLine, VisibleTextEscapesWhatATerminalWouldObey) {
    EXPECT_EQ(visibleText("\x1b]0;PWNED\a\x1b[2J"), "\\x1b]0;PWNED\\x07\\x1b[2J");
    // The bytes c2 9b are valid UTF-8 for the control character U+009B, which some terminals take
    // as the start of a command, so both are escaped while the Ä stays. The literal is split
    // before "2J" because a hex escape takes in each hex digit that follows, and \x9b2 would be
    // one number.
    EXPECT_EQ(visibleText("Äiti \x7f\xc2\x9b" "2J"), "Äiti \\x7f\\xc2\\x9b2J");
    // Bytes that form no whole UTF-8 character are escaped one by one: ff can never occur, c3 is
    // followed by a plain b, and e2 82 ends before its third byte. With that byte, as in the € of
    // the next check, the character passes unchanged.
    EXPECT_EQ(visibleText("a\xff\xc3" "b\xe2\x82"), "a\\xff\\xc3b\\xe2\\x82");
    EXPECT_EQ(visibleText("€ ok"), "€ ok");
}

TEST(ResultsLogLine, ALineThatIsNoEntryIsNotRead) {
    const std::string time(Time);
    // Most lines here differ from a good one in a single point, so each shows one rule. A level of
    // 0 or 5 is out of range, and so are 6 or -1 right answers. Numbers take no leading zero,
    // which keeps one spelling per value. The date must exist, so 30 February is refused, and the
    // offset needs its colon. In the two-column form the offset may be neither empty nor given
    // twice.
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
        // The form of now, with the offset in a column of its own.
        "2026-12-25T21:05:03,,mathdrill,Anna,3,4",
        "2026-12-25T21:05:03,+0200,mathdrill,Anna,3,4",
        "2026-12-25T21:05:03,+02:00,mathdrill,Anna,3",
        "2026-12-25T21:05:03+02:00,+02:00,mathdrill,Anna,3,4",
        "+02:00,2026-12-25T21:05:03,mathdrill,Anna,3,4",
    };
    for (const std::string& line : lines) {
        EXPECT_FALSE(parseLine(line).has_value()) << line;
    }
}

TEST(ResultsLogTime, LocalTimeToTheSecondWithItsOffset) {
    // The value is copied because the setenv calls below may overwrite the text that getenv points
    // to. hadZone is kept apart since an unset TZ and an empty one both give an empty string here,
    // yet mean different zones to the C library.
    const std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
    const bool hadZone = std::getenv("TZ") != nullptr;
    struct Case {
        const char* zone;
        std::string time;
    };
    // 19:05:03 UTC.
    const std::time_t when = 1798225503;
    // POSIX zone strings count hours west of Greenwich as positive, the reverse of the written
    // offset: EET-2 gives +02:00, and 3:30 gives -03:30, so 19:05:03 UTC becomes 15:35:03. UTC
    // itself is written +00:00, not Z.
    for (const Case& testCase : {Case{"EET-2", "2026-12-25T21:05:03+02:00"},
                                 Case{"UTC0", "2026-12-25T19:05:03+00:00"},
                                 Case{"<-0330>3:30", "2026-12-25T15:35:03-03:30"}}) {
        ::setenv("TZ", testCase.zone, 1);
        ::tzset();
        EXPECT_EQ(localTime(when), testCase.time) << testCase.zone;
    }
    // TZ belongs to the whole process, so it is put back for the tests that run after this one,
    // and tzset makes the C library read it again.
    if (hadZone) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// The logs are opened by bare file name, so each test works in a scratch directory that is made
// the current one. gtest builds a new fixture object for each test, which gives each its own
// directory.
class ResultsLogFile : public ::testing::Test {
protected:
    // Appends a line given as a log of the older form would hold it with ','; the append
    // works the same in either form.
    static AppendStatus append(const std::string& line) {
        // The line is split here and joined again by the append, which is how a line given with
        // ',' can land in a file that uses ';'. EXPECT_TRUE is used because ASSERT_TRUE and FAIL
        // return without a value and would not compile in a function that returns a status; the
        // lambda returns void, so FAIL fits there.
        std::vector<std::string> fields;
        EXPECT_TRUE(splitLine(line, ',', fields)) << line;
        return appendRecord(OlderResultsFormat, fields,
                            [] { FAIL() << "nobody else holds the log"; })
            .status;
    }
    test_support::ScratchDirectory directory{test_support::ScratchDirectory::Current::Enter};
};

// Line1 has a level; Line2 has an empty one and a name guarded by an apostrophe. Between them they
// cover both programs.
const std::string Line1 = "2026-12-25T21:05:03+02:00,mathdrill,Anna,1,5";
const std::string Line2 = "2026-12-25T21:06:10+02:00,mathdrill-fi,'=B,,2";

TEST_F(ResultsLogFile, TheFirstLineStartsANewLogAndEachLineEndsInCrLf) {
    ASSERT_EQ(append(Line1), AppendStatus::Done);
    ASSERT_EQ(append(Line2), AppendStatus::Done);
    EXPECT_EQ(readFile("tulokset.csv"), FirstLine + Line1 + "\r\n" + Line2 + "\r\n");
}

// What follows the last line end decides. If it could be the beginning of a line the log writes,
// it is dropped; if it is a whole entry, it is kept and its line end completed; anything else is
// taken as somebody's text, kept, and closed with CRLF. "2027 alkaa" starts like a date, but no
// time has a space after the year, so it stays.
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

// The append takes the separator from the first line and looks past a byte-order mark to read it.
// The bytes already in the file stay as they are, so an LF file gets a CRLF line after its own.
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
    // The first line must match exactly, including case, number of columns and a single separator
    // throughout. The binary sample passes its length, 7, because it holds a zero byte that would
    // otherwise end the string after the first character.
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

    // The file still holds the last sample from the loop. Two sets are refused, yet the message
    // appears once and gives no count, unlike the one for a failed write.
    ResultsLog log("mathdrill");
    log.addSet("Anna", 1, 5, [] {});
    log.addSet("Anna", 1, 3, [] {});
    EXPECT_EQ(log.problem(), "mathdrill: 'tulokset.csv' in " + directory.path() +
                                 " is not a results log; it was left as it is, and no result "
                                 "was added to it");
    EXPECT_EQ(readFile("tulokset.csv"), foreign.back());

    // Other files in the log's place: a link, a directory.
    std::filesystem::remove("tulokset.csv");
    // The link's target is a valid empty log, so an append that followed the link would succeed
    // and change muu.csv. Its unchanged content shows that the link itself is refused.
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
    // Only the soft limit is lowered, since an ordinary process cannot raise a hard limit again.
    // The limit equals the present file size, with 2 for the CRLF, so not one more byte fits. A
    // write past it raises SIGXFSZ, which by default ends the process; the error "File too large"
    // is seen only where the signal does not do so.
    rlimit small = saved;
    small.rlim_cur = FirstLine.size() + Line1.size() + 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ResultsLog log("mathdrill-fi");
    log.addSet("Anna", std::nullopt, 4, [] {});
    log.addSet("Anna", std::nullopt, 5, [] {});
    // The limit covers each file the process writes, so it is lifted before the checks. Both lost
    // sets are then counted in one message with the system's reason.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(log.problem(), "mathdrill-fi: 2 results were not added to the results log: cannot "
                             "write 'tulokset.csv' in " +
                                 directory.path() + ": File too large");
    EXPECT_EQ(readFile("tulokset.csv"), FirstLine + Line1 + "\r\n");

    ResultsLog clean("mathdrill-fi");
    clean.addSet("Anna", std::nullopt, 4, [] {});
    EXPECT_EQ(clean.problem(), "");
}

// With no file yet, the log starts in the two-column form. An existing log of the older form gets
// the time and offset joined again, so its columns still agree with its first line.
TEST_F(ResultsLogFile, ANewLogHasTheOffsetInAColumnAndAnOlderLogKeepsItsForm) {
    const Entry anna = entryOf("Anna", 1, 5);
    const Entry other = entryOf("=B", std::nullopt, 2, "mathdrill-fi");
    ASSERT_EQ(appendEntry(anna, [] {}).status, AppendStatus::Done);
    ASSERT_EQ(appendEntry(other, [] {}).status, AppendStatus::Done);
    EXPECT_EQ(readFile("tulokset.csv"),
              "time,utc_offset,program,name,level,right\r\n"
              "2026-12-25T21:05:03,+02:00,mathdrill,Anna,1,5\r\n"
              "2026-12-25T21:05:03,+02:00,mathdrill-fi,'=B,,2\r\n");

    struct Case {
        std::string what;
        std::string before;
        std::string added;
    };
    const std::vector<Case> cases = {
        {"commas", FirstLine + Line1 + "\r\n", "2026-12-25T21:05:03+02:00,mathdrill-fi,'=B,,2\r\n"},
        {"semicolons", "time;program;name;level;right\r\n",
         "2026-12-25T21:05:03+02:00;mathdrill-fi;'=B;;2\r\n"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        writeFile("tulokset.csv", testCase.before);
        ASSERT_EQ(appendEntry(other, [] {}).status, AppendStatus::Done);
        EXPECT_EQ(readFile("tulokset.csv"), testCase.before + testCase.added);
    }
}

TEST_F(ResultsLogFile, EachAnsweredProblemIsALineOfTheProblemLog) {
    // The time taken is held in tenths of a second: 61 is written as 6.1 and 0 as 0.0. The problem
    // text starts with '+', so it gets the apostrophe like a name, while the answer -2 is written
    // as a plain number.
    const ProblemEntry problem{std::string(Time), "mathdrill", "-x", 2, "+8+5-3", 11, false, 61};
    ProblemEntry second{
        std::string(Time), "mathdrill-fi", "Anna, B", std::nullopt, "+6-4", -2, true, 0};
    ASSERT_EQ(appendProblem(problem, [] {}).status, AppendStatus::Done);
    ASSERT_EQ(appendProblem(second, [] {}).status, AppendStatus::Done);
    const std::string log = readFile("tehtavat.csv");
    EXPECT_EQ(log,
              "time,utc_offset,program,name,level,problem,answer,right,seconds\r\n"
              "2026-12-25T21:05:03,+02:00,mathdrill,'-x,2,'+8+5-3,11,0,6.1\r\n"
              "2026-12-25T21:05:03,+02:00,mathdrill-fi,\"Anna, B\",,'+6-4,-2,1,0.0\r\n");
    std::vector<std::string> fields;
    ASSERT_TRUE(splitLine(csvLine(problemFields(problem)), ',', fields));
    const auto back = problemOf(fields);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->time, Time);
    EXPECT_EQ(back->name, "-x");
    EXPECT_EQ(back->level, 2);
    EXPECT_EQ(back->problem, "+8+5-3");
    EXPECT_EQ(back->answer, 11);
    EXPECT_FALSE(back->right);
    EXPECT_EQ(back->tenths, 61);
    // Each line splits well and is refused by problemOf for its content: a right flag of 2,
    // seconds without a decimal, an answer out of range, a level for mathdrill-fi, and an empty
    // problem.
    for (const char* bad : {"2026-12-25T21:05:03,+02:00,mathdrill,x,2,'+8+5,13,2,1.0",
                            "2026-12-25T21:05:03,+02:00,mathdrill,x,2,'+8+5,13,1,1",
                            "2026-12-25T21:05:03,+02:00,mathdrill,x,2,'+8+5,99999,1,1.0",
                            "2026-12-25T21:05:03,+02:00,mathdrill-fi,x,2,'+8+5,13,1,1.0",
                            "2026-12-25T21:05:03,+02:00,mathdrill,x,2,,13,1,1.0"}) {
        ASSERT_TRUE(splitLine(bad, ',', fields));
        EXPECT_FALSE(problemOf(fields).has_value()) << bad;
    }

    // The drill's own log of its run: a problem log that is some other file is left alone
    // and said once, beside the sets that did go in.
    writeFile("tehtavat.csv", "aika,vastaus\r\n");
    // The two logs fail separately: the set still goes into 'tulokset.csv' and the message speaks
    // of problems alone. lost() is true even though part of the run was saved.
    ResultsLog run("mathdrill");
    run.addProblem("Anna", 1, "+2+3+4", 9, true, 2340, [] {});
    run.addProblem("Anna", 1, "+2+3+4", 8, false, 100, [] {});
    run.addSet("Anna", 1, 4, [] {});
    EXPECT_TRUE(run.lost());
    EXPECT_EQ(run.problem(), "mathdrill: 'tehtavat.csv' in " + directory.path() +
                                 " is not a problem log; it was left as it is, and no problem "
                                 "was added to it");
    EXPECT_EQ(readFile("tehtavat.csv"), "aika,vastaus\r\n");
}

TEST(ResultsLogName, TheLogsNamesInAnyCaseAreTaken) {
    for (const char* name : {"tulokset.csv", "TULOKSET.CSV", "Tulokset.csv", "tehtavat.csv", "TEHTAVAT.csv"}) {
        EXPECT_TRUE(isLogFileName(name)) << name;
    }
    // The whole name has to match; a trailing space, a further ending or a letter in front makes
    // it another file.
    for (const char* name : {"tulokset", "tulokset.csv ", "tulokset.csv.bak", "xtulokset.csv"}) {
        EXPECT_FALSE(isLogFileName(name)) << name;
    }
}

TEST(ResultsLogDate, OnlyDaysOfTheCalendarAreDates) {
    // The leap year rule is checked at the centuries: 2000 divides by 400 and has a 29 February,
    // 1900 does not. Month and day need two digits each, and nothing may follow the day.
    for (const char* date : {"2026-12-25", "2024-02-29", "2000-02-29", "2026-01-31"}) {
        EXPECT_TRUE(isIsoDate(date)) << date;
    }
    for (const char* date : {"2026-12-32", "2026-13-01", "2026-00-10", "2026-02-29", "1900-02-29",
                             "2026-1-01", "26-12-25", "2026/12/25", "2026-12-25T00", ""}) {
        EXPECT_FALSE(isIsoDate(date)) << date;
    }
}

// What the reader hands on (here of a log of the older form): each line's fields and number, and the number of each line that
// does not split into the columns; a stray quote spoils no other line.
TEST_F(ResultsLogFile, TheReaderGivesEachLineOnItsOwn) {
    writeFile("tulokset.csv", "\xEF\xBB\xBFtime;program;name;level;right\n"
                              "2027-01-04T05:36:12+00:00;mathdrill;Q\"x;1;5\n"
                              "2027-01-04T05:36:12+00:00;mathdrill;\"Open;1;5\r\n"
                              "2027-01-04T05:36:12+00:00;mathdrill;\"An;na\";1;5;6\n"
                              "2027-01-04T05:36:13+00:00;mathdrill-fi;\"An;na\";;5");
    std::vector<std::string> read;
    std::vector<std::size_t> unreadable;
    const ReadOutcome outcome = readLog(
        OlderResultsFormat,
        [&](std::span<const std::string> fields, std::size_t line) {
            read.push_back(std::to_string(line) + ":" + fields[2] + "/" + fields[4]);
        },
        [&](std::size_t line) { unreadable.push_back(line); });
    EXPECT_TRUE(outcome.done());
    EXPECT_EQ(read, std::vector<std::string>{"5:An;na/5"});
    EXPECT_EQ(unreadable, (std::vector<std::size_t>{2, 3, 4}));

    // To the reader an empty file is Foreign, whereas an append treats it as a new log and writes
    // the first line. A first line alone is Done with nothing to hand on.
    const auto statusOf = [](const std::string& bytes) {
        writeFile("tulokset.csv", bytes);
        return readLog(OlderResultsFormat, [](auto, auto) {}, [](auto) {}).status;
    };
    EXPECT_EQ(statusOf(""), ReadStatus::Foreign);
    EXPECT_EQ(statusOf("name,score\r\n"), ReadStatus::Foreign);
    EXPECT_EQ(statusOf(FirstLine), ReadStatus::Done);
    std::filesystem::remove("tulokset.csv");
    EXPECT_EQ(readLog(OlderResultsFormat, [](auto, auto) {}, [](auto) {}).status, ReadStatus::Missing);
    // Opening a pipe for reading normally waits for a writer, and there is none here, so this
    // check would hang if the reader opened or read the pipe in the blocking way.
    ASSERT_EQ(::mkfifo("tulokset.csv", 0600), 0);
    EXPECT_EQ(readLog(OlderResultsFormat, [](auto, auto) {}, [](auto) {}).status, ReadStatus::Foreign);
}

// A log that a spreadsheet opened and saved again takes the next set in its own separator.
TEST_F(ResultsLogFile, ALogSavedAgainByLibreOfficeOrGnumericTakesTheNextSet) {
    for (const auto& [file, separator] : {std::pair{"libreoffice.csv", ';'}, std::pair{"gnumeric.csv", ','},
                                          std::pair{"gnumeric-semicolon.csv", ';'}}) {
        SCOPED_TRACE(file);
        const std::string fixture = readFile(std::string(SPREADSHEET_FIXTURES) + "/" + file);
        // An empty fixture would be taken as a new log and get a first line, so it would test
        // something else.
        ASSERT_FALSE(fixture.empty());
        writeFile("tulokset.csv", fixture);
        const Entry next{"2027-01-05T09:00:00+02:00", "mathdrill", "Anna, B", 2, 5};
        ASSERT_TRUE(appendEntry(next, [] {}).done());
        const std::string s(1, separator);
        // The added line has a single time column, so the fixtures must be logs of the older form.
        // They must also end in a line end, or the append would first finish or remove their last
        // line. The name is quoted for its comma even where the separator is ';'.
        EXPECT_EQ(readFile("tulokset.csv"), fixture + "2027-01-05T09:00:00+02:00" + s + "mathdrill" +
                                                s + "\"Anna, B\"" + s + "2" + s + "5\r\n");
    }
}

}  // namespace
}  // namespace results_log
