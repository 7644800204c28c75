// The text search as the user drives it: the scan of one line, find and find
// again through several pages (skipping a second match on a line and note
// pages), text across two lines, the marks beside the found text and the
// link chosen on its row, and cancelling a long search; regular
// expressions, and the other matches marked while a search stands.
#include <regex.h>

#include <utility>
#include <vector>

#include "config/colors.h"
#include "navigation/finding/finding_fixture.h"
#include "navigation/search_pattern.h"

namespace mirvo::navigation::test {
namespace {

using viewer::test::attributeAt;
using viewer::test::kColours;
using viewer::test::rowText;

constexpr int kTextTop = 2;   // the 80 x 25 window's first text row
constexpr int kTextLeft = 1;  // and column
constexpr char kFrame = '\xB3';
constexpr char kRightTriangle = '\x10';
constexpr char kLeftTriangle = '\x11';

char cellAt(int row, int column) {
  return rowText(row, column, 1)[0];
}

TEST(FindInLine, MatchesEitherCaseOfLettersOnly) {
  const struct {
    const char* line;
    const char* text;
    int column;
  } cases[] = {
      {"Hello World", "world", 6},
      {"Hello World", "WORLD", 6},
      {"FooBAR", "oba", 2},
      {"aab", "ab", 1},  // after a failed candidate the scan goes on one further
      {"ab", "abc", -1},
      {"anything", "", -1},
      {"", "a", -1},
      {"x[1]", "[1]", 1},
      {"caf\x82", "CAF\x90", -1},  // code-page letters are not folded
  };
  for (const auto& c : cases) EXPECT_EQ(findInLine(c.line, c.text), c.column) << c.line;
}

// Many lines scanned as one: the first line with a match wins, a match never
// runs across the end of a line, and candidates at every place of the
// eight-byte steps are found.
TEST(FindInLines, FindsTheFirstMatchInTheFirstLineThatHasOne) {
  using namespace std::string_literals;
  const struct {
    std::string lines;
    const char* text;
    std::ptrdiff_t at;
  } cases[] = {
      {"no match\0here\0"s, "xyz", -1},
      {"first\0second line\0"s, "LINE", 13},
      {"spans li\0ne two\0"s, "line", -1},  // across a line's end: nothing
      {"abcdefg\0hij\0"s, "g", 6},
      {"abcdefgh\0"s, "h", 7},
      {"abcdefgh-\0"s, "-", 8},
      {"0123456789abcdef\0zzz\0"s, "F", 15},
      {"x\0\0xx needle\0"s, "NEEDLE", 6},
      {"[a] [1]\0"s, "[1]", 4},
      {"aaaaaaaaaaaaaaaaaab\0"s, "aab", 16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findInLines(c.lines.data(), c.lines.size(), c.text), c.at) << c.text;
  }
}

const std::string kNeedles =
    "@page Home\n@as home\nStart here.\n"
    "@page First\nneedle and needle\na needle again\n"
    "@page Aside\n@note\nneedle in a note\n"
    "@page Second\nthe last NEEDLE\n";

TEST(FindText, FindAndFindAgainThroughSeveralPages) {
  Finding f(kNeedles);
  ASSERT_EQ(f.machine.start(), 0);
  const std::int16_t first = pageNamed("First");
  f.session(pgHome);
  EXPECT_NE(ui::menuIsDisabled(kItemFindAgain), 0);
  f.keys({"f4"});
  EXPECT_TRUE(f.shows("┤Find Text├"));
  EXPECT_TRUE(f.shows("Text to Find: "));
  f.type("NEEDLE");
  f.keys({"enter"});

  // Line 0, column 0: no left mark, the frame stays.
  EXPECT_TRUE(f.shows("┤First├"));
  EXPECT_EQ(cellAt(kTextTop, 0), kFrame);
  EXPECT_EQ(cellAt(kTextTop, kTextLeft + 6), kLeftTriangle);
  EXPECT_EQ(attributeAt(kTextTop, kTextLeft), kColours[ui::kColorSelected]);
  EXPECT_EQ(findState().findLine, 1) << "the second needle on line 0 is skipped";
  EXPECT_EQ(backtrackCurrent().pageNumber, first);
  EXPECT_EQ(ui::menuIsDisabled(kItemFindAgain), 0);

  f.keys({"shift+f4"});
  EXPECT_EQ(cellAt(kTextTop + 1, kTextLeft + 1), kRightTriangle);
  EXPECT_EQ(rowText(kTextTop + 1, kTextLeft + 2, 6), "needle");
  EXPECT_EQ(cellAt(kTextTop + 1, kTextLeft + 8), kLeftTriangle);
  EXPECT_EQ(findState().findLine, 2);

  f.keys({"shift+f4"});  // over the note page
  EXPECT_TRUE(f.shows("┤Second├"));
  EXPECT_EQ(cellAt(kTextTop, kTextLeft + 8), kRightTriangle);
  EXPECT_EQ(cellAt(kTextTop, kTextLeft + 15), kLeftTriangle) << "past the line's end";

  f.keys({"shift+f4"});
  EXPECT_TRUE(f.shows("Text not found."));
  f.keys({"space"});
  EXPECT_FALSE(f.shows("Text not found."));
  EXPECT_EQ(findState().findPage, 0);
  EXPECT_EQ(findState().findLine, 0);
  EXPECT_NE(ui::menuIsDisabled(kItemFindAgain), 0);
  EXPECT_STREQ(findState().findText, "NEEDLE") << "the text stays for the next search";
  EXPECT_TRUE(f.shows("┤Second├")) << "back on the page the command came from";
}

TEST(FindText, TextAcrossTwoLinesIsNotFound) {
  Finding f("@page Home\n@as home\nat the end of the\nline comes the next\n");
  ASSERT_EQ(f.machine.start(), 0);
  f.session(pgHome);
  f.keys({"f4"});
  f.type("the line");
  f.keys({"enter"});
  EXPECT_TRUE(f.shows("Text not found."));
}

TEST(FindText, TheScrollPutsTheLineAboveTheMatchAtTheTop) {
  std::string source = "@page Home\n@as home\n";
  for (int i = 0; i < 60; ++i) source += "line " + std::to_string(i) + "\n";
  source += "the target\nend\n";
  Finding f(source);
  ASSERT_EQ(f.machine.start(), 0);
  f.session(pgHome);
  f.keys({"f4"});
  f.type("target");
  f.keys({"enter"});
  // 62 lines in a 21-row window: line 59 at the top is beyond the largest
  // scroll position, 41.
  EXPECT_EQ(viewer::layout().scrollTop, 41);
  EXPECT_EQ(rowText(kTextTop + 60 - 41, kTextLeft + 4, 6), "target");
}

TEST(FindText, MarksBesideTheTextAndTheLinkChosenOnItsRow) {
  const struct {
    const char* line;
    const char* text;
    int column;
    bool left;
    bool right;
    int link;
  } cases[] = {
      {"plain word here", "word", 6, true, true, -1},
      {"word at the start", "word", 0, false, true, -1},
      {"see {the word -> Other} now", "word", 8, false, true, 0},
      {"{Other} word {Two -> Other}", "word", 6, true, true, 1},
      {"xx{word -> Other} and {more -> Other}", "xx", 0, false, false, 0},
  };
  for (const auto& c : cases) {
    Finding f(std::string("@page Home\n@as home\nNothing.\n@page Found\n") + c.line +
              "\n@page Other\nOther.\n");
    ASSERT_EQ(f.machine.start(), 0);
    f.session(pgHome);
    f.keys({"f4"});
    f.type(c.text);
    f.keys({"enter"});
    ASSERT_TRUE(f.shows("┤Found├")) << c.line;
    const int column = kTextLeft + c.column;
    const int after = column + static_cast<int>(std::strlen(c.text));
    if (c.column > 0) {
      EXPECT_EQ(cellAt(kTextTop, column - 1) == kRightTriangle, c.left) << c.line;
    } else {
      EXPECT_EQ(cellAt(kTextTop, column - 1), kFrame) << c.line;
    }
    EXPECT_EQ(cellAt(kTextTop, after) == kLeftTriangle, c.right) << c.line;
    EXPECT_EQ(backtrackCurrent().linkIndex, c.link) << c.line;
    if (c.link >= 0) EXPECT_EQ(viewer::pageKeys().linkCursor, c.link) << c.line;
  }
}

TEST(FindText, EscDuringALongSearchCancelsItAndForgetsWhereItWas) {
  std::string source = "@page Home\n@as home\nStart.\n";
  constexpr int kPages = 8000;
  for (int i = 0; i < kPages; ++i) source += "@page Page " + std::to_string(i) + "\nnothing here\n";
  Finding f(source);
  ASSERT_EQ(f.machine.start(), 0);
  f.session(pgHome);
  f.keys({"f4"});
  f.type("zzz");
  f.machine.pc().key("enter");
  f.machine.pc().key("x");  // ignored
  f.keys({"esc"});
  EXPECT_TRUE(f.shows("Search canceled."));
  EXPECT_LT(context::session().currentPage.pageNumber, kPages) << "the walk stopped early";
  f.keys({"enter"});
  EXPECT_FALSE(f.shows("Search canceled."));
  EXPECT_TRUE(f.shows("┤Home├"));
  EXPECT_EQ(findState().findPage, 0);
  EXPECT_EQ(findState().findLine, 0);
  EXPECT_NE(ui::menuIsDisabled(kItemFindAgain), 0);
}

TEST(FindText, EscInTheDialogKeepsTheTextAndFindAgainWithoutTextBeeps) {
  Finding f(kNeedles);
  ASSERT_EQ(f.machine.start(), 0);
  f.session(pgHome);
  f.keys({"shift+f4"});
  EXPECT_EQ(f.machine.pc().face().bells(), 1);
  ui::strCopy(findState().findText, "needle");
  f.keys({"f4"});
  EXPECT_TRUE(f.shows("Text to Find: needle"));
  f.keys({"esc"});
  EXPECT_FALSE(f.shows("Text to Find: "));
  EXPECT_STREQ(findState().findText, "needle");
  EXPECT_TRUE(f.shows("┤Home├"));
}

TEST(FindText, OnThePlainTextPageOnlyThatPageIsSearched) {
  // A generated page numbered as the text viewer's, over a database that
  // has the text too: the search stays on the text page and ends there.
  Finding f("@page Home\n@as home\nStart.\n@page Later\nalpha in the database\n");
  ASSERT_EQ(f.machine.start(), 0);
  std::vector<std::int16_t> results;
  f.machine.pc().start([&results] {
    const char lines[] = "first line\0the alpha line\0last alpha\0";
    if (kernel::kdbBuildPage(cmdTextFile, "notes.txt", 0, nullptr, 0, nullptr, 3, lines) !=
        kernel::KdbResult::ok) {
      return;
    }
    context::copyCurrentPage();
    viewer::computeLayout();
    viewer::drawFrame();
    // The page's Shift+F4 hands cmdFindAgain back, as to the command loop.
    results.push_back(findTextCommand());
    results.push_back(findAgain());
    results.push_back(findAgain());
  });
  f.type("ALPHA");
  f.keys({"enter"});
  EXPECT_EQ(findState().findPage, cmdTextFile);
  EXPECT_EQ(findState().findLine, 2);
  EXPECT_EQ(rowText(kTextTop + 1, kTextLeft + 4, 5), "alpha");
  f.keys({"shift+f4"});
  EXPECT_EQ(findState().findLine, 3);
  EXPECT_EQ(rowText(kTextTop + 2, kTextLeft + 5, 5), "alpha");
  f.keys({"shift+f4"});
  EXPECT_TRUE(f.shows("Text not found."));
  f.keys({"enter"});
  ASSERT_TRUE(f.machine.pc().finished());
  EXPECT_EQ(results, (std::vector<std::int16_t>{cmdFindAgain, cmdFindAgain, cmdTextFileAgain}));
  EXPECT_EQ(context::session().currentPage.pageNumber, cmdTextFile) << "no database page loaded";
}

TEST(FindText, TheDialogTheProgressAndTheFoundPageOnTheScreen) {
  Finding f(std::string("@page Home\n@as home\nStart.\n@page Found\n") +
            "Here the {needle -> Other} is a link,\nand a needle stands in plain text.\n" +
            "@page Other\nOther.\n");
  ASSERT_EQ(f.machine.start(), 0);
  f.session(pgHome);
  f.keys({"f4"});
  f.type("needle");
  f.keys({});
  EXPECT_TRUE(::mirvo::test::matchesGolden("find-text-dialog", f.machine.screen()));
  f.keys({"enter"});
  EXPECT_TRUE(::mirvo::test::matchesGolden("find-text-found-in-link", f.machine.screen()));
  f.keys({"shift+f4"});
  EXPECT_TRUE(::mirvo::test::matchesGolden("find-text-found-marked", f.machine.screen()));
}

// Starts the viewer on the home page and runs Find Text for `text` there.
void findFromHome(Finding& f, const char* text) {
  ASSERT_EQ(f.machine.start(), 0);
  f.session(pgHome);
  f.keys({"f4"});
  f.type(text);
  f.keys({"enter"});
}

// Every hit on a line, as the marks and the search see them: (column, length).
std::vector<std::pair<int, int>> hitsOf(const char* pattern, const char* line) {
  char why[kPatternErrorSize];
  EXPECT_TRUE(patternPrepare(pattern, why)) << pattern << ": " << why;
  std::vector<std::pair<int, int>> hits;
  TextHit hit;
  for (int from = 0; patternFind(line, from, &hit); from = hit.column + hit.length) {
    hits.emplace_back(hit.column, hit.length);
  }
  return hits;
}

TEST(SearchPattern, PlainTextAndRegularExpressionsFindTheirHits) {
  using Hits = std::vector<std::pair<int, int>>;
  const struct {
    const char* pattern;
    const char* line;
    Hits hits;
  } cases[] = {
      {"/lock(s|ing)", "the locking door locks", {{4, 7}, {17, 5}}},
      {"/lock(s|ing)", "LOCKS and Locking", {{0, 5}, {10, 7}}},  // either case
      {"/lock(s|ing)", "a lock, locked", {}},
      {"/^a", "aaa", {{0, 1}}},  // the start of the line only, not of the rest
      {"/x*", "abc", {}},        // only empty strings match: nothing found
      {"/x*y", "aayxy", {{2, 1}, {3, 2}}},
      {"/d.g", "d\x82g dog", {{0, 3}, {4, 3}}},  // a code page 437 byte is one character
      {"/[\x80-\xff]+", "caf\x82 na\xa8ve", {{3, 1}, {7, 1}}},
      {"//usr", "in /usr/bin", {{3, 4}}},  // a search for a text that starts with "/"
      {"needle", "Needle needle", {{0, 6}, {7, 6}}},
      {"a.b", "axb a.b", {{4, 3}}},  // plain text has no wild cards
  };
  for (const auto& c : cases) EXPECT_EQ(hitsOf(c.pattern, c.line), c.hits) << c.pattern;

  // Many lines scanned as one: the first line with a hit wins.
  using namespace std::string_literals;
  const std::string lines = "no hit\0two locks\0"s;
  char why[kPatternErrorSize];
  ASSERT_TRUE(patternPrepare("/lock(s|ing)", why));
  int length = 0;
  EXPECT_EQ(patternFindInLines(lines.data(), lines.size(), &length), 11);
  EXPECT_EQ(length, 5);
  ASSERT_TRUE(patternPrepare("/s$", why));
  EXPECT_EQ(patternFindInLines(lines.data(), lines.size(), &length), 15) << "$ is a line's end";
}

// A regular expression that does not compile: the box gives the library's
// own reason, the search finds nothing and Find Again is off.
TEST(FindText, AnInvalidExpressionSaysWhy) {
  const char* invalid[] = {"/lock(", "/[abc", "/a{1", "/*a\\"};
  for (const char* pattern : invalid) {
    regex_t regex;
    const int code = regcomp(&regex, pattern + 1, REG_EXTENDED | REG_ICASE);
    ASSERT_NE(code, 0) << pattern;
    char reason[kPatternErrorSize];
    regerror(code, &regex, reason, sizeof reason);
    regfree(&regex);

    Finding f(kNeedles);
    findFromHome(f, pattern);
    EXPECT_TRUE(f.shows("Not a regular expression:")) << pattern;
    EXPECT_TRUE(f.shows(reason)) << pattern << ": " << reason;
    f.keys({"space"});
    EXPECT_FALSE(f.shows("Not a regular expression:"));
    EXPECT_TRUE(f.shows("┤Home├")) << pattern;
    EXPECT_NE(ui::menuIsDisabled(kItemFindAgain), 0) << pattern;
    EXPECT_EQ(findState().findLine, 0);
    EXPECT_STREQ(findState().findText, pattern) << "kept, to be mended";
  }
}

// The pages and lines a search lands on, from Find Text through every Find
// Again up to "Text not found.".
std::vector<std::pair<std::int16_t, int>> landings(const std::string& source, const char* text) {
  Finding f(source);
  findFromHome(f, text);
  std::vector<std::pair<std::int16_t, int>> seen;
  for (int i = 0; i < 20 && !f.shows("Text not found."); ++i) {
    seen.emplace_back(context::session().currentPage.pageNumber, findState().findLine - 1);
    f.keys({"shift+f4"});
  }
  return seen;
}

TEST(FindText, ARegularExpressionWalksThePagesAsPlainTextDoes) {
  const std::string source =
      "@page Home\n@as home\nStart.\n"
      "@page First\nthe locks\nnothing\ntwo locks, more locks\n"
      "@page Aside\n@note\nlocks in a note\n"
      "@page Second\nnone\nLOCKS\n";
  const auto plain = landings(source, "locks");
  const auto expression = landings(source, "/lock(s|ing)");
  EXPECT_EQ(plain.size(), 3u) << "line 0 and 2 of First, line 1 of Second";
  EXPECT_EQ(expression, plain);
}

TEST(FindText, ARegularExpressionIsFoundAndMarkedToItsEnd) {
  Finding f("@page Home\n@as home\nStart.\n@page Door\nthe door was locking itself\n");
  findFromHome(f, "/lock(s|ing)");
  ASSERT_TRUE(f.shows("┤Door├"));
  EXPECT_EQ(cellAt(kTextTop, kTextLeft + 12), kRightTriangle);
  EXPECT_EQ(rowText(kTextTop, kTextLeft + 13, 7), "locking");
  EXPECT_EQ(attributeAt(kTextTop, kTextLeft + 19), kColours[ui::kColorSelected]);
  EXPECT_EQ(cellAt(kTextTop, kTextLeft + 20), kLeftTriangle);

  f.keys({"shift+f4"});
  EXPECT_TRUE(f.shows("Text not found."));
}

// The found text as today, the other matches on the rows shown in the
// quieter colour, kept while scrolling, gone once the search fails.
TEST(FindText, TheOtherMatchesOnTheShownRowsAreMarked) {
  std::string source =
      "@page Home\n@as home\nStart.\n@page Hay\n"
      "one needle, two needle\nnone here\nNEEDLE {see -> Other} and {needle -> Other}\n";
  for (int i = 0; i < 40; ++i) source += "filler\n";
  source += "a needle below\n@page Other\nOther needle.\n";
  Finding f(source);
  findFromHome(f, "needle");
  ASSERT_TRUE(f.shows("┤Hay├"));
  const std::uint8_t other = config::otherMatchColour(kColours);
  const std::uint8_t page = kColours[ui::kColorPageText];
  const auto marked = [&](int row, int column, int length) {
    for (int i = 0; i < length; ++i) {
      if (attributeAt(row, kTextLeft + column + i) != other) return false;
    }
    return true;
  };
  EXPECT_EQ(attributeAt(kTextTop, kTextLeft + 4), kColours[ui::kColorSelected]) << "the found one";
  EXPECT_TRUE(marked(kTextTop, 16, 6));
  EXPECT_EQ(attributeAt(kTextTop, kTextLeft + 15), page);
  EXPECT_EQ(attributeAt(kTextTop, kTextLeft + 22), page);
  EXPECT_TRUE(marked(kTextTop + 2, 0, 6));
  EXPECT_TRUE(marked(kTextTop + 2, 15, 6)) << "a match in a link too";

  EXPECT_EQ(rowText(kTextTop + 1, kTextLeft, 9), "none here");
  EXPECT_EQ(attributeAt(kTextTop + 1, kTextLeft), page);

  f.keys({"end"});  // the page's end: the match below comes into view
  const int below = kTextTop + 43 - viewer::layout().scrollTop;
  ASSERT_EQ(rowText(below, kTextLeft, 14), "a needle below");
  EXPECT_TRUE(marked(below, 2, 6));
  f.keys({"home"});
  EXPECT_TRUE(marked(kTextTop, 4, 6)) << "the found one, drawn again, is one of the others";
  EXPECT_TRUE(marked(kTextTop, 16, 6));

  f.keys({"shift+f4"});  // line 2 of the same page, now shown on the second row
  EXPECT_EQ(findState().findLine, 3);
  EXPECT_EQ(attributeAt(kTextTop + 1, kTextLeft), kColours[ui::kColorSelected]);
  EXPECT_EQ(rowText(kTextTop + 2, kTextLeft, 6), "filler");

  f.keys({"f4"});
  f.type("zzz");
  f.keys({"enter"});
  ASSERT_TRUE(f.shows("Text not found."));
  f.keys({"space"});
  ASSERT_TRUE(f.shows("┤Hay├"));
  EXPECT_EQ(attributeAt(kTextTop, kTextLeft + 16), page) << "no search stands";
}

// Marks belong to the page the search landed on: another page with the same
// text, or the same page number in another database, shows none.
TEST(FindText, OnlyThePageTheSearchLandedOnIsMarked) {
  Finding f(
      "@page Home\n@as home\nStart.\n@page Hay\nneedle and needle {Other -> Other}\n"
      "@page Other\nOther needle.\n");
  findFromHome(f, "needle");
  ASSERT_TRUE(f.shows("┤Hay├"));
  const std::uint8_t other = config::otherMatchColour(kColours);
  EXPECT_EQ(attributeAt(kTextTop, kTextLeft + 11), other);
  f.keys({"enter"});
  ASSERT_TRUE(f.shows("┤Other├"));
  EXPECT_NE(attributeAt(kTextTop, kTextLeft + 6), other);
  f.keys({"esc"});
  ASSERT_TRUE(f.shows("┤Hay├"));
  EXPECT_EQ(attributeAt(kTextTop, kTextLeft + 11), other) << "back on it, the search still stands";
  ui::strCopy(findState().markedPath, "elsewhere.qdb");
  viewer::drawPage();
  EXPECT_NE(attributeAt(kTextTop, kTextLeft + 11), other);
}

}  // namespace
}  // namespace mirvo::navigation::test
