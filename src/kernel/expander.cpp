#include "kernel/expander.h"

#include <bit>
#include <cstring>
#include <iterator>
#include <vector>

#include "kernel/format.h"
#include "kernel/kdb_internal.h"

namespace mirvo::kernel {
namespace {

namespace fmt = format;

// A prefix code over at most 256 byte values has no code longer than 255
// bits; a longer walk is a tree that leads nowhere.
constexpr int kMaxCodeLength = 256;

// An entry: one byte (or two whose codes both fit in the table's bits) with
// the bits the first and both take, or a node where a longer code goes on,
// or a path that leaves the tree.
enum Kind : std::uint32_t { kOne, kTwo, kNode, kBroken };
constexpr std::uint32_t one(std::uint32_t byte, std::uint32_t length) {
  return kOne << 28 | length << 20 | length << 16 | byte;
}
constexpr std::uint32_t two(std::uint32_t first, std::uint32_t firstLength, std::uint32_t second,
                            std::uint32_t length) {
  return kTwo << 28 | length << 20 | firstLength << 16 | second << 8 | first;
}
constexpr std::uint32_t node(std::uint32_t position) {
  return kNode << 28 | std::uint32_t{kCodeTableBits} << 20 | kCodeTableBits << 16 | position;
}
constexpr std::uint32_t kBrokenEntry = kBroken << 28;
constexpr Kind kindOf(std::uint32_t e) {
  return static_cast<Kind>(e >> 28);
}
constexpr int firstLengthOf(std::uint32_t e) {
  return static_cast<int>(e >> 16 & 0xF);
}
constexpr int lengthOf(std::uint32_t e) {
  return static_cast<int>(e >> 20 & 0xF);
}

// True when the entry at `entryOffset` of `node` may lead to `child`: a
// child lies after the entry's node and wholly inside the tree.
bool childFits(std::uint32_t node, std::uint32_t child, std::uint32_t treeBytes) {
  return child > node && child + fmt::kTreeNodeSize <= treeBytes;
}

// Fills the entries whose first `depth` bits are `prefix` and lead to `node`.
void fill(CodeTable& table, const std::uint8_t* tree, std::uint32_t treeBytes, std::uint32_t node,
          int depth, std::uint32_t prefix) {
  for (std::uint32_t bit = 0; bit < 2; ++bit) {
    const int length = depth + 1;
    const std::uint32_t code = prefix << 1 | bit;
    const std::uint32_t first = code << (kCodeTableBits - length);
    const std::uint32_t span = 1u << (kCodeTableBits - length);
    const std::uint32_t entryOffset = node + fmt::kTreeEntrySize * bit;
    const std::uint16_t value = get16(tree + entryOffset);
    const std::uint32_t child = entryOffset + value;
    std::uint32_t e = 0;
    if ((value & fmt::kTreeLeafBit) != 0) {
      e = one(value & 0xFF, static_cast<std::uint32_t>(length));
    } else if (!childFits(node, child, treeBytes)) {
      e = kBrokenEntry;
    } else if (length == kCodeTableBits) {
      e = mirvo::kernel::node(child);
    } else {
      fill(table, tree, treeBytes, child, length, code);
      continue;
    }
    for (std::uint32_t i = 0; i < span; ++i) table.entries[first + i] = e;
  }
}

// The stream's bits, most significant first, 57 to 64 of them ahead.
struct Bits {
  RecordStream& stream;
  std::uint32_t index = fmt::kCompressedLengthSize;  // next byte of the buffer to take
  std::uint64_t bits = 0;                            // the next `count` bits, from the top
  int count = 0;

  std::uint8_t nextByte() {
    const std::uint8_t byte = stream.buffer[index];
    if (index == stream.size - 1) {
      stream.refill(stream.context);
      index = 0;
    } else {
      ++index;
    }
    return byte;
  }
  void fill() {
    if (index + 8 < stream.size) {
      // Whole bytes that fit, none of them the buffer's last.
      std::uint64_t word = 0;
      std::memcpy(&word, stream.buffer + index, sizeof word);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      const int taken = (64 - count) >> 3;
      const int spare = 64 - count - 8 * taken;
      bits |= (word >> count) & (~std::uint64_t{0} << spare);
      count += 8 * taken;
      index += static_cast<std::uint32_t>(taken);
      return;
    }
    while (count <= 56) {
      bits |= std::uint64_t{nextByte()} << (56 - count);
      count += 8;
    }
  }
  void skip(int n) {
    bits <<= n;
    count -= n;
  }
  std::uint32_t take(int n) {
    const auto value = static_cast<std::uint32_t>(bits >> (64 - n));
    bits <<= n;
    count -= n;
    return value;
  }
};

// Finishes a code longer than the table from `node`, bit by bit.
bool finishCode(Bits& in, const std::uint8_t* tree, std::uint32_t treeBytes, std::uint32_t node,
                std::uint8_t* out) {
  for (int steps = kCodeTableBits;; ++steps) {
    if (in.count == 0) in.fill();
    const std::uint32_t entryOffset = node + fmt::kTreeEntrySize * in.take(1);
    const std::uint16_t value = get16(tree + entryOffset);
    if ((value & fmt::kTreeLeafBit) != 0) {
      *out = static_cast<std::uint8_t>(value & 0xFF);
      return true;
    }
    const std::uint32_t child = entryOffset + value;
    if (!childFits(node, child, treeBytes) || steps >= kMaxCodeLength) return false;
    node = child;
  }
}

}  // namespace

void buildCodeTable(CodeTable& table, const std::uint8_t* tree, std::uint32_t treeBytes) {
  table.ready = true;
  if (tree == nullptr || treeBytes < fmt::kTreeNodeSize) return;  // never used: no tree
  fill(table, tree, treeBytes, 0, 0, 0);
  // Where the bits after a byte's code hold a whole second code, take both.
  std::vector<std::uint32_t> single(std::begin(table.entries), std::end(table.entries));
  constexpr std::uint32_t kMask = (1u << kCodeTableBits) - 1;
  for (std::uint32_t bits = 0; bits <= kMask; ++bits) {
    const std::uint32_t first = single[bits];
    const int length = lengthOf(first);
    if (kindOf(first) != kOne || length == kCodeTableBits) continue;
    const std::uint32_t second = single[(bits << length) & kMask];
    const int total = length + lengthOf(second);
    if (kindOf(second) != kOne || total > kCodeTableBits) continue;
    table.entries[bits] = two(first & 0xFF, static_cast<std::uint32_t>(length), second & 0xFF,
                              static_cast<std::uint32_t>(total));
  }
}

KdbResult expandStream(const CodeTable& table, const std::uint8_t* tree, std::uint32_t treeBytes,
                       RecordStream& stream, std::uint16_t plainSize, std::uint8_t* destination) {
  if (tree == nullptr || treeBytes < fmt::kTreeNodeSize) return KdbResult::fileError;
  Bits in{stream};
  std::uint32_t out = 0;
  while (out < plainSize) {
    if (in.count < kCodeTableBits) in.fill();
    const std::uint32_t e = table.entries[in.bits >> (64 - kCodeTableBits)];
    const Kind kind = kindOf(e);
    if (kind <= kTwo && out + 1 < plainSize) {
      // One byte or two: the second is written either way and kept when coded.
      destination[out] = static_cast<std::uint8_t>(e);
      destination[out + 1] = static_cast<std::uint8_t>(e >> 8);
      in.skip(lengthOf(e));
      out += kind + 1;
    } else if (kind <= kTwo) {  // the record's last byte
      destination[out++] = static_cast<std::uint8_t>(e);
      in.skip(firstLengthOf(e));
    } else if (kind == kBroken) {
      return KdbResult::fileError;
    } else {
      in.skip(kCodeTableBits);
      if (!finishCode(in, tree, treeBytes, e & 0xFFFF, destination + out++))
        return KdbResult::fileError;
    }
  }
  return KdbResult::ok;
}

}  // namespace mirvo::kernel
