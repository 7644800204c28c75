// The built-in menu table, the operations on item states, shortcuts and hot
// letters, and the loading of the database's own menu.
#include <array>
#include <cstring>

#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/strings.h"
#include "ui/ui_heap.h"
#include "ui/ui_settings.h"

namespace mirvo::ui {

MenuState menuState;

namespace {

constexpr std::uint8_t D = kItemDisabled;
constexpr std::uint8_t SEP = kItemDisabled | kItemSeparator;
constexpr std::uint8_t SUB = kItemSubmenu;
constexpr std::uint8_t SET = kItemSetup;
constexpr std::uint8_t SUBTITLE = kItemSeparator | kItemHidden;
constexpr std::uint8_t SLOT = kItemDisabled | kItemHidden;

constexpr MenuItem item(int menu, int number, std::uint8_t flags, char hot, int shortcut,
                        int command, const char* text) {
  return MenuItem{menuId(menu, number),
                  flags,
                  static_cast<std::uint8_t>(hot),
                  static_cast<std::int16_t>(shortcut),
                  static_cast<std::int16_t>(command),
                  text};
}

constexpr MenuItem slot(int number) {
  return item(kDatabaseMenu, number, SLOT, 0, 0, -1, "");
}

constexpr std::array<MenuItem, 89> kBuiltInTable = {{
    // File
    item(0, 0, 0, 'F', 0, 0, "&File"),
    item(0, 1, 0, 'O', -67, -17, "&Open...         F9"),
    item(0, 2, SEP, 0, 0, 0, ""),
    item(0, 3, 0, 'P', -63, -19, "&Print topic     F5"),
    item(0, 4, SEP, 0, 0, 0, ""),
    item(0, 5, 0, 'C', -88, -29, "&Copy text"),
    item(0, 6, 0, 'V', 0, -28, "&View paste file"),
    item(0, 7, SEP, 0, 0, 0, ""),
    item(0, 8, 0, 'X', -68, -2, "e&Xit           F10"),
    // Configure
    item(1, 0, 0, 'C', 0, 0, "&Configure"),
    item(1, 1, SUB, 'C', 0, 0x0200, "&Colors          \x10"),
    item(1, 2, SUB, 'W', 0, 0x0300, "&Window Size     \x10"),
    item(1, 3, SUB, 'O', 0, 0x0400, "&Options         \x10"),
    item(1, 4, SEP, 0, 0, 0, ""),
    item(1, 5, SET, 'S', 0, 32, "&Save Setup"),
    // Configure / Colors
    item(2, 0, SUBTITLE, 0, 0, 0x0101, ""),
    item(2, 1, SET, 'C', -65, 49, " Custom &Colors...    F7"),
    item(2, 2, SET, 'R', 0, 50, " &Reset to file defaults"),
    item(2, 3, SET, 'B', 0, 51, " force &Black and white "),
    item(2, 4, SET, 'K', 0, 52, " disable blin&k+bold bkgd"),
    // Configure / Window Size
    item(3, 0, SUBTITLE, 0, 0, 0x0102, ""),
    item(3, 1, SET | kItemChecked, 'F', 0, 16, " &Full Screen"),
    item(3, 2, SET, 'T', 0, 17, " &Top half"),
    item(3, 3, SET, 'B', 0, 18, " &Bottom half"),
    // Configure / Options
    item(4, 0, SUBTITLE, 0, 0, 0x0103, ""),
    item(4, 1, SET, 'P', 0, 65, " &Printer Filter"),
    item(4, 2, SET | kItemChecked, 'Z', 0, 66, " &Zoom Effect"),
    item(4, 3, SET, 'C', 0, 67, " &Control CGA Snow"),
    item(4, 4, SET, 'E', 0, 68, " beep on &Error"),
    item(4, 5, SET, 'S', 0, 69, " &Startup with this file"),
    // Goto
    item(5, 0, 0, 'G', 0, 0, "&Goto"),
    item(5, 1, 0, 'B', 27, -4, "&Backtrack       Esc"),
    item(5, 2, 0, 'H', -66, -18, "&History          F8"),
    item(5, 3, SEP, 0, 0, 0, ""),
    item(5, 4, SUB, 'M', 0, 0x0600, "Book&marks         \x10"),
    item(5, 5, SEP, 0, 0, 0, ""),
    item(5, 6, 0, 'N', 43, -6, "Browse &Next       +"),
    item(5, 7, 0, 'P', 45, -5, "Browse &Previous   -"),
    item(5, 8, SEP, 0, 0, 0, ""),
    item(5, 9, 0, 'S', 0, -21, "Topic &Search"),
    item(5, 10, 0, 'F', -62, -20, "&Find Text        F4"),
    item(5, 11, D, 'A', -87, -22, "Find &Again  Shft-F4"),
    // Goto / Bookmarks: the nine slots are filled in by the bookmarks
    item(6, 0, SUBTITLE, 0, 0, 0x0504, ""),
    item(6, 1, SUB, 'P', 0, 0x0700, "&Place bookmark  \x10"),
    item(6, 2, SEP, 0, 0, 0, ""),
    item(6, 3, D, '1', -120, 0, ""),
    item(6, 4, D, '2', -121, 0, ""),
    item(6, 5, D, '3', -122, 0, ""),
    item(6, 6, D, '4', -123, 0, ""),
    item(6, 7, D, '5', -124, 0, ""),
    item(6, 8, D, '6', -125, 0, ""),
    item(6, 9, D, '7', -126, 0, ""),
    item(6, 10, D, '8', -127, 0, ""),
    item(6, 11, D, '9', -128, 0, ""),
    // Bookmarks / Place bookmark
    item(7, 0, SUBTITLE, 0, 0, 0x0601, ""),
    item(7, 1, SET, '1', -94, 80, "&1 ^F1"),
    item(7, 2, SET, '2', -95, 81, "&2 ^F2"),
    item(7, 3, SET, '3', -96, 82, "&3 ^F3"),
    item(7, 4, SET, '4', -97, 83, "&4 ^F4"),
    item(7, 5, SET, '5', -98, 84, "&5 ^F5"),
    item(7, 6, SET, '6', -99, 85, "&6 ^F6"),
    item(7, 7, SET, '7', -100, 86, "&7 ^F7"),
    item(7, 8, SET, '8', -101, 87, "&8 ^F8"),
    item(7, 9, SET, '9', -102, 88, "&9 ^F9"),
    // The database's own menu
    slot(0),
    slot(1),
    slot(2),
    slot(3),
    slot(4),
    slot(5),
    slot(6),
    slot(7),
    slot(8),
    slot(9),
    slot(10),
    slot(11),
    slot(12),
    slot(13),
    slot(14),
    slot(15),
    slot(16),
    slot(17),
    slot(18),
    slot(19),
    slot(20),
    // Help
    item(9, 0, 0, 'H', 0, 0, "&Help"),
    item(9, 1, 0, 'U', -59, -11, "&Using this Viewer  F1"),
    item(9, 2, 0, 'A', -64, -23, "&About..."),
    MenuItem{kMenuTableEnd, 0, 0, 0, 0, ""},
}};
static_assert(kBuiltInTable.size() == kMenuRecords);

constexpr int kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int kSettingValueSize = 134;
constexpr int kMenuTextLimit = 32;

void ensureTable() {
  if (!menuState.tableReady) menuResetTable();
}

MenuItem* record(int id) {
  const int index = menuFind(id);
  return index < 0 ? nullptr : &menuState.table[index];
}

void freeDatabaseTexts() {
  for (char*& text : menuState.databaseTexts) {
    uiFree(text);
    text = nullptr;
  }
}

void resetDatabaseMenu() {
  freeDatabaseTexts();
  for (int n = 0; n < kDatabaseMenuSlots; ++n) {
    MenuItem* r = record(menuId(kDatabaseMenu, n));
    if (r != nullptr) *r = slot(n);
  }
}

// The hexadecimal number at a fixed position of a setting value; 0 when the
// value is shorter.
std::uint16_t fieldAt(const char* value, std::size_t position) {
  if (std::strlen(value) <= position) return 0;
  std::uint16_t number = 0;
  parseHex(value + position, &number);
  return number;
}

}  // namespace

MenuItem* menuTable() {
  ensureTable();
  return menuState.table;
}

void menuResetTable() {
  if (menuState.tableReady) freeDatabaseTexts();
  for (int i = 0; i < kMenuRecords; ++i)
    menuState.table[i] = kBuiltInTable[static_cast<std::size_t>(i)];
  menuState.tableReady = true;
}

int menuFind(int id) {
  ensureTable();
  for (int i = 0; menuState.table[i].id != kMenuTableEnd; ++i) {
    if (menuState.table[i].id == static_cast<std::uint16_t>(id)) return i;
  }
  return -1;
}

int menuLastNumber() {
  ensureTable();
  int last = 0;
  for (int i = 0; menuState.table[i].id != kMenuTableEnd; ++i) last = menuState.table[i].id >> 8;
  return last;
}

int menuItemCount(int menu) {
  ensureTable();
  int count = 0;
  for (int i = 0; menuState.table[i].id != kMenuTableEnd; ++i) {
    const MenuItem& r = menuState.table[i];
    if ((r.id >> 8) == menu && (r.id & 0xFF) > count) count = r.id & 0xFF;
  }
  return count;
}

int menuVisibleCount(int menu) {
  int count = 0;
  for (int n = 1; n <= menuItemCount(menu); ++n) {
    if (menuIsHidden(menuId(menu, n)) == 0) ++count;
  }
  return count;
}

int menuAltKey(std::uint8_t c) {
  if (c == '+') return -131;
  if (c == '-') return -130;
  if (c == '0') return -129;
  if (c >= '1' && c <= '9') return -(120 + (c - '1'));
  if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 0x20);
  if (c >= 'A' && c <= 'Z') return -kLetterScanCodes[c - 'A'];
  return 0;
}

int menuFindShortcut(int key) {
  ensureTable();
  if (key == 0) return -1;
  for (int i = 0; menuState.table[i].id != kMenuTableEnd; ++i) {
    const MenuItem& r = menuState.table[i];
    if ((r.flags & kItemDisabled) == 0 && r.shortcut == key) return r.id;
  }
  return -1;
}

int menuFindHotLetter(int current, int key) {
  ensureTable();
  if (uiOption(kOptHideMenuBar) || key == 0) return -1;
  for (int i = 0; menuState.table[i].id != kMenuTableEnd; ++i) {
    const MenuItem& r = menuState.table[i];
    if ((r.flags & kItemDisabled) != 0 || r.hotLetter == 0) continue;
    if (current == -1) {
      if ((r.id & 0xFF) == 0 && (r.flags & kItemHidden) == 0 && menuAltKey(r.hotLetter) == key) {
        return r.id;
      }
    } else if ((r.id >> 8) == ((current >> 8) & 0xFF) && (r.id & 0xFF) != 0 &&
               (r.flags & kItemHidden) == 0) {
      if (r.hotLetter == key || (r.hotLetter | 0x20) == key || menuAltKey(r.hotLetter) == key) {
        return r.id;
      }
    }
  }
  return -1;
}

namespace {

void setItemFlag(int id, std::uint8_t bit, int on) {
  if (MenuItem* r = record(id)) {
    r->flags = on != 0 ? static_cast<std::uint8_t>(r->flags | bit)
                       : static_cast<std::uint8_t>(r->flags & ~bit);
  }
}

// A missing item answers 1, as the callers' checks expect.
int itemFlag(int id, std::uint8_t bit) {
  const MenuItem* r = record(id);
  return r == nullptr || (r->flags & bit) != 0 ? 1 : 0;
}

}  // namespace

void menuSetDisabled(int id, int flag) {
  setItemFlag(id, kItemDisabled, flag);
}
int menuIsDisabled(int id) {
  return itemFlag(id, kItemDisabled);
}
int menuIsHidden(int id) {
  return itemFlag(id, kItemHidden);
}
void menuSetChecked(int id, int flag) {
  setItemFlag(id, kItemChecked, flag);
}
int menuIsChecked(int id) {
  return itemFlag(id, kItemChecked);
}
void menuToggleChecked(int id) {
  if (MenuItem* r = record(id)) r->flags ^= kItemChecked;
}
int menuHasSubmenu(int id) {
  const MenuItem* r = record(id);
  return r != nullptr && (r->flags & kItemSubmenu) != 0 ? 1 : 0;
}
int menuIsSetupItem(int id) {
  const MenuItem* r = record(id);
  return r != nullptr && (r->flags & kItemSetup) != 0 ? 1 : 0;
}
int menuCommand(int id) {
  const MenuItem* r = record(id);
  return r == nullptr ? -1 : r->command;
}
void menuSetCommand(int id, int value) {
  if (MenuItem* r = record(id)) r->command = static_cast<std::int16_t>(value);
}
void menuSetText(int id, char* text) {
  MenuItem* r = record(id);
  if (r == nullptr) return;
  strEllipsis(text, kMenuTextLimit);
  r->text = text;
}

void menuLoadDatabaseMenu() {
  ensureTable();
  resetDatabaseMenu();
  char name[4] = "_mA";
  char value[kSettingValueSize];
  if (uiDatabaseSetting(value, name, sizeof value) != 0) return;
  for (int n = 0; n < kDatabaseMenuSlots; ++n) {
    name[2] = static_cast<char>('A' + n);
    if (uiDatabaseSetting(value, name, sizeof value) != 0) break;
    MenuItem* r = record(menuId(kDatabaseMenu, n));
    r->flags = static_cast<std::uint8_t>(r->flags & ~(kItemDisabled | kItemHidden));
    const char* label = std::strlen(value) > 16 ? value + 16 : "";
    if (label[0] == '-') {
      r->flags = kItemDisabled | kItemSeparator;
      continue;
    }
    const std::uint16_t command = fieldAt(value, 0);
    const std::uint16_t shortcut = fieldAt(value, 5);
    const auto hotLetter = static_cast<std::uint8_t>(fieldAt(value, 10));
    const std::uint16_t hotPosition = fieldAt(value, 13);
    const std::size_t length = std::strlen(label);
    auto* text = static_cast<char*>(uiAlloc(length + 2));
    if (text == nullptr) {
      resetDatabaseMenu();
      return;
    }
    // "&" goes before the hot position's character (at the end when the
    // position lies past the label).
    const std::size_t split =
        hotLetter != 0 ? (hotPosition < length ? hotPosition : length) : length + 1;
    std::size_t out = 0;
    for (std::size_t i = 0; i <= length; ++i) {
      if (i == split) text[out++] = '&';
      if (i < length) text[out++] = label[i];
    }
    text[out] = '\0';
    menuState.databaseTexts[n] = text;
    r->text = text;
    r->hotLetter = hotLetter;
    r->shortcut = static_cast<std::int16_t>(shortcut);
    r->command = static_cast<std::int16_t>(command);
  }
}

}  // namespace mirvo::ui
