// The page key table and the link cursor's moves: what each key hands to
// the command loop and what it pushes, letters with wrap-around, Down on
// pages with links in columns, links below the window, links to the page
// itself.
#include <string>

#include "support/viewer_machine.h"

namespace mirvo::viewer::test {
namespace {

const std::string kTwoLinks = R"(@title Keys
@page Home
@as home
Go to {the first page -> First} or {the second -> Second}.
@page First
The first page.
@page Second
The second page.
)";

struct Pushed {
  bool any;
  std::int16_t transition;
};

TEST(PageKeysTest, EachPageKeyGivesItsCodeAndPushesThePageAsItSays) {
  const struct {
    const char* key;  // a key name, or text typed when it starts with "="
    std::int16_t result;
    Pushed pushed;
  } cases[] = {
      {"esc", cmdBacktrack, {false, 0}},
      {"backspace", cmdBacktrack, {false, 0}},
      {"=+", cmdBrowseNext, {true, navigation::kTransitionBrowseNext}},
      {"==", cmdBrowseNext, {true, navigation::kTransitionBrowseNext}},
      {"=-", cmdBrowsePrev, {true, navigation::kTransitionBrowsePrevious}},
      {"=_", cmdBrowsePrev, {true, navigation::kTransitionBrowsePrevious}},
      {"enter", 1, {true, navigation::kTransitionZoom}},
      {"f1", pgHelp, {true, navigation::kTransitionPlain}},
      {"f2", pgHome, {true, navigation::kTransitionPlain}},
      {"f3", pgIndex, {true, navigation::kTransitionPlain}},
      {"f4", cmdFindText, {true, navigation::kTransitionPlain}},
      {"f5", cmdPrintTopic, {true, navigation::kTransitionPlain}},
      {"f8", cmdHistoryList, {true, navigation::kTransitionPlain}},
      {"f9", cmdFileList, {true, navigation::kTransitionPlain}},
      {"f10", cmdExit, {true, navigation::kTransitionPlain}},
      {"alt+x", cmdExit, {true, navigation::kTransitionPlain}},
  };
  for (const auto& c : cases) {
    ViewerMachine m(kTwoLinks);
    ASSERT_EQ(m.start(), 0);
    std::int16_t result = 0;
    m.show(pgHome, &result);
    if (c.key[0] == '=') {
      m.pc().type(c.key + 1);
    } else {
      m.pc().key(c.key);
    }
    m.pc().run();
    ASSERT_TRUE(m.pc().finished()) << c.key;
    EXPECT_EQ(result, c.result) << c.key;
    EXPECT_EQ(navigation::backtrackCount(), c.pushed.any ? 3 : 2) << c.key;
    if (!c.pushed.any) continue;
    const navigation::BacktrackEntry& entry = navigation::backtrackCurrent();
    EXPECT_EQ(entry.pageNumber, 0) << c.key;
    EXPECT_EQ(entry.linkIndex, 0) << c.key;
    EXPECT_EQ(entry.transition, c.pushed.transition) << c.key;
    // Only a followed link leaves its rectangle, a row taller on each side.
    const ui::Rect expected =
        c.pushed.transition == navigation::kTransitionZoom ? ui::Rect{7, 1, 21, 3} : ui::Rect{};
    EXPECT_EQ(entry.highlightRect, expected) << c.key;
  }
}

// Runs the keys on page `page` and answers the cursor afterwards.
std::int16_t cursorAfter(ViewerMachine& m, std::int16_t page,
                         const std::vector<std::string>& keys) {
  static std::int16_t result = 0;
  m.show(page, &result);
  for (const std::string& k : keys) {
    if (k.size() == 1) {
      m.pc().type(k);
    } else {
      m.pc().key(k);
    }
  }
  m.pc().run();
  EXPECT_FALSE(m.pc().finished());
  return pageKeys().linkCursor;
}

TEST(PageKeysTest, LettersFindTheNextMatchingLinkAndWrapAround) {
  const std::string source = R"(@page Home
@as home
{Apple -> Home2}  {Banana -> Home2}  {(Avocado) -> Home2}  {Cherry -> Home2}
@page Home2
Other.
)";
  const struct {
    std::vector<std::string> keys;
    std::int16_t link;
    int beeps;
  } cases[] = {
      {{}, 0, 0},
      {{"a"}, 2, 0},            // leading punctuation is skipped
      {{"a", "a"}, 0, 0},       // wraps around to the first
      {{"A", "a", "a"}, 2, 0},  // either case
      {{"c"}, 3, 0},
      {{"c", "c"}, 3, 0},  // the only match stays
      {{"b", "z"}, 1, 1},  // no match: beep, keep the link
  };
  for (const auto& c : cases) {
    ViewerMachine m(source);
    ASSERT_EQ(m.start(), 0);
    EXPECT_EQ(cursorAfter(m, pgHome, c.keys), c.link) << c.keys.size();
    EXPECT_EQ(m.pc().face().bells(), c.beeps) << c.keys.size();
  }
}

TEST(PageKeysTest, ALetterScrollsToAMatchBelowTheWindow) {
  std::string source = "@page Home\n@as home\n{Alpha -> Other}\n";
  for (int i = 0; i < 40; ++i) source += "Text line " + std::to_string(i) + "\n";
  source += "The {Zebra -> Other} line.\n@page Other\nOther.\n";
  ViewerMachine m(source);
  ASSERT_EQ(m.start(), 0);
  EXPECT_EQ(cursorAfter(m, pgHome, {"z"}), 1);
  EXPECT_EQ(layout().scrollTop, layout().maxScrollTop);  // line 41, cut to the largest
  EXPECT_EQ(rowText(layout().textTop + 41 - layout().scrollTop, 1, 9), "The Zebra");
}

TEST(PageKeysTest, DownOnAColumnPageKeepsToTheColumn) {
  const std::string body = R"(@page Home
@as home
{A1 -> Other}          {B1 -> Other}
{A2 -> Other}
            {B3 -> Other}
@page Other
Other.
)";
  const struct {
    bool columns;
    std::vector<std::string> keys;
    std::int16_t link;
  } cases[] = {
      {true, {"tab", "down"}, 3},   // B1 to B3, the same column
      {false, {"tab", "down"}, 2},  // B1 to the nearest on the next line
      {true, {"down"}, 2},          // A1 to A2
      {true, {"tab", "down", "up"}, 1},
      {false, {"down", "down"}, 3},  // A2 to the only link on the last line
      {true, {"kp2"}, 2},            // the keypad's arrow
  };
  for (const auto& c : cases) {
    std::string withFlag = body;
    if (c.columns) withFlag.insert(withFlag.find("@as home"), "@columns\n");
    ViewerMachine m(withFlag);
    ASSERT_EQ(m.start(), 0);
    EXPECT_EQ(cursorAfter(m, pgHome, c.keys), c.link) << c.columns << " " << c.keys.size();
  }
}

TEST(PageKeysTest, DownScrollsALineAtATimeUntilALinkBelowTheWindowShows) {
  std::string source = "@page Home\n@as home\n";
  for (int i = 0; i < 27; ++i) source += "Text line " + std::to_string(i) + "\n";
  source += "The {only link -> Other} here.\nLast line.\n@page Other\nOther.\n";
  // The link is on line 27; 21 text rows show it from scroll position 7,
  // and the page ends at 8.
  for (int downs = 1; downs <= 9; ++downs) {
    ViewerMachine m(source);
    ASSERT_EQ(m.start(), 0);
    const std::int16_t link = cursorAfter(m, pgHome, std::vector<std::string>(downs, "down"));
    EXPECT_EQ(layout().scrollTop, std::min(downs, 8)) << downs;
    EXPECT_EQ(link, downs >= 7 ? 0 : kNoLink) << downs;
  }
}

TEST(PageKeysTest, MovesAtTheEdgesOfTheWindow) {
  std::string source = "@page Home\n@as home\n{Top -> Other}\n";
  for (int i = 0; i < 30; ++i) source += "Text line " + std::to_string(i) + "\n";
  source += "{Left -> Other} and {Right -> Other}\n@page Other\nOther.\n";
  const struct {
    std::vector<std::string> keys;
    std::int16_t link;
    int scrollTop;
  } cases[] = {
      {{"right"}, kNoLink, 1},  // no next link: scroll, and the top link is gone
      {{"right", "right"}, kNoLink, 2},
      {{"end"}, 2, 11},  // the last visible link
      {{"end", "left"}, 1, 11},
      {{"end", "left", "down"}, 2, 11},  // at the end: the next link in table order
      {{"end", "home"}, 0, 0},
      {{"pgdn"}, 2, 11},  // 20 lines on, cut to the largest
      {{"pgdn", "pgup"}, 0, 0},
      {{"end", "ctrl+home"}, 1, 11},  // the first visible link, no scrolling
      {{"ctrl+end"}, 0, 0},
      {{"f12"}, 0, 0},  // a key without meaning changes nothing
  };
  for (const auto& c : cases) {
    ViewerMachine m(source);
    ASSERT_EQ(m.start(), 0);
    EXPECT_EQ(cursorAfter(m, pgHome, c.keys), c.link) << c.keys.back();
    EXPECT_EQ(layout().scrollTop, c.scrollTop) << c.keys.back();
  }
}

// A page down keeps the window's last line as its first, and a page up its
// first as its last, so the eye keeps its place.
TEST(PageKeysTest, PageDownAndUpOverlapByOneLine) {
  std::string source = "@page Home\n@as home\n";
  for (int i = 0; i < 80; ++i) source += "Line " + std::to_string(i) + "\n";
  const struct {
    std::vector<std::string> keys;
    int firstLine;
  } cases[] = {
      {{"pgdn"}, 20},
      {{"pgdn", "pgdn"}, 40},
      {{"3", "3", "pgup"}, 20},  // the keypad's 3 and 9 without Num Lock
      {{"pgdn", "pgdn", "9"}, 20},
  };
  for (const auto& c : cases) {
    ViewerMachine m(source);
    ASSERT_EQ(m.start(), 0);
    std::vector<std::string> before(c.keys.begin(), c.keys.end() - 1);
    (void)cursorAfter(m, pgHome, before);
    const ui::Rect text = layout().textRect;
    ASSERT_EQ(text.bottom - text.top + 1, 21);
    const bool down = c.keys.back() == "pgdn" || c.keys.back() == "3";
    const std::string kept = rowText(down ? text.bottom : text.top, text.left, 8);
    if (c.keys.back().size() == 1) {
      m.pc().type(c.keys.back());
    } else {
      m.pc().key(c.keys.back());
    }
    m.pc().run();
    EXPECT_EQ(layout().scrollTop, c.firstLine) << c.keys.size();
    EXPECT_EQ(rowText(down ? text.top : text.bottom, text.left, 8), kept) << c.keys.size();
    EXPECT_EQ(rowText(text.top, text.left, 8).substr(0, 7),
              ("Line " + std::to_string(c.firstLine)).substr(0, 7));
  }
}

TEST(PageKeysTest, ALinkToThePageItselfDoesNothing) {
  const std::string source = "@page Home\n@as home\n{Myself -> Home} and {home -> @home}\n";
  ViewerMachine m(source);
  ASSERT_EQ(m.start(), 0);
  // The second link names the page through the home page's number.
  EXPECT_EQ(cursorAfter(m, pgHome, {"enter", "tab", "enter"}), 1);
  EXPECT_EQ(navigation::backtrackCount(), 2);
}

TEST(PageKeysTest, TheNormalCursorCoversAColumnEachSideAndTheThinOneOnlyTheText) {
  for (const bool thin : {false, true}) {
    ViewerMachine m(std::string(thin ? "@set ThinCursor = 1\n" : "") + kTwoLinks);
    ASSERT_EQ(m.start(), 0);
    (void)cursorAfter(m, pgHome, {"tab"});
    const std::uint8_t cursor = m.settings.colors[ui::kColorDialog];
    const std::uint8_t text = context::session().settings.colors[ui::kColorPageText];
    // "the second" takes screen columns 25 to 34; the first link (7 to 20)
    // was put back, its margins too.
    EXPECT_EQ(attributeAt(2, 24), thin ? text : cursor) << thin;
    EXPECT_EQ(attributeAt(2, 25), cursor) << thin;
    EXPECT_EQ(attributeAt(2, 34), cursor) << thin;
    EXPECT_EQ(attributeAt(2, 35), thin ? text : cursor) << thin;
    EXPECT_EQ(attributeAt(2, 6), text) << thin;
    EXPECT_EQ(attributeAt(2, 7), context::session().settings.colors[ui::kColorLink]) << thin;
    EXPECT_EQ(attributeAt(2, 21), text) << thin;
  }
}

}  // namespace
}  // namespace mirvo::viewer::test
