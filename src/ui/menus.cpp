// The menu bar and the pull-down menus: layout, drawing and the menu loop
// with keys and with the mouse.
#include "ui/menus.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/pc.h"
#include "ui/color_scheme.h"
#include "ui/input.h"
#include "ui/menus_internal.h"
#include "ui/ui_heap.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"

namespace mirvo::ui {

namespace {

// Lays out, draws and runs the menu bar and its pull-downs from the item table. Open pull-downs
// form a stack in menuState: openLevel saves the screen beneath a level and pushes it, closeTop
// puts that screen back and pops it, so levels must close from the top down. menuRun opens the
// first level, then passes keys to runKey and mouse presses to mouseStep until one answers a
// nonzero result. Drawing and hit testing both work out item positions through menuBox, so they
// agree only while the table keeps its layout.
constexpr int kCellsMax = 256;

const MenuItem* record(int id) {
  const int index = menuFind(id);
  return index < 0 ? nullptr : &menuTable()[index];
}

int menuOf(int id) {
  return (id >> 8) & 0xFF;
}
int itemOf(int id) {
  return id & 0xFF;
}

bool titleOnBar(int menu) {
  const MenuItem* title = record(menuId(menu, 0));
  return title != nullptr && (title->flags & kItemHidden) == 0;
}

// A submenu's title record names its parent item.
int parentOf(int menu) {
  // Only a hidden title carries a parent. The cast to unsigned keeps an id with its top bit set
  // from being taken for the -1 that means no parent.
  const MenuItem* title = record(menuId(menu, 0));
  if (title == nullptr || (title->flags & kItemHidden) == 0) return -1;
  return static_cast<std::uint16_t>(title->command);
}

// With equal colours a disabled item would look enabled, so renderEntry puts it in parentheses and
// menuBox reserves the room for them.
bool monoDisabled() {
  return uiColor(kColorMenuDisabled) == uiColor(kColorMenu);
}

int textLength(const MenuItem& r) {
  return r.text != nullptr ? static_cast<int>(std::strlen(r.text)) : 0;
}

// The length includes the "&", which takes no cell when drawn: "&File" gives width 6, for a
// leading blank, four letters and a trailing blank. A title not on the bar still counts as 1.
int titleWidth(int menu) {
  const MenuItem* title = record(menuId(menu, 0));
  if (title == nullptr || (title->flags & kItemHidden) != 0) return 1;
  return textLength(*title) + 1;
}

// The item reached from `item` by steps of +1 or -1 over disabled items;
// 0 when the menu has no enabled item.
int stepItem(int menu, int item, int step) {
  const int count = menuItemCount(menu);
  if (count == 0) return 0;
  // One full round at most, so a menu with everything disabled ends the loop. From item 0, +1
  // tries item 1 first and -1 tries the last item.
  for (int tries = 0; tries < count; ++tries) {
    item += step;
    if (item > count) item = 1;
    if (item < 1) item = count;
    if (menuIsDisabled(menuId(menu, item)) == 0) return item;
  }
  return 0;
}

// The bar menu reached from `menu` by steps over hidden and disabled titles.
int stepMenu(int menu, int step) {
  const int last = menuLastNumber();
  // The last + 1 tries reach each menu once and the starting one at the end, so a single usable
  // menu leads back to itself.
  for (int tries = 0; tries <= last; ++tries) {
    menu += step;
    if (menu > last) menu = 0;
    if (menu < 0) menu = last;
    const int id = menuId(menu, 0);
    if (menuIsHidden(id) == 0 && menuIsDisabled(id) == 0) return menu;
  }
  return menu;
}

// Position of an item among the visible items of its menu (1-based).
int visiblePosition(int menu, int item) {
  int position = 0;
  for (int n = 1; n <= item; ++n) {
    if (menuIsHidden(menuId(menu, n)) == 0) ++position;
  }
  return position;
}

// The item on visible row `position`, or 0.
int itemAtPosition(int menu, int position) {
  int seen = 0;
  for (int n = 1; n <= menuItemCount(menu); ++n) {
    // The hidden test comes first so that seen counts visible items only: with item 2 hidden,
    // position 3 gives item 4.
    if (menuIsHidden(menuId(menu, n)) == 0 && ++seen == position) return n;
  }
  return 0;
}

// Renders one entry into a field of cells.
void renderEntry(const MenuItem& r, bool highlighted, Cell* cells, int width) {
  const bool disabled = (r.flags & kItemDisabled) != 0;
  std::uint8_t colour = uiColor(disabled ? kColorMenuDisabled : kColorMenu);
  if (highlighted) colour = uiColor(kColorSelected);
  for (int i = 0; i < width; ++i) cells[i] = makeCell(' ', colour);
  if ((r.flags & kItemSeparator) != 0) {
    for (int i = 1; i < width - 1; ++i) cells[i] = makeCell(0xC4, colour);
    return;
  }
  if ((r.flags & kItemChecked) != 0 && width > 0) cells[0] = makeCell(0xFB, colour);
  const std::uint8_t hotColour = highlighted ? uiColor(kColorSelected) : uiColor(kColorMenuHot);
  const bool parentheses = disabled && monoDisabled();
  int at = 1;
  const auto put = [&](std::uint8_t c, std::uint8_t a) {
    // Text past the field is dropped, but the position still advances so that what follows is
    // dropped too.
    if (at < width) cells[at] = makeCell(c, a);
    ++at;
  };
  if (parentheses) put('(', colour);
  bool hotNext = false;
  for (const char* p = r.text != nullptr ? r.text : ""; *p != '\0'; ++p) {
    // A single "&" is swallowed and marks the next character as hot; in "&&" the second one is
    // drawn as an ordinary character.
    if (*p == '&' && !hotNext) {
      hotNext = true;
      continue;
    }
    put(static_cast<std::uint8_t>(*p), hotNext && !disabled ? hotColour : colour);
    hotNext = false;
  }
  if (parentheses) put(')', colour);
}

void drawItems(const MenuLevel& level) {
  const int menu = menuOf(level.menu);
  const Rect box = menuBox(menu);
  // The items fill columns box.left + 1 to box.right, between the frame columns box.left and
  // box.right + 1; the cap protects the cell buffer.
  const int width = std::min(box.right - box.left, kCellsMax);
  Cell cells[kCellsMax];
  const int visible = menuVisibleCount(menu);
  for (int i = 1; i <= visible; ++i) {
    const int item = itemAtPosition(menu, i);
    const MenuItem* r = record(menuId(menu, item));
    if (r == nullptr) continue;
    renderEntry(*r, item != 0 && item == level.item, cells, width);
    vidPutCells(cells, box.top + i, box.left + 1, width);
  }
}

MenuLevel& topLevel() {
  return menuState.levels[menuState.menuDepth - 1];
}

// The level owns its save block: it is put back, then freed, and clearing the record drops the
// pointer with it.
void closeTop() {
  MenuLevel& level = topLevel();
  if (level.save != nullptr) {
    vidRestore(level.save);
    uiFree(level.save);
  }
  level = MenuLevel{};
  --menuState.menuDepth;
}

void closeAll() {
  while (menuState.menuDepth > 0) closeTop();
}

// Pops levels until the top one shows `menu`; false when none did (then all
// are closed).
bool closeDownTo(int menu) {
  while (menuState.menuDepth > 0 && menuOf(topLevel().menu) != menu) closeTop();
  return menuState.menuDepth > 0;
}

void openLevel(int menu, bool highlight) {
  if (menuState.menuDepth >= kMaxMenuDepth) return;
  const Rect box = menuBox(menu);
  MenuLevel level;
  level.menu = menuId(menu, 0);
  level.item = highlight ? static_cast<std::uint16_t>(stepItem(menu, 0, +1)) : 0;
  const int lastColumn = vidColumns() - 1;
  const int lastRow = vidRows() - 1;
  // The frame ends at right + 1 and bottom + 1; the rest is for the shadow, cut off at the screen
  // edge. On 80 columns, right 76 would ask for column 80 and gets 79.
  level.area =
      Rect{box.left, box.top, static_cast<std::uint8_t>(std::min(box.right + 4, lastColumn)),
           static_cast<std::uint8_t>(std::min(box.bottom + 2, lastRow))};
  // This must come before any drawing, or closing would put the menu itself back on the screen.
  level.save = vidSaveArea(level.area);
  if (level.save == nullptr) beepIfAllowed();
  // Pushed before drawItems is called below, which reads the level through topLevel.
  menuState.levels[menuState.menuDepth++] = level;
  // A submenu has no title on the bar, so the bar keeps showing the menu it was opened from.
  if (titleOnBar(menu)) menuDrawBar(level.menu);
  const Rect frame{box.left, box.top, static_cast<std::uint8_t>(box.right + 1),
                   static_cast<std::uint8_t>(box.bottom + 1)};
  vidFrameShadow(frame, uiColor(kColorMenu), uiColor(kColorShadow));
  drawItems(topLevel());
}

// Opens a bar menu alone: everything else closes.
void openBarMenu(int menu, bool highlight) {
  // A menu that is already open is kept and at most gains a highlight. Otherwise closeDownTo has
  // emptied the stack, and the menu opens as its first level.
  if (closeDownTo(menu)) {
    if (highlight && topLevel().item == 0) {
      topLevel().item = static_cast<std::uint16_t>(stepItem(menu, 0, +1));
      drawItems(topLevel());
    }
    return;
  }
  openLevel(menu, highlight);
}

void highlight(int item) {
  topLevel().item = static_cast<std::uint16_t>(item);
  drawItems(topLevel());
}

// The bar menu whose title is at (column, row), or -1.
int titleAt(int column, int row) {
  const Rect bar = uiMenuBar();
  if (row < bar.top || row > bar.bottom) return -1;
  for (int m = 0; m <= menuLastNumber(); ++m) {
    if (!titleOnBar(m)) continue;
    const Rect r = menuTitleRect(m);
    // The field drawn starts one column into the title's rectangle.
    if (column >= r.left + 1 && column <= r.right) return m;
  }
  return -1;
}

// The open level and enabled item under the pointer. Levels are searched
// from the deepest, since a submenu may lie over its parent. Returns the
// level index, or -1; `item` is 0 when the pointer is inside the level's
// area but on nothing that can be chosen.
int levelAt(int column, int row, int* item) {
  *item = 0;
  for (int i = menuState.menuDepth - 1; i >= 0; --i) {
    const MenuLevel& level = menuState.levels[i];
    // The area includes the shadow, so a pointer there still belongs to this level and does not
    // reach the one beneath.
    if (rectContains(level.area, column, row) == 0) continue;
    const int menu = menuOf(level.menu);
    const Rect box = menuBox(menu);
    if (column > box.left && column <= box.right && row > box.top && row <= box.bottom) {
      const int n = itemAtPosition(menu, row - box.top);
      if (n != 0 && menuIsDisabled(menuId(menu, n)) == 0) *item = n;
    }
    return i;
  }
  return -1;
}

// The screen is put back before the id is returned. Callers pass a real item, since menuRun would
// take an id of 0 as a sign to go on.
int choose(int menu, int item) {
  closeAll();
  menuDrawBar(-1);
  return menuId(menu, item);
}

void openSubmenuOf(int menu, int item, bool highlightFirst) {
  const MenuItem* r = record(menuId(menu, item));
  if (r != nullptr) openLevel(menuOf(r->command), highlightFirst);
}

void pollMouse() {
  mouGetState();
  platform::pc().idle();
}

// Follows a held button; answers a chosen id, -1 to leave, or 0 to go on.
int mouseStep() {
  // Kept as a reference because the loop below ends only when pollMouse changes the buttons seen
  // through it.
  const MouseState& mouse = mouState();
  while (mouse.mouseButtons != 0) {
    const int column = mouse.mouseColumn;
    const int row = mouse.mouseRow;
    const int title = titleAt(column, row);
    const int bottomMenu = menuState.menuDepth > 0 ? menuOf(menuState.levels[0].menu) : -1;
    int item = 0;
    // Dragging along the bar swaps pull-downs. The menu already open is excluded, or it would be
    // closed and reopened in every round.
    if (title >= 0 && title != bottomMenu) {
      closeAll();
      openLevel(title, false);
    } else if (const int level = levelAt(column, row, &item); level >= 0 && item != 0) {
      const int menu = menuOf(menuState.levels[level].menu);
      // Nothing changes while the pointer stays on the highlighted item, or
      // on the parent item of the submenu shown above it.
      const MenuLevel& here = menuState.levels[level];
      const MenuItem* r = record(menuId(menu, item));
      const bool ownSubmenuOpen =
          level + 1 < menuState.menuDepth && r != nullptr && (r->flags & kItemSubmenu) != 0 &&
          menuState.levels[level + 1].menu == static_cast<std::uint16_t>(r->command);
      const bool sameItem =
          here.item == item && (level == menuState.menuDepth - 1 || ownSubmenuOpen);
      if (!sameItem) {
        // Deeper levels go first, because highlight draws in the top level and a submenu must be
        // pushed directly above its parent.
        closeDownTo(menu);
        highlight(item);
        if (menuHasSubmenu(menuId(menu, item)) != 0) openSubmenuOf(menu, item, false);
      }
    }
    pollMouse();
  }
  // Read again after the loop, since the last poll may bring a new position together with the
  // release.
  const int column = mouse.mouseColumn;
  const int row = mouse.mouseRow;
  const int title = titleAt(column, row);
  const int bottomMenu = menuState.menuDepth > 0 ? menuOf(menuState.levels[0].menu) : -1;
  if (title >= 0) {
    if (title == bottomMenu) {
      // Releasing on the open menu's own title closes its submenus but keeps the pull-down, so a
      // click leaves it waiting for the next event.
      closeDownTo(title);
    } else {
      closeAll();
      openLevel(title, true);
    }
    return 0;
  }
  int item = 0;
  if (const int level = levelAt(column, row, &item); level >= 0 && item != 0) {
    const int menu = menuOf(menuState.levels[level].menu);
    closeDownTo(menu);
    if (menuHasSubmenu(menuId(menu, item)) != 0) {
      if (topLevel().item != item) highlight(item);
      openSubmenuOf(menu, item, true);
      return 0;
    }
    return choose(menu, item);
  }
  closeAll();
  menuDrawBar(-1);
  return -1;
}

// Waits for a key or a press; answers the key, or 0 for a press.
int nextEvent() {
  if (mouState().mouseOn == 0) return kbdRead();
  for (;;) {
    mouGetState();
    if (mouState().mouseButtons != 0) return 0;
    if (kbdPeek() != 0) return kbdRead();
  }
}

int runKey(int key) {
  const int menu = menuOf(topLevel().menu);
  const int item = topLevel().item;
  switch (key) {
    case kKeyDown:
    case kKeyUp: {
      const int next = stepItem(menu, item, key == kKeyDown ? +1 : -1);
      if (next != 0) highlight(next);
      return 0;
    }
    case kKeyRight:
      if (item != 0 && menuHasSubmenu(menuId(menu, item)) != 0) {
        openSubmenuOf(menu, item, true);
      } else {
        openBarMenu(stepMenu(menu, +1), true);
      }
      return 0;
    case kKeyLeft:
      openBarMenu(stepMenu(menu, -1), true);
      return 0;
    case kKeyEnter:
      if (item == 0) return 0;
      if (menuHasSubmenu(menuId(menu, item)) != 0) {
        openSubmenuOf(menu, item, true);
        return 0;
      }
      return choose(menu, item);
    case kKeyEsc:
      // Esc leaves the menus altogether, even from inside a submenu.
      closeAll();
      menuDrawBar(-1);
      return -1;
    default:
      break;
  }
  // Any other key is tried as a hot letter, starting from the top level's menu. A match acts like
  // Enter on that item; without one the menu stays open.
  const int found = menuFindHotLetter(menuId(menu, 0), key);
  if (found < 0) {
    beepIfAllowed();
    return 0;
  }
  if (menuHasSubmenu(found) != 0) {
    highlight(itemOf(found));
    openSubmenuOf(menu, itemOf(found), true);
    return 0;
  }
  return choose(menu, itemOf(found));
}

}  // namespace

// Adds up the titles before this one; menus not on the bar take no room. On a bar starting at
// column 0, earlier widths of 6 and 7 give left 13.
Rect menuTitleRect(int menu) {
  const Rect bar = uiMenuBar();
  int left = bar.left;
  for (int m = 0; m < menu; ++m) {
    if (titleOnBar(m)) left += titleWidth(m);
  }
  const int right = left + titleWidth(menu);
  return Rect{static_cast<std::uint8_t>(left), bar.top, static_cast<std::uint8_t>(right), bar.top};
}

// Calls itself for a submenu's parent, so the parent links must lead to a bar menu; a cycle would
// never end.
Rect menuBox(int menu) {
  const Rect bar = uiMenuBar();
  const int columns = vidColumns();
  const int rows = vidRows();
  const bool mono = monoDisabled();
  int w = titleWidth(menu);
  const int count = menuVisibleCount(menu);
  for (int n = 1; n <= menuItemCount(menu); ++n) {
    const MenuItem* r = record(menuId(menu, n));
    if (r == nullptr || (r->flags & kItemHidden) != 0) continue;
    int need = textLength(*r) + 1;
    if ((r->flags & kItemDisabled) != 0 && mono) need += 2;
    w = std::max(w, need);
  }
  const int parent = parentOf(menu);
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  if (parent >= 0 && record(parent) != nullptr) {
    const Rect p = menuBox(menuOf(parent));
    const int row = p.top + visiblePosition(menuOf(parent), itemOf(parent));
    // This puts the submenu's first item, at top + 1, level with its parent item: a parent on row
    // 6 gives top 5.
    top = row - 1;
    bottom = top + count;
    left = p.right + 1;
    right = p.right + 1 + w;
    if (right + 1 >= columns - 2) {
      // Without room on the right, the submenu goes left of its parent if it fits, else to the
      // screen's left edge. With p.left 50 and w 12, left is 36 and right 49, so the frame ends on
      // the parent's left edge.
      if (w + 1 < p.left) {
        right = p.left - 1;
        left = p.left - w - 2;
      } else {
        left = 0;
        right = w + 1;
      }
    }
  } else {
    top = bar.bottom + 1;
    bottom = top + count;
    left = menuTitleRect(menu).left;
    right = left + w;
    // Pulled back from the right edge: on 80 columns right becomes 76, the frame ends at 77, and
    // two columns remain for the shadow.
    if (right >= columns - 2) {
      right = columns - 4;
      left = columns - w - 4;
    }
    // A pull-down that would run off the bottom goes above the bar. On 25 rows, with the bar on
    // row 24 and 8 items, bottom is 22 and top 14, and the frame ends on row 23. If that is too
    // high, it starts at row 0.
    if (bottom >= rows - 1) {
      bottom = bar.top - 2;
      top = bottom - count;
      if (top < 0) {
        top = 0;
        bottom = count;
      }
    }
  }
  // Rect holds unsigned bytes, so without the clamp a value out of range would wrap to a wrong
  // position.
  const auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
  return Rect{clamp(left), clamp(top), clamp(right), clamp(bottom)};
}

void menuDrawBar(int selected) {
  if (uiOption(kOptHideMenuBar)) return;
  const Rect bar = uiMenuBar();
  const int width = std::min(bar.right - bar.left + 1, kCellsMax);
  Cell cells[kCellsMax];
  for (int i = 0; i < width; ++i) cells[i] = makeCell(' ', uiColor(kColorMenu));
  const int selectedMenu = selected < 0 ? -1 : menuOf(selected);
  // One blank cell precedes the first title; titleAt allows for it with its + 1.
  int at = 1;
  for (int m = 0; m <= menuLastNumber(); ++m) {
    if (!titleOnBar(m)) continue;
    const int w = titleWidth(m);
    if (at + w > width) break;
    // The dereference relies on titleOnBar, which has ruled out a missing record.
    renderEntry(*record(menuId(m, 0)), m == selectedMenu, cells + at, w);
    at += w;
  }
  vidPutCells(cells, bar.top, bar.left, width);
  uiRunShortNameHook();
}

int menuRun(int start) {
  if (uiOption(kOptHideMenuBar)) return -1;
  uiRunMenuRefreshHook();
  closeAll();
  if (start == -1) {
    mouGetState();
    const int title = titleAt(mouState().mouseColumn, mouState().mouseRow);
    if (title < 0) return -1;
    openLevel(title, false);
  } else {
    const int menu = menuOf(start);
    // Only a menu on the bar opens from there (a missing one is hidden).
    if (menuIsHidden(menuId(menu, 0)) != 0 || menuIsDisabled(menuId(menu, 0)) != 0) return -1;
    openLevel(menu, true);
  }
  for (;;) {
    const int key = nextEvent();
    const int result = key == 0 && mouState().mouseButtons != 0 ? mouseStep() : runKey(key);
    if (result != 0) return result;
    // runKey needs an open level, so an empty stack must end the loop.
    if (menuState.menuDepth == 0) return -1;
  }
}

}  // namespace mirvo::ui
