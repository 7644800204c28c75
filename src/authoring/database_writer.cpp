/*
 * Turns a Database into the bytes of a database file, the counterpart of the reader. The contents
 * are checked first; then a word table is chosen from the page texts, and each page becomes a
 * plain record coded with it, optionally compressed with one prefix code for the whole file. The
 * sizes of the finished tables and records give the two memory terms stored in the header. Record
 * offsets depend on the header's full length, so the page table is the last chunk before the end
 * tag. The output string is assigned only once every check has passed.
 */
#include "authoring/database_writer.h"

#include <algorithm>

#include "authoring/code_page.h"
#include "authoring/huffman.h"
#include "authoring/text_coding.h"
#include "kernel/format.h"

namespace mirvo::authoring {

namespace fmt = kernel::format;

namespace {

// Low byte first, the order in which the reader's wordAt puts a word together; putLong likewise
// writes the low word first.
void putWord(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void putLong(std::string& out, std::uint32_t value) {
  putWord(out, static_cast<std::uint16_t>(value));
  putWord(out, static_cast<std::uint16_t>(value >> 16));
}

// The length field is one word and a larger size would be cut silently, so callers have to bound
// it. writeDatabase refuses a record above 65535 bytes, which covers every sub-chunk inside it,
// and checks the sizes of the large header tables before they are put.
void putChunk(std::string& out, std::uint16_t tag, const std::string& data) {
  putWord(out, tag);
  putWord(out, static_cast<std::uint16_t>(data.size()));
  out += data;
}

// Builds the form parseSettings reads: a count, NUL-terminated entries and an empty entry as the
// end. "a" with the value "1" and a bare "b" take 2 + 4 + 2 + 1 = 9 bytes. An empty list is the
// count word alone, without the closing NUL.
std::string settingList(const std::vector<Setting>& settings) {
  std::string data;
  putWord(data, static_cast<std::uint16_t>(settings.size()));
  if (settings.empty()) return data;
  for (const Setting& s : settings) {
    data += s.name;
    if (s.hasEquals) {
      data += '=';
      data += s.value;
    }
    data += '\0';
  }
  data += '\0';
  return data;
}

// Names a page in messages by its zero-based index, adding the name in UTF-8 if it has one.
std::string pageLabel(const Page& page, std::size_t number) {
  std::string label = "page " + std::to_string(number);
  if (page.hasName) label += " '" + cp437ToUtf8(page.name) + "'";
  return label;
}

// Everything the format cannot hold is an error; what it holds but the viewer
// cuts or leaves out (long lines, names and titles, a tenth picture, a span
// past its line's end) is a warning, so every database the kernel opens can
// be written again.
void check(const Database& db, const Location& where, bool warnViewerLimits, Diagnostics& all) {
  // Warnings about the viewer's limits go nowhere when they are not wanted.
  Diagnostics ignored;
  // Sends errors to the caller's diagnostics in every case and warnings either there or to
  // `ignored`, so the checks below need not test the option themselves.
  struct Sink {
    Diagnostics& errors;
    Diagnostics& warnings;
    void error(const Location& w, std::string m) { errors.error(w, std::move(m)); }
    void warning(const Location& w, std::string m) { warnings.warning(w, std::move(m)); }
  } diag{all, warnViewerLimits ? all : ignored};
  if (db.pages.empty()) diag.error(where, "the database has no pages; add at least one page");
  if (db.pages.size() > 32767)
    diag.error(where, "the database has " + std::to_string(db.pages.size()) +
                          " pages; it holds at most 32767");
  if (db.title.size() > kMaxTitleLength)
    diag.warning(where, "the title is " + std::to_string(db.title.size()) +
                            " characters long; the viewer shows at most 40");
  if (db.title.find('\0') != std::string::npos)
    diag.error(where, "the title holds a NUL character");
  auto checkSettings = [&](const std::vector<Setting>& list, const std::string& owner) {
    for (const Setting& s : list) {
      // An empty name could read back as the end of the list, a '=' in the name would move the
      // split into name and value, and a NUL would cut the entry in two.
      if (s.name.empty() || s.name.find('=') != std::string::npos ||
          s.name.find('\0') != std::string::npos || s.value.find('\0') != std::string::npos)
        diag.error(where, owner + ": the setting '" + cp437ToUtf8(s.name) +
                              "' needs a name without '=' and no NUL characters");
    }
  };
  checkSettings(db.settings, "the database");
  for (std::size_t n = 0; n < db.pages.size(); ++n) {
    const Page& page = db.pages[n];
    std::string label = pageLabel(page, n);
    if (page.name.size() > kMaxNameLength)
      diag.warning(where, label + ": the name is " + std::to_string(page.name.size()) +
                              " characters long; the viewer shows at most 62 of a page name");
    if (page.name.find('\0') != std::string::npos)
      diag.error(where, label + ": the name holds a NUL character");
    if (page.pictures.size() > kMaxPictures)
      diag.warning(where, label + " has " + std::to_string(page.pictures.size()) +
                              " pictures; the viewer shows only the first 9");
    if (page.lines.size() > 65535)
      diag.error(where, label + " has more than 65535 lines; split it");
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
      if (page.lines[i].size() > kMaxLineLength)
        diag.warning(where, label + ", line " + std::to_string(i + 1) + ": " +
                                std::to_string(page.lines[i].size()) +
                                " characters; the viewer shows at most 132 of a line");
      if (page.lines[i].find('\0') != std::string::npos)
        diag.error(where, label + ", line " + std::to_string(i + 1) + " holds a NUL character");
    }
    auto checkSpans = [&](const std::vector<Span>& spans, const char* what) {
      // Equal line numbers are fine, as several spans may share a line; the warning comes when a
      // line number falls below that of the span before it.
      std::uint16_t previous = 0;
      for (const Span& s : spans) {
        if (s.line < previous)
          diag.warning(where, label + ": the " + std::string(what) +
                                  "s are not in line order; the viewer misses those out of order");
        previous = s.line;
        // The line shares a 16-bit word with the kind, which takes 0 to 7, so 13 bits remain: 8192
        // lines.
        if (s.line >= kMaxSpanLines)
          diag.error(where, label + ": a " + std::string(what) + " on line " +
                                std::to_string(s.line + 1) +
                                "; spans lie within the first 8192 lines of a page, so split it");
        // The first test keeps page.lines[s.line] in range. A span at column 10 of length 5 fits a
        // line of 15 characters and draws the warning on one of 14.
        if (s.line >= page.lines.size() || s.column + s.length > page.lines[s.line].size())
          diag.warning(where, label + ": a " + std::string(what) + " on line " +
                                  std::to_string(s.line + 1) + " reaches past the end of its line");
        if (s.kind > 7) diag.error(where, label + ": a span kind is 0 to 7");
      }
    };
    checkSpans(page.links, "link");
    checkSpans(page.highlights, "highlight");
    checkSettings(page.settings, label);
    for (const Picture& p : page.pictures)
      if (p.planes != 1 && p.planes != 4)
        diag.error(where, label + ": a picture has 1 or 4 planes");
  }
}

// Builds the plain record that parsePage reads, from the start tag to the end tag. Name and text
// go through the coder; settings and pictures are stored as they are. Sizes are not checked here,
// so the caller must test the finished record before using it.
std::string pageRecord(const Page& page, const LineCoder& coder) {
  std::string record;
  putWord(record, fmt::kRecordStart);
  std::string info;
  // Three words and a long make 10 bytes, the least the reader accepts for this sub-chunk.
  putWord(info, page.infoWord);
  putWord(info, 0);
  putWord(info, static_cast<std::uint16_t>(page.lines.size()));
  putLong(info, page.flags);
  putChunk(record, fmt::kPageInfo, info);
  // Depends on hasName and not on the text, so a page with an empty name still has one after
  // reading.
  if (page.hasName) {
    std::string name;
    coder.encode(page.name, name);
    putChunk(record, fmt::kPageName, name);
  }
  std::string text;
  // The coded lines follow each other without a length table. The reader finds each boundary from
  // what the decoder consumed, and the number of lines from the info sub-chunk.
  for (const std::string& line : page.lines) coder.encode(line, text);
  putChunk(record, fmt::kPageText, text);
  // Empty span tables and setting lists are left out altogether; the reader then leaves those
  // lists empty.
  if (!page.links.empty()) {
    std::string links;
    putWord(links, static_cast<std::uint16_t>(page.links.size()));
    for (const Span& s : page.links) {
      links += static_cast<char>(s.column);
      links += static_cast<char>(s.length);
      putWord(links, fmt::spanLineKind(s.line, s.kind));
      putWord(links, static_cast<std::uint16_t>(s.target));
    }
    putChunk(record, fmt::kPageLinks, links);
  }
  if (!page.highlights.empty()) {
    std::string highlights;
    putWord(highlights, static_cast<std::uint16_t>(page.highlights.size()));
    for (const Span& s : page.highlights) {
      highlights += static_cast<char>(s.column);
      highlights += static_cast<char>(s.length);
      putWord(highlights, fmt::spanLineKind(s.line, s.kind));
    }
    putChunk(record, fmt::kPageHighlights, highlights);
  }
  if (!page.settings.empty()) putChunk(record, fmt::kPageSettings, settingList(page.settings));
  for (const Picture& p : page.pictures) {
    std::string data;
    data += p.placement[0];
    data += p.placement[1];
    // The order of these seven words is part of the format and has to agree with the offsets the
    // reader uses. With the two placement bytes they make a 16-byte header in front of the rows.
    for (std::uint16_t w :
         {p.row, p.column, p.width, p.height, p.planes, p.bytesPerRow, p.reserved})
      putWord(data, w);
    data.append(p.rows.begin(), p.rows.end());
    putChunk(record, fmt::kPagePicture, data);
  }
  putWord(record, fmt::kRecordEnd);
  return record;
}

// Bytes the kernel takes for an allocation of n: n, plus one to keep the next
// position even.
constexpr std::uint32_t allocation(std::uint32_t n) {
  return n + 1;
}

// The expander reads a compressed record into a buffer this much larger than
// the record when the memory allows.
constexpr std::uint32_t kExpanderSlack = 32;
// The expander works from any free space of at least this much.
constexpr std::uint32_t kExpanderMinimum = 128;

}  // namespace

// Returns false with an error in `diag` if the database cannot be written; `bytes` and `report`
// are then left as they were. `report` may be null.
bool writeDatabase(const Database& db, const WriterOptions& options, std::string& bytes,
                   Diagnostics& diag, WriterReport* report) {
  Location where{options.sourceName, 0, 0};
  check(db, where, options.warnViewerLimits, diag);
  // Tests all of `diag`, so errors the caller had already collected there stop the write as well.
  if (diag.hasErrors()) return false;
  bool compress = options.compress.value_or(db.compressed);

  std::vector<std::string> words;
  {
    // Views into db's own strings, just the names and lines, since those are the texts the coder
    // handles. The title and the settings are written uncoded and have no part in the choice of
    // words.
    std::vector<std::string_view> texts;
    for (const Page& page : db.pages) {
      if (page.hasName) texts.push_back(page.name);
      for (const std::string& line : page.lines) texts.push_back(line);
    }
    words = chooseWords(texts, std::min<std::size_t>(options.maxWords, fmt::kMaxWords), compress);
  }
  LineCoder coder(words);

  std::vector<std::string> plain;
  // Kept apart because the memory sums below need these sizes after the plain records have been
  // released or moved.
  std::vector<std::uint32_t> plainSizes;
  for (const Page& page : db.pages) {
    plain.push_back(pageRecord(page, coder));
    plainSizes.push_back(static_cast<std::uint32_t>(plain.back().size()));
    // The size of a plain record is stored as one word in front of its compressed form, and its
    // sub-chunk lengths are words too.
    if (plain.back().size() > 0xFFFF) {
      diag.error(where, pageLabel(page, plain.size() - 1) + " takes " +
                            std::to_string(plain.back().size()) +
                            " bytes; a page record holds at most 65535, so split the page" +
                            (page.pictures.empty() ? "" : " or make its pictures smaller"));
      return false;
    }
  }
  std::vector<std::string> stored;
  std::string tree;
  if (compress) {
    // Counts over all records before any is coded, because the file has a single tree that must
    // have a code for every byte in use. The size word in front of each record is stored uncoded
    // and so is not counted.
    std::array<std::uint64_t, 256> frequencies{};
    for (const std::string& record : plain)
      for (char c : record) ++frequencies[static_cast<unsigned char>(c)];
    PrefixCode code(frequencies);
    putWord(tree, code.nodeCount());
    tree.append(code.tree().begin(), code.tree().end());
    // Each plain record goes as soon as it is coded.
    for (std::string& record : plain) {
      std::string s;
      putWord(s, static_cast<std::uint16_t>(record.size()));
      code.encode(record, s);
      stored.push_back(std::move(s));
      // Swapping with an empty string frees the buffer, which clear() need not do; otherwise the
      // plain and coded forms of all pages would be in memory together.
      std::string().swap(record);
    }
  } else {
    stored = std::move(plain);
  }

  std::string title;
  title += db.title;
  // The NUL is written even for an empty title; the reader takes such a chunk as no title.
  title += '\0';
  std::string wordData;
  putWord(wordData, static_cast<std::uint16_t>(words.size()));
  for (const std::string& w : words) {
    wordData += w;
    wordData += '\0';
  }
  std::string redirects;
  putWord(redirects, static_cast<std::uint16_t>(db.redirects.size()));
  for (const Redirect& r : db.redirects) {
    putWord(redirects, static_cast<std::uint16_t>(r.key));
    putWord(redirects, static_cast<std::uint16_t>(r.target));
  }
  std::string settings = settingList(db.settings);
  // Every header chunk's length is one word.
  const std::pair<const char*, std::size_t> chunks[] = {
      {"the settings of the database", settings.size()},
      {"the redirect table", redirects.size()},
      {"the word table", wordData.size()},
      {"the page table", 2 + 4 * db.pages.size()}};
  for (const auto& [what, size] : chunks) {
    if (size > 0xFFFF) {
      diag.error(where, std::string(what) + " takes " + std::to_string(size) +
                            " bytes, more than a chunk holds (65535); make it smaller");
      return false;
    }
  }
  std::uint32_t pageCount = static_cast<std::uint32_t>(db.pages.size());

  // Memory: the header tables as the kernel loads them ...
  std::uint32_t tables = allocation(pageCount * fmt::kPageOffsetSize + fmt::kCountSize + 2) +
                         allocation(static_cast<std::uint32_t>(title.size()) + 1) +
                         allocation(static_cast<std::uint32_t>(redirects.size()) - 2) +
                         allocation(static_cast<std::uint32_t>(settings.size()) - 2);
  // Follows the same condition as the chunk itself, so a table that is not written costs nothing
  // here.
  if (!words.empty()) tables += allocation(static_cast<std::uint32_t>(wordData.size()) - 2);
  if (compress) tables += allocation(static_cast<std::uint32_t>(tree.size()) - 2);
  // ... and the largest page. The kernel itself needs the record, the copy
  // of the page's name and, for a compressed file, the smallest read buffer
  // the expander works with; it is faster with the line index and a read
  // buffer as large as the record, and the viewer builds its generated pages
  // (file list, history, about) in the same memory. Those extras are given
  // where the limit allows, and a page that leaves no room for them is only
  // a warning.
  std::uint32_t largest = 0, largestStrict = 0;
  int largestPage = 0, largestStrictPage = 0;
  for (std::size_t n = 0; n < db.pages.size(); ++n) {
    const std::uint32_t record = allocation(plainSizes[n]);
    const std::uint32_t name = allocation(
        static_cast<std::uint32_t>(std::min(db.pages[n].name.size(), kMaxLineLength)) + 1);
    // In a compressed file the name's copy and the smallest read buffer count as one space, the
    // larger of the two. A 20-character name costs allocation(21) = 22, so the page needs its
    // record plus 128 compressed, or plus 22 uncompressed.
    std::uint32_t strict = record + (compress ? std::max(name, kExpanderMinimum) : name);
    std::uint32_t need = record +
                         allocation(2 * static_cast<std::uint32_t>(db.pages[n].lines.size())) +
                         allocation(fmt::kLineBufferSize);
    // A page of 1000 plain bytes, 50 lines and 600 stored bytes asks for 1001 + 101 + 633 and the
    // line buffer.
    if (compress) need += allocation(static_cast<std::uint32_t>(stored[n].size()) + kExpanderSlack);
    if (need > largest) {
      largest = need;
      largestPage = static_cast<int>(n);
    }
    if (strict > largestStrict) {
      largestStrict = strict;
      largestStrictPage = static_cast<int>(n);
    }
  }
  // What is needed whichever page is shown. With pageTerm added it is the sum the reader forms
  // from the base, the two header terms and the word count, so both sides must change together.
  const std::uint32_t fixed =
      fmt::kSizeBase + tables +
      fmt::kBytesPerWord * (static_cast<std::uint32_t>(words.size()) % fmt::kWordCountModulus);
  if (fixed + largestStrict > fmt::kSizeLimit) {
    diag.error(where, "the database needs " + std::to_string(fixed + largestStrict) +
                          " bytes of viewer memory, more than the 65500 it may: the header "
                          "tables take " +
                          std::to_string(tables) + " and the largest page (" +
                          pageLabel(db.pages[largestStrictPage], largestStrictPage) + ") " +
                          std::to_string(largestStrict) +
                          "; split the largest pages or the database into several");
    return false;
  }
  // The term asks for the comfortable amount first and is cut to what is left if that goes over
  // the limit. With fixed at 30000, a term of 40000 becomes 35500 and the total exactly 65500,
  // which the reader still accepts.
  std::uint32_t pageTerm = std::max(largest, kMinimumPageReserve) + kPathReserve;
  if (fixed + pageTerm > fmt::kSizeLimit) {
    // Cannot wrap, and leaves at least largestStrict, because the check above has shown that fixed
    // + largestStrict is within the limit.
    pageTerm = fmt::kSizeLimit - fixed;
    diag.warning(where, "the largest page (" + pageLabel(db.pages[largestPage], largestPage) +
                            ") fills the viewer's memory of 65500 bytes: the viewer's own pages "
                            "(file list, history, about) may not have room to show while this "
                            "database is open; split the largest pages");
  }
  const std::uint32_t memory = fixed + pageTerm;

  std::string header;
  header.append(fmt::kMagic, fmt::kMagicSize);
  putWord(header, 0);
  std::string version;
  putWord(version, fmt::kVersion);
  putChunk(header, fmt::kChunkVersion, version);
  std::string info;
  // Six words make the 12 bytes the reader insists on. Both memory terms fit a word without loss,
  // as together with the base they stay within the size limit.
  putWord(info, static_cast<std::uint16_t>(pageCount));
  putWord(info, static_cast<std::uint16_t>(tables));
  putWord(info, static_cast<std::uint16_t>(pageTerm));
  putWord(info, 0);
  putWord(info, 0);
  putWord(info, compress ? fmt::kFileFlagCompressed : 0);
  putChunk(header, fmt::kChunkInfo, info);
  putChunk(header, fmt::kChunkTitle, title);
  if (!words.empty()) putChunk(header, fmt::kChunkWords, wordData);
  if (compress) putChunk(header, fmt::kChunkCodeTree, tree);
  putChunk(header, fmt::kChunkRedirects, redirects);
  putChunk(header, fmt::kChunkSettings, settings);
  // Where the first record will start: the header so far plus the page table chunk and the end
  // tag, neither yet written. With 200 bytes so far and 3 pages that is 200 + 2 + 2 + 2 + 12 + 2 =
  // 220. A chunk added to the header after this point would make every offset wrong.
  std::uint32_t offset = static_cast<std::uint32_t>(header.size()) + fmt::kTagSize +
                         fmt::kLengthSize + fmt::kCountSize + pageCount * fmt::kPageOffsetSize +
                         fmt::kTagSize;
  std::string offsets;
  putWord(offsets, static_cast<std::uint16_t>(pageCount));
  // Offsets use the stored sizes, in page order and without gaps, because the reader takes each
  // record to end where the next begins. After the loop `offset` is the length of the whole file.
  for (const std::string& record : stored) {
    putLong(offsets, offset);
    offset += static_cast<std::uint32_t>(record.size());
  }
  putChunk(header, fmt::kChunkPageOffsets, offsets);
  putWord(header, fmt::kChunkEnd);
  bytes = std::move(header);
  bytes.reserve(offset);  // the whole file
  for (const std::string& record : stored) bytes += record;
  if (report) {
    report->memoryNeeded = memory;
    report->sizeTermA = static_cast<std::uint16_t>(tables);
    report->sizeTermB = static_cast<std::uint16_t>(pageTerm);
    report->wordCount = words.size();
    report->fileSize = bytes.size();
    // The page with the largest comfortable need, which may differ from the one named in the
    // out-of-memory error.
    report->largestPage = largestPage;
  }
  return true;
}

}  // namespace mirvo::authoring
