// The built-in menu table's menus and items by name, and the setup numbers
// its Configure items carry. A record's id holds its menu number (high byte)
// and item number (low byte, 0 for the menu's title record); the toolkit's
// table (ui/menu_table.cpp) is written with these names, so a position is
// stated here once and the setup commands, the bookmarks and the page find
// their items by the same names.
#pragma once

#include <cstdint>

namespace mirvo {

constexpr std::uint16_t menuId(int menu, int item) {
  return static_cast<std::uint16_t>((menu << 8) | item);
}

// Menu numbers.
inline constexpr int kMenuFile = 0;
inline constexpr int kMenuConfigure = 1;
inline constexpr int kMenuColors = 2;
inline constexpr int kMenuWindowSize = 3;
inline constexpr int kMenuOptions = 4;
inline constexpr int kMenuGoto = 5;
inline constexpr int kMenuBookmarks = 6;
inline constexpr int kMenuPlaceBookmark = 7;
inline constexpr int kMenuDatabase = 8;  // the open database's own menu
inline constexpr int kMenuHelp = 9;

// File.
inline constexpr int kItemOpen = menuId(kMenuFile, 1);
inline constexpr int kItemPrint = menuId(kMenuFile, 3);
inline constexpr int kItemCopy = menuId(kMenuFile, 5);
inline constexpr int kItemViewPaste = menuId(kMenuFile, 6);
inline constexpr int kItemExit = menuId(kMenuFile, 8);
// Configure and its submenus.
inline constexpr int kItemColors = menuId(kMenuConfigure, 1);
inline constexpr int kItemWindowSize = menuId(kMenuConfigure, 2);
inline constexpr int kItemOptions = menuId(kMenuConfigure, 3);
inline constexpr int kItemSaveSetup = menuId(kMenuConfigure, 5);
inline constexpr int kItemCustomColors = menuId(kMenuColors, 1);
inline constexpr int kItemResetColors = menuId(kMenuColors, 2);
inline constexpr int kItemBlackAndWhite = menuId(kMenuColors, 3);
inline constexpr int kItemNoBlink = menuId(kMenuColors, 4);
inline constexpr int kItemFullScreen = menuId(kMenuWindowSize, 1);
inline constexpr int kItemTopHalf = menuId(kMenuWindowSize, 2);
inline constexpr int kItemBottomHalf = menuId(kMenuWindowSize, 3);
inline constexpr int kItemPrinterFilter = menuId(kMenuOptions, 1);
inline constexpr int kItemZoom = menuId(kMenuOptions, 2);
inline constexpr int kItemSnow = menuId(kMenuOptions, 3);
inline constexpr int kItemBeep = menuId(kMenuOptions, 4);
inline constexpr int kItemStartupFile = menuId(kMenuOptions, 5);
// Goto.
inline constexpr int kItemBacktrack = menuId(kMenuGoto, 1);
inline constexpr int kItemHistory = menuId(kMenuGoto, 2);
inline constexpr int kItemBookmarks = menuId(kMenuGoto, 4);
inline constexpr int kItemBrowseNext = menuId(kMenuGoto, 6);
inline constexpr int kItemBrowsePrevious = menuId(kMenuGoto, 7);
inline constexpr int kItemTopicSearch = menuId(kMenuGoto, 9);
inline constexpr int kItemFindText = menuId(kMenuGoto, 10);
inline constexpr int kItemFindAgain = menuId(kMenuGoto, 11);
// Goto / Bookmarks: the place submenu, then the nine slots (items 3 to 11).
inline constexpr int kItemPlaceBookmark = menuId(kMenuBookmarks, 1);
inline constexpr int kBookmarkSlots = 9;
inline constexpr int kFirstBookmarkSlot = 3;  // the item number of slot 1
constexpr int bookmarkSlotItem(int slot) {
  return menuId(kMenuBookmarks, kFirstBookmarkSlot + slot - 1);
}
// Bookmarks / Place bookmark: items 1 to 9.
constexpr int placeBookmarkItem(int slot) {
  return menuId(kMenuPlaceBookmark, slot);
}
// Help.
inline constexpr int kItemUsingViewer = menuId(kMenuHelp, 1);
inline constexpr int kItemAbout = menuId(kMenuHelp, 2);

// Setup numbers (the command field of the setup items).
inline constexpr int kSetupFullScreen = 16;
inline constexpr int kSetupTopHalf = 17;
inline constexpr int kSetupBottomHalf = 18;
inline constexpr int kSetupSave = 32;
inline constexpr int kSetupCustomColors = 49;
inline constexpr int kSetupResetColors = 50;
inline constexpr int kSetupBlackAndWhite = 51;
inline constexpr int kSetupNoBlink = 52;
inline constexpr int kSetupPrinterFilter = 65;
inline constexpr int kSetupZoom = 66;
inline constexpr int kSetupSnow = 67;
inline constexpr int kSetupBeep = 68;
inline constexpr int kSetupStartupFile = 69;
inline constexpr int kFirstPlaceSetup = 80;  // slot 1's; 80 .. 88 place the bookmarks
constexpr int placeBookmarkSetup(int slot) {
  return kFirstPlaceSetup + slot - 1;
}

}  // namespace mirvo
