// The command line both drills share: their options, the tools on their records and their
// results log, and the game with its log.
#pragma once

#include <ostream>
#include <string_view>

#include "command_line/command_line.h"
#include "console/console.h"
#include "launch/launch.h"
#include "player_record/player_record.h"
#include "results_log/results_log.h"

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
bool reportSettingsAlone(const command_line::Invocation& invocation, const tty::ErrorOutput& err);

// The --report of either drill: the sets of both in the logs, as the settings ask, in the
// teacher's language.
int printReport(std::string_view program, const command_line::Invocation& invocation,
                std::ostream& out, std::ostream& err);

// The options of a drill whose --report is Report.
template <command_line::ToolFunction Report>
inline constexpr auto Options = launch::optionTable({
    {.longName = "list",
     .help = "print each child's name, excellent results and bank",
     .kind = command_line::OptionKind::Tool,
     .tool =
         [](const command_line::Invocation& invocation, std::ostream& out, std::ostream& err) {
             if (reportSettingsAlone(invocation, tty::ErrorOutput(err))) {
                 return command_line::ExitUsage;
             }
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
});

inline constexpr std::string_view OptionNotes =
    "Several -C go each into the folder inside the last.\n";

// Runs an edition's dialogue on the terminal with the results log of the folder, and says
// once, after the terminal is handed back, what kept sets out of the log.
int playWithLog(std::string_view program, const command_line::Invocation& invocation,
                void (*runDialogue)(console::Console&, results_log::ResultsLog*));

}  // namespace drill
