// Asking before a command page runs anything. A database is outside input:
// its command pages could run any program as the user. So before the first
// command of a page runs, the user sees which database asks (its file name)
// and the command lines it is about to run, and chooses Run, Always for this
// database, or Cancel (Esc). "Always" is remembered in the configuration
// file's section "Run Commands" under the database's full path, with the
// SHA-256 digest of the file's bytes as the value (read through the
// kernel's own open file, so they are the bytes the commands came from): a
// changed or replaced file asks again.
//
// Restricted mode (the environment variable MIRVOSECURE=1, or the key
// manSecure=1 in "Viewer Global") refuses every command page, and printing
// to a command, with a message; nothing asks.
//
// Uses the toolkit's dialogs, the configuration engine and the DOS layer
// (the file is read through DOS for its digest); keeps no state between
// calls.
#pragma once

#include <cstdint>

namespace mirvo::output {

inline constexpr char kRunCommandsSection[] = "Run Commands";
inline constexpr int kShownCommandsAtMost = 26;  // one for each of "_rA" to "_rZ"

enum class Consent : std::uint8_t {
  run,         // the user chose Run, or Always now or earlier for this very file
  cancelled,   // Cancel or Esc
  restricted,  // restricted mode: refused, with the message shown
};

// `lines` are the command lines as they will run, `count` of them.
Consent askToRunCommands(const char* databasePath, const char* const* lines, int count);

// Restricted mode is on (see above).
bool commandsRestricted();
// Says that restricted mode refuses `what` ("Running commands" or
// "Printing to a command") and waits for the user.
void showRestricted(const char* what);

// The file's SHA-256 digest as 64 lower-case hexadecimal digits (`out`
// holds 65 bytes), read through DOS. false when it cannot be read.
bool fileDigest(const char* path, char* out);
// The same of the open database, read through the kernel's own open file
// (the bytes its pages come from). false when none is open.
bool openDatabaseDigest(char* out);

}  // namespace mirvo::output
