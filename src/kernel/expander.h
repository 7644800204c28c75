// The expander's decoding core: a compressed record's bit stream through the
// code tree into its plain bytes, 12 bits a step.
//
// A table built once per tree gives, for every 12-bit prefix, the byte it
// codes and its code length, the node where a longer code goes on, or that
// the tree is broken on that path; codes longer than 12 bits finish bit by
// bit from that node. The table is built from the same walk the tree
// describes, so every bit stream gives the same bytes, or the same fault, as
// following the tree one bit at a time.
#pragma once

#include <cstdint>

#include "kernel/kdb.h"

namespace mirvo::kernel {

inline constexpr int kCodeTableBits = 12;

struct CodeTable {
  bool ready = false;  // built for the open database's tree
  std::uint32_t entries[1u << kCodeTableBits] = {};
};

// Fills `table` from the tree of `treeBytes` bytes.
void buildCodeTable(CodeTable& table, const std::uint8_t* tree, std::uint32_t treeBytes);

// The record's bytes as the expander reads them: `buffer` from its byte 2
// on; once its last byte has been taken, `refill` puts the next bytes of the
// file into the whole buffer and the stream goes on from its start.
struct RecordStream {
  std::uint8_t* buffer = nullptr;
  std::uint32_t size = 0;  // more than 3
  void (*refill)(void* context) = nullptr;
  void* context = nullptr;
};

// Writes `plainSize` bytes to `destination`: ok, or fileError when the bits
// lead the tree nowhere (out of the tree, backwards, or deeper than any code
// of 256 byte values). `table` must be built from `tree`. `bitsUsed`, when
// given, receives how many bits of the stream the codes took.
KdbResult expandStream(const CodeTable& table, const std::uint8_t* tree, std::uint32_t treeBytes,
                       RecordStream& stream, std::uint16_t plainSize, std::uint8_t* destination,
                       std::uint64_t* bitsUsed = nullptr);

}  // namespace mirvo::kernel
