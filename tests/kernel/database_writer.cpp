/*
 * Builds a whole database file in memory as a string, from a description that a test fills in.
 * writeDatabase turns each page into a plain record and, for a compressed file, builds one Huffman
 * code and packs the records with it. Only then are the record sizes known, so the size terms and
 * page offsets come after that, and the pieces are joined last. Numbers wider than a byte are
 * stored low byte first.
 */
#include "kernel/database_writer.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <queue>

#include "kernel/format.h"

namespace mirvo::testing {

namespace fmt = kernel::format;

// The shifts fix the byte order whatever the host's own is: 0x1234 becomes the bytes 34 12.
std::string word(std::uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
std::string longWord(std::uint32_t value) {
  return word(static_cast<std::uint16_t>(value)) + word(static_cast<std::uint16_t>(value >> 16));
}
// The length word counts data alone, without the tag and itself: a tag PN with the two bytes 41 00
// gives 50 4E 02 00 41 00.
std::string chunk(const char tag[3], const std::string& data) {
  return std::string(tag, 2) + word(static_cast<std::uint16_t>(data.size())) + data;
}

namespace {

// A span takes four bytes, or six with its target; a target of -1 is stored as FF FF.
std::string spans(const std::vector<FixtureSpan>& list, bool withTarget) {
  std::string out = word(static_cast<std::uint16_t>(list.size()));
  for (const FixtureSpan& s : list) {
    out += static_cast<char>(s.column);
    out += static_cast<char>(s.length);
    out += word(fmt::spanLineKind(s.line, s.kind));
    if (withTarget) out += word(static_cast<std::uint16_t>(s.target));
  }
  return out;
}

// A second zero byte closes the list: the one setting a=1 gives 01 00, its three characters, 00
// and 00. An empty list is three zero bytes.
std::string settingList(const std::vector<std::string>& settings) {
  std::string out = word(static_cast<std::uint16_t>(settings.size()));
  // Adding the character '\0' appends a real zero byte; a string literal holding only that would
  // append nothing.
  for (const std::string& s : settings) out += s + '\0';
  return out + '\0';
}

}  // namespace

std::string plainRecord(const FixturePage& page) {
  std::string r = "PA";
  if (page.withInfo) {
    // The override changes only this count; the text below still holds the real lines.
    const std::uint16_t lines =
        page.lineCount.value_or(static_cast<std::uint16_t>(page.lines.size()));
    r += chunk("PI", word(page.infoWord) + word(0) + word(lines) + longWord(page.flags));
  }
  if (page.withText) {
    std::string text;
    for (const std::string& line : page.lines) text += line + '\0';
    r += chunk("PT", text);
  }
  r += chunk("PN", page.name + '\0');
  if (!page.links.empty()) r += chunk("PL", spans(page.links, true));
  if (!page.highlights.empty()) r += chunk("PH", spans(page.highlights, false));
  if (!page.settings.empty()) r += chunk("PS", settingList(page.settings));
  for (const FixturePicture& p : page.pictures) {
    // Sixteen bytes stand before the rows when placement has its two characters: those two and
    // seven words.
    r += chunk("PG", p.placement.substr(0, 2) + word(p.row) + word(p.column) + word(p.width) +
                         word(p.height) + word(p.planes) + word(p.rowBytes) + word(0) + p.rows);
  }
  return r + page.extra + "PZ";
}

// The two lightest nodes are joined until one root is left. For aaaabbc, c (1) and b (2) join to
// 3, which then joins a (4), so the codes are c 00, b 01 and a 1.
HuffmanCode huffmanCode(const std::string& sample) {
  struct Node {
    std::uint64_t weight;
    int byte;  // -1 for an inner node
    std::shared_ptr<Node> zero, one;
  };
  std::array<std::uint64_t, 256> frequencies{};
  // The unsigned type matters: bytes from 0x80 up could otherwise index below the array.
  for (unsigned char c : sample) ++frequencies[c];
  std::map<int, std::uint64_t> counts;
  for (int byte = 0; byte < 256; ++byte)
    if (frequencies[byte] != 0) counts[byte] = frequencies[byte];
  // A tree node needs two children, so a sample of one repeated byte gets a partner: flipping the
  // lowest bit gives a value sure to differ, 0x60 for 0x61.
  if (counts.size() < 2) counts[counts.empty() ? 0 : (counts.begin()->first ^ 1)] += 1;
  // priority_queue keeps its greatest element on top, so the comparison is turned round to bring
  // out the lightest.
  auto later = [](const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) {
    return a->weight > b->weight;
  };
  std::priority_queue<std::shared_ptr<Node>, std::vector<std::shared_ptr<Node>>, decltype(later)>
      queue(later);
  for (auto [byte, weight] : counts) queue.push(std::make_shared<Node>(Node{weight, byte, {}, {}}));
  while (queue.size() > 1) {
    auto a = queue.top();
    queue.pop();
    auto b = queue.top();
    queue.pop();
    queue.push(std::make_shared<Node>(Node{a->weight + b->weight, -1, a, b}));
  }
  HuffmanCode code;
  // Lay the nodes out in visiting order, so every child follows its parent.
  std::vector<const Node*> order;
  // The raw pointers stay valid because the queue still holds the root, which owns all nodes below
  // it.
  std::map<const Node*, std::size_t> position;
  std::vector<const Node*> pending{queue.top().get()};
  while (!pending.empty()) {
    const Node* n = pending.front();
    pending.erase(pending.begin());
    position[n] = order.size() * fmt::kTreeNodeSize;
    order.push_back(n);
    // Leaves get no node of their own in the output; their byte goes into the parent's entry.
    for (const Node* child : {n->zero.get(), n->one.get()})
      if (child->byte < 0) pending.push_back(child);
  }
  code.tree.assign(order.size() * fmt::kTreeNodeSize, '\0');
  for (const Node* n : order) {
    const std::size_t at = position[n];
    int side = 0;
    for (const Node* child : {n->zero.get(), n->one.get()}) {
      const std::size_t entry = at + fmt::kTreeEntrySize * side++;
      // An inner child is stored as the distance from this entry, not from the node or the tree's
      // start. All positions are set before this loop, and a child lies after its parent, so the
      // distance is above zero.
      const std::uint16_t value = child->byte >= 0
                                      ? static_cast<std::uint16_t>(fmt::kTreeLeafBit | child->byte)
                                      : static_cast<std::uint16_t>(position[child] - entry);
      code.tree[entry] = static_cast<char>(value & 0xFF);
      code.tree[entry + 1] = static_cast<char>(value >> 8);
    }
  }
  std::vector<std::pair<const Node*, std::string>> walk{{queue.top().get(), ""}};
  while (!walk.empty()) {
    // This copies the pair, so both parts outlive the pop_back below.
    auto [n, prefix] = walk.back();
    walk.pop_back();
    if (n->byte >= 0) {
      code.codes[n->byte] = prefix;
      continue;
    }
    walk.push_back({n->zero.get(), prefix + "0"});
    walk.push_back({n->one.get(), prefix + "1"});
  }
  return code;
}

// With the codes a 1, b 01 and c 00, the text abc gives the bits 10100, stored as 03 00 A0. A byte
// without a code adds no bits but still counts in the length word, so the code's sample must cover
// the whole record.
std::string compressRecord(const std::string& plain, const HuffmanCode& code) {
  std::string out = word(static_cast<std::uint16_t>(plain.size()));
  std::uint8_t current = 0;
  int bits = 0;
  for (unsigned char c : plain) {
    for (char bit : code.codes[c]) {
      current = static_cast<std::uint8_t>((current << 1) | (bit == '1'));
      if (++bits == 8) {
        out += static_cast<char>(current);
        current = 0;
        bits = 0;
      }
    }
  }
  // The last bits move up to the high end of their byte, with zeros below them.
  if (bits > 0) out += static_cast<char>(current << (8 - bits));
  return out;
}

std::string writeDatabase(const FixtureDatabase& db) {
  std::vector<std::string> records;
  for (const FixturePage& page : db.pages) records.push_back(plainRecord(page));
  std::string tree;
  std::size_t largestPage = 0;
  if (db.compressed) {
    std::string sample;
    for (const std::string& r : records) sample += r;
    // One code serves every record, so all plain records must exist before it is built.
    const HuffmanCode code = huffmanCode(db.codeSample.value_or(sample));
    tree = code.tree;
    for (std::string& r : records) {
      std::string compressed = compressRecord(r, code);
      // r still holds the plain record here, so this must come before the move below.
      largestPage = std::max(largestPage, r.size() + compressed.size() + 32);
      r = std::move(compressed);
    }
  } else {
    for (const std::string& r : records) largestPage = std::max(largestPage, r.size());
  }
  // Room for the page's name copy and its line index, besides the record.
  std::size_t mostLines = 0;
  for (const FixturePage& page : db.pages) mostLines = std::max(mostLines, page.lines.size());
  largestPage += fmt::kLineBufferSize + 2 * mostLines + 16;

  std::string words;
  for (const std::string& w : db.words) words += w + '\0';
  std::string redirects;
  for (auto [key, target] : db.redirects)
    redirects += word(static_cast<std::uint16_t>(key)) + word(static_cast<std::uint16_t>(target));

  std::string tables;
  tables += chunk("FN", db.title + '\0');
  tables += chunk("FR", word(static_cast<std::uint16_t>(db.redirects.size())) + redirects);
  tables += chunk("FS", settingList(db.settings));
  if (!db.words.empty())
    tables += chunk("FW", word(static_cast<std::uint16_t>(db.words.size())) + words);
  if (db.compressed)
    tables += chunk("FC", word(static_cast<std::uint16_t>(tree.size() / 4)) + tree);
  // Adds four bytes for each page and one spare entry, then 16 more: three pages add 32.
  const std::size_t headerTables = tables.size() + 4 * (db.pages.size() + 1) + 16;

  const auto pages = static_cast<std::uint16_t>(db.pages.size());
  const std::uint16_t termA = db.sizeTermA.value_or(static_cast<std::uint16_t>(headerTables));
  const std::uint16_t termB = db.sizeTermB.value_or(static_cast<std::uint16_t>(largestPage));
  // An overridden page count reaches only this chunk; the offset table keeps the real one.
  std::string info = word(db.pageCount.value_or(pages)) + word(termA) + word(termB) + word(0) +
                     word(0) + word(db.compressed ? fmt::kFileFlagCompressed : 0);
  std::string header = std::string(fmt::kMagic, 4) + word(0) + chunk("FV", "00") +
                       chunk("FI", info) + tables + db.extraHeader;
  // Tag, length word and count word, then four bytes a page: 18 bytes for three pages.
  const std::size_t fdSize = 2 + 2 + 2 + 4 * records.size();
  // Offsets count from the file's start, so the first record lies past the header, the offset
  // table and the two bytes of FZ. The header already includes extraHeader, so raw chunks added
  // there move the offsets too.
  std::uint32_t offset = static_cast<std::uint32_t>(header.size() + fdSize + 2);
  std::string offsets = word(pages);
  for (const std::string& r : records) {
    offsets += longWord(offset);
    offset += static_cast<std::uint32_t>(r.size());
  }
  std::string file = header + chunk("FD", offsets) + "FZ";
  for (const std::string& r : records) file += r;
  return file;
}

}  // namespace mirvo::testing
