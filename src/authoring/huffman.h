// The optimal prefix code (Huffman) for compressed page records, and its tree
// in the stored "FC" layout: pairs of 16-bit entries, the root first, a leaf
// marked by bit 15, an inner entry holding the byte distance from itself to
// its child, which always lies after it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::authoring {

class PrefixCode {
 public:
  // Builds the code for the byte frequencies; ties are broken by byte value,
  // so the same frequencies always give the same code.
  explicit PrefixCode(const std::array<std::uint64_t, 256>& frequencies);

  // The tree data (the entries, without the count word) and its node count.
  [[nodiscard]] const std::vector<std::uint8_t>& tree() const { return tree_; }
  [[nodiscard]] std::uint16_t nodeCount() const {
    return static_cast<std::uint16_t>(tree_.size() / 4);
  }

  // Appends the bit stream of `bytes`, most significant bit first, padded with
  // zero bits to a whole byte. Every byte must have had a frequency.
  void encode(std::string_view bytes, std::string& out) const;

 private:
  std::vector<std::uint8_t> tree_;
  std::array<std::vector<bool>, 256> codes_;
};

// Expands `count` bytes from the bit stream with a stored tree. False when the
// tree leads outside itself or the stream ends early.
[[nodiscard]] bool expandRecord(std::string_view tree, std::string_view bits, std::size_t count,
                                std::string& out);

}  // namespace mirvo::authoring
