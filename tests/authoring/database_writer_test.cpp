#include "authoring/database_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "authoring/database_reader.h"
#include "authoring/huffman.h"
#include "authoring/source_fixture.h"
#include "authoring/text_coding.h"
#include "kernel/format.h"

namespace mirvo::authoring {
namespace {

namespace fmt = kernel::format;

std::uint16_t wordAt(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    (static_cast<unsigned char>(s[at + 1]) << 8));
}

TEST(LineCoding, StoredFormsAreTheShortOnes) {
  const std::vector<std::string> words{"hello", "world"};
  LineCoder coder(words);
  struct Case {
    std::string line;
    std::string stored;
  };
  const Case cases[] = {
      {"hello", std::string("\x02\x01\x00", 3)},
      {"hello world", std::string("\x03\x01\x02\x02\x00", 5)},
      {"Hello World", std::string("\x05\x01\x04\x02\x00", 5)},
      {"helloworld", std::string("helloworld\x00", 11)},  // not a word of the table
      {"----------", std::string("\x01\x0A-\x00", 4)},
      {"abc", std::string("abc\x00", 4)},
      {"\x01\x05\xFF", std::string("\xFF\x01\xFF\x05\xFF\xFF\x00", 7)},
      {"\x03\x03", std::string("\x01\x02\x03\x00", 4)},
      {std::string(300, ' '), std::string("\x01\xFF \x01\x2D \x00", 7)},
      {"", std::string("\x00", 1)},
  };
  for (const Case& c : cases) {
    std::string stored;
    coder.encode(c.line, stored);
    EXPECT_EQ(stored, c.stored) << c.line;
    std::size_t used = 0;
    EXPECT_EQ(decodeLine(stored, words, &used), c.line);
    EXPECT_EQ(used, stored.size());
  }
}

TEST(LineCoding, ChosenWordsArePlentifulAndSaveBytes) {
  std::vector<std::string> lines(40, "The viewer shows the pages of the database");
  lines.push_back("xyz xyz");  // two uses of a 3-letter word save nothing
  std::vector<std::string_view> texts(lines.begin(), lines.end());
  std::vector<std::string> words = chooseWords(texts, 255);
  // "the" saves 1 byte in each of 120 uses and its blank after each; "database" 6
  // in each of 40: both are worth their table entry, "the" more.
  EXPECT_EQ(words.front(), "the");
  EXPECT_NE(std::find(words.begin(), words.end(), "database"), words.end());
  EXPECT_EQ(std::find(words.begin(), words.end(), "xyz"), words.end());
  EXPECT_EQ(chooseWords(texts, 2).size(), 2u);
  EXPECT_TRUE(chooseWords(texts, 0).empty());
}

// Compressed, a word is worth what its letters and blank would cost in bits
// against its token: short frequent words are chosen, rare long ones not.
TEST(LineCoding, ForACompressedDatabaseShortFrequentWordsAreChosen) {
  std::vector<std::string> lines(200, "a list of the pages of a book");
  lines.push_back("extraordinarily");
  std::vector<std::string_view> texts(lines.begin(), lines.end());
  const std::vector<std::string> words = chooseWords(texts, 255, true);
  for (const char* chosen : {"of", "a", "the", "list", "pages", "book"})
    EXPECT_NE(std::find(words.begin(), words.end(), chosen), words.end()) << chosen;
  EXPECT_EQ(std::find(words.begin(), words.end(), "extraordinarily"), words.end());
  EXPECT_EQ(chooseWords(texts, 255, false).size(), 4u);  // plain: "list", "the", "pages", "book"

  // A one-letter word is a token only with its blank, where that saves a byte.
  const LineCoder coder({"a"});
  std::string stored;
  coder.encode("a b a", stored);
  EXPECT_EQ(stored, std::string("\x03\x01"
                                "b a\0",
                                6));
  EXPECT_EQ(decodeLine(stored, {"a"}), "a b a");
}

TEST(PrefixCode, ExpandsWhatItEncodes) {
  std::mt19937 random(7);
  const std::string samples[] = {"aaaaaaaaaa", "a", std::string("PA\x00\x01PZ", 6),
                                 "the quick brown fox jumps over it", [&] {
                                   std::string s;
                                   for (int i = 0; i < 5000; ++i)
                                     s += static_cast<char>(random() % 256);
                                   return s;
                                 }()};
  for (const std::string& sample : samples) {
    std::array<std::uint64_t, 256> f{};
    for (char c : sample) ++f[static_cast<unsigned char>(c)];
    PrefixCode code(f);
    std::string bits;
    code.encode(sample, bits);
    std::string tree(code.tree().begin(), code.tree().end());
    std::string back;
    ASSERT_TRUE(expandRecord(tree, bits, sample.size(), back));
    EXPECT_EQ(back, sample);
    // Every inner entry points forward, within 32767 bytes.
    for (std::size_t at = 0; at < tree.size(); at += 2) {
      std::uint16_t e = wordAt(tree, at);
      if (!(e & fmt::kTreeLeafBit)) {
        EXPECT_GT(e, 0);
        EXPECT_LT(at + e, tree.size());
      }
    }
  }
}

// The tools expand through the viewer's expander, which reads ahead of the
// codes it takes: a record whose codes need more bits than it holds is still
// refused (the last byte always holds a code's bit: only the rest of it is
// padding), and one expander serves record after record of its tree.
TEST(PrefixCode, ARecordWhoseCodesRunPastItsEndIsRefused) {
  const std::string sample = "the quick brown fox jumps over the lazy dog, again and again";
  std::array<std::uint64_t, 256> f{};
  for (char c : sample) ++f[static_cast<unsigned char>(c)];
  PrefixCode code(f);
  std::string bits;
  code.encode(sample, bits);
  const std::string tree(code.tree().begin(), code.tree().end());
  RecordExpander expander(tree);
  std::string back;
  struct Case {
    const char* what;
    std::size_t keep;  // bytes of the stream kept
    std::size_t count;
    bool expands;
  } cases[] = {
      {"the whole stream", bits.size(), sample.size(), true},
      {"a byte short", bits.size() - 1, sample.size(), false},
      {"no bits at all", 0, sample.size(), false},
      {"the whole stream, nothing asked", bits.size(), 0, true},
      {"the whole stream again", bits.size(), sample.size(), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expander.expand(std::string_view(bits).substr(0, c.keep), c.count, back), c.expands)
        << c.what;
    if (c.expands) EXPECT_EQ(back, sample.substr(0, c.count)) << c.what;
  }
}

TEST(PrefixCode, SkewedFrequenciesGiveShortCodesToCommonBytes) {
  std::string sample = std::string(1000, 'e') + "xyz";
  std::array<std::uint64_t, 256> f{};
  for (char c : sample) ++f[static_cast<unsigned char>(c)];
  PrefixCode code(f);
  std::string bits;
  code.encode(sample, bits);
  // 1000 one-bit codes and three of at most three bits.
  EXPECT_LE(bits.size(), (1000 + 9 + 7) / 8);
}

TEST(DatabaseWriter, HeaderAndSizingCoverTablesAndTheLargestPage) {
  Diagnostics d;
  std::string source = "@title Sizes\n@page Home\n@as home\n";
  for (int i = 0; i < 300; ++i) source += "Line " + std::to_string(i) + " of the large page\n";
  source += "@page Small\nsmall\n";
  for (bool compress : {false, true}) {
    WriterOptions options;
    options.compress = compress;
    WriterReport report;
    Database db = testing::parseText(source, d);
    std::string bytes;
    ASSERT_TRUE(writeDatabase(db, options, bytes, d, &report)) << d.format();
    ASSERT_EQ(bytes.substr(0, 4), "ZmH!");
    Database back;
    DatabaseLayout layout;
    std::string problem;
    ASSERT_TRUE(readDatabase(bytes, back, layout, problem)) << problem;
    EXPECT_EQ(layout.memoryNeeded, report.memoryNeeded);
    EXPECT_EQ(layout.fileFlags & fmt::kFileFlagCompressed, compress ? fmt::kFileFlagCompressed : 0);
    // The largest page's record, its line index and (compressed) its read
    // buffer fit in what the sizing term for pages reserves.
    std::uint32_t page =
        layout.records[0].plainSize + 2 * 300 + (compress ? layout.records[0].storedSize + 32 : 0);
    EXPECT_GE(layout.sizeTermB, page);
    std::uint32_t tables = 0;
    for (const ChunkInfo& c : layout.chunks) tables += c.length;
    EXPECT_GE(layout.sizeTermA + layout.sizeTermB + 4 * back.words.size() + fmt::kSizeBase,
              tables + page);
    EXPECT_EQ(back.pages[0].lines[299], "Line 299 of the large page");
  }
}

TEST(DatabaseWriter, SameInputGivesSameBytes) {
  std::string source = "@title Same\n@page Home\n@as home\n";
  for (int i = 0; i < 50; ++i) source += "words and more words " + std::to_string(i % 7) + "\n";
  Diagnostics d1, d2;
  std::string a = testing::compileText(source, d1);
  std::string b = testing::compileText(source, d2);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

// One home page of one line, which the cases below change.
Database oneLine() {
  Database db;
  db.pages.resize(1);
  db.pages[0].lines = {"text"};
  db.redirects = {{-8, 0}};
  return db;
}

TEST(DatabaseWriter, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    std::function<void(Database&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"no pages", [](Database& db) { db.pages.clear(); }, "the database has no pages"},
      // The line shares a word with the kind: line 8193 would be stored as 1.
      {"span line",
       [](Database& db) {
         db.pages[0].lines.resize(9000, "x");
         db.pages[0].highlights = {{8191, 0, 1, 0, 0}, {8192, 0, 1, 0, 0}};
       },
       "page 0: a highlight on line 8193; spans lie within the first 8192 lines of a page, so "
       "split it"},
      {"settings",
       [](Database& db) {
         for (int i = 0; i < 300; ++i)
           db.settings.push_back({"S" + std::to_string(i), std::string(250, 'v')});
       },
       "the settings of the database takes 76"},
      {"memory",
       [](Database& db) {
         // Text without runs or repeated words, so coding cannot shrink it.
         for (int i = 0; i < 645; ++i) {
           std::string line;
           for (int k = 0; k < 100; ++k)
             line += k % 2 ? '.' : static_cast<char>('a' + (i * 7 + k * 13) % 26);
           db.pages[0].lines.push_back(line);
         }
       },
       "bytes of viewer memory, more than the 65500 it may"},
  };
  for (const Case& c : cases) {
    Database db = oneLine();
    c.change(db);
    Diagnostics d;
    std::string bytes;
    WriterOptions options;
    options.compress = false;
    EXPECT_FALSE(writeDatabase(db, options, bytes, d)) << c.what;
    EXPECT_NE(d.format().find(c.message), std::string::npos) << c.what << ": " << d.format();
  }
}

// What the format holds but the viewer cuts or leaves out is written, with a
// warning, so that every database the kernel opens can be written again.
TEST(DatabaseWriter, WarnsAboutWhatTheViewerCuts) {
  struct Case {
    const char* what;
    std::function<void(Database&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"title", [](Database& db) { db.title = std::string(41, 't'); },
       "warning: the title is 41 characters long; the viewer shows at most 40"},
      {"name",
       [](Database& db) { db.pages[0].hasName = true, db.pages[0].name = std::string(63, 'n'); },
       "': the name is 63 characters long; the viewer shows at most 62"},
      {"line", [](Database& db) { db.pages[0].lines[0] = std::string(133, 'x'); },
       "warning: page 0, line 1: 133 characters; the viewer shows at most 132"},
      {"pictures",
       [](Database& db) {
         Picture p;
         p.width = 8, p.height = 1, p.bytesPerRow = 1, p.rows = {0};
         db.pages[0].pictures.assign(10, p);
       },
       "warning: page 0 has 10 pictures; the viewer shows only the first 9"},
      {"span",
       [](Database& db) {
         db.pages[0].links.push_back({0, 2, 5, 0, 0});
       },
       "warning: page 0: a link on line 1 reaches past the end of its line"},
      {"order",
       [](Database& db) {
         db.pages[0].lines.push_back("more");
         db.pages[0].highlights = {{1, 0, 2, 0, 0}, {0, 0, 2, 0, 0}};
       },
       "warning: page 0: the highlights are not in line order"},
  };
  for (const Case& c : cases) {
    Database db = oneLine();
    c.change(db);
    Diagnostics d;
    std::string bytes;
    WriterOptions options;
    options.compress = false;
    WriterReport report;
    ASSERT_TRUE(writeDatabase(db, options, bytes, d, &report)) << c.what << ": " << d.format();
    EXPECT_NE(d.format().find(c.message), std::string::npos) << c.what << ": " << d.format();
    EXPECT_LE(report.memoryNeeded, kMaxArenaSize) << c.what;
    Database back;
    DatabaseLayout layout;
    std::string problem;
    ASSERT_TRUE(readDatabase(bytes, back, layout, problem)) << c.what << ": " << problem;
    EXPECT_EQ(back.pages[0].lines, db.pages[0].lines) << c.what;
    EXPECT_EQ(back.pages[0].pictures, db.pages[0].pictures) << c.what;
    EXPECT_EQ(back.pages[0].highlights, db.pages[0].highlights) << c.what;
    // Not asked for: the parser has said so with the place in the source.
    Diagnostics quiet;
    options.warnViewerLimits = false;
    ASSERT_TRUE(writeDatabase(db, options, bytes, quiet)) << c.what;
    EXPECT_TRUE(quiet.all().empty()) << c.what << ": " << quiet.format();
  }
}

// Between the page that leaves the viewer room for its own pages and the one
// the kernel cannot load lie pages that are written with a warning.
TEST(DatabaseWriter, APageThatFillsTheMemoryIsAWarningBeforeItIsAnError) {
  Database db;
  db.pages.resize(1);
  db.redirects = {{-8, 0}};
  // Text without runs or repeated words, so coding cannot shrink it.
  auto addLines = [&](int count) {
    for (int k = 0; k < count; ++k) {
      const int i = static_cast<int>(db.pages[0].lines.size());
      std::string line;
      for (int c = 0; c < 100; ++c)
        line += c % 2 ? '.' : static_cast<char>('a' + (i * 7 + c * 13) % 26);
      db.pages[0].lines.push_back(line);
    }
  };
  addLines(550);
  WriterOptions options;
  options.compress = false;
  bool warned = false;
  for (int round = 0; round < 200; ++round) {
    Diagnostics d;
    std::string bytes;
    WriterReport report;
    if (!writeDatabase(db, options, bytes, d, &report)) {
      EXPECT_NE(d.format().find("more than the 65500 it may"), std::string::npos) << d.format();
      break;
    }
    if (d.format().find("fills the viewer's memory") != std::string::npos) {
      warned = true;
      EXPECT_EQ(report.memoryNeeded, kMaxArenaSize);
      EXPECT_FALSE(d.hasErrors());
    }
    addLines(2);
  }
  EXPECT_TRUE(warned);
}

TEST(DatabaseWriter, TooManyDistinctWordsKeepsTheBest255) {
  std::string source = "@page Home\n@as home\n";
  // Each word is worth its entry, plain or compressed: used often enough.
  for (int i = 0; i < 400; ++i) {
    std::string word = "word" + std::to_string(i) + "x";
    for (int use = 0; use < 12; ++use) source += word + (use < 11 ? " " : "\n");
  }
  Diagnostics d;
  WriterReport report;
  Database db = testing::parseText(source, d);
  std::string bytes;
  ASSERT_TRUE(writeDatabase(db, {}, bytes, d, &report)) << d.format();
  EXPECT_EQ(report.wordCount, 255u);
  Database back;
  DatabaseLayout layout;
  std::string problem;
  ASSERT_TRUE(readDatabase(bytes, back, layout, problem)) << problem;
  EXPECT_EQ(back.pages[0].lines, db.pages[0].lines);
}

TEST(DatabaseReader, DamagedFilesGiveMessagesNotCrashes) {
  Diagnostics d;
  std::string good = testing::compileText("@page Home\n@as home\nSome {Home} text\n", d);
  ASSERT_FALSE(good.empty());
  std::mt19937 random(1);
  for (int round = 0; round < 2000; ++round) {
    std::string bad = good;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) bad[random() % bad.size()] = static_cast<char>(random());
    if (random() % 4 == 0) bad.resize(random() % bad.size());
    Database db;
    DatabaseLayout layout;
    std::string problem;
    if (!readDatabase(bad, db, layout, problem)) EXPECT_FALSE(problem.empty());
  }
}

}  // namespace
}  // namespace mirvo::authoring
