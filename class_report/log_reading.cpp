// The two logs read for the report: their lines as sets and answered problems.
#include <functional>

#include "class_report/class_report.h"
#include "results_log/results_log.h"

namespace class_report {
namespace {

// How many of the lines that could not be read are said by number; the rest are counted.
constexpr std::size_t UnreadableLinesShown = 10;

// Plain comparison works for a negative char as well, which std::isdigit must not be given, and
// does not depend on the locale.
bool isDigit(char character) { return character >= '0' && character <= '9'; }

// Neither the length nor the characters are checked here: the caller must have found digits at all
// the places read. For the sample time in momentOf, two digits at 11 give 7.
int numberAt(std::string_view text, std::size_t at, std::size_t digits) {
    int number = 0;
    for (std::size_t k = at; k < at + digits; ++k) number = number * 10 + (text[k] - '0');
    return number;
}

// Both ends belong to the period, and an empty end leaves that side open. Days compare as text
// because year, month and day come in that order with fixed widths.
bool inRange(const Moment& when, const Period& period) {
    return (period.since.empty() || when.day >= period.since) &&
           (period.until.empty() || when.day <= period.until);
}

LogRead::Status statusOf(results_log::ReadStatus status) {
    switch (status) {
        case results_log::ReadStatus::Done:
            return LogRead::Status::Done;
        case results_log::ReadStatus::Missing:
            return LogRead::Status::Missing;
        case results_log::ReadStatus::Foreign:
            return LogRead::Status::Foreign;
        case results_log::ReadStatus::Failed:
            break;
    }
    return LogRead::Status::Failed;
}

// Reads the log of format, handing each line's fields to onFields, which says whether they
// make a sound line; the others are counted as unreadable.
LogRead readFields(const results_log::LogFormat& format,
                   const std::function<bool(std::span<const std::string>)>& onFields) {
    LogRead read;
    const auto skip = [&read](std::size_t lineNumber) {
        // All unreadable lines are counted, but the numbers stop at the limit: 13 such lines give
        // a count of 13 and ten numbers. The caller can tell from the difference that some were
        // not listed.
        ++read.unreadable;
        if (read.unreadableLines.size() < UnreadableLinesShown) {
            read.unreadableLines.push_back(lineNumber);
        }
    };
    const results_log::ReadOutcome outcome = results_log::readLog(
        format,
        [&](std::span<const std::string> fields, std::size_t lineNumber) {
            if (!onFields(fields)) skip(lineNumber);
        },
        skip);
    read.status = statusOf(outcome.status);
    read.error = outcome.error;
    return read;
}

}  // namespace

std::optional<Moment> momentOf(std::string_view time) {
    // "2027-01-04T07:37:58+02:00", as the log's entries hold it.
    if (time.size() != 25) return std::nullopt;
    // These are the places of the digits in the 25 characters; numberAt relies on this check.
    for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 23, 24}) {
        if (!isDigit(time[at])) return std::nullopt;
    }
    const std::string_view day = time.substr(0, 10);
    if (!results_log::isIsoDate(day)) return std::nullopt;
    const int hours = numberAt(time, 11, 2);
    const int minutes = numberAt(time, 14, 2);
    const int seconds = numberAt(time, 17, 2);
    const int offset = numberAt(time, 20, 2) * 3600 + numberAt(time, 23, 2) * 60;
    // A second of 60 is let through, since that is how a leap second is written.
    if (hours > 23 || minutes > 59 || seconds > 60) return std::nullopt;
    Moment moment;
    // The day stays the local date as written, so a set played just after midnight counts for that
    // day even where UTC is still on the day before.
    moment.day = std::string(day);
    // Taking the offset away gives UTC: 07:37:58+02:00 is 27478 seconds into its day, less 7200 is
    // 20278, or 05:37:58. The tally compares these seconds to match problems with sets, which
    // local times could not do across a change of offset.
    moment.utcSeconds = dayNumber(day) * 86400 + hours * 3600 + minutes * 60 + seconds -
                        (time[19] == '-' ? -offset : offset);
    return moment;
}

LogRead readSets(const Period& period, const std::function<void(const SetLine&)>& onSet) {
    // One SetLine serves all the lines and is overwritten each time, so onSet must copy what it
    // wants to keep.
    SetLine set;
    const auto onFields = [&](std::span<const std::string> fields) {
        std::optional<results_log::Entry> entry = results_log::entryOf(fields);
        if (!entry) return false;
        const std::optional<Moment> when = momentOf(entry->time);
        if (!when) return false;
        // A line outside the period is sound, only not wanted: returning false would have it
        // reported as unreadable.
        if (!inRange(*when, period)) return true;
        set.when = *when;
        set.program = std::move(entry->program);
        set.name = std::move(entry->name);
        set.level = entry->level;
        set.right = entry->right;
        onSet(set);
        return true;
    };
    const LogRead now = readFields(results_log::ResultsFormat, onFields);
    // Only a log that is not in the present format is tried in the older one. The second reading
    // starts its own LogRead, and its status stands, Foreign included.
    if (now.status != LogRead::Status::Foreign) return now;
    return readFields(results_log::OlderResultsFormat, onFields);
}

LogRead readProblems(const Period& period,
                     const std::function<void(const ProblemLine&)>& onProblem) {
    ProblemLine line;
    return readFields(results_log::ProblemsFormat, [&](std::span<const std::string> fields) {
        std::optional<results_log::ProblemEntry> entry = results_log::problemOf(fields);
        // A problem needs a sign before each number, a plus first and at least two numbers: "+8+5"
        // is taken, "8+5" counts as unreadable.
        if (!entry || !isProblem(entry->problem)) return false;
        const std::optional<Moment> when = momentOf(entry->time);
        if (!when) return false;
        if (!inRange(*when, period)) return true;
        line.when = *when;
        line.program = std::move(entry->program);
        line.name = std::move(entry->name);
        line.level = entry->level;
        line.problem = std::move(entry->problem);
        line.right = entry->right;
        onProblem(line);
        return true;
    });
}

}  // namespace class_report
