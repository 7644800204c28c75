// The menu table, the menu loop with keys, the layout of bar and pull-downs,
// and every pull-down of the built-in table drawn over a page.
#include "ui/menus.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace mirvo::ui::test {
namespace {

// Runs menuRun(start) with the keys already queued; returns its result.
int runMenu(UiMachine& ui, int start, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) ui.machine.key(key);
  int result = 1000;
  ui.machine.start([&] { result = menuRun(start); });
  if (!ui.machine.finished()) {
    ADD_FAILURE() << "menuRun still waits after its keys";
    ui.machine.key("esc");
    ui.machine.run();
  }
  return result;
}

std::string joined(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += key + " ";
  return text;
}

TEST(MenuRun, KeySequencesChooseTheRightItem) {
  struct Case {
    int start;
    std::vector<std::string> keys;
    int result;
  };
  const Case cases[] = {
      // Wrap-around over the separators.
      {menuId(0, 0), {"up", "enter"}, menuId(0, 8)},
      {menuId(0, 0), {"up", "down", "enter"}, menuId(0, 1)},
      {menuId(0, 0), {"down", "down", "down", "enter"}, menuId(0, 6)},
      // The disabled Find Again is stepped over.
      {menuId(5, 0), {"up", "enter"}, menuId(5, 10)},
      // Right opens a submenu; Right inside it moves on to the next bar menu.
      {menuId(1, 0), {"right", "enter"}, menuId(2, 1)},
      {menuId(1, 0), {"right", "right", "enter"}, menuId(5, 1)},
      // Left from a submenu returns to its parent, still on the parent item.
      {menuId(1, 0), {"right", "left", "down", "enter", "enter"}, menuId(3, 1)},
      {menuId(1, 0),
       {"down", "down", "right", "down", "left", "enter", "down", "enter"},
       menuId(4, 2)},
      // Along the bar, skipping the hidden menus, round both ends.
      {menuId(5, 0), {"right", "enter"}, menuId(9, 1)},
      {menuId(9, 0), {"right", "enter"}, menuId(0, 1)},
      {menuId(0, 0), {"left", "down", "enter"}, menuId(9, 2)},
      // Enter on a submenu item opens it.
      {menuId(5, 0), {"down", "down", "enter", "enter", "enter"}, menuId(7, 1)},
      // Hot letters, either case, and their Alt codes.
      {menuId(0, 0), {"x"}, menuId(0, 8)},
      {menuId(0, 0), {"X"}, menuId(0, 8)},
      {menuId(0, 0), {"alt+x"}, menuId(0, 8)},
      {menuId(0, 0), {"alt+v"}, menuId(0, 6)},
      {menuId(1, 0), {"o", "z"}, menuId(4, 2)},
      {menuId(5, 0), {"m", "p", "4"}, menuId(7, 4)},
      {menuId(5, 0), {"m", "enter", "alt+9"}, menuId(7, 9)},
      // Esc closes everything.
      {menuId(5, 0), {"m", "esc"}, -1},
      {menuId(0, 0), {"esc"}, -1},
  };
  for (const Case& c : cases) {
    UiMachine ui;
    ui.drawPage();
    const std::string page = ui.screen();
    EXPECT_EQ(runMenu(ui, c.start, c.keys), c.result) << joined(c.keys);
    EXPECT_EQ(ui.screen(), page) << "the screen comes back after " << joined(c.keys);
  }
}

TEST(MenuRun, UnknownAndDisabledHotLettersBeepAndChooseNothing) {
  UiMachine ui;
  ui.drawPage();
  EXPECT_EQ(runMenu(ui, menuId(5, 0), {"a", "q", "esc"}), -1);
  EXPECT_EQ(ui.machine.face().bells(), 2);
  // Once enabled, the item is found by its letter.
  UiMachine again;
  menuSetDisabled(menuId(5, 11), 0);
  EXPECT_EQ(runMenu(again, menuId(5, 0), {"a"}), menuId(5, 11));
  EXPECT_EQ(again.machine.face().bells(), 0);
}

TEST(MenuRun, WithoutMemoryThePullDownIsDrawnAfterABeepAndNothingIsRestored) {
  UiMachine ui;
  ui.drawPage();
  const std::string page = ui.screen();
  static std::uint8_t tiny[12];  // room for no save block
  kernel::nearHeapSetup(kernel::nearHeap(), tiny, tiny + sizeof tiny);
  ui.machine.key("down");
  ui.machine.key("enter");
  int result = 0;
  ui.machine.start([&] { result = menuRun(menuId(0, 0)); });
  EXPECT_EQ(result, menuId(0, 3));
  EXPECT_EQ(ui.machine.face().bells(), 1);
  EXPECT_EQ(cellText(4, 2, 11), "Print topic");
  EXPECT_FALSE(ui.screen() == page);
}

TEST(MenuRun, BeepsAreSilentWhenSwitchedOff) {
  UiMachine ui;
  ui.setOptions(kOptNoBeep);
  EXPECT_EQ(runMenu(ui, menuId(0, 0), {"q", "esc"}), -1);
  EXPECT_EQ(ui.machine.face().bells(), 0);
}

TEST(MenuRun, ABookmarkSlotIsChosenByItsDigitOnlyOnceEnabled) {
  UiMachine ui;
  EXPECT_EQ(runMenu(ui, menuId(5, 0), {"m", "1", "esc"}), -1);
  UiMachine filled;
  char text[] = "First mark";
  menuSetText(menuId(6, 3), text);
  menuSetCommand(menuId(6, 3), 12);
  menuSetDisabled(menuId(6, 3), 0);
  EXPECT_EQ(runMenu(filled, menuId(5, 0), {"m", "1"}), menuId(6, 3));
  EXPECT_EQ(menuCommand(menuId(6, 3)), 12);
}

TEST(MenuRun, HiddenMenuBarOpensNothing) {
  {
    UiMachine bar;
    EXPECT_EQ(menuRun(menuId(8, 0)), -1);  // the database menu, not defined
    EXPECT_EQ(menuRun(menuId(2, 0)), -1);  // a submenu is not on the bar
  }
  UiMachine ui;
  ui.setOptions(kOptHideMenuBar);
  EXPECT_EQ(menuRun(menuId(0, 0)), -1);
  EXPECT_EQ(menuFindHotLetter(-1, menuAltKey('F')), -1);
}

TEST(MenuTable, ShortcutsAndHotLettersFindTheirItems) {
  UiMachine ui;
  struct Case {
    int current;
    int key;
    int id;
  };
  const Case hot[] = {
      {-1, menuAltKey('F'), menuId(0, 0)}, {-1, menuAltKey('c'), menuId(1, 0)},
      {-1, menuAltKey('G'), menuId(5, 0)}, {-1, menuAltKey('H'), menuId(9, 0)},
      {-1, menuAltKey('X'), -1},           {-1, 'f', -1},
      {menuId(0, 0), 'o', menuId(0, 1)},   {menuId(0, 0), 'O', menuId(0, 1)},
      {menuId(0, 0), -45, menuId(0, 8)},   {menuId(5, 0), 'a', -1},
      {menuId(7, 0), '5', menuId(7, 5)},   {menuId(7, 0), -124, menuId(7, 5)},
      {menuId(2, 0), 'k', menuId(2, 4)},   {menuId(6, 0), ' ', -1},
  };
  for (const Case& c : hot) {
    EXPECT_EQ(menuFindHotLetter(c.current, c.key), c.id) << c.current << " " << c.key;
  }
  const std::map<int, int> shortcuts = {
      {-67, menuId(0, 1)}, {-88, menuId(0, 5)},
      {27, menuId(5, 1)},  {43, menuId(5, 6)},
      {-64, menuId(9, 2)}, {-65, menuId(2, 1)},
      {-96, menuId(7, 3)}, {-87, -1},
      {-120, -1},          {0, -1},
  };
  for (const auto& [key, id] : shortcuts) EXPECT_EQ(menuFindShortcut(key), id) << key;
}

TEST(MenuTable, AltCodesOfLettersDigitsAndSigns) {
  const std::map<char, int> codes = {{'A', -30},  {'z', -44},  {'F', -33},  {'Q', -16},
                                     {'M', -50},  {'1', -120}, {'9', -128}, {'0', -129},
                                     {'-', -130}, {'+', -131}, {'!', 0},    {' ', 0}};
  for (const auto& [c, code] : codes)
    EXPECT_EQ(menuAltKey(static_cast<std::uint8_t>(c)), code) << c;
}

TEST(MenuTable, ItemStateOperationsAnswerDefaultsForMissingIds) {
  UiMachine ui;
  const int missing = menuId(3, 9);
  EXPECT_EQ(menuIsDisabled(missing), 1);
  EXPECT_EQ(menuIsHidden(missing), 1);
  EXPECT_EQ(menuIsChecked(missing), 1);
  EXPECT_EQ(menuHasSubmenu(missing), 0);
  EXPECT_EQ(menuIsSetupItem(missing), 0);
  EXPECT_EQ(menuCommand(missing), -1);
  menuSetCommand(missing, 5);
  menuToggleChecked(missing);
  EXPECT_EQ(menuCommand(missing), -1);

  EXPECT_EQ(menuIsChecked(menuId(3, 1)), 1);
  menuToggleChecked(menuId(3, 1));
  EXPECT_EQ(menuIsChecked(menuId(3, 1)), 0);
  menuSetChecked(menuId(3, 2), 1);
  EXPECT_EQ(menuIsChecked(menuId(3, 2)), 1);
  EXPECT_EQ(menuIsSetupItem(menuId(3, 2)), 1);
  EXPECT_EQ(menuIsSetupItem(menuId(0, 1)), 0);
  EXPECT_EQ(menuHasSubmenu(menuId(1, 3)), 1);
  EXPECT_EQ(menuCommand(menuId(0, 8)), -2);
  EXPECT_EQ(menuIsHidden(menuId(2, 0)), 1);
  EXPECT_EQ(menuIsHidden(menuId(8, 0)), 1);

  char longText[] = "A bookmark whose text is much longer than a menu allows";
  menuSetText(menuId(6, 4), longText);
  EXPECT_STREQ(menuTable()[menuFind(menuId(6, 4))].text, "A bookmark whose text is much...");
}

TEST(MenuLayout, PullDownsSitUnderTheirTitlesAndSubmenusBesideTheirParents) {
  struct Case {
    std::uint16_t columns;
    int menu;
    Rect box;
  };
  const Case cases[] = {
      {80, 0, {0, 1, 20, 9}},   // File: widest item 19 characters
      {80, 1, {6, 1, 25, 6}},   // Configure
      {80, 2, {26, 1, 52, 5}},  // Colors, beside its parent's row
      {80, 3, {26, 2, 40, 5}},
      {80, 4, {26, 3, 51, 8}},
      {80, 5, {17, 1, 38, 12}},
      {80, 6, {39, 4, 58, 15}},  // Bookmarks beside Goto
      {80, 7, {59, 4, 66, 13}},  // Place bookmark beside Bookmarks
      {80, 9, {23, 1, 46, 3}},
      // At the right edge a pull-down moves left: its frame ends at columns - 3.
      {40, 5, {15, 1, 36, 12}},
      // A submenu with no room on the right goes left of its parent ...
      {68, 7, {30, 4, 38, 13}},
      // ... or to the screen's left edge when there is no room there either.
      {40, 6, {0, 4, 20, 15}},
  };
  for (const Case& c : cases) {
    UiMachine ui({.columns = c.columns});
    EXPECT_EQ(menuBox(c.menu), c.box) << "menu " << c.menu << " on " << c.columns;
  }
}

TEST(MenuLayout, MonochromeSchemeWidensBoxesWithDisabledItems) {
  UiMachine colour;
  const Rect colourBox = menuBox(5);
  UiMachine mono({}, kMonoTable);
  const Rect monoBox = menuBox(5);
  EXPECT_EQ(monoBox.right - monoBox.left, colourBox.right - colourBox.left + 2);
}

TEST(MenuLayout, APullDownWithNoRoomBelowTheBarOpensAboveIt) {
  UiMachine ui;
  uiSetBars(Rect{0, 20, 79, 20}, Rect{0, 24, 79, 24});
  // Goto's 11 rows do not fit below row 20: they end two rows above the bar.
  EXPECT_EQ(menuBox(5), (Rect{17, 7, 38, 18}));
  // With no room above either, the pull-down starts at the top row.
  UiMachine small({.rows = 20});
  uiSetBars(Rect{0, 8, 79, 8}, Rect{0, 19, 79, 19});
  EXPECT_EQ(menuBox(5), (Rect{17, 0, 38, 11}));
}

// Opens the menus with the keys and photographs the screen while menuRun
// waits, then closes everything.
void expectMenuGolden(UiMachine& ui, int start, const std::vector<std::string>& keys,
                      const char* golden) {
  ui.drawPage();
  for (const std::string& key : keys) ui.machine.key(key);
  int result = 1000;
  ui.machine.start([&] { result = menuRun(start); });
  ASSERT_FALSE(ui.machine.finished()) << golden;
  EXPECT_TRUE(mirvo::test::matchesGolden(golden, ui.screen()));
  ui.machine.key("esc");
  ui.machine.run();
  EXPECT_EQ(result, -1);
}

TEST(MenuGolden, EveryPullDownOfTheBuiltInTable) {
  struct Case {
    const char* golden;
    int start;
    std::vector<std::string> keys;
    std::uint16_t columns;
  };
  const Case cases[] = {
      {"ui-menu-file", menuId(0, 0), {}, 80},
      {"ui-menu-configure", menuId(1, 0), {"down"}, 80},
      {"ui-menu-colors", menuId(1, 0), {"right"}, 80},
      {"ui-menu-window-size", menuId(1, 0), {"down", "right"}, 80},
      {"ui-menu-options", menuId(1, 0), {"o"}, 80},
      {"ui-menu-goto", menuId(5, 0), {"up"}, 80},
      {"ui-menu-bookmarks", menuId(5, 0), {"m"}, 80},
      {"ui-menu-place-bookmark", menuId(5, 0), {"m", "p", "down"}, 80},
      {"ui-menu-help", menuId(9, 0), {}, 80},
      {"ui-menu-goto-40", menuId(5, 0), {}, 40},
      {"ui-menu-place-bookmark-68", menuId(5, 0), {"m", "right"}, 68},
  };
  for (const Case& c : cases) {
    UiMachine ui({.columns = c.columns});
    if (std::string(c.golden) == "ui-menu-bookmarks") {
      // Two bookmarks placed: their slots show their texts and are enabled.
      static char first[] = "Introduction";
      static char second[] = "The index of every topic";
      menuSetText(menuId(6, 3), first);
      menuSetDisabled(menuId(6, 3), 0);
      menuSetText(menuId(6, 5), second);
      menuSetDisabled(menuId(6, 5), 0);
    }
    expectMenuGolden(ui, c.start, c.keys, c.golden);
  }
}

TEST(MenuGolden, MonochromeSchemeShowsDisabledItemsInParentheses) {
  UiMachine ui({.adapter = AdapterClass::mda}, kMonoTable);
  ASSERT_EQ(vidAdapter(), kAdapterMono);
  expectMenuGolden(ui, menuId(5, 0), {}, "ui-menu-goto-mono");
}

TEST(MenuBar, DrawsTheVisibleTitlesAndTheDatabaseMenuWhenDefined) {
  UiMachine ui;
  menuDrawBar(menuId(5, 0));
  EXPECT_EQ(cellText(0, 0, 30), "  File  Configure  Goto  Help ");
  EXPECT_EQ(attributeAt(0, 17), 0x70);
  EXPECT_EQ(attributeAt(0, 18), 0x0F);
  EXPECT_EQ(attributeAt(0, 19), 0x0F);
  EXPECT_EQ(attributeAt(0, 23), 0x0F);
  EXPECT_EQ(attributeAt(0, 24), 0x70);
  EXPECT_EQ(attributeAt(0, 2), 0x71);  // File's hot letter
  EXPECT_EQ(menuTitleRect(9), (Rect{23, 0, 29, 0}));
}

int fakeSettings(char* value, const char* name, std::uint16_t size) {
  static const std::map<std::string, std::string> settings = {
      {"_mA", "0000 0000 54 00 Tools"}, {"_mB", "FFEF FFC3 4F 00 Open a file"},
      {"_mC", "0000 0000 00 00 -"},     {"_mD", "FFE9 0000 58 01 eXamples"},
      {"_bA", "FFF5 FFC5 00 00 Help"},
  };
  const auto found = settings.find(name);
  if (found == settings.end()) return 7;
  if (found->second.size() + 1 > size) return 8;
  std::snprintf(value, size, "%s", found->second.c_str());
  return 0;
}

TEST(DatabaseMenu, LoadsTitleItemsSeparatorsAndHotPositions) {
  UiMachine ui;
  uiSetSettingLookup(fakeSettings);
  menuLoadDatabaseMenu();
  const MenuItem* table = menuTable();
  EXPECT_EQ(menuIsHidden(menuId(8, 0)), 0);
  EXPECT_STREQ(table[menuFind(menuId(8, 0))].text, "&Tools");
  EXPECT_STREQ(table[menuFind(menuId(8, 1))].text, "&Open a file");
  EXPECT_EQ(menuCommand(menuId(8, 1)), -17);
  EXPECT_EQ(menuFindShortcut(-61), menuId(8, 1));
  EXPECT_EQ(table[menuFind(menuId(8, 2))].flags, kItemDisabled | kItemSeparator);
  EXPECT_STREQ(table[menuFind(menuId(8, 3))].text, "e&Xamples");
  EXPECT_EQ(menuIsHidden(menuId(8, 4)), 1);
  EXPECT_EQ(menuFindHotLetter(-1, menuAltKey('T')), menuId(8, 0));
  menuDrawBar(-1);
  EXPECT_EQ(cellText(0, 0, 37), "  File  Configure  Goto  Tools  Help ");
  // The Tools menu opens and its item is chosen by its hot letter.
  EXPECT_EQ(runMenu(ui, menuId(8, 0), {"x"}), menuId(8, 3));
  // A database without a menu hides it again.
  uiSetSettingLookup(nullptr);
  menuLoadDatabaseMenu();
  EXPECT_EQ(menuIsHidden(menuId(8, 0)), 1);
}

}  // namespace
}  // namespace mirvo::ui::test
