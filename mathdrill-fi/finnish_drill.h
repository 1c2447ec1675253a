// The dialogue of mathdrill-fi, from the first screen to the saved record.
#pragma once

namespace console {
class Console;
}
namespace results_log {
class ResultsLog;
}

namespace mathdrill_fi {

// Runs the whole Finnish drill on console: the name, sets of five two-operand problems until
// the child answers E, the closing line and the saved record, shared with mathdrill. Each
// answered problem and each finished set go into log, when there is one.
void runFinnishDrill(console::Console& console, results_log::ResultsLog* log = nullptr);

}  // namespace mathdrill_fi
