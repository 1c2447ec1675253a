// mathdrill-fi: the Finnish-only drill with operands 2 to 6.
#include "console/console.h"
#include "mathdrill-fi/finnish_drill.h"

int main() {
    return console::runOnTerminal(
        [](console::Console& console) { mathdrill_fi::runFinnishDrill(console); });
}
