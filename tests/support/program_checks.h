// Checks of how a real program in a pty ended and what it left on the terminal.
#pragma once

#include <string_view>

#include "harness/pty_session.h"

namespace test_support {

// Whether report is the run-time error report for number: "Runtime error 005 at
// 1A2B:0C3D." and a line end.
bool isRuntimeErrorReport(std::string_view report, int number);

// The program ends with exit code number and the run-time error report on standard output,
// and hands the terminal back.
void expectRuntimeError(harness::PtySession& session, int number);

// After the program has ended on a live terminal: line editing, echo and signals are back,
// the cursor shows, and text the shell writes next comes in the terminal's own colours.
void expectTerminalHandedBack(harness::PtySession& session);
// Nothing has been drawn outside the top-left 80 × 25 of a larger terminal.
void expectNothingOutside80x25(const harness::PtySession& session);

}  // namespace test_support
