// The viewer window as it is drawn: the frame with and without the bars,
// the title border with a name too long for it, the short name on the bar
// and in the border, the two scroll bars with their thumbs.
#include <string>

#include "support/viewer_machine.h"

namespace mirvo::viewer::test {
namespace {

using ::mirvo::test::matchesGolden;

const std::string kSmall = R"(@title The Test Manual
@shortname Tests
@page Contents
@as home
Welcome to the {first page -> First} of the manual.
See also {Second} and {the index -> Index}.
@page First
The first page.
@page Second
The second page.
@page Index
{Contents}
)";

// A page of 40 numbered lines, a link on every fifth.
std::string longSource(const std::string& extra = "") {
  std::string s =
      "@title The Long Manual\n@shortname Long\n" + extra + "@page Long page\n@as home\n";
  for (int i = 1; i <= 40; ++i) {
    s += "Line " + std::to_string(i);
    if (i % 5 == 0) s += " with {link " + std::to_string(i) + " -> Other}";
    s += "\n";
  }
  s += "@page Other\nThe other page.\n";
  return s;
}

TEST(PageDrawTest, FrameWithTheMenuAndButtonBars) {
  ViewerMachine m(kSmall);
  ASSERT_EQ(m.start(), 0);
  std::int16_t result = 0;
  m.show(pgHome, &result);
  EXPECT_TRUE(matchesGolden("viewer-frame", m.screen()));
}

TEST(PageDrawTest, FrameWithoutBarsPutsTheShortNameInTheBorder) {
  ViewerMachine m("@set HideMnuBar = 1\n@set HideBtnBar = 1\n" + kSmall);
  ASSERT_EQ(m.start(), 0);
  std::int16_t result = 0;
  m.show(pgHome, &result);
  EXPECT_TRUE(matchesGolden("viewer-frame-no-bars", m.screen()));
  // The title border is on the top row and ends with the short name three
  // columns before the window's right edge.
  EXPECT_EQ(rowText(0, 70, 10), " Tests \xC4\xC4\xBF");
}

TEST(PageDrawTest, ANameTooLongForTheBorderIsCutToFillItExactly) {
  const std::string name(62, 'N');
  const std::string source =
      "@title Names\n@window 2,10,20,60\n@page " + name + "\n@as home\nText.\n";
  ViewerMachine m(source);
  ASSERT_EQ(m.start(), 0);
  std::int16_t result = 0;
  m.show(pgHome, &result);
  EXPECT_TRUE(matchesGolden("viewer-long-name", m.screen()));
  // textWidth is 58: the name keeps 57 characters, so that its two tees
  // and it fill the border's 59 cells, the closing tee in the corner.
  EXPECT_EQ(rowText(3, 10, 60), "\xDA\xB4" + name.substr(0, 57) + "\xC3");
}

TEST(PageDrawTest, ShortNamePlacement) {
  const std::string longName(60, 'L');
  const struct {
    const char* what;
    std::string settings;
    std::string page;
    int row;
    int column;
    std::string text;
  } cases[] = {
      {"on the menu bar", "@shortname Tests\n", "Home", 0, 72, "\xB3 Tests "},
      {"the title when there is no short name", "", "Home", 0, 67, "\xB3 The Manual "},
      {"in the border", "@shortname Tests\n@set HideMnuBar = 1\n", "Home", 0, 68,
       "\xC4\xC4 Tests \xC4\xC4\xBF"},
      // The name takes columns 11 to 70 and its closing tee 71: the short
      // name starts after it and is cut to end at column 76.
      {"after a long page name", "@shortname Tests\n@set HideMnuBar = 1\n", longName, 0, 68,
       "LLL\xC3 Test\xC4\xC4\xBF"},
  };
  for (const auto& c : cases) {
    ViewerMachine m("@title The Manual\n" + c.settings + "@page " + c.page + "\n@as home\nText.\n");
    ASSERT_EQ(m.start(), 0) << c.what;
    context::copyCurrentPage();
    drawFrame();
    EXPECT_EQ(rowText(c.row, c.column, static_cast<int>(c.text.size())), c.text) << c.what;
  }
}

TEST(PageDrawTest, ScrollingPageWithTheWideBar) {
  ViewerMachine m(longSource());
  ASSERT_EQ(m.start(), 0);
  std::int16_t result = 0;
  m.show(pgHome, &result);
  EXPECT_TRUE(matchesGolden("viewer-scroll-wide-top", m.screen()));
  // With no link below the window, Down scrolls one line.
  m.pc().key("end");
  m.pc().run();
  EXPECT_TRUE(matchesGolden("viewer-scroll-wide-end", m.screen()));
  m.pc().key("home");
  m.pc().run();
  m.pc().key("down");
  m.pc().key("down");
  m.pc().key("down");
  m.pc().key("down");
  m.pc().run();
  EXPECT_EQ(layout().scrollTop, 1);
  EXPECT_TRUE(matchesGolden("viewer-scroll-wide-one", m.screen()));
}

TEST(PageDrawTest, ScrollingPageWithTheThinBar) {
  ViewerMachine m(longSource("@set ThinScrollbar = 1\n"));
  ASSERT_EQ(m.start(), 0);
  std::int16_t result = 0;
  m.show(pgHome, &result);
  EXPECT_TRUE(matchesGolden("viewer-scroll-thin-top", m.screen()));
  m.pc().key("end");
  m.pc().run();
  EXPECT_TRUE(matchesGolden("viewer-scroll-thin-end", m.screen()));
  m.pc().key("home");
  m.pc().key("ctrl+end");  // the last visible link, line 20
  m.pc().key("down");      // none below in the window: one line down
  m.pc().run();
  EXPECT_EQ(layout().scrollTop, 1);
  EXPECT_TRUE(matchesGolden("viewer-scroll-thin-one", m.screen()));
}

TEST(PageDrawTest, ThumbTouchesTheTrackEndsOnlyAtThePageEnds) {
  // A bar of rows 1 .. 23 has the track rows 3 .. 21 (T = 19).
  layout().scrollBarRect = ui::Rect{77, 1, 79, 23};
  const struct {
    int scrollTop, maxScrollTop, row;
  } cases[] = {
      {0, 19, 3},  {1, 19, 4},    {2, 19, 5},     {18, 19, 20},  {19, 19, 21}, {0, 100, 3},
      {1, 100, 4}, {99, 100, 20}, {100, 100, 21}, {50, 100, 12}, {0, 0, 3},    {5, 1000, 4},
  };
  for (const auto& c : cases) {
    layout().scrollTop = static_cast<std::int16_t>(c.scrollTop);
    layout().maxScrollTop = static_cast<std::int16_t>(c.maxScrollTop);
    EXPECT_EQ(thumbRow(), c.row) << c.scrollTop << " of " << c.maxScrollTop;
  }
  layoutReset();
}

TEST(PageDrawTest, LayoutFollowsTheBarsAndTheScrollBar) {
  const struct {
    std::string settings;
    bool scrolling;
    ui::Rect text;
    int height, width;
  } cases[] = {
      {"", false, {1, 2, 78, 22}, 21, 78},
      {"", true, {1, 2, 76, 22}, 21, 76},
      {"@set ThinScrollbar = 1\n", true, {1, 2, 78, 22}, 21, 78},
      {"@set HideMnuBar = 1\n", false, {1, 1, 78, 22}, 22, 78},
      {"@set HideBtnBar = 1\n", false, {1, 2, 78, 23}, 22, 78},
      {"@set HideMnuBar = 1\n@set HideBtnBar = 1\n", true, {1, 1, 76, 23}, 23, 76},
  };
  for (const auto& c : cases) {
    ViewerMachine m(c.scrolling ? longSource(c.settings) : c.settings + kSmall);
    ASSERT_EQ(m.start(), 0);
    context::copyCurrentPage();
    computeLayout();
    EXPECT_EQ(layout().textRect, c.text) << c.settings << c.scrolling;
    EXPECT_EQ(layout().textHeight, c.height) << c.settings;
    EXPECT_EQ(layout().textWidth, c.width) << c.settings;
    EXPECT_EQ(pageScrolls(), c.scrolling) << c.settings;
    EXPECT_EQ(layout().maxScrollTop, c.scrolling ? 40 - c.height : 0) << c.settings;
  }
}

TEST(PageDrawTest, AHighlightOverALinkShowsTheHighlightColour) {
  const std::string source =
      "@page Home\n@as home\nPress the red button now.\n@link 1 7 10 -> Home\n"
      "@highlight 1 11 3 ^1\n";
  ViewerMachine m(source);
  ASSERT_EQ(m.start(), 0);
  context::copyCurrentPage();
  computeLayout();
  drawPage();
  const LayoutState& l = layout();
  EXPECT_EQ(attributeAt(l.textTop, l.textLeft + 6), kColours[1]);   // "the": link colour
  EXPECT_EQ(attributeAt(l.textTop, l.textLeft + 10), kColours[3]);  // "red": highlight kind 1
  EXPECT_EQ(attributeAt(l.textTop, l.textLeft + 14), kColours[1]);  // "button": link again
}

TEST(PageDrawTest, FillSettingFillsTheTextArea) {
  ViewerMachine m("@page Home\n@as home\n@fill \xE2\x96\x91\nShort.\n");
  ASSERT_EQ(m.start(), 0);
  context::copyCurrentPage();
  computeLayout();
  drawPage();
  EXPECT_EQ(rowText(2, 1, 8), "Short.\xB0\xB0");
  EXPECT_EQ(rowText(10, 1, 3), "\xB0\xB0\xB0");
}

TEST(PageDrawTest, StepDelayFollowsTheMeasuredSpeed) {
  const struct {
    int passes;
    bool snow;
    int ms;
  } cases[] = {{0, false, 0},   {31, false, 0},      {32, false, 1},
               {63, false, 1},  {64, false, 3},      {127, false, 3},
               {128, false, 4}, {1000000, false, 4}, {1000000, true, 0}};
  for (const auto& c : cases) EXPECT_EQ(stepDelayMs(c.passes, c.snow), c.ms) << c.passes;
}

TEST(PageDrawTest, DelayWaitsRealMillisecondsAndEndsOnAKey) {
  platform::HeadlessPc machine;
  const std::uint64_t before = machine.face().nowMs();
  EXPECT_EQ(delayMs(300), 0);
  EXPECT_GE(machine.face().nowMs() - before, 300u);
  EXPECT_LT(machine.face().nowMs() - before, 310u);
  machine.wait(20);
  machine.key("a");
  const std::uint64_t start = machine.face().nowMs();
  EXPECT_EQ(delayMs(5000), 1);
  EXPECT_LT(machine.face().nowMs() - start, 100u);
}

}  // namespace
}  // namespace mirvo::viewer::test

namespace mirvo::viewer::test {
namespace {

// The transitions take their step count times the step delay, even where
// every wait for input lasts 10 ms (the terminal's poll): a zoom or a wipe
// must not take 2.5 times as long as the steps say.
TEST(PageDrawTest, TransitionsTakeTheirStepsTimesTheStepDelay) {
  struct Case {
    const char* what;
    std::int16_t transition;
    bool backtracking;
    int steps;  // the longer distance of the zoom's corners, or the columns wiped
  };
  const Case cases[] = {
      {"zoom from a link", navigation::kTransitionZoom, false, 42},
      {"wipe of browsing next", navigation::kTransitionBrowseNext, false, 78},
  };
  for (const Case& c : cases) {
    ViewerMachine m(kSmall);
    ASSERT_EQ(m.start(), 0);
    setDelayCalibration(200);  // a fast machine: 4 ms a step
    const ui::Rect link{30, 10, 36, 12};
    navigation::backtrackPush(pgHome, 0, 0, c.transition, &link);
    m.pc().pc().addIdleHook([&m] { m.pc().face().advanceMs(9); });
    std::uint64_t took = 0;
    m.pc().start([&took] {
      std::int16_t home = pgHome;
      (void)kernel::kdbRedirect(pgHome, &home);
      (void)kernel::kdbLoadPage(static_cast<std::uint16_t>(home));
      context::copyCurrentPage();
      drawFrame();
      const std::uint64_t start = platform::pc().nowMs();
      openingTransition();
      took = platform::pc().nowMs() - start;
    });
    m.pc().run();
    const std::uint64_t planned = static_cast<std::uint64_t>(c.steps + 1) * 4;
    EXPECT_GE(took, planned - 4) << c.what;
    EXPECT_LE(took, planned + 10) << c.what;
  }
}

}  // namespace
}  // namespace mirvo::viewer::test
