// The mouse on a text page: a table of hot areas rebuilt from the layout
// before every wait (the tracked link, the database short name, the buttons
// of the button bar, the menu bar, the pieces of the scroll bar, the text
// area and the whole screen). A click either hands a key or pseudo-key back
// to the page interaction or is handled here: holding an arrow or the track
// scrolls, the thumb drags, a press in the text drags the text. While no
// button is down and link tracking is on, the link cursor follows the
// pointer over the links.
//
// Reads the mouse through the toolkit (ui/input.h, ui/hot_area.h) and draws
// through page_layout.h and page_keys.h; owns only its table. Times come
// from the BIOS tick counter (about 18.2 ticks a second).
//
// How the page interaction uses this: readPageEvent() begins with
//     if (pageMouseActive()) return readPageMouseEvent(pageKeys().linkCursor);
// and handles the answers as it handles keys: -3 (right button released:
// back), -4 (the short name: the file list), -5 (the menu bar: menuRun(-1)
// with the button still down), 13 (a tracked link: follow the cursor, which
// is that link), a button's key code, or kEventNone after a resize redraw.
#pragma once

#include <cstdint>

#include "ui/hot_area.h"

namespace mirvo::viewer {

inline constexpr int kPageHotAreaCount = 22;

// Entries of the page's table.
inline constexpr int kAreaLink = 1;
inline constexpr int kAreaShortName = 2;
inline constexpr int kAreaFirstButton = 3;
inline constexpr int kAreaLastButton = 14;
inline constexpr int kAreaMenuBar = 15;
inline constexpr int kAreaScrollUp = 16;
inline constexpr int kAreaScrollDown = 17;
inline constexpr int kAreaThumb = 18;
inline constexpr int kAreaTrackUp = 19;
inline constexpr int kAreaTrackDown = 20;
inline constexpr int kAreaText = 21;
inline constexpr int kAreaScreen = 22;

// The pseudo-keys the mouse hands back.
inline constexpr int kMouseRightButton = -3;
inline constexpr int kMouseShortName = -4;
inline constexpr int kMouseMenuBar = -5;

struct PageMouseState {
  ui::HotArea pageHotAreas[kPageHotAreaCount + 1];
  std::int16_t trackedLink = -1;      // the link entry 1 stands for, -1 none
  std::uint16_t lastColumn = 0xFFFF;  // the pointer when tracking last looked
  std::uint16_t lastRow = 0xFFFF;
};
PageMouseState& pageMouse();

// The mouse is on and not ignored (optionFlags 0x0040).
bool pageMouseActive();
int readPageMouseEvent(std::int16_t& linkCursor);

void buildHotAreas();
void trackLinkUnderPointer(int column, int row, std::int16_t& linkCursor);
// The handlers of the scroll areas (entries 16, 17, 19, 20), the thumb and
// the text area; each returns once the buttons are up.
void repeatScroll(ui::HotArea& area);
void dragThumb(ui::HotArea& area);
void dragText(ui::HotArea& area);

}  // namespace mirvo::viewer
