// The results log: its lines, how they are written and read, and the append that never
// leaves a line in part.
#include "results_log/results_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace results_log {
namespace {

using fileio::FileDescriptor;
using fileio::Step;

// Turns a finished set into one CSV line, adds it to the shared log, and turns such lines back
// into entries. ResultsLog::addSet builds an Entry, formatLine writes it out and appendLine puts
// it into the log; parseLine is the way back, and appendLine also uses it to judge an unfinished
// last line. The order in appendLine matters: open, check the kind of file, lock, and only then
// measure, read, cut and write, since another drill may change the log until the lock is held.
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view FormulaStarts = "=+-@";
// How much of the log's end is read at a time when a cut line is looked for.
constexpr std::size_t TailChunk = 4096;

// Opened without following a link, without blocking on a FIFO or taking a terminal.
constexpr int LogOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

const std::string& logName() {
    static const std::string name(LogFileName);
    return name;
}

// The default argument is evaluated at each call, so errorOf has to come straight after the failed
// call, before anything else can change errno.
fileio::Error errorOf(Step step, int errnoValue = errno) {
    return fileio::Error{step, errnoValue, logName()};
}

AppendResult failedWith(fileio::Error error) {
    return {AppendResult::Status::Failed, std::move(error)};
}
AppendResult foreign() { return {AppendResult::Status::Foreign, std::nullopt}; }

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// Digits where the pattern has "9", the very character elsewhere.
bool matchesPattern(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (pattern[at] == '9' ? !isDigit(text[at]) : text[at] != pattern[at]) return false;
    }
    return true;
}

// The caller must have checked that these places hold digits, as matchesPattern does.
// numberAt("2026-12-25", 5, 2) gives 12.
int numberAt(std::string_view text, std::size_t at, std::size_t digits) {
    int number = 0;
    for (std::size_t k = at; k < at + digits; ++k) number = number * 10 + (text[k] - '0');
    return number;
}

bool isTime(std::string_view text) {
    // This check comes first because substr(19) below throws on a shorter text.
    if (!matchesPattern(text.substr(0, 19), "9999-99-99T99:99:99")) return false;
    const std::string_view offset = text.substr(19);
    if (!matchesPattern(offset, "+99:99") && !matchesPattern(offset, "-99:99")) return false;
    return isIsoDate(text.substr(0, 10)) && numberAt(text, 11, 2) < 24 &&
           numberAt(text, 14, 2) < 60 && numberAt(text, 17, 2) <= 60;
}

// The fields of one CSV record, or nullopt when it does not follow the format.
std::optional<std::vector<std::string>> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    // Each turn takes one field, up to a comma or the end of the line. The line a,"b,""c""", gives
    // a, then b,"c", then an empty field, since the last comma opens one more. An empty line gives
    // a single empty field.
    for (;;) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            for (;;) {
                if (at >= line.size()) return std::nullopt;  // the quote never closes
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line[at++];
            }
        } else {
            while (at < line.size() && line[at] != ',') {
                if (line[at] == '"' || line[at] == '\r' || line[at] == '\n') return std::nullopt;
                field += line[at++];
            }
        }
        fields.push_back(std::move(field));
        if (at == line.size()) return fields;
        if (line[at] != ',') return std::nullopt;
        ++at;
    }
}

// The end of the log after its last line end, from `size` bytes: where that rest starts.
fileio::Result<off_t> startOfLastLine(int descriptor, off_t size) {
    std::array<char, TailChunk> chunk{};
    off_t end = size;
    while (end > 0) {
        // Goes back block by block until an LF is met: of 10000 bytes it reads 5904 to 9999, then
        // 1808 to 5903, then 0 to 1807.
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(chunk.size()));
        const auto length = static_cast<std::size_t>(end - start);
        const auto read = fileio::readFully(descriptor, std::span(chunk).first(length), start,
                                            LogFileName);
        if (!read) return read.error();
        // Fewer bytes than the size promised is an error although no system call failed, hence the
        // errno of 0.
        if (*read != length) return errorOf(Step::Read, 0);
        for (std::size_t k = length; k > 0; --k) {
            // k is one past the LF, so a log that ends in LF gives its own size, meaning that
            // there is no rest.
            if (chunk[k - 1] == '\n') return start + static_cast<off_t>(k);
        }
        end = start;
    }
    return off_t{0};
}

}  // namespace

bool isLogFileName(std::string_view fileName) {
    // The lengths are compared first because this form of std::equal reads as many characters of
    // LogFileName as fileName has. Only A to Z are folded: "Tulokset.CSV" counts as the log's
    // name.
    return fileName.size() == LogFileName.size() &&
           std::equal(fileName.begin(), fileName.end(), LogFileName.begin(), [](char a, char b) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(a) == lower(b);
           });
}

std::string localTime(std::time_t when) {
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr) return {};
    std::array<char, 32> text{};
    if (std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &local) == 0) return {};
    const long offsetMinutes = local.tm_gmtoff / 60;
    // The sign is printed on its own, as the hours can be 0: an offset of -1800 seconds is -30
    // minutes and gives "-00:30", while 12600 seconds give "+03:30".
    const long magnitude = std::labs(offsetMinutes);
    std::array<char, 8> offset{};
    std::snprintf(offset.data(), offset.size(), "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+',
                  magnitude / 60 % 100, magnitude % 60);
    return std::string(text.data()) + offset.data();
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string field = "\"";
    for (const char character : text) {
        if (character == '"') field += '"';
        field += character;
    }
    field += '"';
    return field;
}

std::string nameField(std::string_view name) {
    if (!name.empty() && FormulaStarts.find(name.front()) != std::string_view::npos) {
        // The apostrophe goes on before the quoting and so ends up inside the quotes: -a,b becomes
        // "'-a,b".
        std::string kept = "'";
        kept += name;
        return csvField(kept);
    }
    return csvField(name);
}

std::string formatLine(const Entry& entry) {
    std::string line = entry.time;
    line += ',';
    line += entry.program;
    line += ',';
    line += nameField(entry.name);
    line += ',';
    // Without a level the field stays empty but keeps its comma, as parseLine insists on five
    // fields.
    if (entry.level) line += std::to_string(*entry.level);
    line += ',';
    line += std::to_string(entry.right);
    return line;
}

std::optional<Entry> parseLine(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto fields = splitFields(line);
    if (!fields || fields->size() != 5) return std::nullopt;
    Entry entry;
    entry.time = (*fields)[0];
    entry.program = (*fields)[1];
    entry.name = (*fields)[2];
    const std::string& level = (*fields)[3];
    const std::string& right = (*fields)[4];
    if (!isTime(entry.time)) return std::nullopt;
    // A level is required in mathdrill and forbidden in mathdrill-fi; another program is refused.
    // printReport relies on this range when it uses the level as an index.
    if (entry.program == "mathdrill") {
        if (level.size() != 1 || level[0] < '1' || level[0] > '4') return std::nullopt;
        entry.level = level[0] - '0';
    } else if (entry.program != "mathdrill-fi" || !level.empty()) {
        return std::nullopt;
    }
    // This also tells a line cut short: one that ends in "mathdrill,name,3," has an empty fifth
    // field and is refused.
    if (right.size() != 1 || right[0] < '0' || right[0] > '5') return std::nullopt;
    entry.right = right[0] - '0';
    // Undoes nameField once the quoting is gone: '=a gives =a, while 'abc keeps its apostrophe, as
    // no formula sign follows it.
    if (entry.name.size() > 1 && entry.name[0] == '\'' &&
        FormulaStarts.find(entry.name[1]) != std::string_view::npos) {
        entry.name.erase(0, 1);
    }
    if (entry.name.empty()) return std::nullopt;
    return entry;
}

AppendResult appendLine(std::string_view line, const std::function<void()>& betweenLockAttempts) {
    // A symbolic link or a directory in the log's place is some other thing.
    const auto isOtherThing = [] { return errno == ELOOP || errno == EISDIR; };
    FileDescriptor log(::open(logName().c_str(), LogOpenFlags));
    if (!log.valid() && errno == ENOENT) {
        // O_EXCL lets just one drill create the log; one that comes too late gets EEXIST and opens
        // the file that is now there. isOtherThing reads errno, so nothing that changes it may
        // come between the open and that test.
        log = FileDescriptor(::open(logName().c_str(), LogOpenFlags | O_CREAT | O_EXCL, 0666));
        // Another drill made it a moment ago.
        if (!log.valid() && errno == EEXIST) {
            log = FileDescriptor(::open(logName().c_str(), LogOpenFlags));
        }
        if (!log.valid() && !isOtherThing()) return failedWith(errorOf(Step::Create));
    }
    if (!log.valid()) {
        if (isOtherThing()) return foreign();
        return failedWith(errorOf(Step::Open));
    }
    struct stat status{};
    if (::fstat(log.get(), &status) != 0) return failedWith(errorOf(Step::Open));
    // O_NONBLOCK lets a FIFO open without waiting, so the kind of file is checked here, before
    // anything is read or written.
    if (!S_ISREG(status.st_mode)) return foreign();

    if (fileio::Status locked = fileio::lockExclusive(log.get(), LogFileName, betweenLockAttempts);
        !locked) {
        return failedWith(locked.error());
    }
    // The size under the lock: every line another drill added is in it.
    if (::fstat(log.get(), &status) != 0) return failedWith(errorOf(Step::Open));
    const off_t size = status.st_size;

    std::string firstLine(Header);
    firstLine += LineEnd;
    std::string head(firstLine.size(), '\0');
    const auto headRead = fileio::readFully(log.get(), head, 0, LogFileName);
    if (!headRead) return failedWith(headRead.error());
    head.resize(*headRead);

    std::string bytes;
    off_t offset = size;
    const bool complete = head == firstLine || head.starts_with(std::string(Header) + "\n");
    // A file that holds just "time,prog" is a prefix of the first line and is begun again at
    // offset 0; one that holds "name,age" is not, and stays untouched. A file of 31 bytes or more,
    // the length of the first line with its CR LF, is never begun again.
    if (!complete) {
        // Empty, or the first line of a new log that a kill cut short: the log starts anew.
        if (static_cast<std::size_t>(size) >= firstLine.size() || !firstLine.starts_with(head)) {
            return foreign();
        }
        bytes = firstLine;
        offset = 0;
    } else {
        const auto lastLine = startOfLastLine(log.get(), size);
        if (!lastLine) return failedWith(lastLine.error());
        if (*lastLine < size) {
            // The log does not end in a line end. A whole entry there (the log was saved
            // without a last line end) gets one; anything else is what remains of an
            // append that was killed, and goes.
            std::string rest(static_cast<std::size_t>(size - *lastLine), '\0');
            const auto restRead = fileio::readFully(log.get(), rest, *lastLine, LogFileName);
            if (!restRead) return failedWith(restRead.error());
            rest.resize(*restRead);
            if (parseLine(rest)) {
                bytes = LineEnd;
            } else {
                offset = *lastLine;
            }
        }
    }
    bytes += line;
    bytes += LineEnd;
    // The cut comes before the write: if the remains were longer than the new text, their end
    // would stay behind it.
    if (offset < size && ::ftruncate(log.get(), offset) != 0) {
        return failedWith(errorOf(Step::Write));
    }
    if (fileio::Status written = fileio::writeInPlace(log.get(), bytes, offset, LogFileName);
        !written) {
        return failedWith(written.error());
    }
    // Closed explicitly to get at the result, since some file systems report a failed write only
    // at close. The error comes as the return value, so it is passed on in place of errno.
    if (const int closeError = log.close(); closeError != 0) {
        return failedWith(errorOf(Step::Close, closeError));
    }
    return {};
}

void ResultsLog::addSet(std::string_view name, std::optional<int> level, int right,
                        const std::function<void()>& betweenLockAttempts) {
    // Once the log is found to be foreign, it is not opened again; after a mere failure the next
    // set tries anew.
    if (foreign_) return;
    // The time is taken before the wait for the lock, so lines of two drills can stand out of time
    // order.
    const Entry entry{localTime(std::time(nullptr)), program_, std::string(name), level, right};
    const AppendResult result = appendLine(formatLine(entry), betweenLockAttempts);
    switch (result.status) {
        case AppendResult::Status::Done:
            return;
        case AppendResult::Status::Foreign:
            foreign_ = true;
            return;
        case AppendResult::Status::Failed:
            ++missing_;
            lastError_ = result.error;
            return;
    }
}

std::string ResultsLog::problem() const {
    std::string line;
    // A foreign log takes precedence, and earlier failures then go unmentioned. Otherwise the
    // count covers all failures but the reason is that of the last one.
    if (foreign_) {
        line = program_ + ": '" + logName() + "' in " + fileio::currentDirectory() +
               " is not a results log; it was left as it is, and no result was added to it";
    } else if (missing_ > 0) {
        line = program_ + ": " + std::to_string(missing_) +
               (missing_ == 1 ? " result was" : " results were") +
               " not added to the results log: ";
        line += lastError_ ? lastError_->describe() : std::string("it could not be written");
    }
    return line;
}

bool isIsoDate(std::string_view text) {
    if (!matchesPattern(text, "9999-99-99")) return false;
    const int year = numberAt(text, 0, 4);
    const int month = numberAt(text, 5, 2);
    const int day = numberAt(text, 8, 2);
    if (month < 1 || month > 12 || day < 1) return false;
    constexpr std::array<int, 12> Days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February has 29 days in 2000 and 2028 but 28 in 2100. The month was checked above, so month
    // - 1 is a valid index.
    const int daysInMonth = Days[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
    return day <= daysInMonth;
}

}  // namespace results_log
