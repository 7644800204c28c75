// The mouse on a page: clicks that hand back keys and pseudo-keys, a press
// released elsewhere, holding the arrows and the track, dragging the thumb
// and the text, and the link cursor following the pointer.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/viewer_machine.h"

namespace mirvo::viewer::test {
namespace {

using ::mirvo::test::matchesGolden;

const std::string kManual = "@title Mouse Manual\n@shortname Mouse\n@page Home\n@as home\n" +
                            longPage(60) + "@page Second\nThe second page.\n";

// The 80 by 25 layout: text rows 2 .. 22, the wide scroll bar in columns
// 77 .. 79 from row 1 to row 23 (arrows on rows 1-2 and 22-23, the track
// on rows 3 .. 21), 60 lines so the top line goes up to 39.
constexpr int kBarColumn = 78;
constexpr int kFirstTrackRow = 3;
constexpr int kLastTrackRow = 21;
constexpr int kMaxTop = 39;

// The script's mouse moves with a moment after each, as a hand makes them.
void move(ViewerMachine& m, int column, int row, int buttons, int ms = 10) {
  m.pc().mouse(static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row),
               static_cast<std::uint8_t>(buttons));
  m.pc().wait(static_cast<std::uint64_t>(ms));
}
void click(ViewerMachine& m, int column, int row, int button = ui::kButtonLeft) {
  move(m, column, row, button);
  move(m, column, row, 0);
}

// Runs the script, ends the event loop with "q" and answers the events.
std::vector<int> eventsAfter(ViewerMachine& m, const std::function<void()>& script) {
  m.readEvents('q');
  script();
  m.pc().type("q");
  m.pc().run();
  EXPECT_TRUE(m.pc().finished());
  return m.events;
}

// Digits of the page's top line number, less one.
int topDigits() {
  return static_cast<int>(std::to_string(layout().scrollTop).size()) - 1;
}

ui::Rect buttonWithKey(int key) {
  for (int i = 0; i < ui::buttonCountGet(); ++i) {
    if (ui::buttonKey(i) != key) continue;
    ui::Rect rect;
    ui::buttonRect(i, &rect);
    return rect;
  }
  ADD_FAILURE() << "no button for key " << key;
  return {};
}

TEST(PageMouseTest, ClicksGiveTheKeyOrPseudoKeyOfWhatWasClicked) {
  const struct {
    const char* name;
    int key;  // a button's key, or 0 for the place below
    int column;
    int row;
    int button;
    int event;
  } cases[] = {
      {"Esc:GoBack", kKeyEsc, 0, 0, ui::kButtonLeft, kKeyEsc},
      {"F1:Help", kKeyF1, 0, 0, ui::kButtonLeft, kKeyF1},
      {"the short name", 0, -1, 0, ui::kButtonLeft, kMouseShortName},
      {"the menu bar", 0, 3, 0, ui::kButtonLeft, kMouseMenuBar},
      {"the right button in the text", 0, 40, 10, ui::kButtonRight, kMouseRightButton},
      {"the right button on a button", kKeyEsc, 0, 0, ui::kButtonRight, kMouseRightButton},
  };
  for (const auto& c : cases) {
    ViewerMachine m(kManual, mouseOptions());
    ASSERT_EQ(m.startShowing(), 0) << c.name;
    int column = c.column;
    int row = c.row;
    if (c.key != 0) {
      const ui::Rect button = buttonWithKey(c.key);
      column = button.left + 1;
      row = button.top;
    } else if (column < 0) {
      column = layout().shortNameRect.left + 2;
    }
    const std::vector<int> events = eventsAfter(m, [&] { click(m, column, row, c.button); });
    EXPECT_EQ(events, std::vector<int>{c.event}) << c.name;
  }
}

TEST(PageMouseTest, APressReleasedOutsideItsAreaDoesNothing) {
  ViewerMachine m(kManual, mouseOptions());
  ASSERT_EQ(m.startShowing(), 0);
  const ui::Rect button = buttonWithKey(kKeyEsc);
  const std::vector<int> events = eventsAfter(m, [&] {
    move(m, button.left + 1, button.top, ui::kButtonLeft);
    move(m, 40, 10, ui::kButtonLeft);
    move(m, 40, 10, 0);
  });
  EXPECT_TRUE(events.empty());
}

TEST(PageMouseTest, AnArrowScrollsAtOnceAndWhenHeldAfterAPauseUntilTheEnd) {
  const struct {
    int row;
    int startTop;
    int holdMs;
    int fromTop;  // the top line afterwards lies in [fromTop, toTop]
    int toTop;
  } cases[] = {
      {22, 0, 200, 1, 1},  // a click: one line at once, then the pause
      {22, 0, 20, 1, 1},   // a quick click
      {1, kMaxTop, 20, kMaxTop - 1, kMaxTop - 1},
      {22, 0, 1100, 10, 35},            // about two lines a tick
      {22, 0, 3000, kMaxTop, kMaxTop},  // to the end, and no further
      {1, kMaxTop, 3000, 0, 0},         // the up arrow, to the top
  };
  for (const auto& c : cases) {
    ViewerMachine m(kManual, mouseOptions());
    ASSERT_EQ(m.startShowing(), 0);
    layout().scrollTop = static_cast<std::int16_t>(c.startTop);
    drawPage();
    const std::vector<int> events = eventsAfter(m, [&] {
      move(m, kBarColumn, c.row, ui::kButtonLeft, c.holdMs);
      move(m, kBarColumn, c.row, 0);
    });
    EXPECT_TRUE(events.empty()) << c.row << " " << c.holdMs;
    EXPECT_GE(layout().scrollTop, c.fromTop) << c.row << " " << c.holdMs;
    EXPECT_LE(layout().scrollTop, c.toTop) << c.row << " " << c.holdMs;
    // The text shows the top line, and an arrow at its end takes no press.
    EXPECT_EQ(rowText(2, 1, 7 + topDigits()), "Line " + std::to_string(layout().scrollTop) + " ");
    buildHotAreas();
    const int arrow = c.row == 1 ? kAreaScrollUp : kAreaScrollDown;
    const bool atItsEnd = c.row == 1 ? layout().scrollTop == 0 : layout().scrollTop == kMaxTop;
    EXPECT_EQ((pageMouse().pageHotAreas[arrow].flags & ui::kHotDisabled) != 0, atItsEnd);
  }
}

TEST(PageMouseTest, HoldingTheTrackPagesUntilTheThumbReachesThePointer) {
  const struct {
    bool thin;
    int row;
  } cases[] = {{false, 8}, {false, 15}, {false, kLastTrackRow}, {true, 15}};
  for (const auto& c : cases) {
    ViewerMachine m(c.thin ? "@set ThinScrollbar = 1\n" + kManual : kManual, mouseOptions());
    ASSERT_EQ(m.startShowing(), 0);
    const int column = c.thin ? 79 : kBarColumn;
    ASSERT_EQ(layout().scrollBarRect.left, c.thin ? 79 : 77);
    const std::vector<int> events = eventsAfter(m, [&] {
      move(m, column, c.row, ui::kButtonLeft, 3000);
      move(m, column, c.row, 0);
    });
    EXPECT_TRUE(events.empty());
    EXPECT_GT(layout().scrollTop, 0) << c.row;
    EXPECT_EQ(thumbRow(), c.row) << c.row;
    if (c.row == 15 && !c.thin) EXPECT_TRUE(matchesGolden("setup-mouse-track", m.screen()));
  }
}

TEST(PageMouseTest, AQuickClickOnTheTrackPagesOnce) {
  ViewerMachine m(kManual, mouseOptions());
  ASSERT_EQ(m.startShowing(), 0);
  const std::vector<int> events = eventsAfter(m, [&] {
    move(m, kBarColumn, kLastTrackRow, ui::kButtonLeft, 20);
    move(m, kBarColumn, kLastTrackRow, 0);
  });
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(layout().scrollTop, layout().textHeight - 1);
}

TEST(PageMouseTest, DraggingTheThumbMapsTheTrackOntoThePage) {
  // P = 18 track steps; the wanted line is (P / 2 + steps × 39) / P.
  const struct {
    int row;
    int top;
  } cases[] = {
      {kLastTrackRow, kMaxTop},    {12, (9 + 9 * kMaxTop) / 18},
      {4, (9 + 1 * kMaxTop) / 18},                 // near: the page follows line by line
      {kFirstTrackRow, 0},         {23, kMaxTop},  // the pointer is held to the track
  };
  for (const auto& c : cases) {
    ViewerMachine m(kManual, mouseOptions());
    ASSERT_EQ(m.startShowing(), 0);
    const std::vector<int> events = eventsAfter(m, [&] {
      move(m, kBarColumn, kFirstTrackRow, ui::kButtonLeft, 20);
      move(m, kBarColumn, c.row, ui::kButtonLeft, 200);
      move(m, kBarColumn, c.row, 0);
    });
    EXPECT_TRUE(events.empty()) << c.row;
    EXPECT_EQ(layout().scrollTop, c.top) << c.row;
    EXPECT_EQ(rowText(2, 1, 7 + topDigits()), "Line " + std::to_string(c.top) + " ") << c.row;
  }
}

// The wheel scrolls three lines a notch anywhere over the window, and
// stops at either end; the shown text and the scroll bar follow.
TEST(PageMouseTest, TheWheelScrollsThreeLinesANotch) {
  const struct {
    int startTop;
    std::vector<int> notches;  // positive: towards the user
    int top;
  } cases[] = {
      {0, {1}, 3},
      {0, {2, 1}, 9},
      {10, {-1}, 7},
      {1, {-1}, 0},                 // the top stops it
      {kMaxTop - 2, {1}, kMaxTop},  // and the end
      {20, {3, -3}, 20},
  };
  for (const auto& c : cases) {
    ViewerMachine m(kManual, mouseOptions());
    ASSERT_EQ(m.startShowing(), 0);
    layout().scrollTop = static_cast<std::int16_t>(c.startTop);
    drawPage();
    const std::vector<int> events = eventsAfter(m, [&] {
      for (const int n : c.notches) {
        m.pc().wheel(40, 10, n);
        m.pc().wait(10);
      }
    });
    EXPECT_EQ(layout().scrollTop, c.top) << c.startTop;
    EXPECT_EQ(rowText(2, 1, 7 + topDigits()), "Line " + std::to_string(layout().scrollTop) + " ")
        << c.startTop;
    for (const int event : events) EXPECT_EQ(event, kEventNone) << "the wheel gives no key";
  }
}

TEST(PageMouseTest, DraggingTheTextPullsThePage) {
  const struct {
    int toRow;
    int top;
  } cases[] = {
      {15, 0},       // below the start: earlier lines come into view
      {5, kMaxTop},  // above it: later lines
      {10, 10},      // on the start row: nothing moves
  };
  for (const auto& c : cases) {
    ViewerMachine m(kManual, mouseOptions());
    ASSERT_EQ(m.startShowing(), 0);
    layout().scrollTop = 10;
    drawPage();
    const std::vector<int> events = eventsAfter(m, [&] {
      move(m, 40, 10, ui::kButtonLeft);
      move(m, 40, c.toRow, ui::kButtonLeft, 1000);
      move(m, 40, c.toRow, 0);
    });
    EXPECT_TRUE(events.empty()) << c.toRow;
    EXPECT_EQ(layout().scrollTop, c.top) << c.toRow;
  }
}

TEST(PageMouseTest, WithTrackingTheCursorFollowsThePointerAndALinkIsAClickTarget) {
  // "Line 5 back": the link of line 5 (the second link) starts at text
  // column 7, on screen row 7.
  for (const bool tracking : {true, false}) {
    MachineOptions o = mouseOptions();
    o.optionFlags = tracking ? 0 : config::kOptNoLinkTracking;
    ViewerMachine m(kManual, o);
    ASSERT_EQ(m.startShowing(), 0);
    ASSERT_EQ(pageKeys().linkCursor, 0);
    // One event loop; the test looks between the steps while it waits.
    m.readEvents('q');
    move(m, 10, 7, 0);
    m.pc().run();
    EXPECT_TRUE(m.events.empty());
    EXPECT_EQ(pageKeys().linkCursor, tracking ? 1 : 0) << tracking;
    // The cursor is drawn where it is.
    EXPECT_EQ(attributeAt(7, 9), tracking ? kColours[ui::kColorDialog] : kColours[ui::kColorLink]);
    click(m, 10, 7);
    m.pc().run();
    EXPECT_EQ(m.events, tracking ? std::vector<int>{kKeyEnter} : std::vector<int>{}) << tracking;
    // Off the links the cursor stays where it was.
    move(m, 60, 12, 0);
    m.pc().type("q");
    m.pc().run();
    ASSERT_TRUE(m.pc().finished());
    EXPECT_EQ(pageKeys().linkCursor, tracking ? 1 : 0) << tracking;
  }
}

TEST(PageMouseTest, WhileHeldTheThumbFollowsThePointerAndThePointerShowsThePress) {
  const struct {
    const char* name;
    std::uint16_t options;
    int column;
    int row;
    int buttons;
    int pointer;  // the character the pointer shows while held; 0 the normal one
  } cases[] = {
      {"a button", 0, -1, 24, ui::kButtonLeft, 0xFB},
      {"the right button", 0, 40, 10, ui::kButtonRight, 0x7F},
      {"the text", 0, 40, 10, ui::kButtonLeft, 0x12},
      {"the text without pointer characters", config::kOptNoPointerChars, 40, 10, ui::kButtonLeft,
       0},
  };
  for (const auto& c : cases) {
    MachineOptions o = mouseOptions();
    o.optionFlags = c.options;
    ViewerMachine m(kManual, o);
    ASSERT_EQ(m.startShowing(), 0) << c.name;
    const int column = c.column >= 0 ? c.column : buttonWithKey(kKeyEsc).left + 1;
    m.readEvents('q');
    m.pc().run();
    const platform::MousePointer before = platform::mousePointer(m.pc().pc());
    move(m, column, c.row, c.buttons);
    m.pc().run();  // held: the program polls on
    const platform::MousePointer held = platform::mousePointer(m.pc().pc());
    if (c.pointer != 0) {
      EXPECT_EQ(held.pointerMask, 0x7700 + c.pointer) << c.name;
      EXPECT_EQ(held.screenMask, 0xFF00) << c.name;
    } else {
      EXPECT_EQ(held.pointerMask, before.pointerMask) << c.name;
      EXPECT_EQ(held.screenMask, before.screenMask) << c.name;
    }
    move(m, column, c.row, 0);
    m.pc().type("q");
    m.pc().run();
    ASSERT_TRUE(m.pc().finished()) << c.name;
    EXPECT_EQ(platform::mousePointer(m.pc().pc()).pointerMask & 0xFF, 0) << c.name << " after";
  }

  // The thumb is drawn at the pointer's row while the button is down.
  ViewerMachine m(kManual, mouseOptions());
  ASSERT_EQ(m.startShowing(), 0);
  m.readEvents('q');
  move(m, kBarColumn, kFirstTrackRow, ui::kButtonLeft, 20);
  move(m, kBarColumn, 12, ui::kButtonLeft);
  m.pc().run();
  EXPECT_EQ(rowText(12, 77, 3), "\xDE\xDB\xDD");
  EXPECT_EQ(rowText(kFirstTrackRow, 77, 3), "\xB3\xB0\xB3");
  move(m, kBarColumn, 12, 0);
  m.pc().type("q");
  m.pc().run();
  ASSERT_TRUE(m.pc().finished());
}

TEST(PageMouseTest, AnyMouseStreamEndsWithThePageWhole) {
  // Positions beyond the screen, every button state, moves with and without
  // pauses: the page keeps its scroll position in range and its cursor on a
  // visible link, and a key still ends the loop.
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    ViewerMachine m(kManual, mouseOptions());
    ASSERT_EQ(m.startShowing(), 0);
    std::mt19937 random(seed);
    const std::vector<int> events = eventsAfter(m, [&] {
      for (int i = 0; i < 200; ++i) {
        const int column = static_cast<int>(random() % 90);
        const int row = static_cast<int>(random() % 30);
        const int buttons = random() % 3 == 0 ? static_cast<int>(random() % 8) : 0;
        move(m, column, row, buttons, static_cast<int>(random() % 4 == 0 ? random() % 400 : 0));
      }
      move(m, 40, 12, 0);
    });
    ASSERT_TRUE(m.pc().faultMessage().empty()) << seed << ": " << m.pc().faultMessage();
    for (const int event : events) {
      int command = 0;
      const bool known = event == kMouseRightButton || event == kMouseShortName ||
                         event == kMouseMenuBar || event == kKeyEnter ||
                         ui::buttonFindKey(event, &command) != 0;
      EXPECT_TRUE(known) << seed << ": " << event;
    }
    EXPECT_GE(layout().scrollTop, 0) << seed;
    EXPECT_LE(layout().scrollTop, kMaxTop) << seed;
    EXPECT_TRUE(linkVisible(pageKeys().linkCursor)) << seed;
    EXPECT_EQ(rowText(23, 0, 1), "\xC0") << seed;
  }
}

TEST(PageMouseTest, TheHotAreasFollowTheBarsAndTheScrollPosition) {
  const struct {
    const char* name;
    std::uint16_t options;
    int top;
    std::vector<int> disabled;
    std::vector<int> enabled;
  } cases[] = {
      {"at the top", 0, 0, {kAreaScrollUp, kAreaTrackUp}, {kAreaScrollDown, kAreaTrackDown}},
      {"at the end", 0, kMaxTop, {kAreaScrollDown, kAreaTrackDown}, {kAreaScrollUp, kAreaTrackUp}},
      {"in the middle", 0, 20, {}, {kAreaScrollUp, kAreaScrollDown, kAreaTrackUp, kAreaTrackDown}},
      {"without the bars",
       config::kOptHideMenuBar | config::kOptHideButtonBar,
       0,
       {kAreaMenuBar, kAreaFirstButton, kAreaLastButton},
       {kAreaText}},
  };
  for (const auto& c : cases) {
    ViewerMachine m(kManual, mouseOptions());
    ASSERT_EQ(m.startShowing(), 0) << c.name;
    context::session().settings.optionFlags |= c.options;
    layout().scrollTop = static_cast<std::int16_t>(c.top);
    buildHotAreas();
    const ui::HotArea* a = pageMouse().pageHotAreas;
    for (int entry : c.disabled) {
      EXPECT_NE(a[entry].flags & ui::kHotDisabled, 0) << c.name << " entry " << entry;
    }
    for (int entry : c.enabled) {
      EXPECT_EQ(a[entry].flags & ui::kHotDisabled, 0) << c.name << " entry " << entry;
    }
  }
  // A page that does not scroll has no scroll areas at all.
  ViewerMachine m("@title Short\n@page Home\n@as home\nOne line.\n", mouseOptions());
  ASSERT_EQ(m.startShowing(), 0);
  buildHotAreas();
  for (int entry = kAreaScrollUp; entry <= kAreaTrackDown; ++entry) {
    EXPECT_NE(pageMouse().pageHotAreas[entry].flags & ui::kHotDisabled, 0) << entry;
  }
}

}  // namespace
}  // namespace mirvo::viewer::test
