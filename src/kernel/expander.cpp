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

// An entry: up to three bytes whose codes all fit in the table's bits, with
// how many and the bits they take; or, when no whole code fits, the node
// where a longer code goes on, or that the path leaves the tree.
constexpr std::uint32_t kBrokenBit = 1u << 30;
constexpr std::uint32_t bytes(std::uint32_t values, std::uint32_t count, std::uint32_t length) {
  return count << 28 | length << 24 | values;
}
constexpr std::uint32_t countOf(std::uint32_t e) {
  return e >> 28 & 3;
}
constexpr int lengthOf(std::uint32_t e) {
  return static_cast<int>(e >> 24 & 0xF);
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
      e = bytes(value & 0xFF, 1, static_cast<std::uint32_t>(length));
    } else if (!childFits(node, child, treeBytes)) {
      e = kBrokenBit;
    } else if (length == kCodeTableBits) {
      e = child;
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
  std::uint64_t taken = 0;  // bytes taken from the stream

  std::uint8_t nextByte() {
    ++taken;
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
    if (count > 56) return;
    if (index + 8 < stream.size) {
      // Whole bytes that fit, none of them the buffer's last.
      std::uint64_t word = 0;
      std::memcpy(&word, stream.buffer + index, sizeof word);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      const int whole = (64 - count) >> 3;
      const int spare = 64 - count - 8 * whole;
      bits |= (word >> count) & (~std::uint64_t{0} << spare);
      count += 8 * whole;
      index += static_cast<std::uint32_t>(whole);
      taken += static_cast<std::uint64_t>(whole);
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

// Follows a code from `node`, reached after `steps` bits, bit by bit.
bool walkCode(Bits& in, const std::uint8_t* tree, std::uint32_t treeBytes, std::uint32_t node,
              int steps, std::uint8_t* out) {
  for (;; ++steps) {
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

// The next 12 bits hold no whole code (their entry took no bits): the path
// leaves the tree, or the code goes on from the entry's node.
bool longCode(Bits& in, const std::uint8_t* tree, std::uint32_t treeBytes, const CodeTable& table,
              std::uint8_t* destination, std::uint32_t* out) {
  if (in.count < kCodeTableBits) in.fill();
  const std::uint32_t e = table.entries[in.bits >> (64 - kCodeTableBits)];
  if ((e & kBrokenBit) != 0) return false;
  in.skip(kCodeTableBits);
  return walkCode(in, tree, treeBytes, e & 0xFFFF, kCodeTableBits, destination + (*out)++);
}

}  // namespace

void buildCodeTable(CodeTable& table, const std::uint8_t* tree, std::uint32_t treeBytes) {
  table.ready = true;
  if (tree == nullptr || treeBytes < fmt::kTreeNodeSize) return;  // never used: no tree
  fill(table, tree, treeBytes, 0, 0, 0);
  // Where the bits after a byte's code hold whole codes, take them too.
  const std::vector<std::uint32_t> single(std::begin(table.entries), std::end(table.entries));
  constexpr std::uint32_t kMask = (1u << kCodeTableBits) - 1;
  for (std::uint32_t bits = 0; bits <= kMask; ++bits) {
    std::uint32_t e = single[bits];
    while (countOf(e) != 0 && countOf(e) < 3) {
      const std::uint32_t next = single[(bits << lengthOf(e)) & kMask];
      const int length = lengthOf(e) + lengthOf(next);
      if (countOf(next) == 0 || length > kCodeTableBits) break;
      e = bytes((e & 0xFFFFFF) | (next & 0xFF) << (8 * countOf(e)), countOf(e) + 1,
                static_cast<std::uint32_t>(length));
    }
    table.entries[bits] = e;
  }
}

KdbResult expandStream(const CodeTable& table, const std::uint8_t* tree, std::uint32_t treeBytes,
                       RecordStream& stream, std::uint16_t plainSize, std::uint8_t* destination,
                       std::uint64_t* bitsUsed) {
  if (tree == nullptr || treeBytes < fmt::kTreeNodeSize) return KdbResult::fileError;
  Bits in{stream};
  std::uint32_t out = 0;
  // After a fill at least 57 bits are ahead: four steps of at most 12 bits
  // each need no check. Each step writes four bytes and keeps as many as it
  // decoded (up to three); a code longer than the table ends the round.
  while (out + 16 <= plainSize) {
    in.fill();
    bool longer = false;
    for (int step = 0; step < 4 && !longer; ++step) {
      const std::uint32_t e = table.entries[in.bits >> (64 - kCodeTableBits)];
      std::memcpy(destination + out, &e, 4);
      in.skip(lengthOf(e));
      out += countOf(e);
      longer = countOf(e) == 0;
    }
    if (longer && !longCode(in, tree, treeBytes, table, destination, &out))
      return KdbResult::fileError;
  }
  while (out + 4 <= plainSize) {
    if (in.count < kCodeTableBits) in.fill();
    const std::uint32_t e = table.entries[in.bits >> (64 - kCodeTableBits)];
    std::memcpy(destination + out, &e, 4);
    in.skip(lengthOf(e));
    out += countOf(e);
    if (countOf(e) == 0 && !longCode(in, tree, treeBytes, table, destination, &out))
      return KdbResult::fileError;
  }
  // The last bytes one code at a time, from the root.
  for (; out < plainSize; ++out) {
    if (!walkCode(in, tree, treeBytes, 0, 0, destination + out)) return KdbResult::fileError;
  }
  if (bitsUsed != nullptr) *bitsUsed = in.taken * 8 - static_cast<std::uint64_t>(in.count);
  return KdbResult::ok;
}

}  // namespace mirvo::kernel
