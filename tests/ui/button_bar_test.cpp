// The built-in button bar and a database's own bar: drawing, keys, button
// rectangles and the status line.
#include "ui/button_bar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ui_fixture.h"

namespace mirvo::ui::test {
namespace {

// Sixteen keys lead to nine commands, one for each button, so most commands answer to two keys:
// -60 and -24 both give -8.
TEST(ButtonBar, BuiltInBarKeysAndHotLetters) {
  UiMachine ui;
  struct Case {
    int key;
    int command;
  };
  const Case cases[] = {
      {-59, -11}, {-60, -8}, {-61, -7}, {-62, -20}, {-67, -17}, {-68, -2}, {45, -5},   {43, -6},
      {27, -4},   {-24, -8}, {-23, -7}, {-31, -20}, {-38, -17}, {-45, -2}, {-130, -5}, {-131, -6},
  };
  for (const Case& c : cases) {
    int command = 0;
    EXPECT_EQ(buttonFindKey(c.key, &command), 1) << c.key;
    EXPECT_EQ(command, c.command) << c.key;
  }
  // 99 is no command of the bar; it shows that a failed search returns 0 and leaves the caller's
  // variable as it was.
  int command = 99;
  EXPECT_EQ(buttonFindKey(-63, &command), 0);
  EXPECT_EQ(command, 99);
  EXPECT_EQ(buttonCountGet(), 9);
  EXPECT_EQ(buttonKey(8), 27);
  Rect rect;
  // The right edge is the left edge plus the label's length: 9 + 7 = 16 for a label of seven
  // characters.
  buttonRect(1, &rect);
  EXPECT_EQ(rect, (Rect{9, 24, 16, 24}));
}

TEST(ButtonBar, GoldenOfTheBuiltInBar) {
  UiMachine ui;
  ui.drawPage();
  EXPECT_TRUE(mirvo::test::matchesGolden("ui-button-bar", ui.screen()));
}

TEST(ButtonBar, HiddenBarDrawsNothing) {
  UiMachine ui;
  ui.setOptions(kOptHideButtonBar);
  // The cell value holds the attribute 0x1F above the character 0x2E, a dot. Dots that survive the
  // draw prove that a hidden bar does not even blank its row.
  vidFillRow(24, 0, 79, 0x1F2E);
  buttonDrawBar();
  EXPECT_EQ(cellText(24, 0, 80), std::string(80, '.'));
}

// settingsLookup is a plain function and finds its data here. Entries outlast the test that set
// them, so each test assigns the whole map before it loads a bar.
std::map<std::string, std::string> databaseSettings;

// Returns 0 with a terminated copy, 7 for an unknown name and 8 when the value and its terminator
// do not fit in `size` bytes.
int settingsLookup(char* value, const char* name, std::uint16_t size) {
  const auto found = databaseSettings.find(name);
  if (found == databaseSettings.end()) return 7;
  if (found->second.size() + 1 > size) return 8;
  std::snprintf(value, size, "%s", found->second.c_str());
  return 0;
}

// A value starts with the command and the key as 16-bit hexadecimal in two's complement: FFF5 is
// -11 and FFC5 is -59. The database's bar replaces the built-in one, so -60 finds nothing.
TEST(ButtonBar, ADatabaseBarOfOneButton) {
  UiMachine ui;
  databaseSettings = {{"_bA", "FFF5 FFC5 00 00 Help"}};
  uiSetSettingLookup(settingsLookup);
  buttonLoadDatabaseBar();
  EXPECT_STREQ(buttonBarText(), "Help");
  EXPECT_EQ(buttonCountGet(), 1);
  int command = 0;
  EXPECT_EQ(buttonFindKey(-59, &command), 1);
  EXPECT_EQ(command, -11);
  EXPECT_EQ(buttonFindKey(-60, &command), 0);
}

// Names are read in letter order up to the first gap: without _bE, _bF is ignored and four buttons
// remain. The hot letter 4F is "O", which makes Alt+O find the second button.
TEST(ButtonBar, GoldenOfADatabaseBar) {
  UiMachine ui;
  databaseSettings = {
      {"_bA", "FFF5 FFC5 48 01  Help "},
      {"_bB", "FFF8 FFC6 4F 02  Home "},
      {"_bC", "FFEC FFC8 46 02  Find "},
      {"_bD", "0005 0035 00 00  Chapter five "},
      {"_bF", "0006 0036 00 00  Never read: the letter E is missing"},
  };
  uiSetSettingLookup(settingsLookup);
  buttonLoadDatabaseBar();
  EXPECT_EQ(buttonCountGet(), 4);
  int command = 0;
  EXPECT_EQ(buttonFindKey(menuAltKey('O'), &command), 1);
  EXPECT_EQ(command, -8);
  EXPECT_EQ(buttonFindKey('5', &command), 1);
  EXPECT_EQ(command, 5);
  Rect rect;
  // Two labels of six characters, each followed by a separator, put the third at 2 * (6 + 1) = 14.
  buttonRect(2, &rect);
  EXPECT_EQ(rect, (Rect{14, 24, 20, 24}));
  ui.drawPage();
  EXPECT_TRUE(mirvo::test::matchesGolden("ui-button-bar-database", ui.screen()));
  // Without settings the built-in bar comes back.
  databaseSettings.clear();
  buttonLoadDatabaseBar();
  EXPECT_EQ(buttonCountGet(), 9);
}

TEST(ButtonBar, LabelsPastTheBarWidthAreCut) {
  UiMachine ui({.columns = 40});
  databaseSettings = {
      {"_bA", "0001 0031 00 00 A label of twenty one"},
      {"_bB", "0002 0032 00 00 and one more of twenty"},
      {"_bC", "0003 0033 00 00 never shown"},
  };
  uiSetSettingLookup(settingsLookup);
  buttonLoadDatabaseBar();
  EXPECT_EQ(buttonCountGet(), 3);
  // The first label takes 21 columns and the separator one, which leaves 40 - 22 = 18 for the
  // second. The literal is split because the "a" after \xB3 would otherwise be read as another
  // hexadecimal digit.
  EXPECT_EQ(std::string(buttonBarText()),
            "A label of twenty one\xB3"
            "and one more of tw");
  // The cut label is clickable as far as it shows; the hidden one not at all.
  Rect rect;
  buttonRect(1, &rect);
  EXPECT_EQ(rect, (Rect{22, 24, 22 + 18, 24}));
  buttonRect(2, &rect);
  EXPECT_EQ(rect.right, rect.left);
  int command = 0;
  // A button with no visible label still answers to its key.
  EXPECT_EQ(buttonFindKey('3', &command), 1);
  EXPECT_EQ(command, 3);
}

TEST(ButtonBar, StatusTextIsLaidOutOverTheBar) {
  struct Case {
    int alignment;
    int column;
  };
  // Left, centred and right: six characters in 80 columns start at 0, (80 - 6) / 2 = 37 and 80 - 6
  // = 74.
  const Case cases[] = {{0, 0}, {1, 37}, {2, 74}};
  for (const Case& c : cases) {
    UiMachine ui;
    buttonDrawBar();
    buttonStatus("Marked", c.alignment);
    EXPECT_EQ(cellText(24, c.column, 6), "Marked") << c.alignment;
    EXPECT_EQ(attributeAt(24, 79), 0x71);
    EXPECT_EQ(attributeAt(24, 0), 0x71);
  }
}

}  // namespace
}  // namespace mirvo::ui::test
