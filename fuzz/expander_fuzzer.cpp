// Any code tree and any bit stream through the table-driven expander and
// through the bit-by-bit one it replaced: both must give the same bytes, or
// both the same fault, with any read-buffer size and refills past the end.
//
// Input: two bytes of plain size, one of buffer size, one of tree shape,
// then the tree's bytes and the record's bytes. A shape byte with its top
// bit set builds a well-formed tree from the bytes instead (leaf or node by
// each bit, codes as deep as the bytes go), with the low bits choosing one
// entry to spoil, so that long codes and faults deep in them are reached.
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/expander.h"
#include "kernel/format.h"
#include "kernel/kdb_internal.h"
#include "kernel/reference_codec.h"

namespace {

using namespace mirvo::kernel;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// The record's file: each fill takes the next `size` bytes; a short one pads
// with zeros, none at all leaves the buffer as it was.
struct File {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position = 0;
  std::vector<std::uint8_t> buffer;

  bool fill() {
    const std::size_t got = std::min(buffer.size(), size - position);
    if (got == 0) return false;
    std::memcpy(buffer.data(), data + position, got);
    std::memset(buffer.data() + got, 0, buffer.size() - got);
    position += got;
    return true;
  }
  RecordStream stream() {
    auto refill = [](void* context) { (void)static_cast<File*>(context)->fill(); };
    return RecordStream{buffer.data(), static_cast<std::uint32_t>(buffer.size()), refill, this};
  }
};

// A well-formed tree: each node's two entries are leaves or later nodes as
// the bits say, written breadth first.
std::vector<std::uint8_t> buildTree(const std::uint8_t* bits, std::size_t bytes) {
  std::vector<std::uint8_t> tree(4, 0);
  std::vector<std::uint32_t> pending{0};  // nodes whose entries are not yet written
  std::size_t bit = 0;
  for (std::size_t i = 0; i < pending.size() && tree.size() < 8192; ++i) {
    for (std::uint32_t side = 0; side < 2; ++side) {
      const std::uint32_t at = pending[i] + 2 * side;
      const bool node = bit / 8 < bytes && (bits[bit / 8] >> (bit % 8) & 1) != 0;
      ++bit;
      std::uint16_t value = 0;
      if (node) {
        value = static_cast<std::uint16_t>(tree.size() - at);
        pending.push_back(static_cast<std::uint32_t>(tree.size()));
        tree.resize(tree.size() + 4, 0);
      } else {
        value = static_cast<std::uint16_t>(format::kTreeLeafBit | (bit * 37 & 0xFF));
      }
      put16(tree.data() + at, value);
    }
  }
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const auto plainSize = static_cast<std::uint16_t>(get16(data) % 8192);
  const std::size_t bufferSize = 4 + data[2];
  const std::uint8_t shape = data[3];
  data += 4;
  size -= 4;
  std::vector<std::uint8_t> tree;
  if ((shape & 0x80) != 0) {
    const std::size_t treeSource = std::min<std::size_t>(size, 64);
    tree = buildTree(data, treeSource);
    if ((shape & 0x40) != 0 && tree.size() > 4) {
      const std::size_t spoilt = (shape & 0x3F) * 2 % (tree.size() - 2);
      put16(tree.data() + spoilt, static_cast<std::uint16_t>(get16(tree.data() + spoilt) ^ 0x8001));
    }
    data += treeSource;
    size -= treeSource;
  } else {
    const std::size_t treeBytes = std::min<std::size_t>(size, shape);
    tree.assign(data, data + treeBytes);
    data += treeBytes;
    size -= treeBytes;
  }
  File reference{data, size, 0, std::vector<std::uint8_t>(bufferSize)};
  File tabled = reference;
  if (!reference.fill() || !tabled.fill()) return 0;

  std::vector<std::uint8_t> expected(plainSize + 1u, 0xA5);
  std::vector<std::uint8_t> got(plainSize + 1u, 0x5A);
  RecordStream referenceStream = reference.stream();
  const KdbResult want =
      mirvo::testing::referenceExpand(tree.data(), static_cast<std::uint32_t>(tree.size()),
                                      referenceStream, plainSize, expected.data());
  CodeTable table;
  buildCodeTable(table, tree.data(), static_cast<std::uint32_t>(tree.size()));
  RecordStream stream = tabled.stream();
  const KdbResult result = expandStream(table, tree.data(), static_cast<std::uint32_t>(tree.size()),
                                        stream, plainSize, got.data());
  require(result == want);
  if (result == KdbResult::ok) {
    require(std::memcmp(expected.data(), got.data(), plainSize) == 0);
    require(got[plainSize] == 0x5A);  // nothing written past the plain size
  }
  return 0;
}
