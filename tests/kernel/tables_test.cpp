// Links, link moves, finding links by text, settings, redirects and pictures.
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

// Link number: text (line, column)
//   0 "(Apple" (0,0)   1 "banana" (0,10)   2 "cherry" (0,20)
//   3 "date"   (2,10)  4 "elder"  (2,30)
//   5 "fig"    (3,5)   6 "grape"  (3,15)
//   7 "(honey" (4,10)
//   8 "ice"    (6,20), stored 10 long: it reaches past its line's end
FixtureDatabase linkGrid() {
  FixtureDatabase db = onePage({
      "(Apple)   banana    cherry",
      "nothing here",
      "          date                elder",
      "     fig       grape",
      "          (honey)",
      "",
      "                    ice",
  });
  db.pages[0].links = {
      {0, 6, 0, 0, 10}, {10, 6, 0, 1, 11}, {20, 6, 0, 2, 12}, {10, 4, 2, 3, 13},  {30, 5, 2, 4, 14},
      {5, 3, 3, 5, 15}, {15, 5, 3, 6, 16}, {10, 6, 4, 7, 17}, {20, 10, 6, 0, 18},
  };
  db.pages.push_back(FixturePage{});
  db.pages[1].lines = {"other page"};
  db.pages[1].links = {{0, 5, 0, 1, -8}};
  return db;
}

class TablesTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    ASSERT_EQ(open(linkGrid()), KdbResult::ok);
    ASSERT_EQ(kdbLoadPage(0), KdbResult::ok);
  }
};

TEST_F(TablesTest, EveryMoveKindFollowsItsRule) {
  const struct {
    std::int16_t from;
    std::uint16_t kind;
    char letter;
    std::int16_t expected;  // -1: result 7
  } cases[] = {
      {-1, kMoveNext, 0, 0},
      {3, kMoveNext, 0, 4},
      {8, kMoveNext, 0, -1},  // from the last link
      {4, kMovePrevious, 0, 3},
      {0, kMovePrevious, 0, -1},
      {-1, kMovePrevious, 0, -1},
      {-1, kMoveNextByLetter, 'a', 0},  // leading punctuation is skipped
      {-1, kMoveNextByLetter, 'A', 0},  // letters compare without case
      {0, kMoveNextByLetter, 'g', 6},
      {-1, kMoveNextByLetter, '(', 0},  // punctuation is compared as it is
      {0, kMoveNextByLetter, '(', 7},
      {0, kMoveNextByLetter, 'p', -1},  // only the first letter counts
      {6, kMoveNextByLetter, 'b', -1},  // no wrap
      {-1, kMoveNextByLetter, 'h', 7},
      {8, kMovePreviousByLetter, 'b', 1},
      {8, kMovePreviousByLetter, 'i', -1},  // the current link is not a candidate
      {-1, kMovePreviousByLetter, 'a', -1},
      {8, kMoveColumnAbove, 0, 2},  // several lines up, past lines without column 20
      {3, kMoveColumnAbove, 0, 1},
      {0, kMoveColumnAbove, 0, -1},
      {1, kMoveColumnBelow, 0, 3},
      {2, kMoveColumnBelow, 0, 8},
      {8, kMoveColumnBelow, 0, -1},
      {3, kMoveNearestBelow, 0, 5},  // 5 and 15 are both 5 from 10: the left one
      {0, kMoveNearestBelow, 0, 3},  // the next line with links, not the next line
      {8, kMoveNearestBelow, 0, -1},
      {7, kMoveNearestAbove, 0, 6},  // 5 and 15 are both 5 from 10: the right one
      {3, kMoveNearestAbove, 0, 1},
      {1, kMoveNearestAbove, 0, -1},
      {1, kMovePreviousOnLine, 0, 0},
      {0, kMovePreviousOnLine, 0, -1},
      {3, kMovePreviousOnLine, 0, -1},  // link 2 is on another line
      {1, kMoveNextOnLine, 0, 2},
      {2, kMoveNextOnLine, 0, -1},
      {8, kMoveNextOnLine, 0, -1},
      {0, 10, 0, -1},  // no such kind
      {9, kMoveNext, 0, -1},
      {-2, kMoveNext, 0, -1},
  };
  for (const auto& c : cases) {
    std::int16_t link = c.from;
    const KdbResult r = kdbMoveLink(&link, c.kind, c.letter);
    EXPECT_EQ(link, c.expected) << "kind " << c.kind << " from " << c.from << " letter "
                                << (c.letter ? c.letter : ' ');
    EXPECT_EQ(r, c.expected < 0 ? KdbResult::notFound : KdbResult::ok)
        << "kind " << c.kind << " from " << c.from;
  }
  // Kinds that need a current link refuse -1.
  for (std::uint16_t kind = 3; kind <= 9; ++kind) {
    std::int16_t link = -1;
    EXPECT_EQ(kdbMoveLink(&link, kind, 'a'), KdbResult::notFound) << "kind " << kind;
  }
}

TEST_F(TablesTest, LinksUnpackAndTheirTextsStayInsideTheLine) {
  LinkInfo link;
  ASSERT_EQ(kdbGetLink(4, &link), KdbResult::ok);
  EXPECT_EQ(link.line, 2);
  EXPECT_EQ(link.column, 30);
  EXPECT_EQ(link.length, 5);
  EXPECT_EQ(link.attribute, 5);
  EXPECT_EQ(link.target, 14);
  char text[64];
  const struct {
    std::int16_t link;
    const char* text;
  } texts[] = {{0, "(Apple"}, {4, "elder"}, {8, "ice"}};
  for (const auto& t : texts) {
    ASSERT_EQ(kdbGetLinkText(t.link, text), KdbResult::ok);
    EXPECT_STREQ(text, t.text);
  }
  EXPECT_EQ(kdbGetLink(9, &link), KdbResult::notFound);
  EXPECT_EQ(kdbGetLink(-1, &link), KdbResult::notFound);
  EXPECT_EQ(kdbGetLinkText(9, text), KdbResult::notFound);
  // The same link twice, then after a page change: the cache goes with the page.
  ASSERT_EQ(kdbGetLink(0, &link), KdbResult::ok);
  ASSERT_EQ(kdbGetLink(0, &link), KdbResult::ok);
  EXPECT_EQ(link.target, 10);
  ASSERT_EQ(kdbLoadPage(1), KdbResult::ok);
  ASSERT_EQ(kdbGetLink(0, &link), KdbResult::ok);
  EXPECT_EQ(link.target, -8);
  EXPECT_EQ(link.attribute, 2);
}

TEST_F(TablesTest, FindLinkMatchesAPrefixOfTheTextWithoutCase) {
  const struct {
    const char* text;
    std::int16_t expected;
  } cases[] = {
      {"ban", 1},      {"BANANA", 1}, {"banana", 1}, {"bananas", -1},
      {"banana ", -1},  // the end of a link's text is not a space
      {"(h", 7},       {"h", -1},     {"", 0},       {"ICE", 8},
  };
  for (const auto& c : cases) {
    std::int16_t link = 99;
    EXPECT_EQ(kdbFindLink(c.text, &link), c.expected < 0 ? KdbResult::notFound : KdbResult::ok)
        << '"' << c.text << '"';
    EXPECT_EQ(link, c.expected) << '"' << c.text << '"';
  }
}

class SettingsTest : public KernelTest {};

TEST_F(SettingsTest, NamesMatchWithoutCaseAndValuesFitTheCallersBuffer) {
  FixtureDatabase db = onePage({"x"});
  db.settings = {"shortname=Three",
                 "ShortNames=wrong",
                 "Empty=",
                 "TenChars=0123456789",
                 "a@b=at",
                 "Ab",
                 "c=bad"};
  db.pages[0].settings = {"Fill=177", "_rA=dir"};
  ASSERT_EQ(open(db), KdbResult::ok);
  const struct {
    const char* name;
    std::uint16_t size;
    KdbResult result;
    const char* value;
  } cases[] = {
      {"SHORTNAME", 20, KdbResult::ok, "Three"},
      {"Short", 20, KdbResult::notFound, ""},  // a prefix of a name is not the name
      {"ShortNames", 20, KdbResult::ok, "wrong"},
      {"TenChars", 10, KdbResult::bufferTooSmall, ""},
      {"TenChars", 11, KdbResult::ok, "0123456789"},
      {"Empty", 1, KdbResult::ok, ""},
      {"Empty", 0, KdbResult::bufferTooSmall, ""},
      {"a`b", 20, KdbResult::ok, "at"},       // 0x40 and 0x60 fold together
      {"Ab c", 20, KdbResult::notFound, ""},  // an entry's end is not a space
      {"Missing", 20, KdbResult::notFound, ""},
  };
  for (const auto& c : cases) {
    char value[24] = "";
    EXPECT_EQ(kdbGetDatabaseSetting(value, c.name, c.size), c.result) << c.name << " " << c.size;
    if (c.result == KdbResult::ok) EXPECT_STREQ(value, c.value) << c.name;
  }
  char value[24];
  EXPECT_EQ(kdbGetPageSetting(value, "fill", sizeof value), KdbResult::noDatabase);
  ASSERT_EQ(kdbLoadPage(0), KdbResult::ok);
  ASSERT_EQ(kdbGetPageSetting(value, "fill", sizeof value), KdbResult::ok);
  EXPECT_STREQ(value, "177");
  EXPECT_EQ(kdbGetPageSetting(value, "_rB", sizeof value), KdbResult::notFound);
  EXPECT_EQ(kdbClose(), KdbResult::ok);
  EXPECT_EQ(kdbGetDatabaseSetting(value, "Empty", sizeof value), KdbResult::noDatabase);
}

TEST_F(SettingsTest, RedirectsTakeTheFirstEntryForAKey) {
  FixtureDatabase db = onePage({"x"});
  db.redirects = {{-8, 2}, {-8, 1}, {5, 0}, {-13, -14}};
  ASSERT_EQ(open(db), KdbResult::ok);
  const struct {
    std::int16_t key;
    KdbResult result;
    std::int16_t target;
  } cases[] = {{-8, KdbResult::ok, 2},
               {5, KdbResult::ok, 0},
               {-13, KdbResult::ok, -14},
               {-7, KdbResult::notFound, -7},
               {0, KdbResult::notFound, 0}};
  for (const auto& c : cases) {
    std::int16_t target = 99;
    EXPECT_EQ(kdbRedirect(c.key, &target), c.result) << c.key;
    EXPECT_EQ(target, c.target) << c.key;
  }
}

TEST_F(SettingsTest, PicturesPastTheNinthAreDropped) {
  FixtureDatabase db = onePage({"x"});
  for (int i = 0; i < 11; ++i) {
    testing::FixturePicture picture;
    picture.placement = "NN";
    picture.row = static_cast<std::uint16_t>(i);
    picture.column = 7;
    picture.width = 16;
    picture.height = 2;
    picture.planes = 4;
    picture.rowBytes = 2;
    picture.rows = std::string(static_cast<std::size_t>(i + 1), static_cast<char>('a' + i));
    db.pages[0].pictures.push_back(picture);
  }
  ASSERT_EQ(open(db), KdbResult::ok);
  ASSERT_EQ(kdbLoadPage(0), KdbResult::ok);
  PageInfo page;
  ASSERT_EQ(kdbGetPageInfo(&page), KdbResult::ok);
  EXPECT_EQ(page.pictureCount, 9);
  PictureInfo picture;
  ASSERT_EQ(kdbGetPicture(8, &picture), KdbResult::ok);
  EXPECT_EQ(picture.placement, format::tag('N', 'N'));
  EXPECT_EQ(picture.row, 8);
  EXPECT_EQ(picture.column, 7);
  EXPECT_EQ(picture.width, 16);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(picture.planes, 4);
  EXPECT_EQ(picture.rowBytes, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture.rows), picture.rowsLength),
            std::string(9, 'i'));
  EXPECT_EQ(kdbGetPicture(9, &picture), KdbResult::notFound);
}

// Tables whose counts claim more than their chunks hold: the kernel uses
// what is there. The raw chunks come after the writer's own and replace them.
TEST_F(SettingsTest, CountsThatLieAreCutToWhatTheChunkHolds) {
  FixtureDatabase db = onePage({"Only line"});
  db.words = {"unused"};
  db.extraHeader = chunk("FR", word(40) + word(static_cast<std::uint16_t>(-8)) + word(0)) +
                   chunk("FW", word(200) + std::string("alpha\0beta", 10)) +
                   chunk("FS", word(3) + std::string("Name=runs to the end", 20));
  db.pages[0].lines = {"\x02\x01|\x02\x02|\x02\x03|\x02\xC8"};
  db.pages[0].extra = chunk("PL", word(50) + std::string("\x00\x04\x00\x00\x01\x00", 6)) +
                      chunk("PS", word(9) + std::string("a=1\0b", 5));
  ASSERT_EQ(open(db), KdbResult::ok);
  std::int16_t target = 0;
  EXPECT_EQ(kdbRedirect(-8, &target), KdbResult::ok);
  EXPECT_EQ(target, 0);
  EXPECT_EQ(kdbRedirect(-7, &target), KdbResult::notFound);
  char value[32];
  ASSERT_EQ(kdbGetDatabaseSetting(value, "name", sizeof value), KdbResult::ok);
  EXPECT_STREQ(value, "runs to the end");
  EXPECT_EQ(kdbGetDatabaseSetting(value, "other", sizeof value), KdbResult::notFound);

  ASSERT_EQ(kdbLoadPage(0), KdbResult::ok);
  // Words past the last string are empty; the last string ends with its chunk.
  EXPECT_EQ(line(0), "alpha|beta||");
  PageInfo page;
  ASSERT_EQ(kdbGetPageInfo(&page), KdbResult::ok);
  EXPECT_EQ(page.linkCount, 1);
  char text[64];
  ASSERT_EQ(kdbGetLinkText(0, text), KdbResult::ok);
  EXPECT_STREQ(text, "alph");
  ASSERT_EQ(kdbGetPageSetting(value, "a", sizeof value), KdbResult::ok);
  EXPECT_STREQ(value, "1");
  EXPECT_EQ(kdbGetPageSetting(value, "b", sizeof value), KdbResult::notFound);
}

}  // namespace
}  // namespace mirvo::kernel
