// Stored text decoding, finding lines, cells, and pages built in memory.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/format.h"
#include "kernel/kernel_fixture.h"

namespace mirvo::kernel {
namespace {

using testing::FixtureDatabase;
using testing::FixturePage;
using namespace std::string_literals;

struct DecodeCase {
  std::string stored;
  std::string decoded;
};

// Word 5 is five lower-case letters; the database has seven words.
const std::vector<std::string> kWords = {"one", "two", "three", "four", "hello", "six", "seven"};

const DecodeCase kDecodeCases[] = {
    {"\x02\x05", "hello"},
    {"\x03\x05", "hello "},
    {"\x04\x05", "Hello"},
    {"\x05\x05", "Hello "},
    {"say \x03\x05world", "say hello world"},
    {std::string("\x01\x03\x2D", 3), "---"},
    {std::string("\x01\x00\x2D", 3) + "after an empty run", "after an empty run"},
    {std::string("\xFF\x01", 2), "\x01"},
    {std::string("\xFF\xFF", 2), "\xFF"},
    {std::string("a\x02\x00", 3) + "b", "ab"},  // word 0 does not exist: nothing
    {"c\x02\x08"
     "d",
     "cd"},                                               // nor does a word above the count
    {std::string("e\x03\x00", 3) + "f\x05\x09g", "efg"},  // nor the space after such a word
    {std::string("\x01\x03\x00", 3) + "x", ""},           // a run of the byte 0 ends the string
    {std::string(140, 'w'), std::string(132, 'w')},
    {std::string("\x01\xC8=", 3), std::string(132, '=')},
    {"", ""},
    {"last line", "last line"},
};

FixtureDatabase decodeDatabase(bool compressed) {
  std::vector<std::string> lines;
  for (const DecodeCase& c : kDecodeCases) lines.push_back(c.stored);
  // Enough lines that a 150-byte gap holds no line index.
  for (int i = 0; i < 100; ++i) lines.push_back("filler " + std::to_string(i));
  FixtureDatabase db = onePage(lines, compressed);
  db.words = kWords;
  return db;
}

class CodecTest : public KernelTest {
 protected:
  // Reopens `file` in a block that leaves exactly `freeAfterLoad` bytes free
  // once page 0 is loaded.
  KdbResult openWithFree(const std::string& file, std::uint16_t freeAfterLoad) {
    if (open(file) != KdbResult::ok || kdbLoadPage(0) != KdbResult::ok) return KdbResult::fileError;
    const Arena& arena = kernelState().arena;
    const auto used = static_cast<std::uint16_t>(arena.top - arena.start);
    const KdbResult r = open(file, static_cast<std::uint16_t>(used + 1 + freeAfterLoad));
    return r == KdbResult::ok ? kdbLoadPage(0) : r;
  }
};

TEST_F(CodecTest, StoredLinesDecodeTokenByTokenWithTheLineIndexAndWithoutIt) {
  for (bool compressed : {false, true}) {
    const std::string file = testing::writeDatabase(decodeDatabase(compressed));
    // Lots of room builds the line index; 150 bytes do not, so lines are
    // found by walking the text from the cached line.
    for (std::uint16_t room : {std::uint16_t{20000}, std::uint16_t{150}}) {
      ASSERT_EQ(openWithFree(file, room), KdbResult::ok);
      const auto count = static_cast<std::uint16_t>(std::size(kDecodeCases));
      // Forwards, then backwards: the walk restarts from line 0 when asked
      // for a line before its cached one.
      for (int pass = 0; pass < 2; ++pass) {
        for (std::uint16_t i = 0; i < count; ++i) {
          const std::uint16_t n = pass == 0 ? i : static_cast<std::uint16_t>(count - 1 - i);
          EXPECT_EQ(line(n), kDecodeCases[n].decoded)
              << "line " << n << (compressed ? " compressed" : "") << " room " << room;
        }
      }
      EXPECT_EQ(line(count + 99), "filler 99");
      EXPECT_EQ(kernelState().page.lineIndexBuilt, room > 1000);
      char text[8] = "x";
      EXPECT_EQ(kdbGetLine(count + 100, sizeof text, text), KdbResult::notFound);
      EXPECT_STREQ(text, "");
    }
  }
}

// Every line in order into one buffer, as many whole lines as fit each
// time: each as kdbGetLine gives it, cut at a decoded byte 0, walking on
// from where the last call stopped or from any line asked for.
TEST_F(CodecTest, LinesInOrderFillOneBufferAsEachLineReadsAlone) {
  for (bool compressed : {false, true}) {
    for (std::uint16_t room : {std::uint16_t{20000}, std::uint16_t{150}}) {
      ASSERT_EQ(openWithFree(testing::writeDatabase(decodeDatabase(compressed)), room),
                KdbResult::ok);
      PageInfo info;
      ASSERT_EQ(kdbGetPageInfo(&info), KdbResult::ok);
      std::vector<std::string> alone;
      for (std::uint16_t n = 0; n < info.lineCount; ++n) alone.push_back(line(n).c_str());
      // Buffers of one line's room, a few lines' and all of them.
      for (std::uint32_t bytes : {133u, 400u, 30000u}) {
        std::vector<std::string> together;
        std::vector<char> buffer(bytes, '#');
        std::uint16_t lines = 0;
        std::uint32_t used = 0;
        for (std::uint16_t first = 0;; first = static_cast<std::uint16_t>(first + lines)) {
          ASSERT_EQ(kdbGetLines(first, 133, buffer.data(), bytes, &lines, &used), KdbResult::ok);
          if (lines == 0) break;
          const char* at = buffer.data();
          for (std::uint16_t i = 0; i < lines; ++i, at += std::strlen(at) + 1)
            together.emplace_back(at);
          EXPECT_EQ(at, buffer.data() + used);
        }
        EXPECT_EQ(together, alone)
            << "buffer " << bytes << " room " << room << (compressed ? " compressed" : "");
      }
      // From a line in the middle, as find again starts.
      char text[300];
      std::uint16_t lines = 0;
      std::uint32_t used = 0;
      ASSERT_EQ(kdbGetLines(5, 133, text, sizeof text, &lines, &used), KdbResult::ok);
      ASSERT_GT(lines, 0);
      EXPECT_EQ(std::string(text), alone[5]);
      ASSERT_EQ(kdbGetLines(info.lineCount, 133, text, sizeof text, &lines, &used), KdbResult::ok);
      EXPECT_EQ(lines, 0);
      EXPECT_EQ(used, 0u);
    }
  }
  (void)kdbClose();
  std::uint16_t lines = 1;
  std::uint32_t used = 1;
  char text[200];
  EXPECT_EQ(kdbGetLines(0, 133, text, sizeof text, &lines, &used), KdbResult::noDatabase);
  EXPECT_EQ(lines, 0);
}

TEST_F(CodecTest, TheCallersLimitBoundsTheDecodedLine) {
  ASSERT_EQ(open(decodeDatabase(false)), KdbResult::ok);
  ASSERT_EQ(kdbLoadPage(0), KdbResult::ok);
  char text[17];
  const struct {
    std::uint16_t line, maximum;
    const char* expected;
  } cases[] = {
      {4, 16, "say hello world"},
      {4, 6, "say h"},
      {4, 1, ""},
      {1, 4, "hel"},  // a word cut at the limit
      {1, 7, "hello "},
  };
  for (const auto& c : cases) {
    std::fill(std::begin(text), std::end(text), '#');
    ASSERT_EQ(kdbGetLine(c.line, c.maximum, text), KdbResult::ok);
    EXPECT_STREQ(text, c.expected) << "line " << c.line << " maximum " << c.maximum;
    EXPECT_EQ(text[c.maximum], '#') << "written past the maximum";
  }
  text[0] = '#';
  EXPECT_EQ(kdbGetLine(4, 0, text), KdbResult::ok);
  EXPECT_EQ(text[0], '#');  // a maximum of 0 leaves no room even for the NUL
}

const std::uint8_t kAttributes[8] = {0x07, 0x1F, 0x2E, 0x3D, 0x4C, 0x5B, 0x6A, 0x79};

std::string attributesOf(const KdbCell* cells, std::uint16_t count) {
  std::string out;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t a = cells[i] >> 8;
    out += a == 0x07 ? '.' : static_cast<char>('0' + (a >> 4));
  }
  return out;
}

TEST_F(CodecTest, CellsCarryLinksThenHighlightsAndNeverReachPastTheTable) {
  FixtureDatabase db = onePage({"zero", "Click here and there now", "two"});
  auto& page = db.pages[0];
  // kind k paints with entry k + 1, whose high nibble the picture shows
  page.links = {{6, 4, 1, 0, 0}, {15, 5, 1, 3, 0}, {21, 9, 1, 7, 0}, {0, 4, 2, 1, 0}};
  page.highlights = {{0, 2, 0, 5, 0}, {8, 6, 1, 2, 0}};
  ASSERT_EQ(open(db), KdbResult::ok);
  ASSERT_EQ(kdbLoadPage(0), KdbResult::ok);
  KdbCell cells[140];
  std::uint16_t count = 200;
  ASSERT_EQ(kdbGetLineCells(1, &count, cells, kAttributes, 8), KdbResult::ok);
  ASSERT_EQ(count, 24);
  //        "Click here and there now"
  EXPECT_EQ(attributesOf(cells, count), "......11333333.44444....");
  EXPECT_EQ(cells[0] & 0xFF, 'C');
  // With a ninth entry, kind 7 has its own attribute.
  const std::uint8_t nine[9] = {0x07, 0x1F, 0x2E, 0x3D, 0x4C, 0x5B, 0x6A, 0x79, 0x88};
  count = 200;
  ASSERT_EQ(kdbGetLineCells(1, &count, cells, nine, 9), KdbResult::ok);
  EXPECT_EQ(attributesOf(cells, count), "......11333333.44444.888");
  count = 8;
  ASSERT_EQ(kdbGetLineCells(1, &count, cells, kAttributes, 8), KdbResult::ok);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(attributesOf(cells, count), "......11");
  count = 200;
  ASSERT_EQ(kdbGetLineCells(0, &count, cells, kAttributes, 8), KdbResult::ok);
  EXPECT_EQ(attributesOf(cells, count), "66..");
  count = 200;
  ASSERT_EQ(kdbGetLineCells(2, &count, cells, kAttributes, 8), KdbResult::ok);
  EXPECT_EQ(attributesOf(cells, count), "222");
  EXPECT_EQ(kdbGetLineCells(3, &count, cells, kAttributes, 8), KdbResult::notFound);
}

TEST_F(CodecTest, BuiltPagesGoThroughTheSameLineAndLinkOperations) {
  EXPECT_EQ(kdbBuildPage(-1, "List", 0, nullptr, 0, nullptr, 0, ""), KdbResult::noDatabase);
  FixtureDatabase db = onePage({"stored"});
  db.words = kWords;
  ASSERT_EQ(open(db), KdbResult::ok);
  const LinkInfo links[] = {{0, 0, 5, 2, 42}, {1, 3, 3, 0, -7}};
  const LinkInfo highlights[] = {{1, 0, 3, 1, 0}};
  const std::string text = "first\0sec\xFF\x02nd\0"s;
  ASSERT_EQ(kdbBuildPage(-20, "Generated list", 2, links, 1, highlights, 2, text.data()),
            KdbResult::ok);
  PageInfo info;
  ASSERT_EQ(kdbGetPageInfo(&info), KdbResult::ok);
  EXPECT_EQ(info.pageNumber, -20);
  EXPECT_STREQ(info.name, "Generated list");
  EXPECT_EQ(info.lineCount, 2);
  EXPECT_EQ(info.linkCount, 2);
  EXPECT_EQ(line(1), "sec\x02nd");
  LinkInfo link;
  ASSERT_EQ(kdbGetLink(0, &link), KdbResult::ok);
  EXPECT_EQ(link.attribute, 3);  // the given kind, reported plus one
  EXPECT_EQ(link.target, 42);
  char linkText[64];
  ASSERT_EQ(kdbGetLinkText(1, linkText), KdbResult::ok);
  EXPECT_STREQ(linkText, "\x02nd");

  // Appending after the line index exists drops the index with the old text
  // kept in place; word tokens refer to the open database's words.
  const std::string more = "\x04\x03 line\0\x01\x00x\0fifth\0"s;
  ASSERT_EQ(kdbAppendLines(3, more.data(), static_cast<std::uint16_t>(more.size())), KdbResult::ok);
  EXPECT_EQ(line(0), "first");
  EXPECT_EQ(line(2), "Three line");
  EXPECT_EQ(line(3), "");
  EXPECT_EQ(line(4), "fifth");
  ASSERT_EQ(kdbGetPageInfo(&info), KdbResult::ok);
  EXPECT_EQ(info.lineCount, 5);

  const std::string huge(40000, 'x');
  EXPECT_EQ(kdbAppendLines(1, huge.data(), 40000), KdbResult::ok);
  EXPECT_EQ(kdbAppendLines(1, huge.data(), 40000), KdbResult::noMemory);
  EXPECT_EQ(line(4), "fifth");  // a refused append changes nothing

  ASSERT_EQ(kdbBuildPage(-20, "Empty", 0, nullptr, 0, nullptr, 0, ""), KdbResult::ok);
  std::int16_t n = 0;
  EXPECT_EQ(kdbMoveLink(&n, kMoveNext, 0), KdbResult::notFound);
  EXPECT_EQ(n, -1);
  ASSERT_EQ(kdbAppendLines(1, "only\0", 5), KdbResult::ok);
  EXPECT_EQ(line(0), "only");

  // A stored page cannot grow: its text sits inside the record.
  ASSERT_EQ(kdbLoadPage(0), KdbResult::ok);
  EXPECT_EQ(kdbAppendLines(1, "more\0", 5), KdbResult::noDatabase);
  EXPECT_EQ(line(0), "stored");
}

}  // namespace
}  // namespace mirvo::kernel
