// The report: the logs read, added up and printed in the form asked for.
#include <unistd.h>

#include <cstdlib>
#include <ostream>

#include "class_report/class_report.h"
#include "results_log/results_log.h"

namespace class_report {
namespace {

// The value of the first of the variables that is set and not empty, as the C library
// takes them.
std::string_view firstSet(std::initializer_list<const char*> variables) {
    // A variable set to nothing is passed over like one not set, so the next in the list decides.
    // The view returned points into the environment and holds only until that variable is changed.
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

// What the report has to say besides its figures, written to err so that out carries the report
// alone. The program text already ends in a colon and a space, and err is held by reference, so
// the stream must outlive this.
struct Messages {
    Language language;
    std::string program;
    std::ostream& err;

    bool finnish() const { return language == Language::Finnish; }
    std::string folder() const { return fileio::currentDirectory(); }

    void noLog() const {
        err << program
            << (finnish() ? "kansiossa " + folder() + " ei ole tuloslokia '" +
                                std::string(results_log::LogFileName) + "'"
                          : "there is no results log '" + std::string(results_log::LogFileName) +
                                "' in " + folder())
            << '\n';
    }
    // The flag results picks the word for the kind of log that was expected: true for the results
    // log, false for the problem log.
    void foreign(std::string_view file, bool results) const {
        err << program << "'" << file << "' "
            << (finnish()
                    ? "kansiossa " + folder() + " ei ole " + (results ? "tulosloki" : "tehtäväloki")
                    : "in " + folder() + " is not a " + (results ? "results" : "problem") + " log")
            << '\n';
    }
    void failed(const fileio::Error& error) const { err << program << error.describe() << '\n'; }
    void unreadable(std::string_view file, const LogRead& read) const {
        const int lines = read.unreadable;
        if (lines == 0) return;
        // Finnish takes another form of the noun after any number but one, "1 rivi" but "2 riviä",
        // so both languages choose by the same flag.
        const bool one = lines == 1;
        err << program << lines;
        if (finnish()) {
            err << (one ? " rivi" : " riviä") << " tiedostosta '" << file << "' ei voitu lukea, ja "
                << (one ? "se ohitettiin: rivi " : "ne ohitettiin: rivit ");
        } else {
            err << (one ? " line" : " lines") << " of '" << file << "' could not be read and "
                << (one ? "was skipped: line " : "were skipped: lines ");
        }
        for (std::size_t k = 0; k < read.unreadableLines.size(); ++k) {
            err << (k > 0 ? ", " : "") << read.unreadableLines[k];
        }
        // readFields stops listing numbers at its limit while the count goes on, so the dots show
        // that there were more lines than those named.
        if (static_cast<std::size_t>(lines) > read.unreadableLines.size()) err << ", ...";
        err << '\n';
    }
    void noChild(std::string_view name) const {
        err << program
            << (finnish() ? "lokeissa ei ole yhtään riviä lapselta '"
                          : "the logs have no line of the child '")
            << results_log::visibleText(name) << "'\n";
    }
};

}  // namespace

Language teacherLanguage() {
    // The order is the C library's: LC_ALL overrides the variable of the category, and LANG comes
    // last. With none of them set the language is English.
    const std::string_view locale = firstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    return locale.starts_with("fi") ? Language::Finnish : Language::English;
}

std::string collationLocale() {
    // LC_COLLATE stands where teacherLanguage asks for LC_MESSAGES, so the names can be ordered by
    // another language than the one the report is written in.
    std::string_view locale = firstSet({"LC_ALL", "LC_COLLATE", "LANG"});
    // The encoding and the modifier are cut off: "fi_FI.UTF-8" becomes "fi_FI". Without either
    // mark find_first_of gives npos and the whole text stays. This must come before the comparison
    // below, so that "C.UTF-8" is seen as "C".
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return {};
    return std::string(locale);
}

// Returns 0 once a report is printed and 1 when there is none to print, after a message on err.
int printReport(const Options& options, std::string_view program, std::ostream& out,
                std::ostream& err) {
    const Messages say{options.language, std::string(program) + ": ", err};
    const Period period{options.since, options.until};
    // Only a child's detail and the page show the problems one by one.
    const bool problemLog = ::access(std::string(results_log::ProblemsFileName).c_str(), F_OK) == 0;
    // A named child has only their own problems kept one by one, while nullopt, for the page,
    // keeps those of all the children.
    Tally tally(options.child                    ? options.child
                : options.form == Form::Html ? std::nullopt
                                             : std::optional<std::string>(""),
                problemLog);
    // The sets must be read before the problems: addProblem places each problem by the set times
    // already gathered. The other way round, no set line would seem to follow, and all the
    // problems would be counted as sets left in the middle.
    const LogRead sets = readSets(period, [&tally](const SetLine& set) { tally.addSet(set); });
    switch (sets.status) {
        case LogRead::Status::Foreign:
            say.foreign(results_log::LogFileName, true);
            return 1;
        case LogRead::Status::Failed:
            say.failed(*sets.error);
            return 1;
        // A missing results log does not end the run yet, as the problem log alone can still show
        // sets left in the middle.
        case LogRead::Status::Missing:
        case LogRead::Status::Done:
            break;
    }
    const LogRead problems =
        readProblems(period, [&tally](const ProblemLine& problem) { tally.addProblem(problem); });
    switch (problems.status) {
        case LogRead::Status::Foreign:
            // The sets are reported all the same.
            say.foreign(results_log::ProblemsFileName, false);
            break;
        case LogRead::Status::Failed:
            // Unlike a failure of the results log, this one is only told, and the run goes on.
            say.failed(*problems.error);
            break;
        case LogRead::Status::Missing:
            if (sets.status == LogRead::Status::Missing) {
                say.noLog();
                return 1;
            }
            break;
        case LogRead::Status::Done:
            break;
    }
    say.unreadable(results_log::LogFileName, sets);
    say.unreadable(results_log::ProblemsFileName, problems);

    // finish moves the children out of the tally and clears it, so it can be called only once. It
    // also counts the sets still open after the last problem.
    const ClassFigures figures = tally.finish(options.collation);
    const Words& words = wordsFor(options.language);
    // A named child is looked for before the form is considered, so options.form has no effect on
    // a child's detail. The name must match byte for byte.
    if (options.child) {
        for (const ChildFigures& child : figures.children) {
            if (child.name == *options.child) {
                printChild(child, figures.problemLog, words, out);
                return 0;
            }
        }
        say.noChild(*options.child);
        return 1;
    }
    switch (options.form) {
        case Form::Table:
            printTable(figures, words, out);
            break;
        case Form::Csv:
            printCsv(figures, words, out);
            break;
        case Form::Html:
            // The page takes the language and not only the words, since it sets the page's lang
            // attribute and writes the chart's summary by it.
            printHtml(figures, options.language, out);
            break;
    }
    return 0;
}

}  // namespace class_report
