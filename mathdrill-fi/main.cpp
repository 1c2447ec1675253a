// mathdrill-fi: the Finnish-only drill with operands 2 to 6.
#include "command_line/command_line.h"
#include "drill/options.h"
#include "mathdrill-fi/finnish_drill.h"

namespace {

using command_line::Invocation;

// The name is written out because MathdrillFi, whose options take this function as a template
// argument, is declared only below; a rename must change both.
int report(const Invocation& invocation, std::ostream& out, std::ostream& err) {
    return drill::printReport("mathdrill-fi", invocation, out, err);
}

constexpr command_line::Program MathdrillFi{
    .name = "mathdrill-fi",
    .summary = "a Finnish addition and subtraction drill with the numbers 2 to 6",
    .playName = "drill",
    .options = drill::Options<report>,
    .notes = drill::OptionNotes};

}  // namespace

int main(int argc, char** argv) {
    return command_line::run(MathdrillFi, argc, argv, [](const Invocation& invocation) {
        // The lambda captures nothing: MathdrillFi has static storage, so its name is reachable
        // here directly.
        return drill::playWithLog(MathdrillFi.name, invocation, mathdrill_fi::runFinnishDrill);
    });
}
