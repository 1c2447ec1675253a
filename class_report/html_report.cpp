// The report as one web page: the class table, then each child's chart and tables. Nothing
// on it is fetched: the style is in the page and the charts are drawn in it.
#include <algorithm>
#include <ostream>

#include "class_report/class_report.h"
#include "results_log/results_log.h"

namespace class_report {
namespace {

// The chart is measured in SVG units, and since the viewBox has the same size as the picture, one
// unit is one CSS pixel. The bars get 640 - 40 = 600 units across and, as only half the margin is
// kept below them, 180 - 20 = 160 units down.
constexpr int ChartWidth = 640;
constexpr int ChartHeight = 180;
constexpr int ChartMargin = 40;  // for the labels left of and below the bars

// The raw string goes into the style element as it stands. The classes bar, axis and label are the
// ones writeChart puts on its shapes, so a name changed here must be changed there too. In print
// each child's section starts a new page, and print-color-adjust keeps the fill of the bars where
// browsers would drop backgrounds.
constexpr std::string_view Style = R"(
body { font-family: sans-serif; margin: 1.5em; color: #000; background: #fff; }
h1 { font-size: 1.6em; }
h2 { font-size: 1.3em; margin-top: 2em; border-bottom: 1px solid #888; }
h3 { font-size: 1.05em; }
table { border-collapse: collapse; margin: 0.4em 0 1.2em; }
caption { text-align: left; font-weight: bold; padding: 0.2em 0; }
th, td { border: 1px solid #999; padding: 0.15em 0.5em; white-space: nowrap; }
thead th { background: #e8e8e8; text-align: left; }
tbody th { text-align: left; font-weight: normal; }
tfoot th { font-weight: bold; text-align: left; }
tfoot td { font-weight: bold; }
td { text-align: right; }
.bar { fill: #2f6db5; }
.axis { stroke: #000; stroke-width: 1; }
.label { font-size: 11px; fill: #000; }
figure { margin: 0.5em 0; }
figcaption { font-size: 0.9em; }
@media print {
  body { margin: 0; font-size: 9pt; }
  section { break-before: page; }
  table, figure { break-inside: avoid; }
  * { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
  a { color: #000; text-decoration: none; }
}
)";

// Text for the page: markup characters as entities, and control characters and bytes that
// are not UTF-8 as visible escapes.
std::string escaped(std::string_view text) {
    std::string out;
    // The text is walked once and written to another string, so the ampersand of an entity just
    // added is not escaped again. Both kinds of quotes are replaced too, which lets the result
    // stand in an attribute as well as between tags.
    for (const char character : results_log::visibleText(text)) {
        switch (character) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += character;
        }
    }
    return out;
}

// A table of rows: the first is its heading, the first cell of every other row heads it.
// With a total, the last row is the table's foot.
void writeTable(const std::vector<Row>& rows, std::string_view caption, std::ostream& out,
                bool total = false, const std::vector<std::string>& links = {}) {
    out << "<table>\n";
    if (!caption.empty()) out << "<caption>" << escaped(caption) << "</caption>\n";
    out << "<thead><tr>";
    // The heading is taken without a check, so rows must hold at least one row, and each further
    // row at least one cell.
    for (const std::string& cell : rows.front())
        out << "<th scope=\"col\">" << escaped(cell) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    // With a heading, three children and a total there are five rows: bodyEnd is 4, the body takes
    // rows 1 to 3, and row 4 is left for the foot.
    const std::size_t bodyEnd = total ? rows.size() - 1 : rows.size();
    const auto writeRow = [&](const Row& row, std::size_t index) {
        out << "<tr><th scope=\"row\">";
        // The index counts body rows from 0, not table rows. A row past the end of links gets a
        // plain heading, so a table without links needs no case of its own.
        if (index < links.size()) {
            out << "<a href=\"#" << links[index] << "\">" << escaped(row[0]) << "</a>";
        } else {
            out << escaped(row[0]);
        }
        out << "</th>";
        for (std::size_t k = 1; k < row.size(); ++k) out << "<td>" << escaped(row[k]) << "</td>";
        out << "</tr>\n";
    };
    for (std::size_t k = 1; k < bodyEnd; ++k) writeRow(rows[k], k - 1);
    out << "</tbody>\n";
    if (total) {
        out << "<tfoot>\n";
        // An index equal to the size of links is past its end, so the total is never made a link.
        writeRow(rows.back(), links.size());
        out << "</tfoot>\n";
    }
    out << "</table>\n";
}

// The bars of the right answers of each day played, with the highest count and the first
// and last day as labels; its text alternative says the same in words.
void writeChart(const ChildFigures& child, const std::string& id, const Words& words,
                Language language, std::ostream& out) {
    // Both the first day read below and the division by the number of days need at least one day.
    if (child.days.empty()) return;
    int most = 0;
    // Starting from 0 would make the fewest 0 whatever the days held, so it starts from a real
    // day.
    int fewest = child.days.begin()->second.answers.right;
    for (const auto& [day, figures] : child.days) {
        most = std::max(most, figures.answers.right);
        fewest = std::min(fewest, figures.answers.right);
    }
    const int days = static_cast<int>(child.days.size());
    const int plotWidth = ChartWidth - ChartMargin;
    const int plotHeight = ChartHeight - ChartMargin / 2;
    const bool finnish = language == Language::Finnish;
    std::string summary = std::to_string(days);
    summary += finnish ? " päivää, " : " days, ";
    summary += child.firstDay + " – " + child.lastDay + ": ";
    summary += finnish ? "oikeita vastauksia " : "right answers ";
    summary += std::to_string(fewest) + " – " + std::to_string(most);
    summary += finnish ? " päivässä, yhteensä " : " a day, in all ";
    summary +=
        std::to_string(child.answers.right) + "/" + std::to_string(child.answers.asked) + ".";

    // The ids of the title and the description are built from the child's own id, which keeps them
    // distinct among the charts of one page; aria-labelledby names both.
    out << "<figure>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << ChartWidth
        << "\" height=\"" << ChartHeight << "\" viewBox=\"0 0 " << ChartWidth << ' ' << ChartHeight
        << "\" role=\"img\" aria-labelledby=\"" << id << "-title " << id << "-desc\">\n"
        << "<title id=\"" << id << "-title\">" << escaped(words.chartTitle) << "</title>\n"
        << "<desc id=\"" << id << "-desc\">" << escaped(summary) << "</desc>\n";
    // A slot goes to each entry of child.days, not to each date of the calendar, so days without
    // play leave no gap. With 30 days a slot is 600 / 30 = 20 wide, its bar 16, with 2 free on
    // either side. The cast keeps the fraction that integer division would drop.
    const double slot = static_cast<double>(plotWidth) / days;
    // From 480 days on, 0.8 of a slot is no more than 1 unit, and the bar stays at 1 so that it
    // can still be seen.
    const double barWidth = std::max(1.0, slot * 0.8);
    int index = 0;
    for (const auto& [day, figures] : child.days) {
        // The best day fills the full 160 units: with a best of 8, a day of 6 is 6 * 160 / 8 = 120
        // high. When no day has a right answer the heights are 0, without dividing by 0.
        const double height =
            most == 0 ? 0.0 : static_cast<double>(figures.answers.right) * plotHeight / most;
        // In SVG y grows downwards, so a bar's top is the base line less its height: a bar 120
        // high starts at y 40 and ends on the axis at 160.
        out << "<rect class=\"bar\" x=\"" << ChartMargin + slot * index + (slot - barWidth) / 2
            << "\" y=\"" << plotHeight - height << "\" width=\"" << barWidth << "\" height=\""
            << height << "\"><title>" << day << ": " << figures.answers.right
            << "</title></rect>\n";
        ++index;
    }
    out << "<line class=\"axis\" x1=\"" << ChartMargin << "\" y1=\"" << plotHeight << "\" x2=\""
        << ChartWidth << "\" y2=\"" << plotHeight << "\"/>\n"
        << "<line class=\"axis\" x1=\"" << ChartMargin << "\" y1=\"0\" x2=\"" << ChartMargin
        << "\" y2=\"" << plotHeight << "\"/>\n"
        << "<text class=\"label\" x=\"" << ChartMargin - 4 << "\" y=\"10\" text-anchor=\"end\">"
        << most << "</text>\n"
        << "<text class=\"label\" x=\"" << ChartMargin - 4 << "\" y=\"" << plotHeight
        << "\" text-anchor=\"end\">0</text>\n"
        << "<text class=\"label\" x=\"" << ChartMargin << "\" y=\"" << ChartHeight - 4 << "\">"
        << child.firstDay << "</text>\n"
        << "<text class=\"label\" x=\"" << ChartWidth << "\" y=\"" << ChartHeight - 4
        << "\" text-anchor=\"end\">" << child.lastDay << "</text>\n"
        << "</svg>\n<figcaption>" << escaped(words.chartTitle) << "</figcaption>\n</figure>\n";
}

}  // namespace

void printHtml(const ClassFigures& figures, Language language, std::ostream& out) {
    const Words& words = wordsFor(language);
    out << "<!DOCTYPE html>\n<html lang=\"" << (language == Language::Finnish ? "fi" : "en")
        << "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" << escaped(words.classTitle)
        << "</title>\n<style>" << Style << "</style>\n</head>\n<body>\n<h1>"
        << escaped(words.classTitle) << "</h1>\n";
    if (!figures.total.firstDay.empty()) {
        out << "<p>" << figures.total.firstDay << " – " << figures.total.lastDay << "</p>\n";
    }
    // The ids are made before anything uses them, because the class table comes first and links to
    // sections written later. They are numbers, not names: aria-labelledby takes a list parted by
    // spaces, and a name may hold a space.
    std::vector<std::string> links;
    for (std::size_t k = 0; k < figures.children.size(); ++k) {
        links.push_back("child-" + std::to_string(k + 1));
    }
    // The links are in the order of figures.children, so the rows between the heading and the
    // total must keep that order, or a name would lead to another child's section.
    writeTable(classRows(figures, words, false), {}, out, true, links);
    for (std::size_t k = 0; k < figures.children.size(); ++k) {
        const ChildFigures& child = figures.children[k];
        const std::string& id = links[k];
        out << "<section id=\"" << id << "\" aria-labelledby=\"" << id << "-name\">\n<h2 id=\""
            << id << "-name\">" << escaped(child.name) << "</h2>\n";
        writeChart(child, id, words, language, out);
        const std::vector<Row> days = dayRows(child, words);
        // dayRows settles whether the rows are days or weeks, and its first heading cell tells
        // which, so the caption is chosen from that cell.
        writeTable(days, days[0][0] == words.week ? words.setsByWeek : words.setsByDay, out);
        writeTable(levelRows(child, words), words.rightByLevel, out);
        if (!figures.problemLog) {
            out << "<p>" << escaped(words.noProblems) << "</p>\n";
        } else {
            const std::vector<Row> problems = problemRows(child, words);
            // A single row is the heading alone; a table without wrong problems or kinds is left
            // out.
            if (problems.size() > 1) writeTable(problems, words.problemsWrong, out);
            const std::vector<Row> kinds = kindRows(child, words);
            if (kinds.size() > 1) writeTable(kinds, words.kindsWrong, out);
        }
        out << "</section>\n";
    }
    out << "</body>\n</html>\n";
}

}  // namespace class_report
