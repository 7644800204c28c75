// The setup items: window sizes with their check marks, the option toggles
// whose bit follows the mark, the colour items, the save, the startup-file
// confirmation, and the refresh of the menus' states before they open.
#include <filesystem>
#include <fstream>
#include <string>

#include "config/colors.h"
#include "support/golden.h"
#include "support/viewer_machine.h"
#include "viewer/setup_commands.h"

namespace mirvo::config::test {
namespace {

using ::mirvo::test::matchesGolden;
using viewer::test::MachineOptions;
using viewer::test::mouseOptions;
using viewer::test::savedMessages;
using viewer::test::ViewerMachine;

// Menu ids of the items.
constexpr int kOpen = 0x0001;
constexpr int kPrint = 0x0003;
constexpr int kCopy = 0x0005;
constexpr int kViewPaste = 0x0006;
constexpr int kSave = 0x0105;
constexpr int kCustomColors = 0x0201;
constexpr int kResetColors = 0x0202;
constexpr int kBlackAndWhite = 0x0203;
constexpr int kNoBlink = 0x0204;
constexpr int kFullScreen = 0x0301;
constexpr int kTopHalf = 0x0302;
constexpr int kBottomHalf = 0x0303;
constexpr int kPrinterFilter = 0x0401;
constexpr int kZoom = 0x0402;
constexpr int kSnow = 0x0403;
constexpr int kBeep = 0x0404;
constexpr int kStartupFile = 0x0405;
constexpr int kBrowseNext = 0x0506;
constexpr int kBrowsePrevious = 0x0507;
constexpr int kFindAgain = 0x050B;
constexpr int kPlaceBookmark1 = 0x0701;

// Two pages, so page 0 has no previous page and page 1 has no next one; the refresh test relies on
// both ends.
const std::string kManual = "@title Setup Manual\n@page Home\n@as home\n" +
                            viewer::test::longPage(40) + "@page Second\nThe second page.\n";

const std::string kColoured =
    "@title Coloured\n@set Colors = 2e,2f,4f,2d,2c,20,5e,50,5f,2e,2e,2e,2e,60,61,61,60,61,61,"
    "68,f,8\n@page Home\n@as home\n{A link -> Home} on a green page.\n";

// The 22 hex values of kColoured in the same order, followed by three zeros for the entries its
// list does not reach. The reset test compares the two, so a change to one needs the same change
// in the other.
const ui::ColorScheme kColouredScheme = {0x2E, 0x2F, 0x4F, 0x2D, 0x2C, 0x20, 0x5E, 0x50, 0x5F,
                                         0x2E, 0x2E, 0x2E, 0x2E, 0x60, 0x61, 0x61, 0x60, 0x61,
                                         0x61, 0x68, 0x0F, 0x08, 0x00, 0x00, 0x00};

// The menu call returns an int; comparing it with zero gives a bool that EXPECT_EQ can match
// against a condition.
bool checked(int id) {
  return ui::menuIsChecked(id) != 0;
}
bool disabled(int id) {
  return ui::menuIsDisabled(id) != 0;
}
// Reads the flags afresh at each call, so a call after a menu item sees what that item changed.
std::uint16_t options() {
  return context::session().settings.optionFlags;
}

// Fills the screen with a text that stands for the user's own screen.
void paintUserScreen() {
  // Call this before startShowing, so that the viewer finds these cells on the screen when it
  // starts. A screen full of one letter makes any row given back to the user easy to recognise.
  for (int row = 0; row < ui::vidRows(); ++row) {
    ui::vidFillRow(row, 0, ui::vidColumns() - 1, ui::makeCell('u', 0x07));
  }
}

TEST(SetupCommandsTest, WindowSizeItemsPlaceTheWindowAndTheRefreshChecksTheMatchingItem) {
  // A half is the screen's rows divided by two, rounded down, and the bottom half is aligned to
  // the last row. With 25 rows that is 12 rows from row 0 or 12 rows from row 13, and row 12
  // belongs to neither; with 50 rows the halves meet at row 25.
  const struct {
    const char* name;
    int item;
    std::uint16_t screenRows;
    int top;
    int rows;
    int checkedItem;
  } cases[] = {
      {"top half", kTopHalf, 25, 0, 12, kTopHalf},
      {"bottom half", kBottomHalf, 25, 13, 12, kBottomHalf},
      {"full screen", kFullScreen, 25, 0, 25, kFullScreen},
      {"top half of 50", kTopHalf, 50, 0, 25, kTopHalf},
      {"bottom half of 50", kBottomHalf, 50, 25, 25, kBottomHalf},
  };
  for (const auto& c : cases) {
    MachineOptions o = mouseOptions();
    o.rows = c.screenRows;
    o.mouse = false;
    ViewerMachine m(kManual, o);
    ASSERT_EQ(m.startShowing(), 0) << c.name;
    // A value other than 0, so that a scroll position set back to the top can be told from one
    // left alone.
    viewer::layout().scrollTop = 3;
    viewer::runSetupItem(c.item);
    EXPECT_EQ(context::session().settings.windowTop, c.top) << c.name;
    EXPECT_EQ(context::session().settings.windowRows, c.rows) << c.name;
    const ui::Rect window = viewer::layout().windowRect;
    EXPECT_EQ(window.top, c.top) << c.name;
    // The rectangle's bottom is inclusive: the bottom half of 25 rows has top 13 and 12 rows, so
    // it ends on row 24.
    EXPECT_EQ(window.bottom, c.top + c.rows - 1) << c.name;
    // Only the full screen goes back to the page's first line.
    EXPECT_EQ(viewer::layout().scrollTop, c.item == kFullScreen ? 0 : 3) << c.name;
    // The marks are worked out from the window settings here. All three items are compared, so a
    // mark left on the wrong item fails as well as a missing one.
    viewer::refreshMenuStates();
    for (int item : {kFullScreen, kTopHalf, kBottomHalf}) {
      EXPECT_EQ(checked(item), item == c.checkedItem) << c.name << " item " << item;
    }
  }
}

TEST(SetupCommandsTest, HalfWindowsShowTheUsersScreenInTheOtherHalf) {
  MachineOptions o = mouseOptions();
  o.mouse = false;
  ViewerMachine m(kManual, o);
  paintUserScreen();
  ASSERT_EQ(m.startShowing(), 0);
  viewer::runSetupItem(kBottomHalf);
  EXPECT_TRUE(matchesGolden("setup-bottom-half", m.screen()));
  // Rows 0 .. 12 are the user's again; the frame starts on row 13.
  EXPECT_EQ(viewer::test::rowText(12, 0, 3), "uuu");
  // The window's top row carries the menu bar, so its text shows where the window begins.
  EXPECT_EQ(viewer::test::rowText(13, 0, 6), "  File");
}

TEST(SetupCommandsTest, TheMenusRefreshedOnOpeningShowTheNewStates) {
  MachineOptions o = mouseOptions();
  o.mouse = false;
  ViewerMachine m(kManual, o);
  ASSERT_EQ(m.startShowing(), 0);
  // With the hook in place the test never calls refreshMenuStates itself; the marks seen below
  // must come from the menus being opened.
  ui::uiSetMenuRefreshHook(viewer::refreshMenuStates);
  viewer::runSetupItem(kTopHalf);
  viewer::runSetupItem(kZoom);
  // Static, so that the lambda can use it without a capture. It starts at 0, which differs from
  // the -1 expected at the end.
  static int chosen = 0;
  // menuRun waits for keys, so it has to run under start while the test feeds it from outside.
  m.pc().start([] { chosen = ui::menuRun(menuId(1, 0)); });
  m.pc().key("w");
  m.pc().run();
  EXPECT_TRUE(matchesGolden("setup-window-size-menu", m.screen()));
  // 0xFB is the check mark in the PC's code page 437.
  EXPECT_EQ(viewer::test::rowText(4, 27, 12), "\xFB Top half  ");
  m.pc().key("left");
  m.pc().key("o");
  m.pc().run();
  // Zoom Effect is unchecked now, beep on Error still checked.
  EXPECT_EQ(viewer::test::rowText(5, 27, 1) + viewer::test::rowText(7, 27, 1), " \xFB");
  // One escape is not enough here, as a submenu is open; after two, menuRun returns -1 because no
  // item was chosen.
  m.pc().key("esc");
  m.pc().key("esc");
  m.pc().run();
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(chosen, -1);
}

// Each case differs from the three windows of a 25-row screen (top 0 with 12 rows, top 13 with 12
// rows, top 0 with 25 rows). {0, 13} is one row more than the top half, and {1, 24} reaches the
// last row but starts one row late.
TEST(SetupCommandsTest, AWindowOfAnotherSizeChecksNoWindowSizeItem) {
  const struct {
    int top;
    int rows;
  } cases[] = {{3, 10}, {0, 20}, {1, 24}, {0, 13}};
  for (const auto& c : cases) {
    MachineOptions o = mouseOptions();
    o.mouse = false;
    ViewerMachine m(kManual, o);
    ASSERT_EQ(m.startShowing(), 0);
    // Written straight into the settings, since no setup item gives such a window; the refresh has
    // to judge by these two values.
    context::session().settings.windowTop = static_cast<std::uint8_t>(c.top);
    context::session().settings.windowRows = static_cast<std::uint8_t>(c.rows);
    viewer::refreshMenuStates();
    EXPECT_FALSE(checked(kFullScreen) || checked(kTopHalf) || checked(kBottomHalf))
        << c.top << "," << c.rows;
  }
}

// The items are worded positively, but two of the bits are negative: a checked Zoom means
// kOptNoZoom is clear, while a checked Snow means kOptCgaSnow is set. setWhenChecked records which
// way round each pair goes.
TEST(SetupCommandsTest, EachOptionItemFlipsItsMarkAndItsBitFollowsTheMark) {
  const struct {
    int item;
    std::uint16_t bit;
    bool setWhenChecked;
  } cases[] = {
      {kPrinterFilter, kOptFilterBoxChars, true},
      {kZoom, kOptNoZoom, false},
      {kSnow, kOptCgaSnow, true},
      {kBeep, kOptNoBeep, false},
  };
  for (const auto& c : cases) {
    // Both starting states are tried, so an item that merely sets or merely clears its bit fails
    // in one of them.
    for (const bool startSet : {false, true}) {
      MachineOptions o = mouseOptions();
      o.mouse = false;
      ViewerMachine m(kManual, o);
      ASSERT_EQ(m.startShowing(), 0);
      // After the start: opening a database sets several of these bits
      // from its own settings.
      if (startSet) context::session().settings.optionFlags |= c.bit;
      viewer::refreshMenuStates();
      // True when mark and bit agree. For Zoom with kOptNoZoom set, set is true and setWhenChecked
      // is false, so the mark must be off; with the bit clear, the mark must be on.
      const auto consistent = [&] {
        const bool set = (options() & c.bit) != 0;
        return checked(c.item) == (set == c.setWhenChecked);
      };
      EXPECT_TRUE(consistent()) << c.item << " before";
      // No refresh follows before the next checks, so the item itself must change both the bit and
      // the mark.
      viewer::runSetupItem(c.item);
      EXPECT_EQ((options() & c.bit) != 0, !startSet) << c.item;
      EXPECT_TRUE(consistent()) << c.item << " once";
      // The snow option also has to reach the screen module, which keeps a state of its own; a
      // changed bit in the settings would not show that.
      if (c.item == kSnow) EXPECT_EQ(ui::vidSnowCheck(), !startSet);
      viewer::runSetupItem(c.item);
      EXPECT_EQ((options() & c.bit) != 0, startSet) << c.item << " twice";
      viewer::refreshMenuStates();
      EXPECT_TRUE(consistent()) << c.item << " twice";
    }
  }
}

// Switching the item off clears its mark and bit but leaves monoColors in use. The colours come
// back through the reset item, which takes the database's own set if it has one and the built-in
// set otherwise.
TEST(SetupCommandsTest, BlackAndWhiteStaysOnTheScreenUntilTheColoursAreReset) {
  const struct {
    const char* name;
    // The table holds references, so whatever a case names must outlive the table; the strings and
    // schemes used here are not local to the test.
    const std::string& source;
    const ui::ColorScheme& reset;
  } cases[] = {
      {"built-in colours", kManual, defaultColors},
      {"the database's colours", kColoured, kColouredScheme},
  };
  for (const auto& c : cases) {
    MachineOptions o = mouseOptions();
    o.mouse = false;
    ViewerMachine m(c.source, o);
    ASSERT_EQ(m.startShowing(), 0) << c.name;
    const ui::Rect text = viewer::layout().textRect;
    viewer::runSetupItem(kBlackAndWhite);
    EXPECT_TRUE(checked(kBlackAndWhite)) << c.name;
    EXPECT_NE(options() & kOptBlackAndWhite, 0) << c.name;
    EXPECT_EQ(context::session().settings.colors, monoColors) << c.name;
    // Entry 0 colours the page text. Reading a cell from the screen shows that the page was
    // repainted, which the settings alone cannot.
    EXPECT_EQ(viewer::test::attributeAt(text.bottom, text.right), monoColors[0]) << c.name;

    viewer::runSetupItem(kBlackAndWhite);
    EXPECT_FALSE(checked(kBlackAndWhite)) << c.name;
    EXPECT_EQ(options() & kOptBlackAndWhite, 0) << c.name;
    EXPECT_EQ(context::session().settings.colors, monoColors) << c.name << ": still on the screen";

    // Switched on again, so that the reset starts with the bit set and has something to clear.
    viewer::runSetupItem(kBlackAndWhite);
    viewer::runSetupItem(kResetColors);
    EXPECT_EQ(context::session().settings.colors, c.reset) << c.name;
    EXPECT_EQ(viewer::test::attributeAt(text.bottom, text.right), c.reset[0]) << c.name;
    // The reset leaves black and white, and the menu says so, so that a
    // save does not bring it back at the next start.
    EXPECT_EQ(options() & kOptBlackAndWhite, 0) << c.name;
    viewer::refreshMenuStates();
    EXPECT_FALSE(checked(kBlackAndWhite)) << c.name;
  }
}

TEST(SetupCommandsTest, NoBlinkReadsTheDatabaseColoursAgainAndConvertsThem) {
  const std::string source =
      "@title Blinking\n@set Colors = 9f,1e,1f,1d,1c,10,3e,30,3f,1f,1f,1f,1f,70,71,71,70,71,71,"
      "78,f,8\n@page Home\n@as home\nText.\n";
  MachineOptions o = mouseOptions();
  o.mouse = false;
  ViewerMachine m(source, o);
  ASSERT_EQ(m.startShowing(), 0);
  // A copy, because noBlinkConvert below changes its argument in place. It is taken after the
  // start, when the database's colours are already in the settings.
  ui::ColorScheme expected = context::session().settings.colors;
  ASSERT_EQ(expected[0], 0x9F);
  noBlinkConvert(expected);
  viewer::runSetupItem(kNoBlink);
  EXPECT_TRUE(checked(kNoBlink));
  EXPECT_NE(options() & kOptNoBlink, 0);
  EXPECT_EQ(context::session().settings.colors, expected);
  // The top bit of a text-mode attribute is the blink bit; clearing it turns 0x9F into 0x1F.
  EXPECT_EQ(context::session().settings.colors[0], 0x1F);
  // The conversion loses the blink bit, so 0x9F cannot be worked out from 0x1F; the colours must
  // be read from the database again.
  viewer::runSetupItem(kNoBlink);
  EXPECT_EQ(options() & kOptNoBlink, 0);
  EXPECT_EQ(context::session().settings.colors[0], 0x9F) << "the database's colours come back";
  viewer::refreshMenuStates();
  EXPECT_FALSE(checked(kNoBlink));
}

TEST(SetupCommandsTest, SaveSetupWritesBothSections) {
  MachineOptions o = mouseOptions();
  o.mouse = false;
  ViewerMachine m(kManual, o);
  ASSERT_EQ(m.startShowing(), 0);
  viewer::runSetupItem(kTopHalf);
  // One run switches the zoom off, which the file records under a negative key, hence
  // vidZoomDisable=1 below.
  viewer::runSetupItem(kZoom);
  viewer::runSetupItem(kSave);
  const std::string text = m.configText();
  EXPECT_NE(text.find("[Viewer Global]"), std::string::npos) << text;
  EXPECT_NE(text.find("[Setup Manual]"), std::string::npos) << text;
  EXPECT_NE(text.find("vidZoomDisable=1"), std::string::npos) << text;
  // The top half of a screen of 25 rows and 80 columns: 12 rows of 80 columns, starting in the top
  // left corner.
  EXPECT_NE(text.find("window=0,0,12,80"), std::string::npos) << text;
  // An ASSERT, so that the test stops before indexing an empty list.
  ASSERT_EQ(savedMessages().size(), 1u);
  EXPECT_EQ(savedMessages()[0], "Configuration saved in:|MIRVO.INI");
}

// F1 stands for a key that is neither yes nor no; it must leave the question without recording
// anything, just as Esc does.
TEST(SetupCommandsTest, StartupFileAsksFirstAndOnlyEnterRecordsTheDatabase) {
  for (const char* key : {"esc", "enter", "f1"}) {
    MachineOptions o = mouseOptions();
    o.mouse = false;
    ViewerMachine m(kManual, o);
    ASSERT_EQ(m.startShowing(), 0);
    viewer::refreshMenuStates();
    // The question is asked only while the database is not yet the startup file, so an item
    // already checked would leave the keys below with nothing to answer.
    ASSERT_FALSE(checked(kStartupFile));
    m.pc().start([] { viewer::runSetupItem(kStartupFile); });
    // The question looks the same whatever key follows, so one comparison is enough.
    if (std::string(key) == "esc") {
      EXPECT_TRUE(matchesGolden("setup-startup-file", m.screen()));
    }
    m.pc().key(key);
    m.pc().run();
    ASSERT_TRUE(m.pc().finished()) << key;
    const bool accepted = std::string(key) == "enter";
    // Nothing was saved before this point, so the mere existence of the file tells whether the
    // answer was accepted.
    EXPECT_EQ(m.configExists(), accepted) << key;
    viewer::refreshMenuStates();
    EXPECT_EQ(checked(kStartupFile), accepted) << key;
    if (!accepted) continue;
    const std::string text = m.configText();
    EXPECT_NE(text.find("manStartupFile=t.qdb"), std::string::npos) << text;
    EXPECT_NE(text.find("colors="), std::string::npos) << text;
    // Already the startup file: choosing the item again asks nothing (a
    // wait here, on the test's thread, would stop the test).
    viewer::runSetupItem(kStartupFile);
    EXPECT_TRUE(checked(kStartupFile));
  }
}

// The name is compared without regard to case, as DOS file names are, and it counts only in the
// viewer's global section.
TEST(SetupCommandsTest, StartupFileIsCheckedOnlyForTheDatabaseTheFileNames) {
  const struct {
    const char* config;
    bool checked;
  } cases[] = {
      {"[Viewer Global]\r\nmanStartupFile=T.QDB\r\n", true},
      {"[Viewer Global]\r\nmanStartupFile=other.qdb\r\n", false},
      {"[Other]\r\nmanStartupFile=t.qdb\r\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    MachineOptions o = mouseOptions();
    o.mouse = false;
    ViewerMachine m(kManual, o);
    // The stream is a temporary, so the file is written and closed at the end of the statement,
    // before the viewer starts.
    if (c.config[0] != '\0') std::ofstream(m.directory() + "/MIRVO.INI") << c.config;
    ASSERT_EQ(m.startShowing(), 0);
    viewer::refreshMenuStates();
    EXPECT_EQ(checked(kStartupFile), c.checked) << c.config;
    // Unchecked must not mean greyed: the user can still choose the item to make this database the
    // startup file.
    EXPECT_FALSE(disabled(kStartupFile)) << c.config;
  }
}

TEST(SetupCommandsTest, RefreshFollowsTheOptionsThePageAndThePasteFile) {
  MachineOptions o = mouseOptions();
  o.mouse = false;
  ViewerMachine m(kManual, o);
  ASSERT_EQ(m.startShowing(), 0);
  // Assigned rather than or-ed in, so that this is the one option in force; the second half
  // replaces it with kOptNoCopy in the same way.
  context::session().settings.optionFlags = kOptNoPrint;
  viewer::refreshMenuStates();
  EXPECT_TRUE(disabled(kPrint));
  EXPECT_FALSE(disabled(kCopy));
  EXPECT_TRUE(disabled(kViewPaste)) << "no paste file yet";
  EXPECT_TRUE(disabled(kBrowsePrevious)) << "page 0";
  EXPECT_FALSE(disabled(kBrowseNext));

  context::session().settings.optionFlags = kOptNoCopy;
  // Page 1 is the last page, so the two browse items must swap their states.
  m.showWithCursor(1);
  const std::string paste = m.directory() + "/PASTE.TXT";
  std::ofstream(paste) << "pasted\n";
  viewer::refreshMenuStates();
  EXPECT_FALSE(disabled(kPrint));
  EXPECT_TRUE(disabled(kCopy));
  EXPECT_FALSE(disabled(kViewPaste));
  EXPECT_FALSE(disabled(kBrowsePrevious));
  EXPECT_TRUE(disabled(kBrowseNext)) << "the last page";

  // Viewing it must show it: greyed again once it is gone, or when it grew
  // past what the text viewer takes.
  std::filesystem::remove(paste);
  viewer::refreshMenuStates();
  EXPECT_TRUE(disabled(kViewPaste)) << "gone";
  // Lines of 100 bytes, so the loop ends at exactly 40000. The first file written adds two bytes
  // and is refused; the second is exactly at the limit and is accepted.
  std::string lines;
  while (lines.size() < 40000) lines += std::string(99, 'x') + "\n";
  std::ofstream(paste) << lines << "x\n";
  viewer::refreshMenuStates();
  EXPECT_TRUE(disabled(kViewPaste)) << "over 40000 bytes";
  // Opening the stream this way empties the file first, so the longer text is replaced, not
  // extended.
  std::ofstream(paste) << lines;
  viewer::refreshMenuStates();
  EXPECT_FALSE(disabled(kViewPaste)) << "40000 bytes";

  // A plain text file cannot be the startup file.
  context::session().currentDatabase.version = navigation::kKindText;
  viewer::refreshMenuStates();
  EXPECT_TRUE(disabled(kStartupFile));
}

TEST(SetupCommandsTest, FindAgainIsGreyedWhileNoFindTextHasBeenEntered) {
  MachineOptions o = mouseOptions();
  o.mouse = false;
  ViewerMachine m(kManual, o);
  ASSERT_EQ(m.startShowing(), 0);
  // Enabled by hand first, so that the greying seen next can only come from the refresh.
  ui::menuSetDisabled(kFindAgain, 0);
  viewer::refreshMenuStates();
  EXPECT_TRUE(disabled(kFindAgain));
  // With a text the item is as the search left it: a failed search greys it.
  ui::strCopy(navigation::findState().findText, "line");
  viewer::refreshMenuStates();
  EXPECT_TRUE(disabled(kFindAgain));
  // With a find text present the refresh must keep either state: it stayed greyed above, and it
  // has to stay enabled here.
  ui::menuSetDisabled(kFindAgain, 0);
  viewer::refreshMenuStates();
  EXPECT_FALSE(disabled(kFindAgain));
}

TEST(SetupCommandsTest, ItemsThatAreNotSetupItemsAndTheBookmarkNumbersChangeNothing) {
  // An item of another menu, a bookmark item and an id that has no constant here: runSetupItem
  // must ignore each one.
  for (const int item : {kOpen, kPlaceBookmark1, 0x7777}) {
    MachineOptions o = mouseOptions();
    o.mouse = false;
    ViewerMachine m(kManual, o);
    ASSERT_EQ(m.startShowing(), 0);
    // A copy, not a reference; a reference would follow the session and compare it with itself.
    const config::ViewerSettings before = context::session().settings;
    const std::string screen = m.screen();
    viewer::runSetupItem(item);
    EXPECT_EQ(m.screen(), screen) << item;
    EXPECT_EQ(context::session().settings.optionFlags, before.optionFlags) << item;
    EXPECT_EQ(context::session().settings.colors, before.colors) << item;
    EXPECT_FALSE(m.configExists()) << item;
  }
}

TEST(SetupCommandsTest, CustomColoursLeaveBlackAndWhiteOnlyWhenAccepted) {
  for (const char* key : {"esc", "enter"}) {
    MachineOptions o = mouseOptions();
    o.mouse = false;
    ViewerMachine m(kManual, o);
    ASSERT_EQ(m.startShowing(), 0);
    // Black and white is on before the dialog opens, so Esc has a state to keep and Enter has one
    // to end.
    viewer::runSetupItem(kBlackAndWhite);
    ASSERT_NE(options() & kOptBlackAndWhite, 0);
    m.pc().start([] { viewer::runSetupItem(kCustomColors); });
    m.pc().key(key);
    m.pc().run();
    ASSERT_TRUE(m.pc().finished()) << key;
    const bool accepted = std::string(key) == "enter";
    EXPECT_EQ((options() & kOptBlackAndWhite) == 0, accepted) << key;
    // Checked without a refresh, so the dialog's own code must update the mark. Enter alone, with
    // no colour changed, already counts as accepting.
    EXPECT_EQ(checked(kBlackAndWhite), !accepted) << key;
  }
}

}  // namespace
}  // namespace mirvo::config::test
