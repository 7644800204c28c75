// The menu bar and its pull-down menus. One static table of item records
// drives everything: a record's id holds its menu number (high byte) and
// item number (low byte, 0 for the menu's title record); menus and items are
// found by searching it. `menuRun` opens the menus from the bar and hands
// back the id of the item chosen; shortcuts and hot letters find items
// without opening anything. The menus and items have their names in
// vocabulary/menu_items.h; kMenuDatabase holds the open database's own menu.
//
// The option bit "hide the menu bar" switches all menu drawing and
// hot-letter handling off. Pull-downs save what they cover on the toolkit
// heap; without memory a pull-down is drawn anyway (after a beep) and
// closing it restores nothing.
#pragma once

#include <cstdint>

#include "ui/screen.h"
#include "vocabulary/menu_items.h"

namespace mirvo::ui {

// Item flags.
inline constexpr std::uint8_t kItemDisabled = 0x01;
inline constexpr std::uint8_t kItemChecked = 0x02;
inline constexpr std::uint8_t kItemSeparator = 0x04;
inline constexpr std::uint8_t kItemHidden = 0x08;
inline constexpr std::uint8_t kItemSubmenu = 0x10;
inline constexpr std::uint8_t kItemSetup = 0x20;

inline constexpr std::uint16_t kMenuTableEnd = 0xFFFF;
inline constexpr int kDatabaseMenuSlots = 20;  // items 0 to 19 come from the database

struct MenuItem {
  std::uint16_t id;
  std::uint8_t flags;
  std::uint8_t hotLetter;  // upper-case letter or digit, 0 for none
  std::int16_t shortcut;   // key code, 0 for none
  std::int16_t command;    // command, setup number, submenu id or parent id
  const char* text;        // "&" marks the hot letter; 10h at the end a submenu
};

// The table, ended by an id of FFFFh; the item-state operations change it.
MenuItem* menuTable();
// Puts the built-in table back (texts, flags, commands) and frees the
// database menu's labels.
void menuResetTable();

// The Alt key code of a character (0 for none).
int menuAltKey(std::uint8_t character);

int menuRun(int start);
int menuFindShortcut(int key);
int menuFindHotLetter(int current, int key);
void menuDrawBar(int selected);

void menuSetDisabled(int id, int flag);
int menuIsDisabled(int id);
int menuIsHidden(int id);
void menuSetChecked(int id, int flag);
int menuIsChecked(int id);
void menuToggleChecked(int id);
int menuHasSubmenu(int id);
int menuIsSetupItem(int id);
int menuCommand(int id);
void menuSetCommand(int id, int value);
// Shortens the caller's text to 32 characters and keeps a pointer to it.
void menuSetText(int id, char* text);

void menuLoadDatabaseMenu();

// Layout, as menuRun places things (for the window code and the tests).
Rect menuTitleRect(int menu);
// The item area of a pull-down: the frame runs from (left, top) to
// (right + 1, bottom + 1), item i is on row top + i.
Rect menuBox(int menu);

}  // namespace mirvo::ui
