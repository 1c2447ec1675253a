// The results log `tulokset.csv`: one line per finished set of either drill, for a teacher,
// and the report made from it. UTF-8 CSV; the records themselves never change for it.
#pragma once

#include <ctime>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/fileio.h"

namespace results_log {

// In the folder of the records.
inline constexpr std::string_view LogFileName = "tulokset.csv";
// The log's first line, exactly; every line ends in CR LF.
inline constexpr std::string_view Header = "time,program,name,level,right";

// True for a name a record may not take because the log has it (in any letter case, for
// file systems that ignore it). `fileName` is UTF-8.
bool isLogFileName(std::string_view fileName);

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

// One field as CSV writes it: in double quotes, with its quotes doubled, when it holds a
// comma, a quote or a line end.
std::string csvField(std::string_view text);
// A name as a field that a spreadsheet keeps as text: one that starts with "=", "+", "-" or
// "@" gets a leading apostrophe, then csvField.
std::string nameField(std::string_view name);

// The entry as a line of the log, without its line end.
std::string formatLine(const Entry& entry);
// One line of the log (without its line end, a CR before it allowed), or nullopt when it is
// not a complete, sound entry. The name's protecting apostrophe is taken off.
std::optional<Entry> parseLine(std::string_view line);

// The outcome of adding a line. Foreign: `tulokset.csv` is some other file (another first
// line, not a regular file), and it was left exactly as it was.
struct AppendResult {
    enum class Status { Done, Foreign, Failed };
    Status status = Status::Done;
    std::optional<fileio::Error> error;  // for Failed
};

// Appends `line` and its line end to the log in the current directory, creating the log with
// its first line when there is none. The line goes in whole or not at all, under an exclusive
// lock on the log: lines of drills that finish at once never mix, and a full disk or a
// file-size limit adds nothing. The rest of a line that a killed append cut short is taken
// away first. While another drill holds the lock, betweenLockAttempts runs; it may throw.
AppendResult appendLine(std::string_view line, const std::function<void()>& betweenLockAttempts);

// One drill's log for a run: adds a line per finished set and remembers what kept a line out,
// to be said once when the run is over.
class ResultsLog {
public:
    explicit ResultsLog(std::string_view program) : program_(program) {}

    // Never fails the run: a line that cannot be added is counted, and a foreign log is left
    // alone for the rest of the run.
    void addSet(std::string_view name, std::optional<int> level, int right,
                const std::function<void()>& betweenLockAttempts);

    // The one line for standard error ("<program>: ..."), or "" when every set is in the log.
    std::string problem() const;

private:
    std::string program_;
    bool foreign_ = false;
    int missing_ = 0;
    std::optional<fileio::Error> lastError_;
};

// What --report is asked for.
struct ReportOptions {
    std::string program;        // only this program's lines are counted
    bool withLevels = false;    // mathdrill: the sets at each level
    std::string since;          // "YYYY-MM-DD": lines of that day and later; empty: all
    bool csv = false;           // the table as CSV
};

// True for an ISO date "YYYY-MM-DD" that the calendar has.
bool isIsoDate(std::string_view text);

// Prints the table of the log in the current directory: one line per child, sorted by name,
// with a line of column names first. Lines that cannot be read are skipped and counted on err.
// Returns the exit code: 0; 1 when there is no log, it is foreign or cannot be read.
int printReport(const ReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace results_log
