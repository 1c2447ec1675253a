// The numbers a program ends with: its own exit codes, and the run-time error numbers, each
// of which is both the report's number and the exit code. The manual pages describe every
// one of them under EXIT STATUS, and a test holds the two lists together.
#pragma once

namespace text {

// Exit codes that are not run-time error numbers; 0 is a normal end.
inline constexpr int ExitNoTerminal = 1;   // no controlling terminal (and no plain display)
inline constexpr int ExitToolFailed = 1;   // a data tool could not do all it was asked
inline constexpr int ExitUsage = 2;        // the arguments were not understood, or -C failed
inline constexpr int ExitHangUp = 129;     // the terminal went away, or input ended
inline constexpr int ExitTerminate = 143;  // SIGTERM; another ending signal gives 128 + its number
inline constexpr int ExitBreak = 255;      // Ctrl-C

// File steps (the operating system's numbers for a failed open, create or close).
inline constexpr int ErrorFileNotFound = 2;
inline constexpr int ErrorPathNotFound = 3;
inline constexpr int ErrorTooManyOpenFiles = 4;
inline constexpr int ErrorAccessDenied = 5;
// A record read that found fewer bytes than a record, and a short record write.
inline constexpr int ErrorShortRead = 100;
inline constexpr int ErrorShortWrite = 101;
// Errors from outside the program's own guarded steps: memory ran out, and an exception
// that no step expected.
inline constexpr int ErrorHeapOverflow = 203;
inline constexpr int ErrorUnhandled = 217;

}  // namespace text
