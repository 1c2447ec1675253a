// The report of the results log: what each child did, as a table or as CSV.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <ostream>

#include "results_log/results_log.h"

namespace results_log {
namespace {

// Reads the whole results log into memory, sums up each child's sets for one program and prints
// one row per child. printReport drives it: readLog gives the bytes or the reason there are none,
// splitLines cuts them, parseLine judges each line, and the sums gather in a map keyed by name.
// The rows are built once, as text, and then go to either printTable or printCsv. The first line
// has to match Header before an entry is counted, and nothing is written to out until the log has
// been gone through.
constexpr int Levels = 4;
// A log line stands for a whole set, so the number of problems asked is derived: 3 sets make 15.
constexpr int ProblemsPerSet = 5;
constexpr int ExcellentFrom = 4;  // right answers of an excellent set
constexpr std::size_t ReadChunk = 65536;

struct ChildSummary {
    int sets = 0;
    int right = 0;
    int excellent = 0;
    std::array<int, Levels> setsAtLevel{};
    std::string lastDay;
};

struct LogContent {
    enum class Kind { Read, Missing, Failed };
    Kind kind = Kind::Read;
    std::string bytes;
    // Set when kind is Failed, and printReport dereferences it on that ground.
    std::optional<fileio::Error> error;
};

LogContent readLog() {
    LogContent content;
    const std::string name(LogFileName);
    auto file = fileio::openRegularFile(AT_FDCWD, name, O_RDONLY);
    if (!file) {
        const int reason = file.error().errnoValue;
        if (reason == ENOENT) {
            content.kind = LogContent::Kind::Missing;
        } else {
            content.kind = LogContent::Kind::Failed;
            content.error = file.error();
        }
        return content;
    }
    std::string chunk(ReadChunk, '\0');
    // Chunks are read until one comes up short, which marks the end: a log of exactly 65536 bytes
    // takes a second read that gives 0 bytes.
    for (off_t offset = 0;;) {
        const auto read = fileio::readFully(file->get(), chunk, offset, name);
        if (!read) {
            content.kind = LogContent::Kind::Failed;
            content.error = read.error();
            return content;
        }
        content.bytes.append(chunk, 0, *read);
        offset += static_cast<off_t>(*read);
        if (*read < chunk.size()) break;
    }
    return content;
}

// Splits the log into its lines at the line ends outside quotes, each without its LF.
std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // A doubled quote inside a quoted field flips the state twice and so leaves it unchanged.
        // A name with a line end in it therefore stays in one line. A CR before the LF stays too,
        // for printReport and parseLine to take off.
        if (bytes[at] == '"') quoted = !quoted;
        if (bytes[at] == '\n' && !quoted) {
            lines.push_back(bytes.substr(start, at - start));
            start = at + 1;
        }
    }
    // A last line without an LF still counts, while a log that ends in LF gives no empty line
    // after it.
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

// Characters on the screen of a UTF-8 text: every byte but the continuation ones.
std::size_t columnsOf(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

using Row = std::vector<std::string>;

void printTable(const std::vector<Row>& rows, std::ostream& out) {
    std::vector<std::size_t> widths;
    for (const Row& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t k = 0; k < row.size(); ++k) {
            widths[k] = std::max(widths[k], columnsOf(row[k]));
        }
    }
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            // Cannot go below zero, as widths[k] is the maximum over this same column.
            const std::string blanks(widths[k] - columnsOf(row[k]), ' ');
            if (k == 0) {
                line += row[k];
                if (row.size() > 1) line += blanks;
            } else {
                line += "  ";
                // The numbers line up on the right, the day and the names on the left.
                line += k + 1 == row.size() ? row[k] : blanks + row[k];
            }
        }
        out << line << '\n';
    }
}

void printCsv(const std::vector<Row>& rows, std::ostream& out) {
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0) line += ',';
            line += k == 0 ? nameField(row[k]) : csvField(row[k]);
        }
        out << line << "\r\n";
    }
}

}  // namespace

int printReport(const ReportOptions& options, std::ostream& out, std::ostream& err) {
    const std::string program = options.program + ": ";
    const LogContent log = readLog();
    switch (log.kind) {
        case LogContent::Kind::Missing:
            err << program << "there is no results log '" << LogFileName << "' in "
                << fileio::currentDirectory() << '\n';
            return 1;
        case LogContent::Kind::Failed:
            err << program << log.error->describe() << '\n';
            return 1;
        case LogContent::Kind::Read:
            break;
    }
    const std::vector<std::string_view> lines = splitLines(log.bytes);
    std::string_view first = lines.empty() ? std::string_view() : lines.front();
    // The CR is optional here, so a log saved with bare LF line ends passes too. An empty log
    // gives an empty first line and is refused.
    if (first.ends_with('\r')) first.remove_suffix(1);
    if (first != Header) {
        err << program << "'" << LogFileName << "' in " << fileio::currentDirectory()
            << " is not a results log\n";
        return 1;
    }

    std::map<std::string, ChildSummary> children;
    int unreadable = 0;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::optional<Entry> entry = parseLine(lines[k]);
        if (!entry) {
            ++unreadable;
            continue;
        }
        if (entry->program != options.program) continue;
        // parseLine has checked the time's form, so the first ten characters are a date, and such
        // dates compare correctly as text: "2026-12-09" < "2026-12-10".
        const std::string day = entry->time.substr(0, 10);
        if (!options.since.empty() && day < options.since) continue;
        ChildSummary& child = children[entry->name];
        ++child.sets;
        child.right += entry->right;
        if (entry->right >= ExcellentFrom) ++child.excellent;
        // parseLine lets through only levels 1 to 4, so the index stays within 0 to 3.
        if (entry->level) ++child.setsAtLevel[static_cast<std::size_t>(*entry->level - 1)];
        // Lines need not stand in time order, so the latest day is kept, not the last one read.
        child.lastDay = std::max(child.lastDay, day);
    }
    // A line that cannot be parsed has no known program, so this count covers the lines of both
    // drills. The report is still printed and the exit code stays 0.
    if (unreadable > 0) {
        err << program << unreadable << (unreadable == 1 ? " line" : " lines") << " of '"
            << LogFileName << "' could not be read and " << (unreadable == 1 ? "was" : "were")
            << " skipped\n";
    }

    std::vector<Row> rows;
    Row heading{"name", "sets"};
    if (options.csv) {
        heading.insert(heading.end(), {"right", "asked"});
    } else {
        heading.emplace_back("right");
    }
    heading.emplace_back("excellent");
    if (options.withLevels) {
        for (int level = 1; level <= Levels; ++level) {
            heading.push_back("level " + std::to_string(level));
        }
    }
    heading.emplace_back("last played");
    rows.push_back(std::move(heading));
    for (const auto& [name, child] : children) {
        Row row{name, std::to_string(child.sets)};
        const std::string asked = std::to_string(child.sets * ProblemsPerSet);
        if (options.csv) {
            row.insert(row.end(), {std::to_string(child.right), asked});
        } else {
            // For 3 sets with 12 right the table shows "12/15", and the CSV has 12 and 15 in two
            // columns. The order has to match the heading above.
            row.push_back(std::to_string(child.right) + "/" + asked);
        }
        row.push_back(std::to_string(child.excellent));
        if (options.withLevels) {
            for (const int sets : child.setsAtLevel) row.push_back(std::to_string(sets));
        }
        row.push_back(child.lastDay);
        rows.push_back(std::move(row));
    }
    if (options.csv) {
        printCsv(rows, out);
    } else {
        printTable(rows, out);
    }
    return 0;
}

}  // namespace results_log
