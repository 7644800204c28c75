// The kernel's state record and the pieces its source files share.
//
// One KernelState holds everything: the open file, the reader, the arena over
// the caller's block and the directory and page records. The records sit in
// this fixed state; the arena reserves their size on the PC at the bottom of
// the block (directory first, then the page block), so a database needs the
// memory its sizing rule promises. Every table is a 16-bit arena position
// with its usable length, so nothing is ever read past what the file gave.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernel/arena.h"
#include "kernel/expander.h"
#include "kernel/kdb.h"
#include "kernel/reader.h"

namespace mirvo::kernel {

// Size of the two records in the PC's 16-bit layout (far pointers of 4 bytes).
inline constexpr std::uint16_t kDirectoryRecordBytes = 44;
inline constexpr std::uint16_t kPageBlockRecordBytes = 106;
// Host paths of up to 255 characters.
inline constexpr std::uint16_t kPathBufferSize = 256;

struct DbDirectory {
  std::uint16_t version = 0;
  std::uint16_t pageCount = 0;
  std::uint16_t sizeTermA = 0;
  std::uint16_t arenaSize = 0;
  std::uint16_t fileFlags = 0;
  std::uint16_t sizeTermB = 0;
  std::uint16_t pageOffsets = 0;  // offsetCount + 1 longs, the last the file length
  std::uint16_t offsetCount = 0;
  std::uint16_t wordTable = 0;  // positions of words 1 .. wordCount (entry 0 unused)
  std::uint16_t wordCount = 0;
  std::uint16_t words = 0;  // the word strings
  std::uint16_t wordBytes = 0;
  std::uint16_t codeTree = 0;
  std::uint16_t codeTreeBytes = 0;
  std::uint16_t redirectCount = 0;  // entries the chunk really holds
  std::uint16_t redirects = 0;
  std::uint16_t title = 0;
  std::uint16_t settingCount = 0;
  std::uint16_t settings = 0;
  std::uint16_t settingBytes = 0;
};

struct PageBlock {
  std::uint16_t infoWord = 0;
  std::int16_t pageNumber = 0;
  std::uint16_t lineCount = 0;
  std::uint16_t name = 0;
  std::uint32_t pageFlags = 0;
  std::uint16_t linkCount = 0;
  std::uint16_t links = 0;
  std::uint16_t highlightCount = 0;
  std::uint16_t highlights = 0;
  std::uint16_t pictureCount = 0;
  std::uint16_t pictures[9] = {};  // each at its 16-byte header
  std::uint16_t pictureBytes[9] = {};
  std::uint16_t settingCount = 0;
  std::uint16_t settings = 0;
  std::uint16_t settingBytes = 0;
  std::uint16_t textLength = 0;
  std::uint16_t text = 0;
  bool lineIndexBuilt = false;
  std::uint16_t lineIndex = 0;  // lineCount offsets into the text
  std::int32_t cachedLinkNumber = -1;
  LinkInfo cachedLink;
  std::int32_t cachedLineNumber = -1;  // -1: no cached line position
  std::uint16_t cachedLine = 0;        // offset into the text
  bool built = false;                  // built in memory, not read from the file
};

struct KernelState {
  int handle = -1;
  bool open = false;
  bool hasPage = false;
  std::uint32_t fileLength = 0;
  BlockReader reader;
  Arena arena;
  DbDirectory directory;
  std::uint16_t pageMark = 0;  // the page block's position; a page change releases to it
  PageBlock page;
  char path[kPathBufferSize] = {};
  CodeTable codeTable;  // over the open database's tree, built at its first expansion
  // The plain record the last expansion left in the arena: while nothing
  // below its end has been handed out again (Arena::lowestTop), loading the
  // same page again finds its bytes there and skips the expansion.
  struct ExpandedRecord {
    bool valid = false;
    std::uint16_t page = 0;
    std::uint16_t position = 0;
    std::uint16_t size = 0;
  } expanded;
};

KernelState& kernelState();

inline std::uint16_t get16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline std::uint32_t get32(const std::uint8_t* at) {
  return get16(at) | (std::uint32_t{get16(at + 2)} << 16);
}
inline void put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, static_cast<std::uint16_t>(value));
  put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

inline std::uint8_t* at(const KernelState& state, std::uint16_t position) {
  return arenaAt(state.arena, position);
}

}  // namespace mirvo::kernel
