// The command line both drills share: their options and the tool on their records.
#pragma once

#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

#include "command_line/command_line.h"
#include "console/console.h"
#include "player_record/player_record.h"
#include "results_log/results_log.h"

namespace drill {

inline constexpr command_line::Option Options[] = {
    command_line::DirectoryOption,
    command_line::QuietOption,
    {.longName = "list",
     .help = "print each child's name, excellent results and bank",
     .kind = command_line::OptionKind::Tool,
     .tool = [](const command_line::Invocation&, std::ostream& out,
                std::ostream& err) { return player_record::listPlayerRecords(out, err); }},
    command_line::HelpOption,
    command_line::VersionOption,
};

inline constexpr std::string_view OptionNotes =
    "Several -C go each into the folder inside the last.\n";

// Runs an edition's dialogue on the terminal with the results log of the folder, and says
// once, after the terminal is handed back, what kept sets out of the log.
inline int playWithLog(std::string_view program, const command_line::Invocation& invocation,
                       void (*runDialogue)(console::Console&, results_log::ResultsLog&)) {
    results_log::ResultsLog log(program);
    const int exitCode = console::runOnTerminal(
        [&](console::Console& console) { runDialogue(console, log); },
        {.quiet = invocation.has(command_line::QuietOption)});
    if (const std::string problem = log.problem(); !problem.empty()) {
        std::cerr << problem << '\n';
    }
    return exitCode;
}

}  // namespace drill
