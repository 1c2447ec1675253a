// The two logs read for the report: their lines as sets and answered problems.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "class_report/class_report.h"
#include "fileio/fileio.h"
#include "results_log/results_log.h"

namespace class_report {
namespace {

constexpr std::size_t ReadChunk = 65536;
// A longer line is none of ours, and no more of it is kept.
constexpr std::size_t LongestLine = 4096;
// How many of the lines that could not be read are said by number; the rest are counted.
constexpr std::size_t UnreadableLinesShown = 10;

bool isDigit(char character) { return character >= '0' && character <= '9'; }

bool matches(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (pattern[at] == '9' ? !isDigit(text[at]) : text[at] != pattern[at]) return false;
    }
    return true;
}

int numberAt(std::string_view text, std::size_t at, std::size_t digits) {
    int number = 0;
    for (std::size_t k = at; k < at + digits; ++k) number = number * 10 + (text[k] - '0');
    return number;
}

// Reads `fileName` line by line: the header to onHeader, which says whether the log is
// ours, then the fields of each further line to onLine, which says whether they could be
// read. A header with ';' between its names (a log that a spreadsheet saved again) is given
// to onHeader with ',', and its lines are split at ';'.
LogRead readLines(std::string_view fileName, const std::function<bool(std::string_view)>& onHeader,
                  const std::function<bool(std::vector<std::string>&)>& onLine) {
    LogRead result;
    const std::string name(fileName);
    struct stat status {};
    auto file = fileio::openRegularFile(AT_FDCWD, name, O_RDONLY, &status);
    if (!file) {
        const int reason = file.error().errnoValue;
        if (reason == ENOENT) {
            result.status = LogRead::Status::Missing;
        } else if (status.st_mode != 0) {
            result.status = LogRead::Status::Foreign;
        } else {
            result.status = LogRead::Status::Failed;
            result.error = file.error();
        }
        return result;
    }
    std::string chunk(ReadChunk, '\0');
    std::string line;
    bool tooLong = false;
    bool header = true;
    std::size_t lineNumber = 0;
    char separator = ',';
    std::vector<std::string> fields;
    const auto endLine = [&]() {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            header = false;
            if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
            if (line.find(',') == std::string::npos && line.find(';') != std::string::npos) {
                separator = ';';
                std::replace(line.begin(), line.end(), ';', ',');
            }
            if (!onHeader(line)) {
                result.status = LogRead::Status::Foreign;
                return false;
            }
        } else if (tooLong || !results_log::splitLine(line, separator, fields) || !onLine(fields)) {
            ++result.unreadable;
            if (result.unreadableLines.size() < UnreadableLinesShown) {
                result.unreadableLines.push_back(lineNumber);
            }
        }
        line.clear();
        tooLong = false;
        return true;
    };
    for (off_t offset = 0;;) {
        const auto read = fileio::readFully(file->get(), chunk, offset, name);
        if (!read) {
            result.status = LogRead::Status::Failed;
            result.error = read.error();
            return result;
        }
        const std::string_view bytes(chunk.data(), *read);
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t end = bytes.find('\n', start);
            const std::string_view piece =
                bytes.substr(start, end == std::string_view::npos ? end : end - start);
            if (line.size() + piece.size() > LongestLine) {
                tooLong = true;
            } else {
                line += piece;
            }
            if (end == std::string_view::npos) break;
            if (!endLine()) return result;
            start = end + 1;
        }
        offset += static_cast<off_t>(*read);
        if (*read < chunk.size()) break;
    }
    if (!line.empty() || tooLong) {
        if (!endLine()) return result;
    }
    if (header) result.status = LogRead::Status::Foreign;  // an empty file
    return result;
}

bool programAndLevel(const std::string& program, const std::string& level,
                     std::optional<int>& parsed) {
    if (program == "mathdrill") {
        if (level.size() != 1 || level[0] < '1' || level[0] > '4') return false;
        parsed = level[0] - '0';
        return true;
    }
    parsed.reset();
    return program == "mathdrill-fi" && level.empty();
}

bool inRange(const Moment& when, const Period& period) {
    return (period.since.empty() || when.day >= period.since) &&
           (period.until.empty() || when.day <= period.until);
}

}  // namespace

std::optional<Moment> momentOf(std::string_view time, std::string_view offset) {
    if (!matches(time, "9999-99-99T99:99:99")) return std::nullopt;
    if (!matches(offset, "+99:99") && !matches(offset, "-99:99")) return std::nullopt;
    const std::string_view day = time.substr(0, 10);
    if (!results_log::isIsoDate(day)) return std::nullopt;
    const int hours = numberAt(time, 11, 2);
    const int minutes = numberAt(time, 14, 2);
    const int seconds = numberAt(time, 17, 2);
    if (hours > 23 || minutes > 59 || seconds > 60) return std::nullopt;
    const int offsetSeconds =
        (offset[0] == '-' ? -1 : 1) * (numberAt(offset, 1, 2) * 3600 + numberAt(offset, 4, 2) * 60);
    Moment moment;
    moment.day = std::string(day);
    moment.utcSeconds =
        dayNumber(day) * 86400 + hours * 3600 + minutes * 60 + seconds - offsetSeconds;
    return moment;
}

LogRead readSets(const Period& period, const std::function<void(const SetLine&)>& onSet) {
    bool ownOffset = false;  // a column of its own, or the time's end
    SetLine set;
    return readLines(
        results_log::LogFileName,
        [&](std::string_view header) {
            ownOffset = header == SetsHeader;
            return ownOffset || header == results_log::Header;
        },
        [&](std::vector<std::string>& fields) {
            const std::size_t columns = ownOffset ? 6 : 5;
            if (fields.size() != columns) return false;
            const std::size_t at = ownOffset ? 2 : 1;
            const std::string_view time = fields[0];
            const auto when =
                ownOffset ? momentOf(time, fields[1])
                          : (time.size() == 25 ? momentOf(time.substr(0, 19), time.substr(19))
                                               : std::nullopt);
            if (!when || !programAndLevel(fields[at], fields[at + 2], set.level)) return false;
            const std::string& right = fields[at + 3];
            if (right.size() != 1 || right[0] < '0' || right[0] > '5') return false;
            set.name = results_log::unguardedName(fields[at + 1]);
            if (set.name.empty()) return false;
            if (!inRange(*when, period)) return true;
            set.when = *when;
            set.program = fields[at];
            set.right = right[0] - '0';
            onSet(set);
            return true;
        });
}

LogRead readProblems(const Period& period,
                     const std::function<void(const ProblemLine&)>& onProblem) {
    ProblemLine problem;
    return readLines(
        ProblemsFileName, [](std::string_view header) { return header == ProblemsHeader; },
        [&](std::vector<std::string>& fields) {
            if (fields.size() != 9) return false;
            const auto when = momentOf(fields[0], fields[1]);
            if (!when || !programAndLevel(fields[2], fields[4], problem.level)) return false;
            const std::string& right = fields[7];
            if (right != "0" && right != "1") return false;
            problem.name = results_log::unguardedName(fields[3]);
            problem.problem = results_log::unguardedName(fields[5]);
            if (problem.name.empty() || !isProblem(problem.problem)) return false;
            if (!inRange(*when, period)) return true;
            problem.when = *when;
            problem.program = fields[2];
            problem.right = right == "1";
            onProblem(problem);
            return true;
        });
}

}  // namespace class_report
