// The report of a class for its teacher: what each child did in both drills, read from the
// results log (one line per finished set) and the problem log (one line per answered
// problem), as a table, as CSV, as one child's detail or as a web page with charts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/fileio.h"
#include "text/language.h"

namespace class_report {

using Language = text::Language;

enum class Form {
    Table,  // one line per child and a total line, in columns
    Csv,    // the same for a spreadsheet, without the total line
    Html,   // one page: the class, then a section per child with its chart and tables
};

struct Options {
    std::string since = {};  // "YYYY-MM-DD": days from it on; empty: from the first
    std::string until = {};  // "YYYY-MM-DD": days up to it; empty: to the last
    Form form = Form::Table;
    // One child's detail: the sets over time, the share right per level, the problems and
    // the kinds of problem that go wrong most. As a table only.
    std::optional<std::string> child = {};
    Language language = Language::English;  // of the headings and the messages
    std::string collation = {};             // ICU's name of the locale whose order names take
};

// The teacher's language: Finnish when the locale for messages (LC_ALL, LC_MESSAGES, LANG,
// the first that is set) is a Finnish one, else English.
Language teacherLanguage();
// The locale whose order names are sorted in (LC_ALL, LC_COLLATE, LANG) as ICU names it,
// "fi_FI" for "fi_FI.UTF-8"; "" (the root order) for C and POSIX.
std::string collationLocale();

// Prints the report of the logs in the current directory to out; what kept lines out goes to
// err, each line beginning "<program>: ". Returns 0, or 1 when there is no log, a log is not
// one of ours or cannot be read, or the child asked for has no line.
int printReport(const Options& options, std::string_view program, std::ostream& out,
                std::ostream& err);

// ---------------------------------------------------------------------------------------
// The figures the report is made of.

// Problems asked and answered right.
struct Answers {
    int asked = 0;
    int right = 0;
    int wrong() const { return asked - right; }
};

// The kinds of problem that a child may find hard; a problem may be of several.
enum class Kind { CrossesTen, ResultTenOrMore, Subtraction };
inline constexpr std::array<Kind, 3> Kinds = {Kind::CrossesTen, Kind::ResultTenOrMore,
                                              Kind::Subtraction};
// The kinds of a problem as the drills show it ("+8+5", "+13-6+2"); none for a text that is
// not such a problem. Crossing ten: a step of it whose ones do not fit in the ten they start
// in, as in 8 + 5 and 13 − 6 (not 8 + 2, nor 10 − 3).
std::vector<Kind> kindsOf(std::string_view problem);
// True for a problem as the drills show it: "+", a number, then one or two more with signs.
bool isProblem(std::string_view problem);

struct DayFigures {
    int played = 0;
    int finished = 0;
    Answers answers;
};

// Where a set was played: the levels of mathdrill, then mathdrill-fi.
inline constexpr std::size_t Levels = 4;
inline constexpr std::size_t FinnishDrill = Levels;

struct ChildFigures {
    std::string name;
    int played = 0;    // finished sets and sets left with some problems answered
    int finished = 0;  // sets with a line in the results log
    int excellent = 0;
    Answers answers;  // of every set played
    std::array<int, Levels + 1> setsAt{};
    std::array<Answers, Levels + 1> answersAt{};
    std::string firstDay;
    std::string lastDay;
    std::map<std::string, DayFigures> days;   // by "YYYY-MM-DD"
    std::map<std::string, Answers> problems;  // each answered problem by its text
    std::array<Answers, Kinds.size()> kinds{};
};

struct ClassFigures {
    std::vector<ChildFigures> children;  // in the order of the collation
    ChildFigures total;                  // name empty
    bool problemLog = false;             // answered problems were read
};

// The one-second moment of a log line and its day, from the local time and its offset.
struct Moment {
    std::int64_t utcSeconds = 0;
    std::string day;  // local "YYYY-MM-DD"
};

// One finished set, from the results log.
struct SetLine {
    Moment when;
    std::string program;
    std::string name;
    std::optional<int> level;
    int right = 0;
};

// One answered problem, from the problem log.
struct ProblemLine {
    Moment when;
    std::string program;
    std::string name;
    std::optional<int> level;
    std::string problem;
    bool right = false;
};

// The days asked for, as in Options.
struct Period {
    std::string since;
    std::string until;
};

struct LogRead {
    enum class Status { Done, Missing, Foreign, Failed };
    Status status = Status::Done;
    std::optional<fileio::Error> error;  // for Failed
    int unreadable = 0;                  // lines skipped
    std::vector<std::size_t> unreadableLines;  // the numbers of the first of them
};

// The moment of a local time with its offset, "2027-01-04T07:37:58+02:00".
std::optional<Moment> momentOf(std::string_view time);
// Each set of the results log in the current directory whose day is in period, in the order
// written; the log may be in the older form, with the offset at the end of the time.
LogRead readSets(const Period& period, const std::function<void(const SetLine&)>& onSet);
// The same for the answered problems of the problem log.
LogRead readProblems(const Period& period,
                     const std::function<void(const ProblemLine&)>& onProblem);

// Adds up the sets of the results log and then the problems of the problem log, each in the
// order written; a problem belongs to the first set whose line is not older. The last five
// problems before a set's line are its own; those before them, and those after a child's
// last set, are of sets left in the middle, each of which had at most four.
class Tally {
public:
    // The problems of each child are counted one by one for the children of problemsOf: all
    // when it is unset, none for "" (the class table needs only their kinds).
    // Without a problem log to come, the sets' times are not kept.
    explicit Tally(std::optional<std::string> problemsOf = std::nullopt, bool problemLog = true)
        : problemsOf_(std::move(problemsOf)), keepSetTimes_(problemLog) {}

    void addSet(const SetLine& line);
    void addProblem(const ProblemLine& line);
    // Names sorted by the collation of `collation` ("" the root order).
    ClassFigures finish(const std::string& collation);

private:
    // A problem kept back as one of the next set's own.
    struct Kept {
        std::size_t place = 0;
        bool right = false;
        std::string day;
    };
    // One child's lines of one drill.
    struct Stream {
        std::string program;
        std::vector<std::uint32_t> setTimes;  // seconds since 1970, as far as 2106
        std::size_t nextSet = 0;
        std::array<Kept, 5> recent;  // the newest problems since the last set closed
        std::size_t recentCount = 0;
        std::size_t recentStart = 0;
        int leftOver = 0;  // problems of sets left in the middle since the last set closed
        std::string lastDay;
        std::size_t lastPlace = 0;
    };
    void leave(ChildFigures& child, Stream& stream, const Kept& problem);
    void closeSet(ChildFigures& child, Stream& stream);
    void countLeftSets(ChildFigures& child, Stream& stream);

    std::map<std::string, ChildFigures> children_;
    std::map<std::pair<std::string, std::string>, Stream> streams_;  // by name and program
    std::optional<std::string> problemsOf_;
    bool keepSetTimes_ = true;
    bool problemLog_ = false;
};

// Sorts children by name in the order of locale, as ICU's collator has it ("" the root
// order); without ICU, in the order of the names' bytes.
void sortByName(std::vector<ChildFigures>& children, const std::string& locale);

// The texts of the report in the teacher's language.
struct Words {
    std::string_view name, sets, finished, right, excellent, level, finnishDrill, firstDay, lastDay,
        total, day, week, share, problem, asked, wrong, kind;
    std::string_view setsByDay, setsByWeek, rightByLevel, problemsWrong, kindsWrong;
    std::string_view classTitle, chartTitle, noProblems;
    std::array<std::string_view, Kinds.size()> kindNames;
};
const Words& wordsFor(Language language);

void printTable(const ClassFigures& figures, const Words& words, std::ostream& out);
void printCsv(const ClassFigures& figures, const Words& words, std::ostream& out);
void printChild(const ChildFigures& child, bool problemLog, const Words& words, std::ostream& out);
void printHtml(const ClassFigures& figures, Language language, std::ostream& out);

// Days since 1970-01-01 of a date "YYYY-MM-DD" that isIsoDate takes.
std::int64_t dayNumber(std::string_view day);
// The ISO week of such a date: "2027-W01".
std::string isoWeek(std::string_view day);
// "80 %": the share of part in whole, rounded to a whole per cent; "" for a whole of 0.
std::string percent(int part, int whole);

// The rows of the class table: headings, a row per child, the total (when asked for).
using Row = std::vector<std::string>;
std::vector<Row> classRows(const ClassFigures& figures, const Words& words, bool csv);
// The rows of a child's sets by day, or by ISO week ("2027-W01") when they span more days.
std::vector<Row> dayRows(const ChildFigures& child, const Words& words);
std::vector<Row> levelRows(const ChildFigures& child, const Words& words);
std::vector<Row> problemRows(const ChildFigures& child, const Words& words);
std::vector<Row> kindRows(const ChildFigures& child, const Words& words);

}  // namespace class_report
