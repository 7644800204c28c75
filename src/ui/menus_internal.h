// The menu module's state: one record, shared by the table operations, the
// menu loop and the button bar.
#pragma once

#include <cstdint>

#include "ui/button_bar.h"
#include "ui/menus.h"
#include "ui/windows.h"

namespace mirvo::ui {

inline constexpr int kMenuRecords = 89;  // the built-in table with its end record
inline constexpr int kMaxMenuDepth = 4;  // the built-in table nests three deep

struct MenuLevel {
  std::uint16_t menu = 0;  // id with item byte 0
  std::uint16_t item = 0;  // highlighted item, 0 for none
  SaveBlock* save = nullptr;
  Rect area;  // the pull-down's frame enlarged by the shadow
};

struct MenuState {
  MenuItem table[kMenuRecords];
  char* databaseTexts[kDatabaseMenuSlots] = {};  // heap copies of the database menu's labels
  MenuLevel levels[kMaxMenuDepth];
  std::uint16_t menuDepth = 0;
  bool tableReady = false;
};

struct ButtonState {
  std::uint16_t buttonCount = 0;
  const char* buttonText = nullptr;
  const Button* buttons = nullptr;
  Button* databaseButtons = nullptr;  // heap blocks of a database's own bar
  char* databaseText = nullptr;
};

extern MenuState menuState;
extern ButtonState buttonState;

// Index of the record with this id, or -1.
int menuFind(int id);
// Number of the last menu in the table.
int menuLastNumber();
// Items of a menu: the highest item number, and the visible ones.
int menuItemCount(int menu);
int menuVisibleCount(int menu);

}  // namespace mirvo::ui
