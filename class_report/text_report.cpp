// The report as text: the class table, its CSV and one child's detail.
#include <algorithm>
#include <ostream>

#include "class_report/class_report.h"
#include "results_log/results_log.h"

namespace class_report {
namespace {

// Characters on the screen of a UTF-8 text: every byte but the continuation ones.
std::size_t columnsOf(std::string_view text) {
    // A continuation byte has 10 as its top two bits, so "päivä", 7 bytes long, counts as 5.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

// Reads up to the given count of digits and stops early at the end of the text. The characters are
// not checked, so the caller must point it at digits: at 5 with 2 digits, "2024-03-15" gives 3.
int numberAt(std::string_view text, std::size_t at, std::size_t digits) {
    int number = 0;
    for (std::size_t k = at; k < at + digits && k < text.size(); ++k) {
        number = number * 10 + (text[k] - '0');
    }
    return number;
}

std::string rightOf(const Answers& answers) {
    return std::to_string(answers.right) + "/" + std::to_string(answers.asked);
}

// Places count from 0 but are shown from 1, so place 0 reads "level 1" in English.
std::string placeName(std::size_t place, const Words& words) {
    if (place == FinnishDrill) return std::string(words.finnishDrill);
    return std::string(words.level) + " " + std::to_string(place + 1);
}

// The cells must keep the order of the heading in classRows, in both forms. The CSV splits the
// right answers and the asked ones into two columns where the table shows one "7/10".
Row classRow(const ChildFigures& child, std::string name, bool csv) {
    Row row{std::move(name), std::to_string(child.played), std::to_string(child.finished)};
    if (csv) {
        row.insert(row.end(),
                   {std::to_string(child.answers.right), std::to_string(child.answers.asked)});
    } else {
        row.push_back(rightOf(child.answers));
    }
    row.push_back(std::to_string(child.excellent));
    // One cell for each entry of setsAt, to line up with the heading's places 0 to Levels.
    for (const int sets : child.setsAt) row.push_back(std::to_string(sets));
    row.insert(row.end(), {child.firstDay, child.lastDay});
    return row;
}

// Columns side by side: the first on the left, the others on the right.
void printRows(const std::vector<Row>& rows, std::ostream& out) {
    // The widths need a pass of their own, because the last row may hold the widest cell.
    std::vector<std::size_t> widths;
    for (const Row& row : rows) {
        // Rows may differ in length, and the max keeps a short row from cutting off widths already
        // found.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t k = 0; k < row.size(); ++k) {
            widths[k] = std::max(widths[k], columnsOf(row[k]));
        }
    }
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            // Cannot go below zero, since the width is the maximum over these same rows. Both
            // sides count columns, not bytes, or names with letters like ä would shift the cells
            // after them.
            const std::string blanks(widths[k] - columnsOf(row[k]), ' ');
            if (k == 0) {
                line += row[k];
                if (row.size() > 1) line += blanks;
            } else {
                line += "  " + blanks + row[k];
            }
        }
        out << line << '\n';
    }
}

}  // namespace

// Expects YYYY-MM-DD and gives 0 for 1970-01-01. That date counts as year 1969, with era 4, year
// of era 369, day of year 306 and day of era 135080; 4 * 146097 + 135080 - 719468 is 0.
std::int64_t dayNumber(std::string_view day) {
    // Days from the civil calendar's date, counted in eras of 400 years.
    int year = numberAt(day, 0, 4);
    const int month = numberAt(day, 5, 2);
    const int dayOfMonth = numberAt(day, 8, 2);
    // The year is taken to start in March, which puts the leap day at its very end, so no month's
    // offset depends on it.
    year -= month <= 2 ? 1 : 0;
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    // March is month 0 here and February 11. The division gives the days before the month: 31 for
    // April, (153 + 2) / 5, and 61 for May, (306 + 2) / 5.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + dayOfMonth - 1;
    // The leap day of the 400th year is the last day of the era, so it needs no term of its own.
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

// Near New Year the week's year can differ from the day's: 2024-12-30 is a Monday whose Thursday
// is 2025-01-02, which gives 2025-W01, and 2021-01-01 gives 2020-W53.
std::string isoWeek(std::string_view day) {
    const std::int64_t number = dayNumber(day);
    // 1970-01-01 was a Thursday; Monday is 0.
    const std::int64_t weekday = ((number + 3) % 7 + 7) % 7;
    const std::int64_t thursday = number - weekday + 3;
    // The week's year is the year of its Thursday.
    int year = numberAt(day, 0, 4) + 1;
    while (dayNumber(std::to_string(year) + "-01-01") > thursday) --year;
    const std::int64_t week = (thursday - dayNumber(std::to_string(year) + "-01-01")) / 7 + 1;
    std::string text = std::to_string(year) + "-W";
    // The zero keeps the weeks in time order when dayRows sorts them as text: W09 comes before
    // W10.
    if (week < 10) text += '0';
    return text + std::to_string(week);
}

// Rounds to the nearest whole number, halves up: 1 of 8 is (200 + 8) / 16 = 13. With nothing asked
// the cell stays empty, which also avoids a division by zero.
std::string percent(int part, int whole) {
    if (whole <= 0) return {};
    return std::to_string((part * 200 + whole) / (2 * whole)) + " %";
}

// The heading comes first, then the children in their given order. The table form ends with the
// total row, which printChild relies on when it drops the last one.
std::vector<Row> classRows(const ClassFigures& figures, const Words& words, bool csv) {
    Row heading{std::string(words.name), std::string(words.sets), std::string(words.finished)};
    if (csv) {
        heading.insert(heading.end(), {std::string(words.right), std::string(words.asked)});
    } else {
        heading.emplace_back(words.right);
    }
    heading.emplace_back(words.excellent);
    for (std::size_t place = 0; place <= Levels; ++place) {
        heading.push_back(placeName(place, words));
    }
    heading.insert(heading.end(), {std::string(words.firstDay), std::string(words.lastDay)});
    std::vector<Row> rows{std::move(heading)};
    // A name from a log that someone edited may hold what a terminal would obey.
    for (const ChildFigures& child : figures.children) {
        rows.push_back(classRow(child, results_log::visibleText(child.name), csv));
    }
    if (!csv) rows.push_back(classRow(figures.total, std::string(words.total), false));
    return rows;
}

std::vector<Row> dayRows(const ChildFigures& child, const Words& words) {
    // The span from first to last day decides, not the number of days with sets: 2024-01-01 to
    // 2024-01-31 is 30 and stays by day, while one to 2024-02-01 is 31 and goes by week.
    const bool byWeek =
        !child.days.empty() &&
        dayNumber(child.days.rbegin()->first) - dayNumber(child.days.begin()->first) >= 31;
    std::map<std::string, DayFigures> periods;
    for (const auto& [day, figures] : child.days) {
        DayFigures& period = periods[byWeek ? isoWeek(day) : day];
        period.played += figures.played;
        period.finished += figures.finished;
        period.answers.asked += figures.answers.asked;
        period.answers.right += figures.answers.right;
    }
    // printChild reads the first heading cell to learn which period was chosen.
    std::vector<Row> rows{{std::string(byWeek ? words.week : words.day), std::string(words.sets),
                           std::string(words.finished), std::string(words.right),
                           std::string(words.share)}};
    for (const auto& [period, figures] : periods) {
        rows.push_back({period, std::to_string(figures.played), std::to_string(figures.finished),
                        rightOf(figures.answers),
                        percent(figures.answers.right, figures.answers.asked)});
    }
    return rows;
}

std::vector<Row> levelRows(const ChildFigures& child, const Words& words) {
    std::vector<Row> rows{{std::string(words.level), std::string(words.sets),
                           std::string(words.right), std::string(words.share)}};
    for (std::size_t place = 0; place <= Levels; ++place) {
        const Answers& answers = child.answersAt[place];
        // A place with sets but no answers still gets a row, with an empty share.
        if (child.setsAt[place] == 0 && answers.asked == 0) continue;
        rows.push_back({placeName(place, words), std::to_string(child.setsAt[place]),
                        rightOf(answers), percent(answers.right, answers.asked)});
    }
    return rows;
}

std::vector<Row> problemRows(const ChildFigures& child, const Words& words) {
    constexpr std::size_t Shown = 10;
    std::vector<std::pair<std::string, Answers>> missed;
    for (const auto& [problem, answers] : child.problems) {
        if (answers.wrong() > 0) missed.emplace_back(problem, answers);
    }
    // The sort is not stable, so the problem's text settles the last ties and the order stays the
    // same from run to run.
    std::ranges::sort(missed, [](const auto& a, const auto& b) {
        if (a.second.wrong() != b.second.wrong()) return a.second.wrong() > b.second.wrong();
        if (a.second.asked != b.second.asked) return a.second.asked > b.second.asked;
        return a.first < b.first;
    });
    // Cut only after sorting, so that the ten kept are the most missed.
    if (missed.size() > Shown) missed.resize(Shown);
    std::vector<Row> rows{
        {std::string(words.problem), std::string(words.asked), std::string(words.wrong)}};
    for (const auto& [problem, answers] : missed) {
        rows.push_back({problem, std::to_string(answers.asked), std::to_string(answers.wrong())});
    }
    return rows;
}

std::vector<Row> kindRows(const ChildFigures& child, const Words& words) {
    std::vector<std::size_t> order;
    for (std::size_t kind = 0; kind < Kinds.size(); ++kind) {
        // Kinds never asked must stay out: the comparison below multiplies by asked and holds only
        // when it is positive.
        if (child.kinds[kind].asked > 0) order.push_back(kind);
    }
    // The largest share wrong first: wrong_a / asked_a > wrong_b / asked_b.
    std::ranges::sort(order, [&child](std::size_t a, std::size_t b) {
        const Answers& x = child.kinds[a];
        const Answers& y = child.kinds[b];
        // Multiplying crosswise avoids rounding: 1 wrong of 3 against 2 of 5 compares 5 with 6, so
        // the second comes first.
        const long left = static_cast<long>(x.wrong()) * y.asked;
        const long right = static_cast<long>(y.wrong()) * x.asked;
        return left != right ? left > right : a < b;
    });
    std::vector<Row> rows{{std::string(words.kind), std::string(words.asked),
                           std::string(words.wrong), std::string(words.share)}};
    for (const std::size_t kind : order) {
        const Answers& answers = child.kinds[kind];
        // The share here is of wrong answers, unlike in dayRows and levelRows, where it is of
        // right ones.
        rows.push_back({std::string(words.kindNames[kind]), std::to_string(answers.asked),
                        std::to_string(answers.wrong()), percent(answers.wrong(), answers.asked)});
    }
    return rows;
}

void printTable(const ClassFigures& figures, const Words& words, std::ostream& out) {
    printRows(classRows(figures, words, false), out);
}

void printCsv(const ClassFigures& figures, const Words& words, std::ostream& out) {
    for (const Row& row : classRows(figures, words, true)) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0) line += ',';
            // guardedName works on the bare text and csvField encodes its result, so the order of
            // the two calls matters.
            line += results_log::csvField(k == 0 ? results_log::guardedName(row[k]) : row[k]);
        }
        out << line << "\r\n";
    }
}

void printChild(const ChildFigures& child, bool problemLog, const Words& words, std::ostream& out) {
    // A class of one child, to reuse the rows of classRows. Its total is not filled in here, so
    // the row made from it must not be printed.
    ClassFigures alone;
    alone.children.push_back(child);
    std::vector<Row> summary = classRows(alone, words, false);
    summary.pop_back();  // its total is itself
    printRows(summary, out);
    // The title follows the choice dayRows made, so the words for day and week must differ in
    // every language.
    out << '\n'
        << (dayRows(child, words)[0][0] == words.week ? words.setsByWeek : words.setsByDay) << '\n';
    printRows(dayRows(child, words), out);
    out << '\n' << words.rightByLevel << '\n';
    printRows(levelRows(child, words), out);
    out << '\n' << words.problemsWrong << '\n';
    // Without a problem log the report ends here, with neither the problems nor the kinds table.
    if (!problemLog) {
        out << words.noProblems << '\n';
        return;
    }
    printRows(problemRows(child, words), out);
    out << '\n' << words.kindsWrong << '\n';
    printRows(kindRows(child, words), out);
}

}  // namespace class_report
