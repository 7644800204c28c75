/*
 * Builds a Huffman code from byte frequencies, packs bits with it, and expands such bits through
 * the kernel's own decoder. The constructor merges nodes into a tree, serialises the inner nodes
 * into tree_ for the decoder, and then derives from the same nodes the bit paths that encode uses.
 * Expansion starts from the serialised tree alone: a RecordExpander prepares its code table once
 * and can then expand many records, while expandRecord does both for a single one.
 */
#include "authoring/huffman.h"

#include <algorithm>
#include <deque>
#include <queue>

#include "kernel/expander.h"
#include "kernel/format.h"

namespace mirvo::authoring {

namespace fmt = kernel::format;

namespace {

struct Node {
  std::uint64_t weight = 0;
  int symbol = -1;  // a leaf's byte, -1 for an inner node
  // Indices into the node vector rather than pointers, so they stay valid when the vector grows.
  int child[2] = {-1, -1};
};

}  // namespace

PrefixCode::PrefixCode(const std::array<std::uint64_t, 256>& frequencies) {
  std::vector<Node> nodes;
  // (weight, creation order) keeps the build deterministic.
  using Entry = std::pair<std::uint64_t, int>;
  // std::greater puts the lightest entry on top; equal weights come out in order of creation.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  for (int s = 0; s < 256; ++s) {
    if (frequencies[s] == 0) continue;
    nodes.push_back({frequencies[s], s, {-1, -1}});
    queue.push({frequencies[s], static_cast<int>(nodes.size() - 1)});
  }
  if (nodes.empty()) {
    // With no frequencies at all, byte 0 gets weight 1, so that there is still a tree to write.
    nodes.push_back({1, 0, {-1, -1}});
    queue.push({1, 0});
  }
  if (nodes.size() == 1) {
    // One byte value only: a root whose two entries are that leaf.
    nodes.push_back({nodes[0].weight, -1, {0, 0}});
    queue.pop();
    queue.push({nodes[1].weight, 1});
  }
  // Joins the two lightest nodes until one is left. Weights A=1, B=2, C=4 give A+B=3, then 3+4=7,
  // hence the codes A=00, B=01, C=1.
  while (queue.size() > 1) {
    Entry a = queue.top();
    queue.pop();
    Entry b = queue.top();
    queue.pop();
    nodes.push_back({a.first + b.first, -1, {a.second, b.second}});
    queue.push({a.first + b.first, static_cast<int>(nodes.size() - 1)});
  }
  int root = queue.top().second;
  // Lay the inner nodes out breadth first, so every child follows its parent.
  std::vector<int> order;
  // An inner node's position in the serialised tree, or -1 while it has none; leaves never get
  // one, as they are stored inside their parent's entry.
  std::vector<int> slot(nodes.size(), -1);
  std::deque<int> pending{root};
  while (!pending.empty()) {
    int n = pending.front();
    pending.pop_front();
    slot[n] = static_cast<int>(order.size());
    order.push_back(n);
    for (int c : nodes[n].child)
      if (nodes[c].symbol < 0 && slot[c] < 0 && c != n) pending.push_back(c);
  }
  tree_.assign(order.size() * fmt::kTreeNodeSize, 0);
  for (std::size_t p = 0; p < order.size(); ++p) {
    for (int side = 0; side < 2; ++side) {
      const Node& child = nodes[nodes[order[p]].child[side]];
      std::size_t at = p * fmt::kTreeNodeSize + side * fmt::kTreeEntrySize;
      // A leaf entry holds the byte with the leaf bit set. An inner entry holds the distance in
      // bytes from the entry itself to the child's node, which is positive because the child was
      // laid out later.
      std::uint16_t value = child.symbol >= 0
                                ? static_cast<std::uint16_t>(fmt::kTreeLeafBit | child.symbol)
                                : static_cast<std::uint16_t>(
                                      slot[nodes[order[p]].child[side]] * fmt::kTreeNodeSize - at);
      // Low byte first, whatever the byte order of the host.
      tree_[at] = static_cast<std::uint8_t>(value);
      tree_[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
  }
  // Codes: the path from the root, 0 for the first entry.
  struct Walk {
    int node;
    std::vector<bool> path;
  };
  std::vector<Walk> stack{{root, {}}};
  while (!stack.empty()) {
    Walk w = std::move(stack.back());
    stack.pop_back();
    for (int side = 1; side >= 0; --side) {
      int c = nodes[w.node].child[side];
      std::vector<bool> path = w.path;
      path.push_back(side == 1);
      if (nodes[c].symbol >= 0) {
        // Only a lone byte value is reached twice, as both root entries are its leaf. Side 1 is
        // visited first, so its code is the single bit 1.
        if (codes_[nodes[c].symbol].empty()) codes_[nodes[c].symbol] = path;
      } else {
        stack.push_back({c, std::move(path)});
      }
    }
  }
}

// Packs codes from the highest bit down and fills the last byte with zeros: the bits 101 become
// 0xA0. A byte whose frequency was zero has an empty code and adds nothing, so the frequencies
// must cover all bytes encoded. The count has to be kept elsewhere, since padding can look like
// codes.
void PrefixCode::encode(std::string_view bytes, std::string& out) const {
  unsigned current = 0;
  int filled = 0;
  for (char b : bytes) {
    for (bool bit : codes_[static_cast<unsigned char>(b)]) {
      current = (current << 1) | (bit ? 1u : 0u);
      if (++filled == 8) {
        out += static_cast<char>(current);
        current = 0;
        filled = 0;
      }
    }
  }
  if (filled > 0) out += static_cast<char>(current << (8 - filled));
}

RecordExpander::RecordExpander(std::string_view tree)
    : tree_(tree), table_(std::make_unique<kernel::CodeTable>()) {
  kernel::buildCodeTable(*table_, reinterpret_cast<const std::uint8_t*>(tree_.data()),
                         static_cast<std::uint32_t>(tree_.size()));
}

// Destroying table_ needs the complete CodeTable type, which is known here.
RecordExpander::~RecordExpander() = default;

bool RecordExpander::expand(std::string_view bits, std::size_t count, std::string& out) {
  out.clear();
  if (count == 0) return true;
  // The count is narrowed to 16 bits for the decoder below; 0x10000 would turn into 0.
  if (count > 0xFFFF) return false;
  // The stream as the expander reads a record: the length word, then the
  // bits; zeros behind them, so that reading ahead finds bytes, and a code
  // that takes them has run past the record's end.
  constexpr std::size_t kBehind = 16;
  stream_.assign(fmt::kCompressedLengthSize + bits.size() + kBehind, 0);
  std::copy(bits.begin(), bits.end(), stream_.begin() + fmt::kCompressedLengthSize);
  kernel::RecordStream stream;
  stream.buffer = stream_.data();
  stream.size = static_cast<std::uint32_t>(stream_.size());
  stream.context = &stream_;
  // Should the decoder ask for more input, it gets zeros again instead of the record's bits a
  // second time.
  stream.refill = [](void* context) {
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(context);
    std::fill(bytes.begin(), bytes.end(), 0);
  };
  out.resize(count);
  std::uint64_t used = 0;
  const kernel::KdbResult result = kernel::expandStream(
      *table_, reinterpret_cast<const std::uint8_t*>(tree_.data()),
      static_cast<std::uint32_t>(tree_.size()), stream, static_cast<std::uint16_t>(count),
      reinterpret_cast<std::uint8_t*>(out.data()), &used);
  // Padding bits count as part of the record: 3 bytes allow up to 24 used bits, and 25 is refused.
  // On failure the partial output is dropped.
  if (result != kernel::KdbResult::ok || used > std::uint64_t{bits.size()} * 8) {
    out.clear();
    return false;
  }
  return true;
}

// Builds the code table anew on each call; for many records with one tree, keep a RecordExpander.
bool expandRecord(std::string_view tree, std::string_view bits, std::size_t count,
                  std::string& out) {
  RecordExpander expander(tree);
  return expander.expand(bits, count, out);
}

}  // namespace mirvo::authoring
