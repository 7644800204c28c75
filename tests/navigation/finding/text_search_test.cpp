// The text search as the user drives it: the scan of one line, find and find
// again through several pages (skipping a second match on a line and note
// pages), text across two lines, the marks beside the found text and the
// link chosen on its row, and cancelling a long search.
#include "navigation/finding/finding_fixture.h"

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

}  // namespace
}  // namespace mirvo::navigation::test
