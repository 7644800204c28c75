// The optimal prefix code (Huffman) for compressed page records, and its tree
// in the stored "FC" layout: pairs of 16-bit entries, the root first, a leaf
// marked by bit 15, an inner entry holding the byte distance from itself to
// its child, which always lies after it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::kernel {
struct CodeTable;
}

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

// Expands records with one stored tree, through the viewer's own expander
// (a table of 12-bit steps built once for the tree), so the tools read every
// record exactly as the viewer does.
class RecordExpander {
 public:
  explicit RecordExpander(std::string_view tree);
  ~RecordExpander();
  RecordExpander(const RecordExpander&) = delete;
  RecordExpander& operator=(const RecordExpander&) = delete;

  // Expands `count` bytes from the bit stream. False when the tree leads
  // outside itself or the stream ends early.
  [[nodiscard]] bool expand(std::string_view bits, std::size_t count, std::string& out);

 private:
  std::string tree_;
  std::unique_ptr<kernel::CodeTable> table_;
  std::vector<std::uint8_t> stream_;  // the bits, behind the record's length word
};

// One record with its own expander.
[[nodiscard]] bool expandRecord(std::string_view tree, std::string_view bits, std::size_t count,
                                std::string& out);

}  // namespace mirvo::authoring
