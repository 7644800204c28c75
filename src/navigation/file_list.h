// Locating databases and text files along the search path (and, while none
// is found, the PATH), the file list of up to 32 entries that names them, and
// opening or switching to one. Entries are only ever appended, so an index
// (a `databaseId`) stays valid until the list is cleared.
#pragma once

#include <cstdint>

namespace mirvo::navigation {

inline constexpr int kFileListCapacity = 32;
inline constexpr std::uint16_t kKindDatabase = 0x2148;  // "H!" as stored
inline constexpr std::uint16_t kKindText = 0x5854;      // "TX"
inline constexpr int kSearchPathMaximum = 1023;

// The extensions searched (items separated by blanks or commas) and the
// ";"-separated search path (at most 1023 characters here).
void setExtensionList(const char* extensions);
void setSearchPath(const char* path);
const char* searchPath();

void buildFileList(bool showProgress);
void clearFileList();
std::uint16_t largestNeed();
int fileEntryCount();
int findFileEntry(const char* title);
int addFileEntry(const char* name, const char* path, std::uint16_t memory, std::uint16_t kind);
const char* fileEntryName(int index);  // null outside the list
const char* fileEntryPath(int index);
std::uint16_t fileEntryKind(int index);
std::uint16_t fileEntryMemory(int index);
// The file-list index of the current database, found or added.
int currentDatabaseId();

// True when the file is one the file list takes as text (1 to 40000 bytes
// with a line end in its first 255); `memory` receives the page memory it
// needs.
bool probeTextFile(const char* path, std::uint16_t* memory);

// Opening fails with a kernel result, or with kNoHomePageResult for a
// database whose home page does not load; the kernel then has no database
// open. Switching puts the previous database back when the new one fails,
// and says why in a box: it has no home page, or it is no longer a
// database that opens (replaced since the list was made, by a FIFO, a
// device or a directory, say).
inline constexpr int kNoHomePageResult = 7;  // the kernel's "not found"
[[nodiscard]] int openDatabase(const char* path);
[[nodiscard]] int switchToFileEntry(int index);

// A box that says `format` ("%1" the file name of `path`, control
// characters shown as such by the screen) and waits for Enter or Esc.
void showFileMessage(const char* format, const char* path);
inline constexpr char kNotADatabase[] = "File '%1' not found or not a hypertext file.";
inline constexpr char kNotAText[] = "File '%1' not found or not a text file.";
std::int16_t showFileList();

}  // namespace mirvo::navigation
