// The table-driven expander against the bit-by-bit one it replaced, on
// hand-built trees: short and long codes, codes longer than the table,
// faults before, at and after the table's 12 bits, and read buffers that
// refill in the middle of a code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expander.h"
#include "kernel/format.h"
#include "kernel/kdb_internal.h"
#include "kernel/reference_codec.h"

namespace mirvo::kernel {
namespace {

using Tree = std::vector<std::uint8_t>;

void putEntry(Tree& tree, std::uint32_t at, std::uint16_t value) {
  if (tree.size() < at + 2) tree.resize(at + 2, 0);
  put16(tree.data() + at, value);
}
std::uint16_t leaf(std::uint8_t byte) {
  return static_cast<std::uint16_t>(format::kTreeLeafBit | byte);
}

// Every byte value at depth 8: the tree of a flat code.
Tree flatTree() {
  Tree tree;
  std::uint32_t next = 4;
  std::vector<std::uint32_t> level{0};
  for (int depth = 1; depth < 8; ++depth) {
    std::vector<std::uint32_t> below;
    for (std::uint32_t node : level) {
      for (std::uint32_t side = 0; side < 2; ++side) {
        putEntry(tree, node + 2 * side, static_cast<std::uint16_t>(next - (node + 2 * side)));
        below.push_back(next);
        next += 4;
      }
    }
    level = below;
  }
  std::uint32_t byte = 0;
  for (std::uint32_t node : level) {
    putEntry(tree, node, leaf(static_cast<std::uint8_t>(byte++)));
    putEntry(tree, node + 2, leaf(static_cast<std::uint8_t>(byte++)));
  }
  return tree;
}

// A comb: bit 1 goes one node deeper, bit 0 ends the code, so the code of
// depth d is d - 1 ones and a zero. `depth` nodes; the last node's second
// entry is `last` (0 or 2 there lead past the tree's end).
Tree combTree(int depth, std::uint16_t last) {
  Tree tree;
  for (int d = 0; d < depth; ++d) {
    const auto node = static_cast<std::uint32_t>(4 * d);
    putEntry(tree, node, leaf(static_cast<std::uint8_t>('a' + d % 26)));
    putEntry(tree, node + 2, d + 1 < depth ? std::uint16_t{2} : last);
  }
  return tree;
}

// The bits as bytes, most significant first, padded with `pad`.
std::string packBits(const std::string& bits, std::uint8_t pad) {
  std::string bytes((bits.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
  if (bits.size() % 8 != 0)
    bytes.back() = static_cast<char>(bytes.back() | (pad & (0xFF >> (bits.size() % 8))));
  return bytes;
}

// The record (its two length bytes, then `stream`) read `bufferSize` bytes
// at a time; past its end the buffer keeps what it held.
struct Record {
  std::string file;
  std::vector<std::uint8_t> buffer;
  std::size_t position = 0;
  void fill() {
    const std::size_t got = std::min(buffer.size(), file.size() - position);
    if (got == 0) return;
    std::memcpy(buffer.data(), file.data() + position, got);
    std::memset(buffer.data() + got, 0, buffer.size() - got);
    position += got;
  }
};

struct Outcome {
  KdbResult result;
  std::string bytes;
};

Outcome expand(bool table, const Tree& tree, const std::string& stream, std::uint16_t plainSize,
               std::size_t bufferSize) {
  Record record{std::string(2, '\0') + stream, std::vector<std::uint8_t>(bufferSize)};
  record.fill();
  RecordStream in{record.buffer.data(), static_cast<std::uint32_t>(bufferSize),
                  [](void* context) { static_cast<Record*>(context)->fill(); }, &record};
  std::string out(plainSize, '\0');
  auto* destination = reinterpret_cast<std::uint8_t*>(out.data());
  const auto treeBytes = static_cast<std::uint32_t>(tree.size());
  KdbResult result = KdbResult::ok;
  if (table) {
    CodeTable codes;
    buildCodeTable(codes, tree.data(), treeBytes);
    result = expandStream(codes, tree.data(), treeBytes, in, plainSize, destination);
  } else {
    result = testing::referenceExpand(tree.data(), treeBytes, in, plainSize, destination);
  }
  return {result, result == KdbResult::ok ? out : std::string()};
}

struct Case {
  const char* what;
  Tree tree;
  std::string bits;  // the stream, as '0' and '1'
  std::uint16_t plainSize;
  KdbResult expected;
  std::string decoded;  // when expected is ok and the case says what comes out
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<Case> cases() {
  const Tree flat = flatTree();
  std::string hello;
  for (char c : std::string("hello")) {
    for (int b = 7; b >= 0; --b) hello += (c >> b & 1) != 0 ? '1' : '0';
  }
  return {
      {"a flat code of eight bits", flat, hello, 5, KdbResult::ok, "hello"},
      {"spare bits after the last byte are ignored", flat, hello + "1011", 5, KdbResult::ok,
       "hello"},
      {"codes of 1 to 14 bits, across the table's edge", combTree(20, leaf('!')),
       "0"
       "10"
       "110"
       "1110" +
           std::string(11, '1') + "0" + std::string(13, '1') + "0",
       6, KdbResult::ok, "abcdln"},
      {"a code 200 bits long", combTree(210, leaf('!')), std::string(199, '1') + "0", 1,
       KdbResult::ok, std::string(1, 'a' + 199 % 26)},
      {"the deepest code a 256-value tree can have", combTree(300, leaf('!')),
       std::string(256, '1') + "0", 1, KdbResult::ok, std::string(1, 'a' + 256 % 26)},
      {"one step deeper is a tree that leads nowhere", combTree(300, leaf('!')),
       std::string(257, '1') + "0", 1, KdbResult::fileError, ""},
      {"an entry that leads past the tree, at depth 3", combTree(3, 0), "111", 1,
       KdbResult::fileError, ""},
      {"an entry that leads past the tree, at the table's 12th bit", combTree(12, 0),
       std::string(12, '1'), 1, KdbResult::fileError, ""},
      {"an entry that leads past the tree, past the table", combTree(20, 0), std::string(20, '1'),
       1, KdbResult::fileError, ""},
      {"a node beyond the tree's end, at depth 13", combTree(13, 2), std::string(13, '1'), 1,
       KdbResult::fileError, ""},
      {"the broken path only matters when the bits take it", combTree(13, 2),
       "0"
       "10" +
           std::string(12, '1') + "0",
       3, KdbResult::ok, "abm"},
      {"an entry that leads to its own node", Tree{0, 0, 0x41, 0x80},
       "1"
       "0",
       2, KdbResult::fileError, ""},
      {"a tree too small for a node", Tree{0x41, 0x80}, "0", 1, KdbResult::fileError, ""},
      {"many bytes", flat, repeat(hello, 60), 300, KdbResult::ok, repeat("hello", 60)},
  };
}

TEST(ExpanderTest, TheTableExpanderGivesWhatTheTreeGivesBitByBit) {
  for (const Case& c : cases()) {
    const std::string stream = packBits(c.bits, 0x5A);
    // A buffer that holds the whole record, and ones that refill mid-code.
    for (std::size_t bufferSize :
         {stream.size() + 34, std::size_t{4}, std::size_t{5}, std::size_t{9}, std::size_t{96}}) {
      const Outcome reference = expand(false, c.tree, stream, c.plainSize, bufferSize);
      const Outcome tabled = expand(true, c.tree, stream, c.plainSize, bufferSize);
      EXPECT_EQ(reference.result, c.expected) << c.what << ", buffer " << bufferSize;
      EXPECT_EQ(tabled.result, reference.result) << c.what << ", buffer " << bufferSize;
      EXPECT_EQ(tabled.bytes, reference.bytes) << c.what << ", buffer " << bufferSize;
      if (!c.decoded.empty()) EXPECT_EQ(tabled.bytes, c.decoded) << c.what;
    }
  }
}

// Past the record's end the stream goes on with what the buffer holds (the
// last refill, or the zeros after a short one): both expanders read the same.
TEST(ExpanderTest, BitsPastTheRecordComeFromWhatTheBufferHolds) {
  const Tree flat = flatTree();
  const std::string stream = "abcdefg";
  for (std::size_t bufferSize : {std::size_t{4}, std::size_t{6}, std::size_t{7}, std::size_t{13}}) {
    const Outcome reference = expand(false, flat, stream, 40, bufferSize);
    const Outcome tabled = expand(true, flat, stream, 40, bufferSize);
    ASSERT_EQ(reference.result, KdbResult::ok);
    EXPECT_EQ(tabled.bytes, reference.bytes) << "buffer " << bufferSize;
    EXPECT_EQ(tabled.bytes.substr(0, 7), stream);
  }
}

}  // namespace
}  // namespace mirvo::kernel
