// The page text codec: the expander of compressed page records, the line
// decoder and its token stepper, the line index with its sequential cache,
// and the building of character/attribute cells.
//
// The decoder and the stepper read tokens the same way (a run takes two
// operand bytes, a word or an escape one, whatever their values), so finding
// a line never splits a token and the two always agree. Everything is bounded
// by the lengths the file gave: the stored text, the word data, the tree and
// the caller's limit.
#pragma once

#include <cstdint>

#include "kernel/kdb_internal.h"

namespace mirvo::kernel {

// The open database's words, as the decoder needs them.
struct WordSource {
  const std::uint8_t* data = nullptr;  // the word strings
  std::uint16_t bytes = 0;
  const std::uint8_t* positions = nullptr;  // entry k: position of word k
  std::uint16_t count = 0;
};
WordSource wordSource(const KernelState& state);

// Decodes the coded line at `source` (at most `sourceBytes` bytes; the line
// ends at its 0 byte or there) into `out`: at most limit - 1 characters and
// a NUL; limit 0 writes nothing. Word numbers 0 and above the count expand to
// nothing. Returns the characters written.
std::uint16_t decodeLine(const std::uint8_t* source, std::uint32_t sourceBytes, char* out,
                         std::uint16_t limit, const WordSource& words);
// Decodes the coded line at `offset` of the `length` bytes of `text` as
// decodeLine does (*written: the characters) and returns the offset of the
// line after it, so that lines in order are decoded in one walk.
std::uint32_t decodeNextLine(const std::uint8_t* text, std::uint32_t length, std::uint32_t offset,
                             char* out, std::uint16_t limit, const WordSource& words,
                             std::uint16_t* written);
// Offset just past the line that starts at `offset` in `text`.
std::uint32_t stepLine(const std::uint8_t* text, std::uint32_t length, std::uint32_t offset);

// Offset of stored line `line` in the current page's text; false when the
// line does not exist.
bool linePosition(KernelState& state, std::uint16_t line, std::uint16_t* offset);
// Decodes line `line` of the current page; false when it does not exist.
bool decodePageLine(KernelState& state, std::uint16_t line, char* out, std::uint16_t limit);

// Expands the compressed record of `storedSize` bytes at `recordStart` into
// the `plainSize` bytes at `destination`: ok, noMemory or fileError.
KdbResult expandRecord(KernelState& state, std::uint32_t recordStart, std::uint32_t storedSize,
                       std::uint16_t plainSize, std::uint8_t* destination);

// One cell per character of `text` (`length` characters), the current page's
// link spans on `line` painted first and its highlights after them.
void buildCells(const KernelState& state, std::uint16_t line, const char* text,
                std::uint16_t length, KdbCell* cells, const std::uint8_t* attributes,
                std::uint16_t attributeCount);

}  // namespace mirvo::kernel
