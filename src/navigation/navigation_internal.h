// The navigation module's state: the backtrack stack, the visited-pages list
// and the file list, each one plain record of fixed-size fields. The entries
// themselves live in near-heap blocks; these records only point at them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "navigation/backtrack.h"
#include "navigation/file_list.h"
#include "navigation/history.h"

namespace mirvo::navigation {

inline constexpr int kExtensionListSize = 32;  // at most 31 characters
inline constexpr int kSearchPathSize = 1024;   // at most 1023 characters
inline constexpr int kExtensionItemSize = 4;   // an item is searched as at most 4 characters
inline constexpr int kProbeTitleSize = 42;     // the kernel writes at most 40 and a NUL
inline constexpr std::uint32_t kTextFileLargest = 40000;
inline constexpr std::uint16_t kTextProbeBytes = 255;
inline constexpr int kTextNameSize = 41;       // "NAME (text)", at most 40 characters
inline constexpr int kPathVariableSize = 180;  // the DOS PATH as read

struct BacktrackState {
  BacktrackEntry* stack = nullptr;  // kBacktrackCapacity entries, one heap block
  int count = 0;
  BacktrackEntry current;
};

// One visited page: the name follows the record in its block.
struct VisitedEntry {
  std::int16_t databaseId;
  std::int16_t pageNumber;
  char name[1];  // NUL-terminated, as long as the block allows
};

struct VisitedState {
  VisitedEntry* entries[kVisitedCapacity] = {};  // oldest first
  int count = 0;
};

// One file-list entry: the path and then the name, each NUL-terminated,
// follow the record's words in its block. Near-heap blocks are only
// word-aligned, so the record holds 16-bit fields and an offset, no pointers.
struct FileEntry {
  std::uint16_t memoryNeeded;
  std::uint16_t kind;
  std::uint16_t nameOffset;  // from the start of the strings

  char* strings() { return reinterpret_cast<char*>(this + 1); }
  const char* path() const { return reinterpret_cast<const char*>(this + 1); }
  const char* name() const { return path() + nameOffset; }
};
static_assert(sizeof(FileEntry) == 6);

struct FileListState {
  FileEntry* entries[kFileListCapacity] = {};
  int count = 0;
  bool built = false;
  char extensionList[kExtensionListSize] = "Qdb H! Hlp TXT";
  char searchPath[kSearchPathSize] = {};
};

BacktrackState& backtrackState();
VisitedState& visitedState();
FileListState& fileListState();

// Near-heap blocks of the module.
void* navAllocate(std::size_t bytes);
void navFree(void* block);

}  // namespace mirvo::navigation
