/*
 * Expands a compressed record by following the code tree from the root for each output byte,
 * highest bit of the input first. Input comes from a RecordStream that must already hold its first
 * buffer; later ones arrive through its refill callback.
 */
#include "kernel/reference_expander.h"

#include "kernel/format.h"
#include "kernel/kdb_internal.h"

namespace mirvo::testing {

namespace fmt = kernel::format;
using kernel::KdbResult;

KdbResult referenceExpand(const std::uint8_t* tree, std::uint32_t treeBytes,
                          kernel::RecordStream& stream, std::uint16_t plainSize,
                          std::uint8_t* destination) {
  constexpr int kMaxCodeLength = 256;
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
        // Refilling waits until the last byte is saved in current; index then restarts so that the
        // next increment gives 0.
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
      const std::uint32_t child = entryOffset + entry;
      // Each child must lie beyond its parent and fit whole inside the tree, so a walk cannot
      // circle and the next entry read stays in bounds.
      if (child <= node || child + fmt::kTreeNodeSize > treeBytes || steps >= kMaxCodeLength)
        return KdbResult::fileError;  // the tree loops or leads outside itself
      node = child;
    }
  }
  return KdbResult::ok;
}

}  // namespace mirvo::testing
