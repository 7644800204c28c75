/*
 * Decodes a database held in memory into a Database and a description of its layout. The header
 * chunks are walked first, and the tables they carry are kept as views into the file's bytes,
 * which must stay in place until readDatabase returns. Page records come last, because decoding
 * them needs the word table and, in a compressed file, the code tree, and chunks may come in any
 * order. Each record is found through the page table, expanded if necessary and parsed as a second
 * run of tagged, length-prefixed pieces. The first hard error stops the read with a message,
 * leaving the outputs partly filled.
 */
#include "authoring/database_reader.h"

#include <cstring>

#include "authoring/huffman.h"
#include "authoring/text_coding.h"
#include "kernel/format.h"

namespace mirvo::authoring {

namespace fmt = kernel::format;

namespace {

// Reads forward through a view with bounds checks. A read that would pass the end returns false
// and leaves the position and the output untouched. The view is not owned, so the bytes must
// outlive the cursor.
class Cursor {
 public:
  explicit Cursor(std::string_view data) : data_(data) {}
  [[nodiscard]] bool word(std::uint16_t& out) {
    // Words are little-endian: the bytes 34 12 give 0x1234. Going through unsigned char keeps
    // bytes from 0x80 up from being sign-extended into the high half.
    if (at_ + 2 > data_.size()) return false;
    out = static_cast<std::uint16_t>(static_cast<unsigned char>(data_[at_]) |
                                     (static_cast<unsigned char>(data_[at_ + 1]) << 8));
    at_ += 2;
    return true;
  }
  [[nodiscard]] bool bytes(std::size_t n, std::string_view& out) {
    // at_ never passes data_.size(), so the subtraction cannot wrap; comparing this way also
    // avoids an overflow in at_ + n for a large n.
    if (n > data_.size() - at_) return false;
    out = data_.substr(at_, n);
    at_ += n;
    return true;
  }
  [[nodiscard]] std::size_t at() const { return at_; }
  [[nodiscard]] bool atEnd() const { return at_ >= data_.size(); }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
};

// Does no bounds check: the caller must have made sure that at + 1 lies inside d. longAt needs at
// + 3 in the same way.
std::uint16_t wordAt(std::string_view d, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) |
                                    (static_cast<unsigned char>(d[at + 1]) << 8));
}

std::uint32_t longAt(std::string_view d, std::size_t at) {
  return wordAt(d, at) | (static_cast<std::uint32_t>(wordAt(d, at + 2)) << 16);
}

// Splits a list of NUL-terminated entries that an empty entry closes. The count matters only as
// zero or not zero; the terminators decide how many settings come out. With a count of 2, the
// bytes a=1 NUL b NUL NUL give "a" with the value "1" and "b" with hasEquals false.
std::vector<Setting> parseSettings(std::string_view list, std::uint16_t count) {
  std::vector<Setting> out;
  if (count == 0) return out;
  std::size_t i = 0;
  while (i < list.size() && list[i] != '\0') {
    std::size_t end = list.find('\0', i);
    // An entry without its terminator runs to the end of the list; i then lands one past the size
    // and the loop stops.
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = list.substr(i, end - i);
    std::size_t eq = entry.find('=');
    Setting s;
    // Without '=' eq is npos, and substr(0, npos) takes the whole entry as the name. Only the
    // first '=' splits, so a value may hold more of them.
    s.name = std::string(entry.substr(0, eq));
    if (eq != std::string_view::npos) s.value = std::string(entry.substr(eq + 1));
    s.hasEquals = eq != std::string_view::npos;
    out.push_back(std::move(s));
    i = end + 1;
  }
  return out;
}

// Parses one plain (already expanded) page record. On failure `problem` is worded to follow "the
// record of page N", which the caller puts in front. Strings and picture rows are copied into
// `page`, so the record's buffer may be reused afterwards.
bool parsePage(std::string_view record, LineDecoder& decoder, Page& page, std::string& problem) {
  Cursor c(record);
  std::uint16_t tag = 0;
  if (!c.word(tag) || tag != fmt::kRecordStart) {
    problem = "does not start with \"PA\"";
    return false;
  }
  // The text is only remembered here and is split after the loop, because the line count comes
  // from another sub-chunk that may follow it.
  std::string_view text;
  std::uint16_t lineCount = 0;
  bool haveInfo = false;
  while (true) {
    if (!c.word(tag)) {
      problem = "ends before \"PZ\"";
      return false;
    }
    if (fmt::tagFirst(tag) != fmt::kPageTagLetter) {
      problem = "holds a sub-chunk tag that does not start with P";
      return false;
    }
    if (tag == fmt::kRecordEnd) break;
    std::uint16_t length = 0;
    std::string_view data;
    if (!c.word(length) || !c.bytes(length, data)) {
      problem = "has a sub-chunk that runs past the record's end";
      return false;
    }
    // Reads the leading count and checks that n entries of entrySize fit behind it: three 4-byte
    // entries need 2 + 12 = 14 bytes. An entrySize of 0 asks for the count word alone, for lists
    // whose entries vary in length.
    auto counted = [&](std::size_t entrySize, std::uint16_t& n) {
      if (data.size() < 2) return false;
      n = wordAt(data, 0);
      return entrySize == 0 || 2 + static_cast<std::size_t>(n) * entrySize <= data.size();
    };
    std::uint16_t n = 0;
    switch (tag) {
      case fmt::kPageInfo:
        if (data.size() < fmt::kPageInfoMinLength) {
          problem = "has a \"PI\" shorter than 10 bytes";
          return false;
        }
        page.infoWord = wordAt(data, fmt::kPageInfoWordOffset);
        lineCount = wordAt(data, fmt::kPageInfoLineCountOffset);
        page.flags = longAt(data, fmt::kPageInfoFlagsOffset);
        haveInfo = true;
        break;
      case fmt::kPageText:
        text = data;
        break;
      case fmt::kPageName:
        page.hasName = true;
        page.name = decoder.decode(data);
        // find gives npos when there is no NUL, and min then keeps the whole name.
        page.name.resize(std::min(page.name.size(), page.name.find('\0')));
        break;
      case fmt::kPageLinks:
      case fmt::kPageHighlights: {
        bool links = tag == fmt::kPageLinks;
        std::size_t size = links ? fmt::kLinkEntrySize : fmt::kHighlightEntrySize;
        if (!counted(size, n)) {
          problem = "has a span table longer than its sub-chunk";
          return false;
        }
        std::vector<Span>& spans = links ? page.links : page.highlights;
        // A repeated table replaces the earlier one, whereas pictures add up, one for each
        // sub-chunk.
        spans.clear();
        for (std::uint16_t i = 0; i < n; ++i) {
          std::size_t at = 2 + i * size;
          Span s;
          s.column = static_cast<std::uint8_t>(data[at + fmt::kSpanColumnOffset]);
          s.length = static_cast<std::uint8_t>(data[at + fmt::kSpanLengthOffset]);
          std::uint16_t lk = wordAt(data, at + fmt::kSpanLineKindOffset);
          s.line = static_cast<std::uint16_t>(lk >> fmt::kSpanKindBits);
          s.kind = static_cast<std::uint8_t>(lk & fmt::kSpanKindMask);
          if (links)
            s.target = static_cast<std::int16_t>(wordAt(data, at + fmt::kLinkTargetOffset));
          spans.push_back(s);
        }
        break;
      }
      case fmt::kPageSettings:
        if (!counted(0, n)) {
          problem = "has a \"PS\" without its count";
          return false;
        }
        page.settings = parseSettings(data.substr(2), n);
        break;
      case fmt::kPagePicture: {
        if (data.size() < fmt::kPictureHeaderSize) {
          problem = "has a picture shorter than its header";
          return false;
        }
        Picture p;
        p.placement[0] = data[0];
        p.placement[1] = data[1];
        p.row = wordAt(data, fmt::kPictureRowOffset);
        p.column = wordAt(data, fmt::kPictureColumnOffset);
        p.width = wordAt(data, fmt::kPictureWidthOffset);
        p.height = wordAt(data, fmt::kPictureHeightOffset);
        p.planes = wordAt(data, fmt::kPicturePlanesOffset);
        p.bytesPerRow = wordAt(data, fmt::kPictureRowBytesOffset);
        p.reserved = wordAt(data, fmt::kPictureReservedOffset);
        // The rows are everything behind the header; their length comes from the sub-chunk and not
        // from the height or bytesPerRow.
        p.rows.assign(data.begin() + fmt::kPictureHeaderSize, data.end());
        page.pictures.push_back(std::move(p));
        break;
      }
      default:
        problem = std::string("holds the unknown sub-chunk \"") + fmt::tagFirst(tag) +
                  fmt::tagSecond(tag) + "\"";
        return false;
    }
  }
  page.lines.clear();
  // Without the info sub-chunk there is no line count, so the page gets no lines even if it has
  // text.
  if (haveInfo) {
    // The line count comes from the file, so the text's size caps the reservation: a tiny record
    // that claims 65535 lines does not reserve room for them.
    page.lines.reserve(std::min<std::size_t>(lineCount, text.size() + 1));
    std::size_t at = 0;
    for (std::uint16_t i = 0; i < lineCount; ++i) {
      std::size_t used = 0;
      // Lines lie back to back without a table of their starts; `used` tells how many coded bytes
      // this line took and so where the next begins. The clamp matters because substr throws when
      // its start lies past the end.
      std::string line = decoder.decode(text.substr(std::min(at, text.size())), &used);
      // The viewer's lines are C strings: a NUL a run or an escape gives
      // ends what it shows.
      line.resize(std::min(line.size(), line.find('\0')));
      page.lines.push_back(std::move(line));
      at += used;
    }
  }
  return true;
}

}  // namespace

bool readDatabase(std::string_view file, Database& db, DatabaseLayout& layout,
                  std::string& problem) {
  // Both outputs start empty, so nothing from an earlier read survives into this one.
  db = Database();
  layout = DatabaseLayout();
  Cursor c(file);
  std::string_view magic;
  if (!c.bytes(fmt::kMagicSize, magic) || std::memcmp(magic.data(), fmt::kMagic, 4) != 0) {
    problem = "it does not start with the magic \"ZmH!\"; it is not a database";
    return false;
  }
  if (!c.word(layout.reserved)) {
    problem = "it ends inside its header";
    return false;
  }
  std::vector<std::uint32_t> offsets;
  std::string_view tree, wordData, redirectData, settingData;
  std::uint16_t wordCount = 0, settingCount = 0;
  bool haveInfo = false, haveTree = false;
  // Adds up the memory total as chunks arrive: the base, both size terms and a share for the
  // words. The sum does not depend on chunk order and is compared with the limit after the walk.
  std::uint32_t memory = fmt::kSizeBase;
  while (true) {
    ChunkInfo chunk;
    // Taken before the tag is read, so the offset is that of the tag itself.
    chunk.offset = static_cast<std::uint32_t>(c.at());
    std::uint16_t tag = 0;
    if (!c.word(tag)) {
      problem = "it ends before the header's end tag \"FZ\"";
      return false;
    }
    chunk.tag[0] = fmt::tagFirst(tag);
    chunk.tag[1] = fmt::tagSecond(tag);
    if (chunk.tag[0] != fmt::kHeaderTagLetter) {
      problem = "its header holds a tag that does not start with F, at offset " +
                std::to_string(chunk.offset);
      return false;
    }
    if (tag == fmt::kChunkEnd) {
      layout.chunks.push_back(chunk);
      break;
    }
    std::uint16_t length = 0;
    std::string_view data;
    if (!c.word(length) || !c.bytes(length, data)) {
      problem = std::string("its chunk \"") + chunk.tag[0] + chunk.tag[1] +
                "\" runs past the end of the file";
      return false;
    }
    chunk.length = length;
    // Listed before its contents are checked, so the layout also shows the chunk that makes the
    // read fail.
    layout.chunks.push_back(chunk);
    bool counted = tag == fmt::kChunkCodeTree || tag == fmt::kChunkPageOffsets ||
                   tag == fmt::kChunkRedirects || tag == fmt::kChunkSettings ||
                   tag == fmt::kChunkWords;
    // The cases below read a count at 0 or call substr(2), which throws on data shorter than 2
    // bytes; this check comes first for all of them.
    if (counted && data.size() < fmt::kCountSize) {
      problem = std::string("its chunk \"") + chunk.tag[0] + chunk.tag[1] + "\" lacks its count";
      return false;
    }
    switch (tag) {
      case fmt::kChunkVersion:
        // The length is tested first, so wordAt is not reached on data of the wrong size.
        if (length != fmt::kVersionLength || wordAt(data, 0) != fmt::kVersion) {
          problem = "its format version is not \"00\"";
          return false;
        }
        break;
      case fmt::kChunkInfo:
        if (length != fmt::kInfoLength) {
          problem = "its \"FI\" chunk is not 12 bytes long";
          return false;
        }
        layout.pageCount = wordAt(data, fmt::kInfoPageCountOffset);
        layout.sizeTermA = wordAt(data, fmt::kInfoSizeTermAOffset);
        layout.sizeTermB = wordAt(data, fmt::kInfoSizeTermBOffset);
        layout.fileFlags = wordAt(data, fmt::kInfoFileFlagsOffset);
        memory += layout.sizeTermA + layout.sizeTermB;
        haveInfo = true;
        break;
      case fmt::kChunkPageOffsets: {
        std::uint16_t n = wordAt(data, 0);
        // Three pages need 2 + 3 * 4 = 14 bytes. A longer chunk is accepted and its tail ignored.
        if (2 + static_cast<std::size_t>(n) * 4 > data.size()) {
          problem = "its page table is shorter than its count";
          return false;
        }
        offsets.clear();
        for (std::uint16_t i = 0; i < n; ++i) offsets.push_back(longAt(data, 2 + i * 4));
        break;
      }
      case fmt::kChunkWords:
        wordCount = wordAt(data, 0);
        wordData = data.substr(2);
        memory += fmt::kBytesPerWord * (wordCount % fmt::kWordCountModulus);
        break;
      case fmt::kChunkCodeTree:
        layout.treeNodes = wordAt(data, 0);
        tree = data.substr(2);
        haveTree = true;
        break;
      case fmt::kChunkRedirects:
        // Kept with its count word, unlike the word and setting data; the count is read when the
        // redirects are built.
        redirectData = data;
        break;
      case fmt::kChunkSettings:
        settingCount = wordAt(data, 0);
        settingData = data.substr(2);
        break;
      case fmt::kChunkTitle: {
        std::string_view title = data.substr(0, data.find('\0'));
        db.title = std::string(title);
        // A title chunk that holds just a NUL counts as no title.
        db.hasTitle = !title.empty();
        break;
      }
      default:
        problem = std::string("its header holds the unknown chunk \"") + chunk.tag[0] +
                  chunk.tag[1] + "\"";
        return false;
    }
  }
  // Set before the checks that follow, so the caller has the figure even when the database is
  // refused for its size.
  layout.memoryNeeded = memory;
  if (!haveInfo) {
    problem = "its header has no \"FI\" chunk";
    return false;
  }
  if (memory > fmt::kSizeLimit) {
    problem = "it needs " + std::to_string(memory) + " bytes of memory, more than 65500";
    return false;
  }
  db.compressed = (layout.fileFlags & fmt::kFileFlagCompressed) != 0;
  if (db.compressed && !haveTree) {
    problem = "its pages are compressed but it has no code tree";
    return false;
  }
  std::vector<std::string>& words = db.words;
  // Stops at the count or at the end of the data, whichever comes first; a short table gives fewer
  // words and no error.
  for (std::size_t i = 0; i < wordData.size() && words.size() < wordCount;) {
    std::size_t end = wordData.find('\0', i);
    if (end == std::string_view::npos) end = wordData.size();
    words.emplace_back(wordData.substr(i, end - i));
    i = end + 1;
  }
  if (redirectData.size() >= 2) {
    std::uint16_t n = wordAt(redirectData, 0);
    // Takes whole entries only. A count of 3 in a 10-byte chunk gives two redirects, since the
    // third would end at byte 14.
    for (std::uint16_t i = 0; i < n && 2 + (i + 1) * 4u <= redirectData.size(); ++i)
      db.redirects.push_back({static_cast<std::int16_t>(wordAt(redirectData, 2 + i * 4)),
                              static_cast<std::int16_t>(wordAt(redirectData, 4 + i * 4))});
  }
  db.settings = parseSettings(settingData, settingCount);
  // Guards the offsets[n] reads below. Entries beyond the page count are ignored.
  if (offsets.size() < layout.pageCount) {
    problem = "its page table lists fewer pages than its \"FI\" count";
    return false;
  }
  RecordExpander expander(tree);
  LineDecoder decoder(words);
  std::string plain;
  for (std::uint16_t n = 0; n < layout.pageCount; ++n) {
    PageRecordInfo info;
    info.offset = offsets[n];
    // Records have no stored length: each ends where the next begins, and the last at the end of
    // the file. Offsets 100 and 160 in a 200-byte file give sizes 60 and 40, so the table must not
    // go backwards.
    std::uint32_t end =
        n + 1 < layout.pageCount ? offsets[n + 1] : static_cast<std::uint32_t>(file.size());
    if (info.offset > file.size() || end > file.size() || end < info.offset) {
      problem = "the record of page " + std::to_string(n) + " lies outside the file";
      return false;
    }
    info.storedSize = end - info.offset;
    std::string_view stored = file.substr(info.offset, info.storedSize);
    if (db.compressed) {
      if (stored.size() < 2) {
        problem = "the record of page " + std::to_string(n) + " is too short";
        return false;
      }
      // A compressed record opens with one uncoded word, the size of the plain record, and the
      // coded bytes follow it.
      if (!expander.expand(stored.substr(2), wordAt(stored, 0), plain)) {
        problem = "the record of page " + std::to_string(n) + " cannot be expanded";
        return false;
      }
    } else {
      plain.assign(stored);
    }
    info.plainSize = static_cast<std::uint32_t>(plain.size());
    // Recorded before parsing, so the layout includes a page whose record turns out to be damaged.
    layout.records.push_back(info);
    Page page;
    std::string why;
    if (!parsePage(plain, decoder, page, why)) {
      problem = "the record of page " + std::to_string(n) + " " + why;
      return false;
    }
    db.pages.push_back(std::move(page));
  }
  return true;
}

}  // namespace mirvo::authoring
