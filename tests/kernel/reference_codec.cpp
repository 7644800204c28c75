/*
 * Expands compressed records and decodes token-coded lines by the plainest route. The expander
 * walks the code tree bit by bit and draws its input from a RecordStream, whose refill callback is
 * called in the middle of a walk when the buffer runs out. The line decoder takes one code at a
 * time, learns from operandBytes how much follows it, and copies dictionary words out of a
 * WordSource. A bad tree ends in fileError, while a damaged line is merely cut short or loses a
 * word.
 */
#include "kernel/reference_codec.h"

#include "kernel/format.h"
#include "kernel/kdb_internal.h"

namespace mirvo::testing {

namespace fmt = kernel::format;
using kernel::KdbResult;

namespace {

std::uint32_t operandBytes(std::uint8_t code) {
  switch (code) {
    case fmt::kTokenRun:
      return 2;
    case fmt::kTokenWord:
    case fmt::kTokenWordSpace:
    case fmt::kTokenCapitalWord:
    case fmt::kTokenCapitalWordSpace:
    case fmt::kTokenEscape:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

KdbResult referenceExpand(const std::uint8_t* tree, std::uint32_t treeBytes,
                          kernel::RecordStream& stream, std::uint16_t plainSize,
                          std::uint8_t* destination) {
  constexpr int kMaxCodeLength = 256;
  // The root must fit whole, since the first step reads it before any child check has run.
  if (tree == nullptr || treeBytes < fmt::kTreeNodeSize) return KdbResult::fileError;
  std::uint32_t index = fmt::kCompressedLengthSize;
  std::uint8_t current = stream.buffer[index];
  int bitsLeft = 8;
  for (std::uint32_t out = 0; out < plainSize; ++out) {
    std::uint32_t node = 0;
    for (int steps = 0;; ++steps) {
      const std::uint32_t bit = current >> 7;
      current = static_cast<std::uint8_t>(current << 1);
      if (--bitsLeft == 0) {
        current = stream.buffer[++index];
        bitsLeft = 8;
        // The buffer's last byte is already held in current, so the refill may overwrite it. Index
        // wraps from -1 to 0 at the next increment.
        if (index == stream.size - 1u) {
          stream.refill(stream.context);
          index = static_cast<std::uint32_t>(-1);
        }
      }
      const std::uint32_t entryOffset = node + fmt::kTreeEntrySize * bit;
      const std::uint16_t entry = kernel::get16(tree + entryOffset);
      if ((entry & fmt::kTreeLeafBit) != 0) {
        destination[out] = static_cast<std::uint8_t>(entry & 0xFF);
        break;
      }
      // A link counts from its own entry, not from the start of the node.
      const std::uint32_t child = entryOffset + entry;
      if (child <= node || child + fmt::kTreeNodeSize > treeBytes || steps >= kMaxCodeLength)
        return KdbResult::fileError;  // the tree loops or leads outside itself
      node = child;
    }
  }
  return KdbResult::ok;
}

std::uint16_t referenceDecodeLine(const std::uint8_t* source, std::uint32_t sourceBytes, char* out,
                                  std::uint16_t limit, const kernel::WordSource& words) {
  if (limit == 0) return 0;
  const std::uint16_t maximum = static_cast<std::uint16_t>(limit - 1);
  std::uint16_t n = 0;
  auto put = [&](std::uint8_t c) {
    if (n < maximum) out[n++] = static_cast<char>(c);
  };
  auto putWord = [&](std::uint8_t k, bool capital, bool space) {
    // Words are numbered from 1. A number outside the dictionary writes nothing, not even the
    // trailing space.
    if (k == 0 || k > words.count || words.data == nullptr) return;
    std::uint32_t p = kernel::get16(words.positions + 2u * k);
    bool firstByte = true;
    for (; p < words.bytes && words.data[p] != 0 && n < maximum; ++p) {
      std::uint8_t c = words.data[p];
      if (capital && firstByte) c = static_cast<std::uint8_t>(c - fmt::kCapitalShift);
      firstByte = false;
      put(c);
    }
    if (space) put(' ');
  };
  std::uint32_t p = 0;
  while (p < sourceBytes && n < maximum) {
    const std::uint8_t code = source[p++];
    if (code == fmt::kTokenEnd) break;
    // With 5 source bytes and a run code at offset 3, p is 4 and 4 + 2 > 5, so decoding stops
    // before reading past the end.
    if (p + operandBytes(code) > sourceBytes) break;  // a token cut off by the text's end
    switch (code) {
      case fmt::kTokenRun: {
        const std::uint8_t count = source[p];
        const std::uint8_t byte = source[p + 1];
        p += 2;
        for (int i = 0; i < count && n < maximum; ++i) put(byte);
        break;
      }
      case fmt::kTokenWord:
      case fmt::kTokenWordSpace:
      case fmt::kTokenCapitalWord:
      case fmt::kTokenCapitalWordSpace:
        // Relies on both capital tokens having values from kTokenCapitalWord up and the two plain
        // word tokens lying below it.
        putWord(source[p++], code >= fmt::kTokenCapitalWord,
                code == fmt::kTokenWordSpace || code == fmt::kTokenCapitalWordSpace);
        break;
      case fmt::kTokenEscape:
        put(source[p++]);
        break;
      default:
        put(code);
        break;
    }
  }
  // n is at most limit - 1, so the NUL always has room.
  out[n] = '\0';
  return n;
}

}  // namespace mirvo::testing
