// The command line both drills share: their options and the tool on their records.
#pragma once

#include <ostream>

#include "command_line/command_line.h"
#include "player_record/player_record.h"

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

}  // namespace drill
