// The dialogue of mathdrill, from the first screen to the saved record.
#pragma once

#include "text/language.h"

namespace console {
class Console;
}
namespace results_log {
class ResultsLog;
}

namespace mathdrill {

// The drill starts in Finnish and may switch to English once.
using Language = text::Language;

// Runs the whole drill on console: name and language, the level, sets of five problems until
// the child stops, the farewell and the saved record. Files are those of the current directory.
// Each answered problem and each finished set go into log, when there is one.
void runDrill(console::Console& console, results_log::ResultsLog* log = nullptr);

}  // namespace mathdrill
