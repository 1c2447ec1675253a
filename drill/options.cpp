// The drills' own settings checked, their report printed, and the drill run with its log.
#include "drill/options.h"

#include <errno.h>

#include <string>

#include "class_report/class_report.h"
#include "tty/error_output.h"
#include "tty/tty.h"

namespace drill {

// The --list tool and the game both call this before doing anything else, and turn true into a
// usage exit. Another tool does not count as --report: '--list --csv' is refused too. Only the
// first misplaced setting in the order of ReportSettings is named, so '--csv --since DATE'
// complains of '--since'.
bool reportSettingsAlone(const command_line::Invocation& invocation, const tty::ErrorOutput& err) {
    if (invocation.tool != nullptr && invocation.tool->longName == ReportName) return false;
    for (const command_line::Option* setting : ReportSettings) {
        if (invocation.has(*setting)) {
            err << program_invocation_short_name << ": '--" << setting->longName
                << "' goes with '--report'\n";
            return true;
        }
    }
    return false;
}

int printReport(std::string_view program, const command_line::Invocation& invocation,
                std::ostream& out, std::ostream& err) {
    // Html is tested before Csv, but that order never decides a printed report: both together are
    // turned away below, before these options are used.
    class_report::Options options{.since = invocation.value(SinceOption).value_or(""),
                                  .until = invocation.value(UntilOption).value_or(""),
                                  .form = invocation.has(HtmlOption)  ? class_report::Form::Html
                                          : invocation.has(CsvOption) ? class_report::Form::Csv
                                                                      : class_report::Form::Table,
                                  .child = invocation.value(ChildOption),
                                  .language = class_report::teacherLanguage(),
                                  .collation = class_report::collationLocale()};
    for (const auto* date : {&SinceOption, &UntilOption}) {
        const std::string value = invocation.value(*date).value_or("");
        // An absent date stays an empty string and is not checked; only a date that was given must
        // have the form. With both dates malformed, '--since' alone is reported.
        if (invocation.has(*date) && !results_log::isIsoDate(value)) {
            err << program << ": '--" << date->longName << "' needs a date as YYYY-MM-DD, not '"
                << value << "'\n";
            return command_line::ExitUsage;
        }
    }
    // '--csv --child NAME' counts 2 and is refused. The two dates are not counted, so they combine
    // with any one of these three.
    const int forms = (invocation.has(CsvOption) ? 1 : 0) + (invocation.has(HtmlOption) ? 1 : 0) +
                      (invocation.has(ChildOption) ? 1 : 0);
    if (forms > 1) {
        err << program << ": '--csv', '--html' and '--child' go one at a time\n";
        return command_line::ExitUsage;
    }
    return class_report::printReport(options, program, out, err);
}

int playWithLog(std::string_view program, const command_line::Invocation& invocation,
                void (*runDialogue)(console::Console&, results_log::ResultsLog*)) {
    if (reportSettingsAlone(invocation, tty::ErrorOutput())) return command_line::ExitUsage;
    // The dialogue gets this log's address, so the log is declared outside the call and is still
    // there to be asked for its problem afterwards.
    results_log::ResultsLog log(program);
    const int exitCode = launch::play(
        program, invocation, [&](console::Console& console) { runDialogue(console, &log); });
    if (const std::string problem = log.problem(); !problem.empty()) {
        tty::standardError() << problem << '\n';
        // As after a run-time error: the window from the menu would close with the line.
        if (exitCode == 0 && invocation.has(command_line::PauseOnErrorOption)) {
            tty::waitForEnter(std::nullopt);
        }
    }
    // A log problem is only printed; the exit code stays the one the game returned.
    return exitCode;
}

}  // namespace drill
