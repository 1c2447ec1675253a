// mathdrill: the bilingual addition and subtraction drill.
#include "command_line/command_line.h"
#include "drill/options.h"
#include "mathdrill/drill_dialogue.h"

namespace {

using command_line::Invocation;

// Being a template argument of drill::Options, this must be a plain function known at compile
// time, so it carries the program's name itself.
int report(const Invocation& invocation, std::ostream& out, std::ostream& err) {
    return drill::printReport("mathdrill", invocation, out, err);
}

constexpr command_line::Program Mathdrill{
    .name = "mathdrill",
    .summary = "an addition and subtraction drill for children in Finnish or English",
    .playName = "drill",
    .options = drill::Options<report>,
    .notes = drill::OptionNotes};

}  // namespace

int main(int argc, char** argv) {
    return command_line::run(Mathdrill, argc, argv, [](const Invocation& invocation) {
        // Passed as a function, runDrill loses its default null log, so playWithLog has to supply
        // the log argument as well as the console.
        return drill::playWithLog(Mathdrill.name, invocation, mathdrill::runDrill);
    });
}
