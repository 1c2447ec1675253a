// The logs: their lines, how they are written and read, and the append that never leaves a
// line in part; the results log's entries on top.
#include "results_log/results_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "text/utf8.h"

namespace results_log {
namespace {

using fileio::FileDescriptor;
using fileio::Step;

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Names a spreadsheet would take for a formula, and the apostrophe that guards them.
constexpr std::string_view GuardedStarts = "=+-@'";
// How much of the log's end is read at a time when its last line end is looked for, and
// how much at a time when it is read through.
constexpr std::size_t TailChunk = 4096;
constexpr std::size_t ReadChunk = 65536;

// Opened without following a link: a link in the log's place is some other thing.
constexpr int LogOpenFlags = O_RDWR | O_NOFOLLOW;

AppendOutcome appendFailed(fileio::Error error) { return AppendOutcome::failure(std::move(error)); }
AppendOutcome foreign() { return {AppendStatus::Foreign}; }

bool isDigit(char character) { return character >= '0' && character <= '9'; }

bool lowerEquals(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The text against the start of a pattern, as long as the text is.
bool matchesPatternStart(std::string_view text, std::string_view pattern) {
    if (text.size() > pattern.size()) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char want = pattern[at];
        const char have = text[at];
        if (want == '9' ? !isDigit(have)
                        : want == '~' ? have != '+' && have != '-' : have != want) {
            return false;
        }
    }
    return true;
}

bool matchesPattern(std::string_view text, std::string_view pattern) {
    return text.size() == pattern.size() && matchesPatternStart(text, pattern);
}

// The caller must have checked that these places hold digits, as matchesPattern does.
// numberAt("2026-12-25", 5, 2) gives 12.
int numberAt(std::string_view text, std::size_t at, std::size_t digits) {
    int number = 0;
    for (std::size_t k = at; k < at + digits; ++k) number = number * 10 + (text[k] - '0');
    return number;
}

bool isTime(std::string_view text) {
    return matchesPattern(text, "9999-99-99T99:99:99~99:99") && isIsoDate(text.substr(0, 10)) &&
           numberAt(text, 11, 2) < 24 && numberAt(text, 14, 2) < 60 && numberAt(text, 17, 2) <= 60;
}

// The words of a Word column, one at a time.
template <typename Visit>
bool anyWord(std::string_view words, Visit visit) {
    for (std::size_t start = 0;;) {
        const std::size_t bar = words.find('|', start);
        if (visit(words.substr(start, bar == std::string_view::npos ? bar : bar - start))) {
            return true;
        }
        if (bar == std::string_view::npos) return false;
        start = bar + 1;
    }
}

// True when some number from `min` to `max`, written without leading zeros, starts with
// `start`.
bool isStartOfNumberIn(std::string_view start, long min, long max) {
    const bool negative = start.front() == '-';
    const std::string_view digits = start.substr(negative ? 1 : 0);
    if (!std::all_of(digits.begin(), digits.end(), isDigit) || digits.size() > 18) return false;
    // The magnitudes the sign allows.
    const long low = negative ? std::max(1L, -max) : std::max(0L, min);
    const long high = negative ? -min : max;
    if (low > high) return false;
    if (digits.empty()) return true;  // a sign alone
    if (digits.size() > 1 && digits.front() == '0') return false;
    const long prefix = std::strtol(std::string(digits).c_str(), nullptr, 10);
    if (prefix == 0) return low == 0;
    // The numbers that start with the prefix, one more digit at a time.
    for (long first = prefix, last = prefix; first <= high; first *= 10, last = last * 10 + 9) {
        if (last >= low) return true;
        if (first > high / 10) break;
    }
    return false;
}

// A field of a line cut short: the value it holds so far, and whether it was finished (a
// separator follows). False when what is there could not begin a field we write.
bool cutField(std::string_view& rest, char separator, std::string& value, bool& finished) {
    value.clear();
    finished = false;
    if (!rest.empty() && rest.front() == '"') {
        std::size_t at = 1;
        for (;;) {
            if (at >= rest.size()) {
                rest = {};
                return true;  // the quote was still open
            }
            if (rest[at] == '"') {
                if (at + 1 == rest.size()) {
                    // A closing quote, or the first of a doubled one: either way a start.
                    rest = {};
                    return true;
                }
                if (rest[at + 1] == '"') {
                    value += '"';
                    at += 2;
                    continue;
                }
                if (rest[at + 1] != separator) return false;
                rest.remove_prefix(at + 2);
                finished = true;
                return true;
            }
            value += rest[at++];
        }
    }
    const std::size_t end = rest.find(separator);
    value = rest.substr(0, end);
    if (value.find('"') != std::string::npos) return false;
    finished = end != std::string_view::npos;
    rest = finished ? rest.substr(end + 1) : std::string_view();
    return true;
}

// True when `rest`, a last line without its line end, is the start of a line this program
// writes in `format` with `separator`: each field that was finished fits its column, and the
// last one fits the start of its column.
bool isStartOfOurLine(const LogFormat& format, std::string_view rest, char separator) {
    if (rest.empty() || rest.size() > MaxLineLength) return false;
    std::string value;
    for (const Column& column : format.columns) {
        bool finished = false;
        if (!cutField(rest, separator, value, finished)) return false;
        if (!finished) return column.fitsStart(value);
        if (!column.fits(value)) return false;
    }
    return false;  // more fields than the format has
}

// Where the rest of the log after its last line end starts, from `size` bytes.
fileio::Result<off_t> startOfLastLine(int descriptor, off_t size, std::string_view fileName) {
    std::array<char, TailChunk> chunk{};
    off_t end = size;
    while (end > 0) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(chunk.size()));
        const auto length = static_cast<std::size_t>(end - start);
        const auto read = fileio::readFully(descriptor, std::span(chunk).first(length), start, fileName);
        if (!read) return read.error();
        if (*read != length) return fileio::Error{Step::Read, 0, std::string(fileName)};
        for (std::size_t k = length; k > 0; --k) {
            if (chunk[k - 1] == '\n') return start + static_cast<off_t>(k);
        }
        end = start;
    }
    return off_t{0};
}

// The separator of a log whose first line (without its line end, after a byte-order mark) is
// `line`, or '\0' when it is not the format's header.
char separatorOfHeader(const LogFormat& format, std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    for (const char separator : {',', ';'}) {
        if (line == format.header(separator)) return separator;
    }
    return '\0';
}

// The log's beginning, as the append finds it under the lock.
struct LogStart {
    enum class Kind { Log, New, Foreign } kind = Kind::Foreign;
    char separator = ',';
};

fileio::Result<LogStart> readLogStart(int descriptor, const LogFormat& format, off_t size) {
    std::string head(ByteOrderMark.size() + format.header(',').size() + LineEnd.size(), '\0');
    const auto read = fileio::readFully(descriptor, head, 0, format.fileName);
    if (!read) return read.error();
    head.resize(*read);
    std::string_view first = head;
    if (first.starts_with(ByteOrderMark)) first.remove_prefix(ByteOrderMark.size());
    if (const std::size_t end = first.find('\n'); end != std::string_view::npos) {
        const char separator = separatorOfHeader(format, first.substr(0, end));
        return separator != '\0' ? LogStart{LogStart::Kind::Log, separator} : LogStart{};
    }
    // Empty, or the first line of a new log that a kill cut short: the log starts anew.
    const std::string ours = format.header(',') + std::string(LineEnd);
    if (static_cast<std::size_t>(size) < ours.size() && ours.starts_with(head)) {
        return LogStart{LogStart::Kind::New, ','};
    }
    return LogStart{};
}

// The bytes that go before a new line, and where they go, when the log does not end in a
// line end: the start of a line of ours that a kill cut short goes, anything else keeps its
// bytes and gets its line end.
struct Mend {
    off_t offset = 0;
    std::string_view bytes;
};

fileio::Result<Mend> mendLastLine(int descriptor, const LogFormat& format, char separator,
                                  off_t size) {
    const auto lastLine = startOfLastLine(descriptor, size, format.fileName);
    if (!lastLine) return lastLine.error();
    if (*lastLine == size) return Mend{size, {}};
    const auto length = static_cast<std::size_t>(size - *lastLine);
    // A line too long to be ours is not read; it stays.
    if (length > MaxLineLength + 1) return Mend{size, LineEnd};
    std::string rest(length, '\0');
    const auto read = fileio::readFully(descriptor, rest, *lastLine, format.fileName);
    if (!read) return read.error();
    rest.resize(*read);
    if (rest.ends_with('\r')) return Mend{size, LineEnd.substr(1)};
    std::vector<std::string> fields;
    const bool whole = splitLine(rest, separator, fields) && fields.size() == format.columns.size() &&
                       std::equal(fields.begin(), fields.end(), format.columns.begin(),
                                  [](const std::string& field, const Column& column) {
                                      return column.fits(field);
                                  });
    if (!whole && isStartOfOurLine(format, rest, separator)) return Mend{*lastLine, {}};
    return Mend{size, LineEnd};
}

// Opens the log for the append, or creates it empty; a racing drill may make it meanwhile.
fileio::Result<FileDescriptor> openOrCreateLog(const std::string& name, struct stat& status) {
    auto opened = fileio::openRegularFile(AT_FDCWD, name, LogOpenFlags, &status);
    if (opened || opened.error().errnoValue != ENOENT) return opened;
    auto created = fileio::createEmptyFile(AT_FDCWD, name, LogOpenFlags);
    if (created || created.error().errnoValue != EEXIST) {
        if (created && ::fstat(created->get(), &status) != 0) {
            return fileio::Error{Step::Open, errno, name};
        }
        return created;
    }
    return fileio::openRegularFile(AT_FDCWD, name, LogOpenFlags, &status);
}

}  // namespace

bool Column::fits(std::string_view value) const {
    if (value.empty()) return mayBeEmpty || kind == Kind::Text;
    switch (kind) {
        case Kind::Pattern:
            return matchesPattern(value, shape);
        case Kind::Word:
            return anyWord(shape, [&](std::string_view word) { return word == value; });
        case Kind::Number: {
            const bool negative = value.front() == '-';
            const std::string_view digits = value.substr(negative ? 1 : 0);
            // As this program writes a number: no leading zero, no "-0".
            if (digits.empty() || digits.size() > 18 ||
                !std::all_of(digits.begin(), digits.end(), isDigit) ||
                (digits.front() == '0' && (digits.size() > 1 || negative))) {
                return false;
            }
            const long number = std::strtol(std::string(value).c_str(), nullptr, 10);
            return number >= min && number <= max;
        }
        case Kind::Text:
            return true;
    }
    return false;
}

bool Column::fitsStart(std::string_view value) const {
    if (value.empty()) return true;
    switch (kind) {
        case Kind::Pattern:
            return matchesPatternStart(value, shape);
        case Kind::Word:
            return anyWord(shape, [&](std::string_view word) { return word.starts_with(value); });
        case Kind::Number:
            return isStartOfNumberIn(value, min, max);
        case Kind::Text:
            return true;
    }
    return false;
}

std::string LogFormat::header(char separator) const {
    std::string line;
    for (const Column& column : columns) {
        if (!line.empty()) line += separator;
        line += column.name;
    }
    return line;
}

std::string csvField(std::string_view text) {
    std::string field;
    field.reserve(text.size() + 2);
    bool quoted = false;
    for (const char character : text) {
        if (character == '\r' || character == '\n') {
            field += character == '\r' ? "\\x0d" : "\\x0a";
            continue;
        }
        if (character == '"' || character == ',' || character == ';') quoted = true;
        if (character == '"') field += '"';
        field += character;
    }
    if (!quoted) return field;
    std::string inQuotes = "\"";
    inQuotes += field;
    inQuotes += '"';
    return inQuotes;
}

std::string csvLine(std::span<const std::string> fields, char separator) {
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) line += separator;
        line += csvField(fields[k]);
    }
    return line;
}

bool splitLine(std::string_view line, char separator, std::vector<std::string>& fields) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::size_t count = 0;
    const auto next = [&]() -> std::string& {
        if (count == fields.size()) fields.emplace_back();
        std::string& field = fields[count++];
        field.clear();
        return field;
    };
    std::size_t at = 0;
    for (;;) {
        std::string& field = next();
        if (at < line.size() && line[at] == '"') {
            ++at;
            for (;;) {
                if (at >= line.size()) return false;  // the quote never closes on this line
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                if (line[at] == '\r') return false;
                field += line[at++];
            }
        } else {
            const std::size_t end = std::min(line.find(separator, at), line.size());
            const std::string_view plain = line.substr(at, end - at);
            if (plain.find_first_of("\"\r") != std::string_view::npos) return false;
            field.assign(plain);
            at = end;
        }
        if (at == line.size()) {
            fields.resize(count);
            return true;
        }
        if (line[at] != separator) return false;
        ++at;
    }
}

AppendOutcome appendRecord(const LogFormat& format, std::span<const std::string> fields,
                           const std::function<void()>& betweenLockAttempts) {
    const std::string name(format.fileName);
    struct stat status {};
    auto opened = openOrCreateLog(name, status);
    if (!opened) {
        // A link, a directory, a FIFO or a device in the log's place is some other thing.
        const int reason = opened.error().errnoValue;
        if (reason == ELOOP || reason == EISDIR || status.st_mode != 0) return foreign();
        return appendFailed(opened.error());
    }
    FileDescriptor log = std::move(*opened);
    if (fileio::Status locked = fileio::lockExclusive(log.get(), name, betweenLockAttempts); !locked) {
        return appendFailed(locked.error());
    }
    // The size under the lock: every line another drill added is in it.
    if (::fstat(log.get(), &status) != 0) return appendFailed({Step::Open, errno, name});
    const off_t size = status.st_size;

    auto start = readLogStart(log.get(), format, size);
    if (!start) return appendFailed(start.error());
    if (start->kind == LogStart::Kind::Foreign) return foreign();

    std::string bytes;
    off_t offset = size;
    if (start->kind == LogStart::Kind::New) {
        bytes = format.header(',');
        bytes += LineEnd;
        offset = 0;
    } else {
        auto mend = mendLastLine(log.get(), format, start->separator, size);
        if (!mend) return appendFailed(mend.error());
        offset = mend->offset;
        bytes = mend->bytes;
    }
    bytes += csvLine(fields, start->separator);
    bytes += LineEnd;
    if (offset < size) {
        if (fileio::Status cut = fileio::truncateTo(log.get(), offset, name); !cut) {
            return appendFailed(cut.error());
        }
    }
    if (fileio::Status written = fileio::writeInPlace(log.get(), bytes, offset, name); !written) {
        return appendFailed(written.error());
    }
    if (const int closeError = log.close(); closeError != 0) {
        return appendFailed({Step::Close, closeError, name});
    }
    return {};
}

ReadOutcome readLog(const LogFormat& format,
                    const std::function<void(std::span<const std::string>, std::size_t)>& onRecord,
                    const std::function<void(std::size_t)>& onUnreadable) {
    const std::string name(format.fileName);
    struct stat status {};
    auto file = fileio::openRegularFile(AT_FDCWD, name, O_RDONLY, &status);
    if (!file) {
        if (file.error().errnoValue == ENOENT && status.st_mode == 0) return {ReadStatus::Missing};
        // A FIFO, a device or a directory of that name is not a log.
        if (status.st_mode != 0) return {ReadStatus::Foreign};
        return ReadOutcome::failure(file.error());
    }

    std::string chunk(ReadChunk, '\0');
    std::string line;
    std::vector<std::string> fields;
    bool tooLong = false;
    std::size_t lineNumber = 0;
    char separator = '\0';
    bool foreignLog = false;
    // One line, without its LF; false when the log turns out not to be one.
    const auto take = [&](std::string_view text, bool overlong) {
        ++lineNumber;
        if (lineNumber == 1) {
            if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
            separator = overlong ? '\0' : separatorOfHeader(format, text);
            foreignLog = separator == '\0';
            return !foreignLog;
        }
        if (!overlong && splitLine(text, separator, fields) &&
            fields.size() == format.columns.size()) {
            onRecord(fields, lineNumber);
        } else {
            onUnreadable(lineNumber);
        }
        return true;
    };
    for (off_t offset = 0;;) {
        const auto read = fileio::readFully(file->get(), chunk, offset, name);
        if (!read) return ReadOutcome::failure(read.error());
        offset += static_cast<off_t>(*read);
        std::string_view rest(chunk.data(), *read);
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view piece = rest.substr(0, end);
            if (!tooLong) {
                if (line.size() + piece.size() > MaxLineLength + 1) {
                    tooLong = true;
                    line.clear();
                } else {
                    line += piece;
                }
            }
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
            if (!take(line, tooLong)) return {ReadStatus::Foreign};
            line.clear();
            tooLong = false;
        }
        if (*read < chunk.size()) break;
    }
    // A last line without its line end is a line too; an empty one is the end of the file.
    if (!line.empty() || tooLong) {
        if (!take(line, tooLong)) return {ReadStatus::Foreign};
    }
    if (lineNumber == 0) return {ReadStatus::Foreign};
    if (const int error = file->close(); error != 0) {
        return ReadOutcome::failure({Step::Close, error, name});
    }
    return {};
}

std::string guardedName(std::string_view name) {
    const bool guarded = !name.empty() && GuardedStarts.find(name.front()) != std::string_view::npos;
    std::string field(guarded ? 1 : 0, '\'');
    field.append(name.data(), name.size());
    return field;
}

std::string unguardedName(std::string_view field) {
    if (field.size() > 1 && field.front() == '\'' &&
        GuardedStarts.find(field[1]) != std::string_view::npos) {
        field.remove_prefix(1);
    }
    return std::string(field);
}

std::string visibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&](std::string_view bytes) {
        for (const char byte : bytes) {
            std::array<char, 5> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02x", static_cast<unsigned char>(byte));
            shown += escaped.data();
        }
    };
    text::Utf8Decoder decoder;
    std::size_t sequenceStart = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!decoder.inSequence()) sequenceStart = at;
        char32_t codePoint = 0;
        switch (decoder.feed(static_cast<unsigned char>(text[at]), codePoint)) {
            case text::Utf8Decoder::Step::NeedMore:
                break;
            case text::Utf8Decoder::Step::Complete: {
                const std::string_view bytes = text.substr(sequenceStart, at + 1 - sequenceStart);
                const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
                if (control) {
                    escape(bytes);
                } else {
                    shown += bytes;
                }
                break;
            }
            case text::Utf8Decoder::Step::Malformed:
                escape(text.substr(sequenceStart, at + 1 - sequenceStart));
                break;
            case text::Utf8Decoder::Step::MalformedRetry:
                escape(text.substr(sequenceStart, at - sequenceStart));
                --at;  // the byte starts afresh
                break;
        }
    }
    if (decoder.inSequence()) escape(text.substr(sequenceStart));
    return shown;
}

bool isLogFileName(std::string_view fileName) {
    return lowerEquals(fileName, LogFileName) || lowerEquals(fileName, ProblemsFileName);
}

// ---------------------------------------------------------------------------------------

namespace {

constexpr Column TimeColumn{
    .name = "time", .kind = Column::Kind::Pattern, .shape = "9999-99-99T99:99:99"};
constexpr Column OffsetColumn{
    .name = "utc_offset", .kind = Column::Kind::Pattern, .shape = "~99:99"};
constexpr Column ProgramColumn{
    .name = "program", .kind = Column::Kind::Word, .shape = "mathdrill|mathdrill-fi"};
constexpr Column NameColumn{.name = "name", .kind = Column::Kind::Text};
constexpr Column LevelColumn{
    .name = "level", .kind = Column::Kind::Number, .min = 1, .max = 4, .mayBeEmpty = true};

constexpr std::array<Column, 6> ResultsColumns{{
    TimeColumn,
    OffsetColumn,
    ProgramColumn,
    NameColumn,
    LevelColumn,
    {.name = "right", .kind = Column::Kind::Number, .min = 0, .max = 5},
}};

constexpr std::array<Column, 5> OlderResultsColumns{{
    {.name = "time", .kind = Column::Kind::Pattern, .shape = "9999-99-99T99:99:99~99:99"},
    ProgramColumn,
    NameColumn,
    LevelColumn,
    {.name = "right", .kind = Column::Kind::Number, .min = 0, .max = 5},
}};

constexpr std::array<Column, 9> ProblemsColumns{{
    TimeColumn,
    OffsetColumn,
    ProgramColumn,
    NameColumn,
    LevelColumn,
    {.name = "problem", .kind = Column::Kind::Text},
    {.name = "answer", .kind = Column::Kind::Number, .min = -32768, .max = 32767},
    {.name = "right", .kind = Column::Kind::Number, .min = 0, .max = 1},
    {.name = "seconds", .kind = Column::Kind::Text},
}};

// The local time and its offset, as the log's two columns hold them.
constexpr std::size_t OffsetAt = 19;

bool fitsColumns(std::span<const Column> columns, std::span<const std::string> fields) {
    if (fields.size() != columns.size()) return false;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (!columns[k].fits(fields[k])) return false;
    }
    return true;
}

// The level of a line of `program`: mathdrill has levels, mathdrill-fi none; the columns
// allow one digit each. False when the two do not go together.
bool levelOf(const std::string& program, const std::string& field, std::optional<int>& level) {
    if ((program == "mathdrill") == field.empty()) return false;
    level.reset();
    if (!field.empty()) level = field[0] - '0';
    return true;
}

std::string levelField(std::optional<int> level) {
    return level ? std::to_string(*level) : std::string();
}

// "12.3" for 123 tenths, and back; nullopt for a text that is not such a number.
std::string secondsField(int tenths) {
    std::string text = std::to_string(tenths / 10);
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
    return text;
}
std::optional<int> tenthsOf(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || point == 0 || point > 6 || text.size() != point + 2) {
        return std::nullopt;
    }
    int tenths = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (k == point) continue;
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
        tenths = tenths * 10 + (text[k] - '0');
    }
    return tenths;
}

}  // namespace

const LogFormat ResultsFormat{LogFileName, ResultsColumns};
const LogFormat OlderResultsFormat{LogFileName, OlderResultsColumns};
const LogFormat ProblemsFormat{ProblemsFileName, ProblemsColumns};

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

// The time and its offset from UTC, as the log's first two columns.
std::vector<std::string> timeColumns(std::string_view time) {
    return {std::string(time.substr(0, OffsetAt)),
            std::string(time.substr(std::min(OffsetAt, time.size())))};
}

std::vector<std::string> entryFields(const Entry& entry) {
    std::vector<std::string> fields = timeColumns(entry.time);
    fields.insert(fields.end(), {entry.program, guardedName(entry.name),
                                 levelField(entry.level), std::to_string(entry.right)});
    return fields;
}

std::vector<std::string> olderEntryFields(const Entry& entry) {
    return {entry.time, entry.program, guardedName(entry.name), levelField(entry.level),
            std::to_string(entry.right)};
}

std::optional<Entry> entryOf(std::span<const std::string> fields) {
    // The older form has the offset at the end of the time; the form of now a column for it.
    const bool older = fitsColumns(OlderResultsColumns, fields);
    if (!older && !fitsColumns(ResultsColumns, fields)) return std::nullopt;
    Entry entry;
    std::size_t at = 0;
    entry.time = fields[at++];
    if (!older) entry.time += fields[at++];
    entry.program = fields[at++];
    entry.name = unguardedName(fields[at++]);
    if (!isTime(entry.time) || entry.name.empty()) return std::nullopt;
    if (!levelOf(entry.program, fields[at++], entry.level)) return std::nullopt;
    entry.right = fields[at][0] - '0';
    return entry;
}

std::vector<std::string> problemFields(const ProblemEntry& entry) {
    std::vector<std::string> fields = timeColumns(entry.time);
    fields.insert(fields.end(), {entry.program, guardedName(entry.name), levelField(entry.level),
                                 guardedName(entry.problem), std::to_string(entry.answer),
                                 entry.right ? "1" : "0", secondsField(std::max(0, entry.tenths))});
    return fields;
}

std::optional<ProblemEntry> problemOf(std::span<const std::string> fields) {
    if (!fitsColumns(ProblemsColumns, fields)) return std::nullopt;
    ProblemEntry entry;
    entry.time = fields[0] + fields[1];
    entry.program = fields[2];
    entry.name = unguardedName(fields[3]);
    entry.problem = unguardedName(fields[5]);
    if (!isTime(entry.time) || entry.name.empty() || entry.problem.empty()) return std::nullopt;
    if (!levelOf(entry.program, fields[4], entry.level)) return std::nullopt;
    entry.answer = std::stoi(fields[6]);
    entry.right = fields[7] == "1";
    const std::optional<int> tenths = tenthsOf(fields[8]);
    if (!tenths) return std::nullopt;
    entry.tenths = *tenths;
    return entry;
}

std::string formatLine(const Entry& entry) { return csvLine(entryFields(entry), ','); }

std::optional<Entry> parseLine(std::string_view line, char separator) {
    std::vector<std::string> fields;
    if (!splitLine(line, separator, fields)) return std::nullopt;
    return entryOf(fields);
}

AppendOutcome appendEntry(const Entry& entry, const std::function<void()>& betweenLockAttempts) {
    const AppendOutcome now = appendRecord(ResultsFormat, entryFields(entry), betweenLockAttempts);
    if (now.status != AppendStatus::Foreign) return now;
    // A log of the older form, or some other file, which the older form finds foreign too.
    return appendRecord(OlderResultsFormat, olderEntryFields(entry), betweenLockAttempts);
}

AppendOutcome appendProblem(const ProblemEntry& entry,
                            const std::function<void()>& betweenLockAttempts) {
    return appendRecord(ProblemsFormat, problemFields(entry), betweenLockAttempts);
}

void ResultsLog::Losses::count(const AppendOutcome& outcome) {
    switch (outcome.status) {
        case AppendStatus::Done:
            return;
        case AppendStatus::Foreign:
            foreign = true;
            return;
        case AppendStatus::Failed:
            ++missing;
            lastError = outcome.error;
            return;
    }
}

void ResultsLog::addSet(std::string_view name, std::optional<int> level, int right,
                        const std::function<void()>& betweenLockAttempts) {
    if (sets_.foreign) return;
    const Entry entry{localTime(std::time(nullptr)), program_, std::string(name), level, right};
    sets_.count(appendEntry(entry, betweenLockAttempts));
}

void ResultsLog::addProblem(std::string_view name, std::optional<int> level,
                            std::string_view problem, int answer, bool right,
                            std::int64_t milliseconds,
                            const std::function<void()>& betweenLockAttempts) {
    if (problems_.foreign) return;
    ProblemEntry entry;
    entry.time = localTime(std::time(nullptr));
    entry.program = program_;
    entry.name = name;
    entry.level = level;
    entry.problem = problem;
    entry.answer = answer;
    entry.right = right;
    // To the nearest tenth; a day at most, so that it fits.
    entry.tenths =
        static_cast<int>((std::clamp<std::int64_t>(milliseconds, 0, 86'400'000) + 50) / 100);
    problems_.count(appendProblem(entry, betweenLockAttempts));
}

std::string ResultsLog::problem() const {
    std::string lines;
    const auto say = [this, &lines](const Losses& losses, std::string_view file,
                                    std::string_view log, std::string_view one,
                                    std::string_view many) {
        std::string line;
        if (losses.foreign) {
            line = program_ + ": '" + std::string(file) + "' in " + fileio::currentDirectory() +
                   " is not a " + std::string(log) + "; it was left as it is, and no " +
                   std::string(one) + " was added to it";
        } else if (losses.missing > 0) {
            line = program_ + ": " + std::to_string(losses.missing) + " " +
                   std::string(losses.missing == 1 ? one : many) +
                   (losses.missing == 1 ? " was" : " were") + " not added to the " +
                   std::string(log) + ": ";
            line += losses.lastError ? losses.lastError->describe()
                                     : std::string("it could not be written");
        }
        if (line.empty()) return;
        if (!lines.empty()) lines += '\n';
        lines += line;
    };
    say(sets_, LogFileName, "results log", "result", "results");
    say(problems_, ProblemsFileName, "problem log", "problem", "problems");
    return lines;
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
