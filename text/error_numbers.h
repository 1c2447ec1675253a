// The run-time error numbers that end a program: the report's number and the exit code.
#pragma once

namespace text {

// File steps (the operating system's numbers for a failed open, create or close).
inline constexpr int ErrorFileNotFound = 2;
inline constexpr int ErrorPathNotFound = 3;
inline constexpr int ErrorTooManyOpenFiles = 4;
inline constexpr int ErrorAccessDenied = 5;
// A record read that found fewer bytes than a record, and a short record write.
inline constexpr int ErrorShortRead = 100;
inline constexpr int ErrorShortWrite = 101;
// A guarded number read that found no number.
inline constexpr int ErrorBadNumber = 106;
// Errors from outside the program's own guarded steps: memory ran out, and an exception
// that no step expected.
inline constexpr int ErrorHeapOverflow = 203;
inline constexpr int ErrorUnhandled = 217;

}  // namespace text
