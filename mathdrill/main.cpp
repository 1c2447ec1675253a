// mathdrill: the bilingual addition and subtraction drill.
#include "console/console.h"
#include "mathdrill/drill_dialogue.h"

int main() {
    return console::runOnTerminal([](console::Console& console) { mathdrill::runDrill(console); });
}
