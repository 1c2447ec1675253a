// The command line both drills share: their options, the tools on their records and their
// results log, and the game with its log.
#pragma once

#include <errno.h>

#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

#include "class_report/class_report.h"
#include "command_line/command_line.h"
#include "console/console.h"
#include "player_record/player_record.h"
#include "results_log/results_log.h"
#include "speech/speaking_terminal.h"

namespace drill {

// These change what --report prints.
inline constexpr command_line::Option SinceOption{
    .longName = "since",
    .valueName = "DATE",
    .needs = "a date (YYYY-MM-DD)",
    .help = "with --report: only sets from DATE (YYYY-MM-DD) on"};
inline constexpr command_line::Option UntilOption{
    .longName = "until",
    .valueName = "DATE",
    .needs = "a date (YYYY-MM-DD)",
    .help = "with --report: only sets up to DATE (YYYY-MM-DD)"};
inline constexpr command_line::Option CsvOption{
    .longName = "csv", .help = "with --report: the table as CSV, for a spreadsheet"};
inline constexpr command_line::Option HtmlOption{.longName = "html",
                                                 .help = "with --report: a web page with charts"};
inline constexpr command_line::Option ChildOption{
    .longName = "child",
    .valueName = "NAME",
    .needs = "a child's name",
    .help = "with --report: one child's sets and missed problems"};
inline constexpr std::string_view ReportName = "report";
inline constexpr const command_line::Option* ReportSettings[] = {
    &SinceOption, &UntilOption, &CsvOption, &HtmlOption, &ChildOption};

// True, with the reason said on err, when a setting of --report is given without it.
inline bool reportSettingsAlone(const command_line::Invocation& invocation, std::ostream& err) {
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

// The --report of either drill: the sets of both in the logs, as the settings ask, in the
// teacher's language.
inline int printReport(std::string_view program, const command_line::Invocation& invocation,
                       std::ostream& out, std::ostream& err) {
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
        if (invocation.has(*date) && !results_log::isIsoDate(value)) {
            err << program << ": '--" << date->longName << "' needs a date as YYYY-MM-DD, not '"
                << value << "'\n";
            return command_line::ExitUsage;
        }
    }
    const int forms = (invocation.has(CsvOption) ? 1 : 0) + (invocation.has(HtmlOption) ? 1 : 0) +
                      (invocation.has(ChildOption) ? 1 : 0);
    if (forms > 1) {
        err << program << ": '--csv', '--html' and '--child' go one at a time\n";
        return command_line::ExitUsage;
    }
    return class_report::printReport(options, program, out, err);
}

// The options of a drill whose --report is Report.
template <command_line::ToolFunction Report>
inline constexpr command_line::Option Options[] = {
    command_line::DirectoryOption,
    command_line::UserFolderOption,
    command_line::QuietOption,
    command_line::PauseOnErrorOption,
    command_line::SpeakOption,
    command_line::SpeakWithOption,
    command_line::SpeakRateOption,
    command_line::PlainOption,
    {.longName = "list",
     .help = "print each child's name, excellent results and bank",
     .kind = command_line::OptionKind::Tool,
     .tool =
         [](const command_line::Invocation& invocation, std::ostream& out, std::ostream& err) {
             if (reportSettingsAlone(invocation, err)) return command_line::ExitUsage;
             return player_record::listPlayerRecords(out, err);
         }},
    {.longName = ReportName,
     .help = "print what each child did in both drills",
     .kind = command_line::OptionKind::Tool,
     .tool = Report},
    SinceOption,
    UntilOption,
    CsvOption,
    HtmlOption,
    ChildOption,
    command_line::HelpOption,
    command_line::VersionOption,
};

inline constexpr std::string_view OptionNotes =
    "Several -C go each into the folder inside the last.\n";

// Runs an edition's dialogue on the terminal with the results log of the folder, and says
// once, after the terminal is handed back, what kept sets out of the log.
inline int playWithLog(std::string_view program, const command_line::Invocation& invocation,
                       void (*runDialogue)(console::Console&, results_log::ResultsLog*)) {
    if (reportSettingsAlone(invocation, std::cerr)) return command_line::ExitUsage;
    speech::SpeechOptions options{
        .quiet = invocation.has(command_line::QuietOption),
        .pauseOnError = invocation.has(command_line::PauseOnErrorOption),
        .speak = invocation.has(command_line::SpeakOption),
        .plain = invocation.has(command_line::PlainOption),
        .engine = speech::SpeechEngine::Automatic,
        .wordsPerMinute = std::nullopt};
    if (!speech::readSpeechChoice(program, invocation.value(command_line::SpeakWithOption),
                                  invocation.value(command_line::SpeakRateOption), options,
                                  std::cerr)) {
        return command_line::ExitUsage;
    }
    results_log::ResultsLog log(program);
    const int exitCode = speech::runOnTerminal(
        [&](console::Console& console) { runDialogue(console, &log); }, options);
    if (const std::string problem = log.problem(); !problem.empty()) {
        std::cerr << problem << '\n';
        // As after a run-time error: the window from the menu would close with the line.
        if (exitCode == 0 && invocation.has(command_line::PauseOnErrorOption)) {
            console::waitForEnter(std::nullopt);
        }
    }
    return exitCode;
}

}  // namespace drill
