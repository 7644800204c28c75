// Opening, probing and page loading over fixture files, plain and compressed.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/format.h"
#include "kernel/kernel_fixture.h"

namespace mirvo::kernel {
namespace {

using testing::chunk;
using testing::FixtureDatabase;
using testing::FixturePage;
using testing::word;
using testing::writeDatabase;

// Each page gets its own first line, flags and info word, so a load that mixes up pages shows in
// the comparison.
FixtureDatabase threePages(bool compressed) {
  FixtureDatabase db;
  db.title = "Three Pages";
  db.compressed = compressed;
  db.words = {"hypertext", "database"};
  db.redirects = {{-8, 2}, {-7, 1}};
  db.settings = {"ShortName=Three", "DisableBeep=1"};
  for (int i = 0; i < 3; ++i) {
    FixturePage page;
    page.name = "Page \x04\x01" + std::to_string(i);
    // Token 5 adds a capital and a trailing space, so the second line reads "Database follows".
    // Its literal is split after \x02 because the f of "follows" is a hex digit and would become
    // part of the escape.
    page.lines = {"first line of page " + std::to_string(i),
                  "\x05\x02"
                  "follows",
                  std::string("\x01\x05-", 3) + " end"};
    page.flags = static_cast<std::uint32_t>(i);
    page.infoWord = static_cast<std::uint16_t>(100 + i);
    db.pages.push_back(page);
  }
  return db;
}

// The parameter chooses how page records are stored: false for plain, true for compressed. The
// same expectations hold for both.
class DatabaseTest : public KernelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DatabaseTest, OpensLoadsAndDecodesEveryPage) {
  const std::string file = writeDatabase(threePages(GetParam()));
  std::uint16_t size = 0;
  char title[41];
  writeFile("probe.qdb", file);
  ASSERT_EQ(kdbProbe("probe.qdb", &size, title), KdbResult::ok);
  EXPECT_STREQ(title, "Three Pages");
  EXPECT_GT(size, 383);

  ASSERT_EQ(open(file, size), KdbResult::ok);  // the probed size is enough
  DatabaseInfo info;
  ASSERT_EQ(kdbGetDatabaseInfo(&info), KdbResult::ok);
  EXPECT_EQ(info.version, format::kVersion);
  EXPECT_EQ(info.pageCount, 3);
  EXPECT_EQ(info.arenaSize, size);
  EXPECT_EQ(info.settingCount, 2);
  EXPECT_STREQ(info.title, "Three Pages");
  EXPECT_STREQ(info.path, "db.qdb");

  std::int16_t home = 0;
  // -8 resolves to 2, so the loop below loads pages 2, 0 and 1: each page once, with a step back
  // to an earlier page after the first.
  ASSERT_EQ(kdbRedirect(-8, &home), KdbResult::ok);
  for (std::uint16_t n : {static_cast<std::uint16_t>(home), std::uint16_t{0}, std::uint16_t{1}}) {
    ASSERT_EQ(kdbLoadPage(n), KdbResult::ok) << "page " << n;
    PageInfo page;
    ASSERT_EQ(kdbGetPageInfo(&page), KdbResult::ok);
    EXPECT_EQ(page.pageNumber, n);
    EXPECT_EQ(page.infoWord, 100 + n);
    EXPECT_EQ(page.pageFlags, n);
    EXPECT_EQ(page.lineCount, 3);
    EXPECT_EQ(std::string(page.name), "Page Hypertext" + std::to_string(n));
    EXPECT_EQ(line(0), "first line of page " + std::to_string(n));
    EXPECT_EQ(line(1), "Database follows");
    EXPECT_EQ(line(2), "----- end");
    EXPECT_TRUE(arenaCheck(kernelState().arena));
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, DatabaseTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Compressed" : "Plain"; });

// A header made of the given chunks, for files the writer would never make.
std::string headerFile(const std::string& chunks) {
  // The length 6 keeps the two NULs after the magic, where a plain C string would stop. Callers
  // add the closing FZ themselves, so that a case can leave it out.
  return std::string("ZmH!\0\0", 6) + chunks;
}
// An FI chunk of six words, 12 bytes in all. Both terms go into the size sum, and the last word
// holds the file flags, where 0 means plain records.
std::string info(std::uint16_t pages, std::uint16_t termA, std::uint16_t termB) {
  return chunk("FI", word(pages) + word(termA) + word(termB) + word(0) + word(0) + word(0));
}

// A refused header gives two codes: kdbProbe reports fileError and sets the caller's size to 0,
// while an open of the same bytes reports noMemory and leaves no database.
TEST_F(KernelTest, UnusableFilesFailTheProbeWithFiveAndTheOpenWithFour) {
  const std::string good = info(0, 10, 10) + chunk("FV", "00");
  // In the size cases 383 + 65000 + 118 = 65501 is one over the limit, and 30 words at 4 bytes
  // each turn 65383 into 65503.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a text file", "Just some text.\r\nNothing more.\r\n"},
      {"an empty file", ""},
      {"bad magic", std::string("ZmH?\0\0", 6) + good + "FZ"},
      {"a tag not starting with F", headerFile(good + "GZ")},
      {"an unknown F tag", headerFile(good + chunk("FQ", "") + "FZ")},
      {"an FI length of 11", headerFile(chunk("FI", std::string(11, '\0')) + "FZ")},
      {"an FV value of 01", headerFile(chunk("FV", "01") + "FZ")},
      {"an FV length of 3", headerFile(chunk("FV", std::string("00\0", 3)) + "FZ")},
      {"a counted chunk shorter than its count", headerFile(good + chunk("FR", "\1") + "FZ")},
      {"a file that ends before FZ", headerFile(good)},
      {"a chunk length past the end", headerFile(good + std::string("FS\xff\x7f\0\0", 6))},
      {"a size sum of 65501", headerFile(info(0, 65000, 118) + "FZ")},
      {"words that push the sum over",
       headerFile(info(0, 65000, 0) + chunk("FW", word(30) + std::string(30, '\0')) + "FZ")},
  };
  for (const auto& c : cases) {
    writeFile("bad.qdb", c.bytes);
    // Starts nonzero so that the 0 expected below proves the failed probe wrote it.
    std::uint16_t size = 1234;
    EXPECT_EQ(kdbProbe("bad.qdb", &size, nullptr), KdbResult::fileError) << c.what;
    EXPECT_EQ(size, 0) << c.what;
    EXPECT_EQ(open(c.bytes), KdbResult::noMemory) << c.what;
    DatabaseInfo out;
    EXPECT_EQ(kdbGetDatabaseInfo(&out), KdbResult::noDatabase) << c.what;
  }
  std::uint16_t size = 0;
  EXPECT_EQ(kdbProbe("missing.qdb", &size, nullptr), KdbResult::fileError);
  EXPECT_EQ(kdbOpen("missing.qdb", block_, 1000), KdbResult::fileError);
}

TEST_F(KernelTest, TheSizingRuleAcceptsExactly65500) {
  // 383 + 64000 + 1000 + 4 × (16386 mod 16384) = 65391; the words' count is
  // taken modulo 16384.
  const std::string words = chunk("FW", word(16386) + std::string(4, '\0'));
  // The word count wraps as a 16-bit product would: 16386 × 4 is 65544, which is 8 modulo 65536,
  // the same as 4 × 2. The first two rows sit on either side of the limit, at 65500 and 65501.
  const struct {
    std::uint16_t termA, termB;
    std::string extra;
    std::uint16_t expected;
  } cases[] = {
      {65000, 117, "", 65500},
      {65000, 118, "", 0},
      {64000, 1000, words, 65391},
      {0, 0, "", 383},
  };
  for (const auto& c : cases) {
    writeFile("size.qdb", headerFile(info(0, c.termA, c.termB) + c.extra + "FZ"));
    std::uint16_t size = 0;
    (void)kdbProbe("size.qdb", &size, nullptr);
    EXPECT_EQ(size, c.expected) << c.termA << " + " << c.termB;
  }
}

TEST_F(KernelTest, TheProbedTitleIsBoundedByTheCallersFortyCharacters) {
  FixtureDatabase db;
  db.title = std::string(70, 'T');
  std::string file = writeDatabase(db);
  writeFile("long.qdb", file);
  // Eight guard bytes follow the 41 that the probe may use. With 40 characters kept, the NUL lands
  // at index 40, and the # at 41 must survive.
  char title[41 + 8];
  std::memset(title, '#', sizeof title);
  std::uint16_t size = 0;
  ASSERT_EQ(kdbProbe("long.qdb", &size, title), KdbResult::ok);
  EXPECT_EQ(std::string(title), std::string(40, 'T'));
  EXPECT_EQ(title[41], '#');  // nothing written past the 41 bytes
  // A title chunk without a NUL ends at its length.
  writeFile("nonul.qdb", headerFile(info(0, 0, 0) + chunk("FN", "abc") + "FZ"));
  ASSERT_EQ(kdbProbe("nonul.qdb", &size, title), KdbResult::ok);
  EXPECT_STREQ(title, "abc");
  // A file that ends inside the title is no database, and leaves no title.
  std::memset(title, '#', sizeof title);
  writeFile("cut.qdb", headerFile(info(0, 0, 0) + "FN\x50\x00" + std::string(45, 'T')));
  EXPECT_EQ(kdbProbe("cut.qdb", &size, title), KdbResult::fileError);
  EXPECT_STREQ(title, "");
}

TEST_F(KernelTest, ALaterChunkReplacesTheEarlierOnesTableAndEmptyTablesReadAsEmpty) {
  FixtureDatabase db = threePages(false);
  db.redirects.clear();
  db.settings.clear();
  db.extraHeader = chunk("FN", std::string("Second title") + '\0');
  ASSERT_EQ(open(db), KdbResult::ok);
  DatabaseInfo out;
  ASSERT_EQ(kdbGetDatabaseInfo(&out), KdbResult::ok);
  EXPECT_STREQ(out.title, "Second title");
  EXPECT_EQ(out.settingCount, 0);
  std::int16_t target = 0;
  EXPECT_EQ(kdbRedirect(-8, &target), KdbResult::notFound);
  EXPECT_EQ(target, -8);
  char value[20];
  EXPECT_EQ(kdbGetDatabaseSetting(value, "ShortName", sizeof value), KdbResult::notFound);
}

TEST_F(KernelTest, PageNumbersOutsideTheDatabaseAndCallsWithoutOne) {
  EXPECT_EQ(kdbLoadPage(0), KdbResult::noDatabase);
  std::int16_t target = 5;
  EXPECT_EQ(kdbRedirect(-8, &target), KdbResult::noDatabase);
  // Without a database the target keeps its old value; with one open, the miss further down
  // overwrites it with the number asked for.
  EXPECT_EQ(target, 5);
  ASSERT_EQ(open(threePages(false)), KdbResult::ok);
  PageInfo page;
  EXPECT_EQ(kdbGetPageInfo(&page), KdbResult::noDatabase);  // open, but no page yet
  EXPECT_EQ(kdbLoadPage(3), KdbResult::notFound);
  // As an unsigned page number -8 is 65528, far above the page count. A redirect number has to go
  // through kdbRedirect before the load, as below.
  EXPECT_EQ(kdbLoadPage(static_cast<std::uint16_t>(-8)), KdbResult::notFound);
  EXPECT_EQ(kdbRedirect(-9, &target), KdbResult::notFound);
  EXPECT_EQ(target, -9);  // a number without an entry stands for itself
  ASSERT_EQ(kdbRedirect(-8, &target), KdbResult::ok);
  EXPECT_EQ(kdbLoadPage(static_cast<std::uint16_t>(target)), KdbResult::ok);
  EXPECT_EQ(kdbClose(), KdbResult::ok);
  EXPECT_EQ(kdbGetPageInfo(&page), KdbResult::noDatabase);
}

TEST_F(KernelTest, BadPageRecordsAreFileErrorsAndLeaveNoPage) {
  const struct {
    const char* what;
    std::string extra;  // sub-chunks before "PZ"
    std::string whole;  // or the whole record
  } cases[] = {
      {"a record not starting with PA", "", "XA" + chunk("PT", "") + "PZ"},
      {"a tag not starting with P", chunk("QT", ""), ""},
      {"an unknown P tag", chunk("PQ", ""), ""},
      {"a sub-chunk longer than the record", "PT\xff\x00", ""},
      {"a record without PZ", "", "PA" + chunk("PT", "")},
      {"a PI shorter than 10 bytes", chunk("PI", std::string(8, '\0')), ""},
      {"a PG shorter than its header", chunk("PG", std::string(15, '\0')), ""},
      {"a PL without its count", chunk("PL", "\1"), ""},
  };
  for (bool compressed : {false, true}) {
    for (const auto& c : cases) {
      if (!c.whole.empty() && compressed) continue;  // a hand-made record is plain
      FixtureDatabase db = onePage({"good line"}, compressed);
      FixturePage broken;
      broken.extra = c.extra;
      db.pages.push_back(broken);
      std::string file = writeDatabase(db);
      if (!c.whole.empty()) {
        // Page 1's record is the last thing in the file: swap it for the bad one.
        const std::string plain = testing::plainRecord(broken);
        // Only the tail of the file changes, so the offset stored for page 1 in the header still
        // points at the start of the new record, whatever its length.
        file = file.substr(0, file.size() - plain.size()) + c.whole;
      }
      ASSERT_EQ(open(file), KdbResult::ok) << c.what;
      EXPECT_EQ(kdbLoadPage(1), KdbResult::fileError)
          << c.what << (compressed ? " (compressed)" : "");
      PageInfo page;
      EXPECT_EQ(kdbGetPageInfo(&page), KdbResult::noDatabase) << c.what;
      ASSERT_EQ(kdbLoadPage(0), KdbResult::ok) << c.what;  // the kernel stays usable
      EXPECT_EQ(line(0), "good line");
    }
  }
}

// Each page has no lines for a different reason: no info, no text, or a stored count of 0 beside a
// line of text. A count without text and text without a count both read as empty.
TEST_F(KernelTest, ARecordWithoutInfoOrTextHasNoLines) {
  FixtureDatabase db = onePage({"a", "b"});
  db.pages[0].withInfo = false;
  FixturePage noText;
  noText.lines = {"x"};
  noText.withText = false;
  FixturePage zero;
  zero.lines = {"y"};
  zero.lineCount = 0;
  db.pages.push_back(noText);
  db.pages.push_back(zero);
  ASSERT_EQ(open(db), KdbResult::ok);
  for (std::uint16_t n = 0; n < 3; ++n) {
    ASSERT_EQ(kdbLoadPage(n), KdbResult::ok);
    PageInfo page;
    ASSERT_EQ(kdbGetPageInfo(&page), KdbResult::ok);
    EXPECT_EQ(page.lineCount, 0) << "page " << n;
    // Preset to show that a miss still writes an empty string into the caller's buffer.
    char text[10] = "unchanged";
    EXPECT_EQ(kdbGetLine(0, sizeof text, text), KdbResult::notFound);
    EXPECT_STREQ(text, "");
  }
}

TEST_F(KernelTest, OffsetsThatLieGiveFileErrorsNotStrayReads) {
  // Three pages announced, one offset stored; and offsets running backwards.
  FixtureDatabase db = onePage({"only"});
  // Page 2 is within the announced count, yet only one offset is stored, so the page number check
  // cannot catch it and the load itself has to fail.
  db.pageCount = 3;
  ASSERT_EQ(open(db), KdbResult::ok);
  EXPECT_EQ(kdbLoadPage(0), KdbResult::ok);
  EXPECT_EQ(kdbLoadPage(2), KdbResult::fileError);
  EXPECT_EQ(kdbLoadPage(0), KdbResult::ok);

  // Page 0 would start at 5000, past the end of this 44-byte file, and page 1 at 40, where only
  // the last four bytes of the header remain.
  const std::string fd = chunk("FD", word(2) + testing::longWord(5000) + testing::longWord(40));
  const std::string lying = headerFile(chunk("FV", "00") + info(2, 100, 1000) + fd + "FZ");
  ASSERT_EQ(open(lying), KdbResult::ok);
  EXPECT_EQ(kdbLoadPage(0), KdbResult::fileError);
  EXPECT_EQ(kdbLoadPage(1), KdbResult::fileError);
}

// The arena position just past page 0's record, which the expander's read
// buffer follows.
std::uint32_t recordEnd(const FixtureDatabase& db) {
  const std::string plain = testing::plainRecord(db.pages[0]);
  const KernelState& state = kernelState();
  // The plain record starts at the next even position after the page's block record: a sum of 101
  // becomes 102, while 102 stays. This has to match the arena's own rounding, or the free space in
  // the test below would be off by a byte.
  return ((state.pageMark + kPageBlockRecordBytes + 1u) & ~1u) + plain.size();
}

TEST_F(KernelTest, TheExpanderWorksFromWhateverFreeSpaceIsLeft) {
  // One stored byte per output byte: a code of 8 bits for every byte value.
  FixtureDatabase db = onePage({std::string(130, 'a'), "second line"}, true);
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  db.codeSample = every;
  const std::string file = writeDatabase(db);
  // With 8-bit codes the stored record is as long as the plain one; the 2 is the word in front
  // that holds the plain length.
  const std::uint32_t stored = testing::plainRecord(db.pages[0]).size() + 2;
  ASSERT_EQ(open(file), KdbResult::ok);
  ASSERT_EQ(kdbLoadPage(0), KdbResult::ok);
  const std::uint32_t end = recordEnd(db);
  const std::uint32_t start = kernelState().arena.start;
  // Free space at expansion time = block's last byte - end.
  const struct {
    // Bytes left for the expander after the aligned record end. The last two rows pin the minimum:
    // 128 is a 96-byte buffer plus 32 bytes of slack, and one byte less is refused.
    std::uint32_t free;
    KdbResult expected;
  } cases[] = {
      {stored + 32, KdbResult::ok},  // the whole record and its slack
      {stored + 16, KdbResult::ok},  // less than that: a smaller buffer still works
      {stored, KdbResult::ok},
      {128, KdbResult::ok},  // a 96-byte buffer, refilled as it runs out
      {127, KdbResult::noMemory},
  };
  // The block size also counts the last byte, which the arena never hands out. With a start of 12,
  // an end of 301 and 128 free, it is 301 + 1 + 128 + 1 - 12 = 419.
  for (const auto& c : cases) {
    // An odd end costs the buffer one byte of alignment.
    const auto blockSize = static_cast<std::uint16_t>(end + (end & 1) + c.free + 1 - start);
    ASSERT_EQ(open(file, blockSize), KdbResult::ok) << c.free;
    EXPECT_EQ(kdbLoadPage(0), c.expected) << "free " << c.free;
    if (c.expected == KdbResult::ok) {
      EXPECT_EQ(line(0), std::string(130, 'a'));
      EXPECT_EQ(line(1), "second line");
    }
  }
}

TEST_F(KernelTest, CompressedRecordsDecodeExactlyTheirPlainLength) {
  // The bit stream's spare bits (and the next record's bytes read with the
  // slack) never reach the page.
  FixtureDatabase db = onePage({"alpha", "beta"}, true);
  // The second page puts another record behind page 0's, so that reading ahead there can pick up
  // real record bytes and not just the end of the file.
  db.pages.push_back(db.pages[0]);
  db.pages[1].lines = {"gamma"};
  ASSERT_EQ(open(db), KdbResult::ok);
  ASSERT_EQ(kdbLoadPage(0), KdbResult::ok);
  EXPECT_EQ(line(1), "beta");
  ASSERT_EQ(kdbLoadPage(1), KdbResult::ok);
  EXPECT_EQ(line(0), "gamma");
}

// Loading the page that is loaded again keeps its expanded record only while
// nothing has been put where it lies: a page of the same size loaded, or a
// page built, in between leaves the bytes of that page there, and the
// reload expands the file's record again.
TEST_F(KernelTest, AReloadShowsThePageWhateverWasLoadedOrBuiltBetween) {
  FixtureDatabase db = onePage({"alpha", "beta"}, true);
  db.pages.push_back(db.pages[0]);
  db.pages[1].lines = {"gamma", "delt"};  // the same plain size as page 0
  ASSERT_EQ(open(db), KdbResult::ok);
  const char* const built[] = {"built", "page"};
  struct Step {
    const char* what;
    int page;  // -1: build a page instead
    const char* first;
  } steps[] = {
      {"page 0", 0, "alpha"},        {"page 0 again", 0, "alpha"},
      {"page 1", 1, "gamma"},        {"page 0 after 1", 0, "alpha"},
      {"a built page", -1, "built"}, {"page 0 after it", 0, "alpha"},
      {"page 1 again", 1, "gamma"},  {"page 1 once more", 1, "gamma"},
  };
  // The fourth step is where a stale record would show: page 1's bytes are as many as page 0's, so
  // a check of the size alone would still read "gamma".
  for (const Step& s : steps) {
    if (s.page >= 0) {
      ASSERT_EQ(kdbLoadPage(static_cast<std::uint16_t>(s.page)), KdbResult::ok) << s.what;
    } else {
      const std::string text = std::string(built[0]) + '\0' + built[1] + '\0';
      // The text carries no length of its own: each line ends at its NUL, and the count of 2 says
      // how many to take.
      ASSERT_EQ(kdbBuildPage(-30, "Built", 0, nullptr, 0, nullptr, 2, text.c_str()), KdbResult::ok)
          << s.what;
    }
    EXPECT_EQ(line(0), s.first) << s.what;
  }
}

TEST_F(KernelTest, CodeTreesThatLoopOrLeadOutsideThemselvesAreFileErrors) {
  const std::string record = testing::plainRecord(FixturePage{});
  // Builds a compressed one-page file by hand around the given tree. The stored record is its
  // plain length followed by 40 zero bytes as the bit stream, so there are bits to walk the tree
  // with.
  auto withTree = [&](const std::string& tree) {
    const std::string stored =
        word(static_cast<std::uint16_t>(record.size())) + std::string(40, '\0');
    const std::string head = std::string("ZmH!\0\0", 6) + chunk("FV", "00") +
                             chunk("FI", word(1) + word(100) + word(1000) + word(0) + word(0) +
                                             word(format::kFileFlagCompressed)) +
                             chunk("FC", word(1) + tree);
    // The record follows the FD chunk and FZ: 4 bytes of tag and length, 2 of count and 4 of
    // offset make 10, and FZ adds 2.
    const std::uint32_t offset = head.size() + 10 + 2;
    return head + chunk("FD", word(1) + testing::longWord(offset)) + "FZ" + stored;
  };
  // A node is two words, so a one-node tree takes 4 bytes and a child at 8 lies outside it.
  const struct {
    const char* what;
    std::string tree;
  } cases[] = {
      {"no tree", ""},
      {"a root that points at itself", word(0) + word(0x8041)},
      {"a child past the tree's end", word(8) + word(0x8041)},
      {"a half node", word(0x8041)},
  };
  for (const auto& c : cases) {
    // A bad tree does not stop the open; it is reported when a page has to be expanded.
    ASSERT_EQ(open(withTree(c.tree)), KdbResult::ok) << c.what;
    EXPECT_EQ(kdbLoadPage(0), KdbResult::fileError) << c.what;
  }
}

TEST_F(KernelTest, EveryReadFailureDuringOpenOrLoadEndsInACleanCode) {
  const std::string file = writeDatabase(threePages(true));
  // Moves the failure one read further each round until open and load both succeed, which means
  // the failure point lies behind the last read. If they took 12 reads, failAfter 0 to 11 would
  // hit reads 1 to 12 and 12 would end the test. The bound of 200 stops a loop that never
  // succeeds.
  for (int failAfter = 0;; ++failAfter) {
    for (bool persistent : {false, true}) {
      start();
      failRead(failAfter, persistent);
      KdbResult r = open(file);
      if (r == KdbResult::ok) r = kdbLoadPage(1);
      EXPECT_TRUE(r == KdbResult::ok || r == KdbResult::fileError || r == KdbResult::noMemory)
          << "failing read " << failAfter + 1 << " gave " << static_cast<int>(r);
      EXPECT_TRUE(arenaCheck(kernelState().arena));
      if (r == KdbResult::ok) {
        EXPECT_EQ(line(2), "----- end");
        return;
      }
      // With a persistent failure the reopening below could not read the file either.
      if (persistent) continue;
      // After a single failed read the kernel is usable at once.
      ASSERT_EQ(open(file), KdbResult::ok) << failAfter;
      ASSERT_EQ(kdbLoadPage(1), KdbResult::ok) << failAfter;
      EXPECT_EQ(line(0), "first line of page 1");
    }
    ASSERT_LT(failAfter, 200);
  }
}

TEST_F(KernelTest, ProbingAnotherFileLeavesTheOpenDatabaseWorking) {
  ASSERT_EQ(open(threePages(true)), KdbResult::ok);
  ASSERT_EQ(kdbLoadPage(1), KdbResult::ok);
  EXPECT_EQ(line(0), "first line of page 1");
  testing::FixtureDatabase other = onePage({"elsewhere"});
  other.title = "Other";
  writeFile("other.qdb", writeDatabase(other));
  std::uint16_t size = 0;
  char title[41];
  ASSERT_EQ(kdbProbe("other.qdb", &size, title), KdbResult::ok);
  EXPECT_STREQ(title, "Other");
  EXPECT_EQ(line(2), "----- end");
  ASSERT_EQ(kdbLoadPage(2), KdbResult::ok);
  EXPECT_EQ(line(0), "first line of page 2");
  DatabaseInfo info;
  ASSERT_EQ(kdbGetDatabaseInfo(&info), KdbResult::ok);
  EXPECT_STREQ(info.title, "Three Pages");
}

TEST_F(KernelTest, ABlockTooSmallForTheTablesIsOutOfMemoryAndOpensNothing) {
  const std::string file = writeDatabase(threePages(false));
  for (std::uint16_t blockSize : {std::uint16_t{0}, std::uint16_t{40}, std::uint16_t{200}}) {
    EXPECT_EQ(open(file, blockSize), KdbResult::noMemory) << blockSize;
    DatabaseInfo info;
    EXPECT_EQ(kdbGetDatabaseInfo(&info), KdbResult::noDatabase) << blockSize;
  }
  // A block that holds the tables but not a page: the load says so, and the
  // database stays open.
  ASSERT_EQ(open(file), KdbResult::ok);
  const Arena& arena = kernelState().arena;
  // Taken after the open and before any page load, so the distance from start to top is the tables
  // alone.
  const auto tables = static_cast<std::uint16_t>(arena.top - arena.start);
  // Of the 20 extra bytes 19 can be handed out, enough for the open to succeed but not for a page.
  ASSERT_EQ(open(file, static_cast<std::uint16_t>(tables + 20)), KdbResult::ok);
  EXPECT_EQ(kdbLoadPage(0), KdbResult::noMemory);
  std::int16_t home = 0;
  EXPECT_EQ(kdbRedirect(-8, &home), KdbResult::ok);
}

}  // namespace
}  // namespace mirvo::kernel
