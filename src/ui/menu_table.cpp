// The built-in menu table, the operations on item states, shortcuts and hot
// letters, and the loading of the database's own menu.
#include <array>
#include <cstring>

#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/strings.h"
#include "ui/ui_heap.h"
#include "ui/ui_settings.h"
#include "vocabulary/commands.h"
#include "vocabulary/menu_items.h"

namespace mirvo::ui {

// Holds the working copy of the table, which the functions below change; kBuiltInTable remains the
// pattern to restore from.
MenuState menuState;

namespace {

constexpr std::uint8_t D = kItemDisabled;
// Separators are also disabled, which keeps the shortcut and hot letter searches off them.
constexpr std::uint8_t SEP = kItemDisabled | kItemSeparator;
constexpr std::uint8_t SUB = kItemSubmenu;
constexpr std::uint8_t SET = kItemSetup;
// Titles of submenus are hidden, so the search for a bar letter does not take them for menus on
// the bar.
constexpr std::uint8_t SUBTITLE = kItemSeparator | kItemHidden;
// Database slots stay disabled and hidden until menuLoadDatabaseMenu fills them.
constexpr std::uint8_t SLOT = kItemDisabled | kItemHidden;

// Narrows the plain int arguments to the record's field types in one place, so the table can be
// written without casts.
constexpr MenuItem item(int id, std::uint8_t flags, char hot, int shortcut, int command,
                        const char* text) {
  return MenuItem{static_cast<std::uint16_t>(id),     flags,
                  static_cast<std::uint8_t>(hot),     static_cast<std::int16_t>(shortcut),
                  static_cast<std::int16_t>(command), text};
}

// A title record: the menu's name on the bar, or for a submenu its parent
// item's id.
constexpr MenuItem title(int menu, std::uint8_t flags, char hot, int command, const char* text) {
  // Number 0 within a menu is its title; the id holds the menu in the high byte and the number in
  // the low one.
  return item(menuId(menu, 0), flags, hot, 0, command, text);
}
constexpr MenuItem separator(int menu, int number) {
  return item(menuId(menu, number), SEP, 0, 0, 0, "");
}
// An item that gives a command, under the command's own key.
constexpr MenuItem command(int id, std::uint8_t flags, char hot, std::int16_t code,
                           const char* text) {
  // The shortcut comes from keyOf, so the table does not repeat key codes; the key names inside
  // the texts are plain text and must be kept in step by hand.
  return item(id, flags, hot, keyOf(code), code, text);
}
// An item that opens the submenu `menu`.
constexpr MenuItem submenu(int id, char hot, int menu, const char* text) {
  // The command field carries the id of the submenu's title record, while that title's own command
  // field leads back to this item.
  return item(id, SUB, hot, 0, menuId(menu, 0), text);
}
constexpr MenuItem slot(int number) {
  return item(menuId(kMenuDatabase, number), SLOT, 0, 0, -1, "");
}
constexpr MenuItem bookmarkSlot(int slot) {
  // The hot letter is the slot's digit, so `slot` must stay within 1 to 9.
  return item(bookmarkSlotItem(slot), D, static_cast<char>('0' + slot), keyAltDigit(slot), 0, "");
}
constexpr MenuItem placeBookmark(int slot, const char* text) {
  return item(placeBookmarkItem(slot), SET, static_cast<char>('0' + slot), keyCtrlF(slot),
              placeBookmarkSetup(slot), text);
}

// The searches run from the top and return the first match, so order decides between equal
// shortcuts. The records of the last menu must come last, because menuLastNumber reads the final
// record, and the kMenuTableEnd record must close the table, as it is the only thing that stops
// those loops.
constexpr std::array<MenuItem, 89> kBuiltInTable = {{
    // File
    title(kMenuFile, 0, 'F', 0, "&File"),
    command(kItemOpen, 0, 'O', cmdFileList, "&Open...         F9"),
    separator(kMenuFile, 2),
    command(kItemPrint, 0, 'P', cmdPrintTopic, "&Print topic     F5"),
    separator(kMenuFile, 4),
    command(kItemCopy, 0, 'C', cmdCopyText, "&Copy text"),
    command(kItemViewPaste, 0, 'V', cmdViewPasteFile, "&View paste file"),
    separator(kMenuFile, 7),
    command(kItemExit, 0, 'X', cmdExit, "e&Xit           F10"),
    // Configure
    title(kMenuConfigure, 0, 'C', 0, "&Configure"),
    submenu(kItemColors, 'C', kMenuColors, "&Colors          \x10"),
    submenu(kItemWindowSize, 'W', kMenuWindowSize, "&Window Size     \x10"),
    submenu(kItemOptions, 'O', kMenuOptions, "&Options         \x10"),
    separator(kMenuConfigure, 4),
    item(kItemSaveSetup, SET, 'S', 0, kSetupSave, "&Save Setup"),
    // Configure / Colors
    title(kMenuColors, SUBTITLE, 0, kItemColors, ""),
    item(kItemCustomColors, SET, 'C', keyOf(cmdCustomColors), kSetupCustomColors,
         " Custom &Colors...    F7"),
    item(kItemResetColors, SET, 'R', 0, kSetupResetColors, " &Reset to file defaults"),
    item(kItemBlackAndWhite, SET, 'B', 0, kSetupBlackAndWhite, " force &Black and white "),
    item(kItemNoBlink, SET, 'K', 0, kSetupNoBlink, " disable blin&k+bold bkgd"),
    // Configure / Window Size
    title(kMenuWindowSize, SUBTITLE, 0, kItemWindowSize, ""),
    item(kItemFullScreen, SET | kItemChecked, 'F', 0, kSetupFullScreen, " &Full Screen"),
    item(kItemTopHalf, SET, 'T', 0, kSetupTopHalf, " &Top half"),
    item(kItemBottomHalf, SET, 'B', 0, kSetupBottomHalf, " &Bottom half"),
    // Configure / Options
    title(kMenuOptions, SUBTITLE, 0, kItemOptions, ""),
    item(kItemPrinterFilter, SET, 'P', 0, kSetupPrinterFilter, " &Printer Filter"),
    item(kItemZoom, SET | kItemChecked, 'Z', 0, kSetupZoom, " &Zoom Effect"),
    item(kItemSnow, SET, 'C', 0, kSetupSnow, " &Control CGA Snow"),
    item(kItemBeep, SET, 'E', 0, kSetupBeep, " beep on &Error"),
    item(kItemStartupFile, SET, 'S', 0, kSetupStartupFile, " &Startup with this file"),
    // Goto
    title(kMenuGoto, 0, 'G', 0, "&Goto"),
    command(kItemBacktrack, 0, 'B', cmdBacktrack, "&Backtrack       Esc"),
    command(kItemHistory, 0, 'H', cmdHistoryList, "&History          F8"),
    separator(kMenuGoto, 3),
    submenu(kItemBookmarks, 'M', kMenuBookmarks, "Book&marks         \x10"),
    separator(kMenuGoto, 5),
    command(kItemBrowseNext, 0, 'N', cmdBrowseNext, "Browse &Next       +"),
    command(kItemBrowsePrevious, 0, 'P', cmdBrowsePrev, "Browse &Previous   -"),
    separator(kMenuGoto, 8),
    command(kItemTopicSearch, 0, 'S', cmdTopicSearch, "Topic &Search"),
    command(kItemFindText, 0, 'F', cmdFindText, "&Find Text        F4"),
    command(kItemFindAgain, D, 'A', cmdFindAgain, "Find &Again  Shft-F4"),
    // Goto / Bookmarks: the nine slots are filled in by the bookmarks
    title(kMenuBookmarks, SUBTITLE, 0, kItemBookmarks, ""),
    submenu(kItemPlaceBookmark, 'P', kMenuPlaceBookmark, "&Place bookmark  \x10"),
    separator(kMenuBookmarks, 2),
    bookmarkSlot(1),
    bookmarkSlot(2),
    bookmarkSlot(3),
    bookmarkSlot(4),
    bookmarkSlot(5),
    bookmarkSlot(6),
    bookmarkSlot(7),
    bookmarkSlot(8),
    bookmarkSlot(9),
    // Bookmarks / Place bookmark
    title(kMenuPlaceBookmark, SUBTITLE, 0, kItemPlaceBookmark, ""),
    placeBookmark(1, "&1 ^F1"),
    placeBookmark(2, "&2 ^F2"),
    placeBookmark(3, "&3 ^F3"),
    placeBookmark(4, "&4 ^F4"),
    placeBookmark(5, "&5 ^F5"),
    placeBookmark(6, "&6 ^F6"),
    placeBookmark(7, "&7 ^F7"),
    placeBookmark(8, "&8 ^F8"),
    placeBookmark(9, "&9 ^F9"),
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
    title(kMenuHelp, 0, 'H', 0, "&Help"),
    item(kItemUsingViewer, 0, 'U', keyOf(pgHelp), pgHelp, "&Using this Viewer  F1"),
    command(kItemAbout, 0, 'A', cmdAbout, "&About..."),
    MenuItem{kMenuTableEnd, 0, 0, 0, 0, ""},
}};
// menuResetTable copies kMenuRecords entries, so a record added or removed above needs that
// constant changed too.
static_assert(kBuiltInTable.size() == kMenuRecords);

// Scan codes of A to Z in alphabetical order, not keyboard order; menuAltKey negates them.
constexpr int kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int kSettingValueSize = 134;
constexpr int kMenuTextLimit = 32;

// Every path to the table passes through here first, so no caller has to set it up. menuResetTable
// must not call this itself, as tableReady is still false while it copies.
void ensureTable() {
  if (!menuState.tableReady) menuResetTable();
}

// Points into the working table, so a change through it takes effect at once. Null for an unknown
// id.
MenuItem* record(int id) {
  const int index = menuFind(id);
  return index < 0 ? nullptr : &menuState.table[index];
}

// The table's items still point at the freed texts afterwards, so callers must rewrite the
// database slots right away, as resetDatabaseMenu and menuResetTable do.
void freeDatabaseTexts() {
  for (char*& text : menuState.databaseTexts) {
    uiFree(text);
    text = nullptr;
  }
}

void resetDatabaseMenu() {
  freeDatabaseTexts();
  for (int n = 0; n < kDatabaseMenuSlots; ++n) {
    // Number 0 is the menu's title, so the title is cleared along with the items.
    MenuItem* r = record(menuId(kMenuDatabase, n));
    if (r != nullptr) *r = slot(n);
  }
}

// The hexadecimal number at a fixed position of a setting value; 0 when the
// value is shorter.
std::uint16_t fieldAt(const char* value, std::size_t position) {
  // Without this test a short value would be read beyond its end: for "1F", position 5 gives 0.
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
  // Frees before copying, since the copy replaces the item pointers to those texts. Disabled and
  // checked states also return to their built-in values.
  if (menuState.tableReady) freeDatabaseTexts();
  for (int i = 0; i < kMenuRecords; ++i)
    menuState.table[i] = kBuiltInTable[static_cast<std::size_t>(i)];
  menuState.tableReady = true;
}

int menuFind(int id) {
  ensureTable();
  // Stops before testing the end record, so that record itself is never found.
  for (int i = 0; menuState.table[i].id != kMenuTableEnd; ++i) {
    if (menuState.table[i].id == static_cast<std::uint16_t>(id)) return i;
  }
  return -1;
}

int menuLastNumber() {
  ensureTable();
  int last = 0;
  // Keeps the menu number of each record in turn, so the result is that of the last one, not the
  // highest.
  for (int i = 0; menuState.table[i].id != kMenuTableEnd; ++i) last = menuState.table[i].id >> 8;
  return last;
}

int menuItemCount(int menu) {
  ensureTable();
  int count = 0;
  for (int i = 0; menuState.table[i].id != kMenuTableEnd; ++i) {
    const MenuItem& r = menuState.table[i];
    // The highest item number, not a tally: separators and hidden items are included, and a gap in
    // the numbers would be too.
    if ((r.id >> 8) == menu && (r.id & 0xFF) > count) count = r.id & 0xFF;
  }
  return count;
}

int menuVisibleCount(int menu) {
  int count = 0;
  for (int n = 1; n <= menuItemCount(menu); ++n) {
    // A number without a record reads as hidden and is not counted; a separator that is not hidden
    // is.
    if (menuIsHidden(menuId(menu, n)) == 0) ++count;
  }
  return count;
}

int menuAltKey(std::uint8_t c) {
  if (c == '+') return kKeyAltEquals;
  if (c == '-') return kKeyAltMinus;
  if (c >= '0' && c <= '9') return keyAltDigit(c - '0');
  // Lower case is folded first, so 'f' and 'F' both give -33, the code of Alt+F.
  if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 0x20);
  if (c >= 'A' && c <= 'Z') return -kLetterScanCodes[c - 'A'];
  return 0;
}

int menuFindShortcut(int key) {
  ensureTable();
  // A shortcut of 0 means none; without this test key 0 would match the first enabled item that
  // has no shortcut.
  if (key == 0) return -1;
  for (int i = 0; menuState.table[i].id != kMenuTableEnd; ++i) {
    const MenuItem& r = menuState.table[i];
    if ((r.flags & kItemDisabled) == 0 && r.shortcut == key) return r.id;
  }
  return -1;
}

int menuFindHotLetter(int current, int key) {
  ensureTable();
  // Key 0 must be refused here, because menuAltKey gives 0 for characters it does not know and the
  // two would compare equal. With the menu bar hidden no hot letter works, in open menus either.
  if (uiOption(kOptHideMenuBar) || key == 0) return -1;
  for (int i = 0; menuState.table[i].id != kMenuTableEnd; ++i) {
    const MenuItem& r = menuState.table[i];
    if ((r.flags & kItemDisabled) != 0 || r.hotLetter == 0) continue;
    // With no menu open (-1) only visible titles are considered, and only with Alt held, so plain
    // letters are left to the page.
    if (current == -1) {
      if ((r.id & 0xFF) == 0 && (r.flags & kItemHidden) == 0 && menuAltKey(r.hotLetter) == key) {
        return r.id;
      }
    } else if ((r.id >> 8) == ((current >> 8) & 0xFF) && (r.id & 0xFF) != 0 &&
               (r.flags & kItemHidden) == 0) {
      // Inside a menu the letter works in either case and with Alt: setting bit 20h turns 'S'
      // (53h) into 's' (73h).
      if (r.hotLetter == key || (r.hotLetter | 0x20) == key || menuAltKey(r.hotLetter) == key) {
        return r.id;
      }
    }
  }
  return -1;
}

namespace {

// An unknown id is ignored without notice.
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
// Being hidden when missing lets menuVisibleCount walk over unused numbers.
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
// A missing item answers 0 here and in menuIsSetupItem, unlike the tests built on itemFlag.
int menuHasSubmenu(int id) {
  const MenuItem* r = record(id);
  return r != nullptr && (r->flags & kItemSubmenu) != 0 ? 1 : 0;
}
int menuIsSetupItem(int id) {
  const MenuItem* r = record(id);
  return r != nullptr && (r->flags & kItemSetup) != 0 ? 1 : 0;
}
// A missing item gives -1, the same value an unfilled database slot holds. For an item with a
// submenu the result is the submenu's title id.
int menuCommand(int id) {
  const MenuItem* r = record(id);
  return r == nullptr ? -1 : r->command;
}
void menuSetCommand(int id, int value) {
  if (MenuItem* r = record(id)) r->command = static_cast<std::int16_t>(value);
}
// The text is shortened in place and only its pointer is kept, so the buffer must be writable and
// must last as long as the item shows it.
void menuSetText(int id, char* text) {
  MenuItem* r = record(id);
  if (r == nullptr) return;
  strEllipsis(text, kMenuTextLimit);
  r->text = text;
}

void menuLoadDatabaseMenu() {
  ensureTable();
  // Clears the previous database's menu first, so it disappears even if the new database has none.
  resetDatabaseMenu();
  char name[4] = "_mA";
  char value[kSettingValueSize];
  if (uiDatabaseSetting(value, name, sizeof value) != 0) return;
  for (int n = 0; n < kDatabaseMenuSlots; ++n) {
    // The settings are named _mA, _mB and so on, _mA being the title. The first one missing ends
    // the menu, so later ones are not looked for.
    name[2] = static_cast<char>('A' + n);
    if (uiDatabaseSetting(value, name, sizeof value) != 0) break;
    MenuItem* r = record(menuId(kMenuDatabase, n));
    r->flags = static_cast<std::uint8_t>(r->flags & ~(kItemDisabled | kItemHidden));
    // Each value has fixed positions: the command at 0, shortcut at 5, hot letter at 10, hot
    // position at 13 and label from 16, the numbers in hexadecimal. A value of 16 characters or
    // fewer has an empty label.
    const char* label = std::strlen(value) > 16 ? value + 16 : "";
    if (label[0] == '-') {
      // Any label starting with '-' makes a separator. Its numbers are not read, and the empty
      // text from the reset stays.
      r->flags = kItemDisabled | kItemSeparator;
      continue;
    }
    const std::uint16_t command = fieldAt(value, 0);
    const std::uint16_t shortcut = fieldAt(value, 5);
    const auto hotLetter = static_cast<std::uint8_t>(fieldAt(value, 10));
    const std::uint16_t hotPosition = fieldAt(value, 13);
    const std::size_t length = std::strlen(label);
    // Two more than the label: one for the "&" and one for the NUL.
    auto* text = static_cast<char*>(uiAlloc(length + 2));
    if (text == nullptr) {
      // Running out of memory removes the whole menu, including items already filled, so a partial
      // one is never shown.
      resetDatabaseMenu();
      return;
    }
    // "&" goes before the hot position's character (at the end when the
    // position lies past the label).
    const std::size_t split =
        hotLetter != 0 ? (hotPosition < length ? hotPosition : length) : length + 1;
    // With label "Help" and a hot letter at position 2 the result is "He&lp"; position 9 is cut to
    // 4 and gives "Help&". Without a hot letter `split` is 5, which `i` never reaches, so no "&"
    // is written.
    std::size_t out = 0;
    for (std::size_t i = 0; i <= length; ++i) {
      if (i == split) text[out++] = '&';
      if (i < length) text[out++] = label[i];
    }
    text[out] = '\0';
    // This entry owns the text and is what freeDatabaseTexts releases; the item only borrows the
    // pointer.
    menuState.databaseTexts[n] = text;
    r->text = text;
    r->hotLetter = hotLetter;
    // The cast restores negative key codes: a stored FFC5h becomes -59, the code of F1.
    r->shortcut = static_cast<std::int16_t>(shortcut);
    r->command = static_cast<std::int16_t>(command);
  }
}

}  // namespace mirvo::ui
