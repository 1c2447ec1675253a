// The report of the results log: what each child did, as a table or as CSV.
#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <vector>

#include "results_log/results_log.h"

namespace results_log {
namespace {

// Sums up the results log per child and prints the sums as a table or as CSV. printReport has
// readLog hand over the log's records, keeps those of one program from a given day on, and adds
// each to its child's ChildSummary. Only when the whole log has been read does it build rows of
// text, heading first, and pass them to printTable or printCsv. Complaints go to the error stream,
// so the report itself stays clear of them.
constexpr int Levels = 4;
constexpr int ProblemsPerSet = 5;
constexpr int ExcellentFrom = 4;  // right answers of an excellent set

// Sums over one child's sets. A set without a level counts in sets but not in setsAtLevel, so the
// level counts can add up to less than sets.
struct ChildSummary {
    int sets = 0;
    int right = 0;
    int excellent = 0;
    std::array<int, Levels> setsAtLevel{};
    std::string lastDay;
};

// How many of the lines that could not be read are said by number; the rest are counted.
constexpr std::size_t UnreadableNumbersShown = 10;

// Characters on the screen of a UTF-8 text: every byte but the continuation ones.
std::size_t columnsOf(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        // Continuation bytes have the form 10xxxxxx: "é" is C3 A9, of which only C3 counts, giving
        // one column.
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

using Row = std::vector<std::string>;

// Two passes: the first finds the widest cell of each column, the second pads to it. The widths
// cover every row, so the subtraction for the blanks cannot go below zero.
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
            const std::string blanks(widths[k] - columnsOf(row[k]), ' ');
            if (k == 0) {
                line += row[k];
                if (row.size() > 1) line += blanks;
            } else {
                // The last column gets no padding, which leaves no blanks at the line's end.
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
            // Only the first column, the name, gets the apostrophe against formulas; the heading
            // "name" passes through unchanged.
            line += csvField(k == 0 ? guardedName(row[k]) : row[k]);
        }
        out << line << "\r\n";
    }
}

}  // namespace

int printReport(const ReportOptions& options, std::ostream& out, std::ostream& err) {
    const std::string program = options.program + ": ";
    std::map<std::string, ChildSummary> children;
    std::size_t unreadable = 0;
    std::vector<std::size_t> unreadableShown;
    // Serves both kinds of bad line: those readLog cannot split into the right number of fields
    // and those entryOf turns down. It runs before the program is looked at, so the count is for
    // the whole log.
    const auto skip = [&](std::size_t lineNumber) {
        ++unreadable;
        if (unreadableShown.size() < UnreadableNumbersShown) unreadableShown.push_back(lineNumber);
    };
    std::string day;
    const ReadOutcome read = readLog(
        ResultsFormat,
        [&](std::span<const std::string> fields, std::size_t lineNumber) {
            const std::optional<Entry> entry = entryOf(fields);
            if (!entry) {
                skip(lineNumber);
                return;
            }
            if (entry->program != options.program) return;
            // entryOf has checked the time's form, so the first ten characters are the date, as in
            // 2024-03-09. Such dates sort as text in the order of the calendar, and the day given
            // in since is itself included.
            day.assign(entry->time, 0, 10);
            if (!options.since.empty() && day < options.since) return;
            // Comes after the filters, since the lookup creates the child: one with no matching
            // set gets no row.
            ChildSummary& child = children[entry->name];
            ++child.sets;
            child.right += entry->right;
            if (entry->right >= ExcellentFrom) ++child.excellent;
            // entryOf lets through levels 1 to 4 only, which keeps the index within 0 to 3.
            if (entry->level) ++child.setsAtLevel[static_cast<std::size_t>(*entry->level - 1)];
            // The lines need not be in order of time; the empty starting value is less than any
            // date.
            if (day > child.lastDay) child.lastDay = day;
        },
        skip);
    switch (read.status) {
        case ReadStatus::Missing:
            err << program << "there is no results log '" << LogFileName << "' in "
                << fileio::currentDirectory() << '\n';
            return 1;
        case ReadStatus::Foreign:
            err << program << "'" << LogFileName << "' in " << fileio::currentDirectory()
                << " is not a results log\n";
            return 1;
        case ReadStatus::Failed:
            err << program << read.detail() << '\n';
            return 1;
        case ReadStatus::Done:
            break;
    }
    if (unreadable > 0) {
        err << program << unreadable << (unreadable == 1 ? " line" : " lines") << " of '"
            << LogFileName << "' could not be read and " << (unreadable == 1 ? "was" : "were")
            << " skipped: " << (unreadable == 1 ? "line " : "lines ");
        for (std::size_t k = 0; k < unreadableShown.size(); ++k) {
            err << (k > 0 ? ", " : "") << unreadableShown[k];
        }
        // With 12 such lines, ten numbers are printed and then the dots.
        if (unreadable > unreadableShown.size()) err << ", ...";
        err << '\n';
    }

    std::vector<Row> rows;
    Row heading{"name", "sets"};
    // The heading and the rows below must branch alike on csv and withLevels, or the cells shift
    // under the wrong headings.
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
        // A name from a log that someone edited may hold what a terminal would obey.
        Row row{visibleText(name), std::to_string(child.sets)};
        // Three sets make 15 asked; with 11 right the table shows 11/15, while CSV keeps 11 and 15
        // in columns of their own.
        const std::string asked = std::to_string(child.sets * ProblemsPerSet);
        if (options.csv) {
            row.insert(row.end(), {std::to_string(child.right), asked});
        } else {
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
    // Skipped lines do not change the result, and a log with no matching set still prints its
    // heading.
    return 0;
}

}  // namespace results_log
