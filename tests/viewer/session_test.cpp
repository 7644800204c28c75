// Sessions over small databases: the start checks, the title page, following
// links and coming back to the exact link and scroll position, note windows,
// commands still to come, pages that do not load, a change of screen size.
#include <string>

#include "platform/devices/video.h"
#include "resident/startup_code.h"
#include "support/viewer_machine.h"

namespace mirvo::viewer::test {
namespace {

using ::mirvo::test::matchesGolden;

// Builds the database source behind most of the tests here. Pages are numbered from 0 in source
// order, and the tests rely on it: Title is 0, Long page 1, Other 2 and The note 3. A page
// inserted before the end would shift the numbers they check.
std::string longManual() {
  std::string s = "@title The Long Manual\n@shortname Long\n";
  s += "@page Title\n@as title-color title-mono\n@titlepage\n";
  s += "        The Long Manual\n\n        a test of the viewer\n";
  s += "@page Long page\n@as home\n";
  for (int i = 1; i <= 40; ++i) {
    s += "Line " + std::to_string(i);
    if (i % 5 == 0) s += " with {link " + std::to_string(i) + " -> Other}";
    if (i == 7) s += " and {a note -> The note}";
    s += "\n";
  }
  // Link 0 leads home and link 1 to a page number this database does not have. The test of a
  // failed load depends on that order.
  s += "@page Other\nThe other page, with {a way home -> @home}\n";
  s += "and {a page that is not there -> #99}.\n";
  s += "@page The note\n@note\nA note of two lines,\nthe second a little longer.\n";
  return s;
}

// Runs a viewer session as the machine's program. The constructor returns once the session waits
// for a key or has ended, so a test can inspect the first page at once. The result stays -1 until
// runSession returns, which tells a running session from one that ended with 0.
struct Session {
  explicit Session(ViewerMachine& m, std::int16_t first) : machine(m) {
    m.pc().start([this, first] { result = resultCode(runSession(first)); });
  }
  // Queues the whole list before the machine runs, so the checks after a call see the state that
  // follows the last key.
  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) machine.pc().key(name);
    machine.pc().run();
  }
  ViewerMachine& machine;
  int result = -1;
};

// Each case changes one thing in a start that would otherwise work and expects its own code. The
// 7-row and 8-row windows pin the smallest height accepted.
TEST(SessionTest, StartChecks) {
  const std::string home = "@page Home\n@as home\nText.\n";
  const struct {
    const char* what;
    std::string source;
    const char* name;
    std::uint16_t buffer;
    int code;
  } cases[] = {
      {"a database", home, "t.qdb", 65500, 0},
      {"no database name", home, "", 65500, 1},
      {"a missing file", home, "missing.qdb", 65500, 5},
      {"a page buffer too small", home, "t.qdb", 100, 4},
      {"a window of 7 rows", "@window 0,0,7,80\n" + home, "t.qdb", 65500, 10},
      {"a window of 8 rows", "@window 0,0,8,80\n" + home, "t.qdb", 65500, 0},
      {"no home page", "@page Some\nText.\n", "t.qdb", 65500, 7},
  };
  for (const auto& c : cases) {
    ViewerMachine m(c.source);
    std::strcpy(m.settings.databaseName, c.name);
    m.settings.bufferSize = c.buffer;
    EXPECT_EQ(m.start(), c.code) << c.what;
    EXPECT_EQ(context::session().ready, c.code == 0) << c.what;
    // A second start is refused while the first is active. After a failed start there is nothing
    // to stop, and once stopped, no case can run a session.
    if (c.code == 0) EXPECT_EQ(startViewer(m.settings), ViewerResult::alreadyStarted) << c.what;
    EXPECT_EQ(stopViewer(), c.code == 0 ? ViewerResult::ok : ViewerResult::notStarted) << c.what;
    EXPECT_EQ(runSession(pgHome), ViewerResult::notStarted) << c.what;
  }
}

TEST(SessionTest, TitlePageThenAnyKeyThenTheHomePage) {
  ViewerMachine m(longManual());
  ASSERT_EQ(m.start(), 0);
  Session s(m, pgTitleColor);
  EXPECT_TRUE(matchesGolden("viewer-title", m.screen()));
  // The prompt is 30 cells wide with its blanks, so it is centred in 80 columns from (80 - 30) / 2
  // = 25, on the last of 25 rows.
  EXPECT_EQ(rowText(24, 25, 30), " Press any key to continue... ");
  s.keys({"space"});
  // Nine letters and two frame characters make 11 cells, and (80 - 11) / 2 rounds down to column
  // 34.
  EXPECT_EQ(rowText(1, 34, 11), "\xB4Long page\xC3");
  s.keys({"f10"});
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(context::session().runFlags & config::kRunKeepScreen, 0);
}

TEST(SessionTest, ADatabaseWithoutTitlePagesStartsAtItsHomePage) {
  ViewerMachine m("@page Home\n@as home\nJust the home page.\n");
  ASSERT_EQ(m.start(), 0);
  // The title page is asked for, but this database has none, so the session opens on the home page
  // without a key.
  Session s(m, pgTitleColor);
  EXPECT_EQ(rowText(2, 1, 18), "Just the home page");
  // The first Esc pops the home page's permanent entry, the second the
  // bottom one, which ends the session.
  s.keys({"esc"});
  EXPECT_FALSE(m.pc().finished());
  s.keys({"esc"});
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(s.result, 0);
}

TEST(SessionTest, BackComesToTheExactLinkAndScrollPosition) {
  ViewerMachine m(longManual());
  ASSERT_EQ(m.start(), 0);
  Session s(m, pgHome);
  s.keys({"pgdn", "up", "up"});
  const std::int16_t link = pageKeys().linkCursor;
  const std::int16_t top = layout().scrollTop;
  // With both values above zero, the checks after Esc cannot pass merely because the page was
  // reset to its top and first link.
  ASSERT_GT(top, 0);
  ASSERT_GT(link, 0);
  s.keys({"enter"});
  EXPECT_EQ(context::session().currentPage.pageNumber, 2);
  EXPECT_EQ(layout().scrollTop, 0);
  s.keys({"esc"});
  EXPECT_EQ(context::session().currentPage.pageNumber, 1);
  EXPECT_EQ(layout().scrollTop, top);
  EXPECT_EQ(pageKeys().linkCursor, link);
  // Browsing there and back keeps them as well.
  s.keys({"+"});
  EXPECT_EQ(context::session().currentPage.pageNumber, 2);
  s.keys({"-"});
  EXPECT_EQ(context::session().currentPage.pageNumber, 1);
  EXPECT_EQ(layout().scrollTop, 0);  // a browsed-to page starts at its top
}

TEST(SessionTest, ANoteOpensBesideTheFollowedLinkAndGoesBack) {
  ViewerMachine m(longManual());
  ASSERT_EQ(m.start(), 0);
  Session s(m, pgHome);
  s.keys({"tab"});  // "a note", on line 7
  ASSERT_EQ(pageKeys().linkCursor, 1);
  // Taken before enter, while the long page is still the current one, because the note replaces it
  // and its links.
  const ui::Rect link = linkRect(1);
  s.keys({"enter"});
  EXPECT_TRUE(matchesGolden("viewer-note", m.screen()));
  // The note's frame starts in the followed link's first column.
  EXPECT_EQ(rowText(3, link.left - 1, 2), " \xDA");
  s.keys({"space"});
  EXPECT_EQ(context::session().currentPage.pageNumber, 1);
  EXPECT_EQ(pageKeys().linkCursor, 1);
  EXPECT_EQ(rowText(9, 0, 20), "\xB3Line 8             ");  // the note is gone
}

TEST(SessionTest, APageThatDoesNotLoadBeepsAndShowsTheHomePage) {
  ViewerMachine m(longManual());
  ASSERT_EQ(m.start(), 0);
  Session s(m, 2);
  // The cursor starts on the link home; tab moves it to the link to #99, which enter then fails to
  // load.
  s.keys({"tab", "enter"});
  EXPECT_EQ(m.pc().face().bells(), 1);
  EXPECT_EQ(context::session().currentPage.pageNumber, 1);
}

TEST(SessionTest, ANoteAsTheFirstPageGoesBackAtOnce) {
  ViewerMachine m(longManual());
  ASSERT_EQ(m.start(), 0);
  Session s(m, 3);
  // No key has been sent, yet the note has already given way to the home page and the session is
  // still running.
  EXPECT_FALSE(m.pc().finished());
  EXPECT_EQ(context::session().currentPage.pageNumber, 1);
}

TEST(SessionTest, AResizeKeepsThePageTheScrollPositionAndTheLink) {
  ViewerMachine m(longManual());
  ASSERT_EQ(m.start(), 0);
  Session s(m, pgHome);
  s.keys({"pgdn", "up"});
  const std::int16_t link = pageKeys().linkCursor;
  const std::int16_t top = layout().scrollTop;
  platform::videoResize(m.pc().pc(), 30, 100);
  m.pc().wait(10);
  m.pc().run();
  EXPECT_EQ(context::session().settings.windowRows, 30);
  EXPECT_EQ(context::session().settings.windowColumns, 100);
  // Four of the 30 rows are not text, which leaves 26.
  EXPECT_EQ(layout().textHeight, 26);
  // A taller window needs less scrolling, so the old position may exceed the new maximum and is
  // then cut to it.
  EXPECT_EQ(layout().scrollTop, std::min<int>(top, layout().maxScrollTop));
  EXPECT_EQ(pageKeys().linkCursor, link);
  EXPECT_TRUE(matchesGolden("viewer-resized", m.screen()));
  // Smaller again: the scroll position is cut to the new largest one.
  platform::videoResize(m.pc().pc(), 25, 80);
  m.pc().wait(10);
  m.pc().run();
  EXPECT_EQ(context::session().settings.windowColumns, 80);
  EXPECT_EQ(rowText(24, 1, 7), "F1:Help");
}

}  // namespace
}  // namespace mirvo::viewer::test

namespace mirvo::viewer::test {
namespace {

TEST(SessionTest, InstallModeShowsTheTitlePageForAMomentAndReturns) {
  ViewerMachine m(longManual());
  ASSERT_EQ(m.start(), 0);
  // Must be set before the Session is made, since its constructor runs the session straight away.
  context::session().runFlags |= config::kRunInstall;
  Session s(m, pgTitleColor);
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(s.result, 0);
  // No key is sent: the session ends by itself after at least 1500 ms on the machine's clock, and
  // the prompt for a key is left out.
  EXPECT_GE(m.pc().face().nowMs(), 1500u);
  EXPECT_EQ(m.screen().find("Press any key"), std::string::npos);
}

TEST(SessionTest, AMenuItemGivesItsCommandAndPushesThePage) {
  ViewerMachine m(longManual());
  ASSERT_EQ(m.start(), 0);
  std::int16_t result = 0;
  m.show(pgHome, &result);
  m.pc().key("alt+g");
  m.pc().type("h");
  m.pc().run();
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(result, cmdHistoryList);
  // Two entries are there from the start, and leaving the page through the menu pushes a third.
  // The history list below leaves the count at 2.
  EXPECT_EQ(navigation::backtrackCount(), 3);
  EXPECT_EQ(navigation::backtrackCurrent().transition, navigation::kTransitionPlain);
}

TEST(SessionTest, OnTheHistoryListEnterGivesTheChoiceAndPushesNothing) {
  ViewerMachine m(longManual());
  ASSERT_EQ(m.start(), 0);
  std::int16_t result = 0;
  m.pc().start([&result] {
    const kernel::LinkInfo links[] = {{1, 2, 5, 0, 0}, {2, 2, 5, 0, 1}};
    // The text holds NUL characters, so it is an array; a plain C string would end at the first
    // one.
    const char text[] = "\0  first\0  other";
    // The assertion returns from the lambda alone. A failed build leaves result at 0, and the
    // check for 1 below then fails too.
    ASSERT_EQ(kernel::kdbBuildPage(cmdHistoryList, "History", 2, links, 0, nullptr, 3, text),
              kernel::KdbResult::ok);
    result = showPage(cmdHistoryList);
  });
  m.pc().key("tab");
  m.pc().key("enter");
  m.pc().run();
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(result, 1);
  EXPECT_EQ(navigation::backtrackCount(), 2);
}

// Plays the resident kernel for one pop-up per case: fill in the link, start and stop the viewer
// once, then call popUpEntry, which opens the viewer again by itself.
TEST(SessionTest, PopUpRequests) {
  const struct {
    const char* what;
    std::uint16_t request;
    std::uint32_t argument;
    std::vector<const char*> keys;
    int result;
    const char* message;  // the error box, when there is one
  } cases[] = {
      {"show a page", 4, 2, {"f10"}, 0, nullptr},
      {"resume", 0, 0, {"f10"}, 0, nullptr},
      {"an unknown request", 9, 0, {"enter"}, 241, "Err 241 in hypertext Viewer."},
  };
  for (const auto& c : cases) {
    ViewerMachine m(longManual());
    resident::KernelLink& link = resident::kernelLink();
    link.pageBufferSegment = m.settings.pageBuffer.segment;
    // A paragraph is 16 bytes, so 65500 bytes give 4093 whole paragraphs; the remainder is
    // dropped.
    link.pageBufferParagraphs = 65500 / 16;
    link.popUpRequest = c.request;
    link.requestArgument = c.argument;
    // As at installation: the entries are pushed over the open database,
    // which is closed before the program goes resident.
    ASSERT_EQ(m.start(), 0);
    ASSERT_EQ(stopViewer(), ViewerResult::ok);
    setPopUpSettings(&m.settings);
    int result = -1;
    m.pc().start([&result] { result = popUpEntry(); });
    // The box and the page are checked before any key is sent, because the keys of the case
    // dismiss the box or leave the viewer.
    if (c.message != nullptr) {
      EXPECT_NE(m.screen().find(c.message), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(context::session().currentPage.pageNumber, c.request == 4 ? 2 : 1) << c.what;
    }
    for (const char* key : c.keys) m.pc().key(key);
    m.pc().run();
    ASSERT_TRUE(m.pc().finished()) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    // Leaving a pop-up ends the session but keeps the resident flag, after the error as well.
    EXPECT_FALSE(context::session().ready) << c.what;
    EXPECT_NE(context::session().viewerFlags & config::kViewerResident, 0) << c.what;
    // The settings belong to this round's machine, which is destroyed at the end of the loop body,
    // so the pointer is cleared first. The link is shared by all rounds and goes back to its
    // defaults.
    setPopUpSettings(nullptr);
    link = resident::KernelLink{};
  }
}

}  // namespace
}  // namespace mirvo::viewer::test

namespace mirvo::viewer::test {
namespace {

// The report blocks inside the program until a key arrives, so the box can be read from the screen
// first. The flag set after the call shows that control came back to the caller.
TEST(SessionTest, AHeapFaultShowsTheInternalErrorBoxAndGoesOn) {
  ViewerMachine m(longManual());
  ASSERT_EQ(m.start(), 0);
  bool reported = false;
  m.pc().start([&reported] {
    kernel::reportInternalError(kernel::kInternalMemoryError);
    reported = true;
  });
  const std::string screen = m.screen();
  EXPECT_NE(screen.find("* Internal Error *"), std::string::npos);
  EXPECT_NE(screen.find(kernel::kInternalMemoryError), std::string::npos);
  EXPECT_NE(screen.find("Press any key..."), std::string::npos);
  // The middle cell of the screen must belong to the box, drawn in 0x70, black on light grey.
  EXPECT_EQ(attributeAt(ui::vidRows() / 2, ui::vidColumns() / 2), 0x70);
  m.pc().key("space");
  m.pc().run();
  EXPECT_TRUE(reported);
  EXPECT_EQ(m.screen().find("* Internal Error *"), std::string::npos);
}

}  // namespace
}  // namespace mirvo::viewer::test
