// mathdrill: the bilingual addition and subtraction drill.
#include "command_line/command_line.h"
#include "console/console.h"
#include "mathdrill/drill_dialogue.h"
#include "player_record/player_record.h"

int main(int argc, char** argv) {
    return command_line::run(
        command_line::Mathdrill, argc, argv,
        {.play =
             [](const command_line::Invocation& invocation) {
                 return console::runOnTerminal(
                     [](console::Console& console) { mathdrill::runDrill(console); },
                     {.quiet = invocation.quiet});
             },
         .list = player_record::listPlayerRecords});
}
