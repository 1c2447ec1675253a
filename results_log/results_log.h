// The drills' logs for a teacher: CSV files of one line per event, added to by every drill
// in the folder and read back by the report. `tulokset.csv` has one line per finished set.
//
// How a log is used:
// - A log is described by a LogFormat: its file name and its columns. Each column says what
//   this program writes in it (a pattern such as a time stamp, one of some words, a number
//   in a range, free text), so that a line cut off by a killed append is known as ours.
// - appendRecord(format, fields, wait) adds one line of field values, in whole or not at all,
//   under the log's lock; it makes the log with its header when there is none. It writes the
//   separator the log's header uses (',' or ';', as a spreadsheet may have re-saved it) and
//   never a line end inside a field. A last line without a line end is taken away only when
//   it is the start of a line this program writes; any other gets its line end and stays.
// - readLog(format, onRecord, onUnreadable) reads the log line by line in bounded memory:
//   each line is one record; a line that does not split into the format's columns (an open
//   quote, a field too many, a line too long) goes to onUnreadable with its line number and
//   the rest is read. A byte-order mark before the header is accepted, CR LF and LF alike.
// - Both give a fileio::Outcome; Foreign means the file is not this log (another header, not
//   a regular file) and was left exactly as it was.
// - Entry, ResultsFormat, entryFields and entryOf are the results log's own lines on top;
//   ProblemEntry, ProblemsFormat, problemFields and problemOf those of the problem log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/fileio.h"

namespace results_log {

// ---------------------------------------------------------------------------------------
// A log of lines, described by its columns.

// What this program writes in a column.
struct Column {
    enum class Kind {
        Pattern,  // shape: '9' a digit, '~' a sign '+' or '-', any other character itself
        Word,     // shape: the words it may hold, separated by '|'
        Number,   // a whole number from min to max
        Text,     // anything
    };
    std::string_view name;
    Kind kind = Kind::Text;
    std::string_view shape = {};
    long min = 0;
    long max = 0;
    bool mayBeEmpty = false;  // Pattern, Word, Number: an empty field is written too

    // True for a value that this program writes in the column.
    bool fits(std::string_view value) const;
    // True for the start of such a value, as a killed append may leave it.
    bool fitsStart(std::string_view value) const;
};

struct LogFormat {
    std::string_view fileName;       // in the current directory
    std::span<const Column> columns;

    // The header as this program writes it: the column names between `separator`s.
    std::string header(char separator = ',') const;
};

// The longest line a log may hold; a longer one is unreadable, and the reader never keeps
// more of it.
inline constexpr std::size_t MaxLineLength = 4096;

// One field as CSV writes it: in double quotes, with its quotes doubled, when it holds ',',
// ';' or a quote, so that it reads the same with either separator. A line end in the text is written as a visible "\x0d"
// or "\x0a", so that no field ever runs across a line.
std::string csvField(std::string_view text);
// The fields of a record as one line with `separator`, without its line end.
std::string csvLine(std::span<const std::string> fields, char separator = ',');
// Splits one line (without its LF; a CR before it is taken off) into its fields, into
// `fields` so that its strings are reused from line to line. False when it does not follow
// the format: an unclosed or stray quote, text after a closing quote.
bool splitLine(std::string_view line, char separator, std::vector<std::string>& fields);

enum class AppendStatus { Done, Foreign, Failed };
using AppendOutcome = fileio::Outcome<AppendStatus>;

// Appends one line of `fields` (as many as the format's columns) and its CR LF to the log,
// creating the log with its header when there is none. The line goes in whole or not at
// all, under an exclusive lock on the log: lines of drills that finish at once never mix,
// and a full disk or a file-size limit adds nothing. While another drill holds the lock,
// betweenLockAttempts runs; it may throw.
AppendOutcome appendRecord(const LogFormat& format, std::span<const std::string> fields,
                           const std::function<void()>& betweenLockAttempts);

enum class ReadStatus { Done, Missing, Foreign, Failed };
using ReadOutcome = fileio::Outcome<ReadStatus>;

// Reads the log in the current directory after its header, one line at a time: onRecord gets
// the fields of each line that splits into as many as the format has columns, and its line
// number (the header is line 1); onUnreadable gets the number of every other line. An empty
// last line (the file's final line end) is no line. Missing when there is no file, Foreign
// when it is not a regular file or its first line is not the header. Memory stays within a
// buffer and one line, whatever the log's size.
ReadOutcome readLog(const LogFormat& format,
                    const std::function<void(std::span<const std::string> fields,
                                             std::size_t lineNumber)>& onRecord,
                    const std::function<void(std::size_t lineNumber)>& onUnreadable);

// A name as a field that a spreadsheet keeps as text, and that reads back as itself: one that
// starts with "=", "+", "-", "@" or "'" gets a leading apostrophe.
std::string guardedName(std::string_view name);
// The name a guarded field stands for: one leading apostrophe taken off.
std::string unguardedName(std::string_view field);

// Text for a teacher's terminal: control characters (C0, DEL, C1) and bytes that are not
// UTF-8 shown as visible escapes such as "\x1b"; the rest as it is.
std::string visibleText(std::string_view text);

// True for a file name that one of the logs of the folder has (in any letter case, for file
// systems that ignore it). `fileName` is UTF-8.
bool isLogFileName(std::string_view fileName);

// ---------------------------------------------------------------------------------------
// The results log: one line per finished set.

// In the folder of the records.
inline constexpr std::string_view LogFileName = "tulokset.csv";
// The log's first line as this program writes it; every line ends in CR LF. The time is the
// local time without its offset, which a spreadsheet takes as a date and time, and the offset
// from UTC has a column of its own.
inline constexpr std::string_view Header = "time,utc_offset,program,name,level,right";
// Its columns, for appendRecord and readLog.
extern const LogFormat ResultsFormat;
// The log as the drills wrote it before, with the offset at the end of the time: still read,
// and appended to in its own form.
inline constexpr std::string_view OlderHeader = "time,program,name,level,right";
extern const LogFormat OlderResultsFormat;

// One finished set.
struct Entry {
    std::string time;          // local time, e.g. "2026-12-25T21:05:03+02:00"
    std::string program;       // "mathdrill" or "mathdrill-fi"
    std::string name;          // the record's file name, UTF-8
    std::optional<int> level;  // 1 … 4 in mathdrill; none in mathdrill-fi
    int right = 0;             // 0 … 5
};

// `when` as local ISO 8601 time to the second, with the offset from UTC ("+02:00").
std::string localTime(std::time_t when);

// The fields of the entry as the log holds them (the name guarded), in the log's form now
// and in the older one.
std::vector<std::string> entryFields(const Entry& entry);
std::vector<std::string> olderEntryFields(const Entry& entry);
// The entry of a line's fields in either form, or nullopt when they are not a complete,
// sound entry.
std::optional<Entry> entryOf(std::span<const std::string> fields);

// The entry as a line of the log with ',', without its line end.
std::string formatLine(const Entry& entry);
// One line of the log (without its line end, a CR before it allowed), or nullopt when it is
// not a complete, sound entry.
std::optional<Entry> parseLine(std::string_view line, char separator = ',');

// Appends the entry's line to the results log of the current directory (see appendRecord),
// in the log's own form; a new log is made in the form of now.
AppendOutcome appendEntry(const Entry& entry, const std::function<void()>& betweenLockAttempts);

// ---------------------------------------------------------------------------------------
// The problem log: one line per problem answered, also of a set left in the middle.

inline constexpr std::string_view ProblemsFileName = "tehtavat.csv";
inline constexpr std::string_view ProblemsHeader =
    "time,utc_offset,program,name,level,problem,answer,right,seconds";
extern const LogFormat ProblemsFormat;

struct ProblemEntry {
    std::string time;          // as in Entry
    std::string program;       // as in Entry
    std::string name;          // as in Entry
    std::optional<int> level;  // as in Entry
    std::string problem;       // as the child saw it, without "=? ": "+3+4-2"
    int answer = 0;            // the number typed, as the drill took it (−32768 … 32767)
    bool right = false;
    int tenths = 0;  // tenths of a second from the problem shown to the answer, 0 or more
};

// The fields as the log holds them: the name and the problem guarded, the seconds with one
// decimal ("12.3").
std::vector<std::string> problemFields(const ProblemEntry& entry);
std::optional<ProblemEntry> problemOf(std::span<const std::string> fields);
// Appends the entry's line to the problem log of the current directory (see appendRecord).
AppendOutcome appendProblem(const ProblemEntry& entry,
                            const std::function<void()>& betweenLockAttempts);

// One drill's logs for a run: adds a line per finished set to the results log and one per
// answered problem to the problem log, and remembers what kept a line out, to be said once
// when the run is over.
class ResultsLog {
public:
    explicit ResultsLog(std::string_view program) : program_(program) {}

    // Never fail the run: a line that cannot be added is counted, and a foreign log is left
    // alone for the rest of the run.
    void addSet(std::string_view name, std::optional<int> level, int right,
                const std::function<void()>& betweenLockAttempts);
    void addProblem(std::string_view name, std::optional<int> level, std::string_view problem,
                    int answer, bool right, std::int64_t milliseconds,
                    const std::function<void()>& betweenLockAttempts);

    // True when a set or a problem of this run is in neither log.
    bool lost() const { return sets_.lost() || problems_.lost(); }
    // The lines for standard error ("<program>: ...", one per log), or "" when every set and
    // problem is in its log.
    std::string problem() const;

private:
    // What kept lines out of one of the logs.
    struct Losses {
        bool foreign = false;
        int missing = 0;
        std::optional<fileio::Error> lastError;

        bool lost() const { return foreign || missing > 0; }
        void count(const AppendOutcome& outcome);
    };

    std::string program_;
    Losses sets_;
    Losses problems_;
};

// True for an ISO date "YYYY-MM-DD" that the calendar has.
bool isIsoDate(std::string_view text);

}  // namespace results_log
