// mathdrill-fi: the Finnish-only drill with operands 2 to 6.
#include "command_line/command_line.h"
#include "console/console.h"
#include "mathdrill-fi/finnish_drill.h"
#include "player_record/player_record.h"

int main(int argc, char** argv) {
    return command_line::run(
        command_line::MathdrillFi, argc, argv,
        {.play =
             [](const command_line::Invocation& invocation) {
                 return console::runOnTerminal(
                     [](console::Console& console) { mathdrill_fi::runFinnishDrill(console); },
                     {.quiet = invocation.quiet});
             },
         .list = player_record::listPlayerRecords});
}
