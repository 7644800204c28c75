// Start-up messages: the table from result codes to texts, the usage text,
// and the exits that write them to standard error (never standard output)
// before the process ends. Every message is built with strFormat.
#pragma once

#include <cstdint>

namespace mirvo::startup {

inline constexpr int kProgramNameSize = 9;  // at most 8 characters and the NUL

// The name used in messages: "MIRVO", or the base name of the program file
// once `setProgramNameFromPath` has seen it.
const char* programName();
void setProgramNameFromPath(const char* path);

// Fills `out` (at least 129 bytes) with the message for a start-up result
// code; `databaseName` fills "%1" for the file errors.
void startupMessage(int code, const char* databaseName, char* out, std::uint16_t size);

// Where a result code came from: for opening the start database, 7 says the
// file has no home page (elsewhere 7 is an internal error).
enum class ErrorSource { anywhere, opening };

// The usage text with the banner and the program name, after `message` (may
// be null), as written by `usageExit`.
void usageText(const char* message, char* out, std::uint16_t size);

// The process exits. Each ends the process through the exit routine that
// `setExitRoutine` installs (DOS terminate by default).
[[noreturn]] void messageExit(const char* text, int exitCode);
[[noreturn]] void usageExit(const char* message);
// Quiet: ends with `code` and no message; otherwise the message, exit code 1.
[[noreturn]] void fatalStartupError(int code, const char* databaseName, bool quiet,
                                    ErrorSource source = ErrorSource::anywhere);

using ExitRoutine = void (*)(int code);  // must not return
void setExitRoutine(ExitRoutine routine);

}  // namespace mirvo::startup
