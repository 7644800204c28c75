// The configuration file engine: loads a whole text file of "[section]"
// headers and "key=value" lines into one near-heap block, finds and changes
// entries there, and writes the file back when it was changed.
//
// One file at a time, opened, used and closed within one operation. Sections
// and keys match without regard to the case of A-Z. A line starting with ";"
// or "rem" (any case) is a comment. Lines may end in LF or CR LF; written
// lines end in CR LF. One Ctrl-Z as the file's last byte is dropped. A
// written entry goes to the top of its section; a new section is appended at
// the end. Every other byte of the file is kept as it was.
//
// An open file can grow by at most 1000 bytes. Closing a changed file writes
// the whole text to a new temporary file of a unique name beside it and
// renames that over the old one, so a failure (a full disk, the host's file
// size limit, the program ending halfway) leaves the old file as it was and
// no temporary file behind.
//
// Several programs may share the file. From open to close the engine holds
// an advisory lock on "<path>.lock" beside it (made once, never removed),
// and reads the file only once it holds the lock, so a change is applied to
// the file as it is on disk then, and no other program's change is lost.
//
// Results are IniResult: ok, noRoom (or a name that cannot be written),
// fileError (the file cannot be opened, read or written, or another program
// keeps it locked), tooLarge (a file too large for the near heap to read).
// Needs the DOS layer and the near heap; shows nothing.
#pragma once

#include <cstdint>

namespace mirvo::config {

// The numbers are the shared result codes the messages know; tooLarge is
// the engine's own.
enum class IniResult : int { ok = 0, noRoom = 4, fileError = 5, tooLarge = 6 };
inline constexpr std::uint16_t kIniGrowth = 1000;  // bytes an open file may grow

struct IniFile {
  std::int16_t handle = -1;  // DOS handle, -1 when closed
  char* text = nullptr;      // near-heap block holding the file's bytes
  std::uint16_t length = 0;
  std::uint16_t capacity = 0;    // the file's length when opened + kIniGrowth
  std::uint16_t modified = 0;    // set by every change; only a changed text is written
  std::uint8_t isNew = 0;        // no file yet (iniOpenOrNew): it is made when closed
  std::int16_t lockHandle = -1;  // the lock file's handle while it is locked, else -1
  char path[256] = {};           // for the replacing write
};

// The one engine instance (tests look at it).
const IniFile& iniFile();

int iniExists(const char* path);  // 1 when the file exists
IniResult iniOpen(const char* path);
// As iniOpen, but a missing file opens as an empty text that is written as
// a new file when closed.
IniResult iniOpenOrNew(const char* path);
IniResult iniClose();
bool iniIsOpen();

// Copies the value (at most `max` characters and a NUL) into `out`. When the
// section or key is absent or the engine is closed: `fallback` instead, or,
// when `fallback` is null, nothing is written and 0 returned.
std::uint16_t iniGetString(const char* section, const char* key, const char* fallback, char* out,
                           std::uint16_t max);
// Reads the value (at most 7 characters) as a number; absent or empty gives
// `fallback`, text that does not start with a digit gives 0.
std::uint16_t iniGetInt(const char* section, const char* key, std::uint16_t fallback);
// A value is cut at its first CR or LF, so it stays one line.
IniResult iniSetString(const char* section, const char* key, const char* value);
IniResult iniSetInt(const char* section, const char* key, std::uint16_t value);
void iniDeleteKey(const char* section, const char* key);

}  // namespace mirvo::config
