// The page interaction loop, the link cursor and the cursor keys.
#include <algorithm>
#include <array>

#include "config/viewer_settings.h"
#include "kernel/kdb.h"
#include "navigation/backtrack.h"
#include "navigation/bookmarks.h"
#include "ui/button_bar.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "viewer/page_keys.h"
#include "viewer/page_layout.h"
#include "viewer/page_mouse.h"
#include "viewer/setup_commands.h"
#include "viewer/viewer_internal.h"
#include "vocabulary/commands.h"

namespace mirvo::viewer {

namespace {

using kernel::KdbResult;
using kernel::LinkInfo;

// Shared by the whole interaction loop and handed out by pageKeys. It outlives a single page, so
// pageInteraction resets the link cursor on entry.
PageKeysState keysState;

// What a key does on a page, before the link-cursor keys.
enum class PageAction { backtrack, follow, browseNext, browsePrevious };

struct PageKey {
  int key;
  PageAction action;
};

// pageInteraction searches this table before buttons, menus and cursor keys, so a key listed here
// never reaches them.
constexpr std::array<PageKey, 8> kPageKeys = {{
    {kKeyBackspace, PageAction::backtrack},
    {kKeyEsc, PageAction::backtrack},
    {kKeyEnter, PageAction::follow},
    {'+', PageAction::browseNext},
    {'=', PageAction::browseNext},
    {'-', PageAction::browsePrevious},
    {'_', PageAction::browsePrevious},
    {kMouseRightButton, PageAction::backtrack},
}};

// The link-cursor keys; the digits are the keypad's arrows with NumLock on.
enum class Move {
  next,
  previous,
  down,
  up,
  pageDown,
  pageUp,
  end,
  home,
  // These two stay within the lines now on screen, while end and home scroll to the page's limits
  // first. The keypad digits 1 and 7 map to these, not to end and home.
  lastVisible,
  firstVisible,
  none,
};

struct MoveKey {
  int key;
  Move move;
};

// Keep the count equal to the rows: a count too large leaves rows with key 0 and Move::next. The
// kEventNone row makes an empty event do nothing, where an unknown key would beep.
constexpr std::array<MoveKey, 22> kMoveKeys = {{
    {kKeyRight, Move::next},
    {kKeyTab, Move::next},
    {' ', Move::next},
    {'6', Move::next},
    {kKeyLeft, Move::previous},
    {kKeyShiftTab, Move::previous},
    {'4', Move::previous},
    {kKeyDown, Move::down},
    {'2', Move::down},
    {kKeyUp, Move::up},
    {'8', Move::up},
    {kKeyPgDn, Move::pageDown},
    {'3', Move::pageDown},
    {kKeyPgUp, Move::pageUp},
    {'9', Move::pageUp},
    {kKeyEnd, Move::end},
    {kKeyHome, Move::home},
    {kKeyCtrlEnd, Move::lastVisible},
    {'1', Move::lastVisible},
    {kKeyCtrlHome, Move::firstVisible},
    {'7', Move::firstVisible},
    {kEventNone, Move::none},
}};

const config::ViewerSettings& settings() {
  return context::session().settings;
}
bool option(std::uint16_t bit) {
  return (settings().optionFlags & bit) != 0;
}
int linkCount() {
  return context::session().currentPage.linkCount;
}

// Rejects negative numbers before asking the kernel, so kNoLink may be passed freely. When it
// returns false, info must not be read.
bool fetchLink(std::int16_t link, LinkInfo* info) {
  return link >= 0 && kernel::kdbGetLink(link, info) == KdbResult::ok;
}

// Saves the cursor and scroll position that pageInteraction restores on the way back, so call it
// while both still belong to the page being left.
void pushThisPage(std::int16_t page, std::int16_t transition, const ui::Rect* rect) {
  navigation::backtrackPush(page, keysState.linkCursor, layout().scrollTop, transition, rect);
}

void redrawScrolled() {
  // drawPage writes just the cells each line has, so without this clear the ends of longer old
  // lines would remain.
  ui::pageClear();
  drawPage();
}

// Scrolls to `top` (cut to the page) and redraws, when that moves the page.
void scrollTo(int top) {
  LayoutState& l = layout();
  const auto wanted = static_cast<std::int16_t>(std::clamp<int>(top, 0, l.maxScrollTop));
  if (wanted == l.scrollTop) return;
  l.scrollTop = wanted;
  redrawScrolled();
}

std::int16_t moved(std::int16_t link, kernel::KdbMove kind) {
  std::int16_t result = link;
  if (kernel::kdbMoveLink(&result, kind, 0) != KdbResult::ok) return kNoLink;
  return result;
}

// On a page with columns the neighbour in the same column wins, provided it is on screen;
// otherwise the nearest link below is taken. The result may be off screen or kNoLink, so the
// caller checks it.
std::int16_t linkBelow(std::int16_t current) {
  if ((context::session().currentPage.pageFlags & kPageColumns) != 0) {
    const std::int16_t below = moved(current, kernel::kMoveColumnBelow);
    if (linkVisible(below)) return below;
  }
  return moved(current, kernel::kMoveNearestBelow);
}

std::int16_t linkAbove(std::int16_t current) {
  if ((context::session().currentPage.pageFlags & kPageColumns) != 0) {
    const std::int16_t above = moved(current, kernel::kMoveColumnAbove);
    if (linkVisible(above)) return above;
  }
  return moved(current, kernel::kMoveNearestAbove);
}

// The next link whose text starts with `letter`, wrapping at the table's
// end; kNoLink (after a beep) when no link matches.
std::int16_t linkByLetter(int letter, std::int16_t current) {
  const char c = static_cast<char>(letter);
  std::int16_t probe = kNoLink;
  // Searches from before the first link to learn whether any link matches at all. If none does,
  // `current` comes back and the cursor stays.
  if (kernel::kdbMoveLink(&probe, kernel::kMoveNextByLetter, c) != KdbResult::ok) {
    ui::beepIfAllowed();
    return current;
  }
  std::int16_t link = current;
  // At most one try per link, so the search ends even when each match lies too far to the right.
  for (int i = 0; i < linkCount(); ++i) {
    (void)kernel::kdbMoveLink(&link, kernel::kMoveNextByLetter, c);  // -1 at the end: wrap
    LinkInfo info;
    if (fetchLink(link, &info) && info.column <= layout().textWidth) {
      if (!linkVisible(link)) scrollTo(info.line);
      return link;
    }
  }
  return current;
}

bool isLetter(int key) {
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

const MoveKey* findMoveKey(int key) {
  for (const MoveKey& row : kMoveKeys) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// A command code from a button or a menu item, as the page hands it on.
std::int16_t commandFromButton(std::int16_t page, std::int16_t code) {
  if (code == cmdBrowseNext) {
    pushThisPage(page, navigation::kTransitionBrowseNext, nullptr);
  } else if (code == cmdBrowsePrev) {
    // Backtrack is the one code that pushes nothing, since a push would put this very page on top
    // of the entry to go back to.
    pushThisPage(page, navigation::kTransitionBrowsePrevious, nullptr);
  } else if (code != cmdBacktrack) {
    pushThisPage(page, navigation::kTransitionPlain, nullptr);
  }
  return code;
}

// A chosen menu item: 0 when the page goes on, else the value to return.
bool menuChoice(std::int16_t page, int id, std::int16_t* result) {
  if (id < 0) return false;
  // Setup items take effect in place and the page goes on. The bookmark code is asked first, and
  // runSetupItem gets what it does not handle.
  if (ui::menuIsSetupItem(id) != 0) {
    if (!navigation::placeBookmarkItem(id, layout().scrollTop)) runSetupItem(id);
    return false;
  }
  if (id >= bookmarkSlotItem(1) && id <= bookmarkSlotItem(kBookmarkSlots)) {
    const int bookmark = navigation::bookmarkForCommand(id);
    if (bookmark == 0) return false;  // an empty slot
    // Pushed before the jump, while the scroll position and link cursor are still those of this
    // page.
    pushThisPage(page, navigation::kTransitionPlain, nullptr);
    *result = navigation::goToBookmark(bookmark);
    return true;
  }
  const int code = ui::menuCommand(id);
  if (code == -1) return false;
  *result = commandFromButton(page, static_cast<std::int16_t>(code));
  return true;
}

// done separates staying on the page from leaving it, as the return value alone could not. A
// missing link, or one leading to this same page, leaves it false.
std::int16_t follow(std::int16_t page, bool* done) {
  *done = false;
  LinkInfo info;
  if (!fetchLink(keysState.linkCursor, &info)) return 0;
  std::int16_t target = info.target;
  // Starts as the target so that it holds a value even if the redirect fails. It serves the
  // comparison below; the caller still gets the unmapped target.
  std::int16_t mapped = target;
  (void)kernel::kdbRedirect(target, &mapped);
  if (mapped == context::session().currentPage.pageNumber && mapped >= 0) return 0;
  *done = true;
  // Links chosen in the history list leave without a push, so the list itself does not become a
  // backtrack entry here.
  if (page == cmdHistoryList) return target;
  if (target == cmdBrowseNext || target == cmdBrowsePrev || target == cmdBacktrack) {
    return commandFromButton(page, target);
  }
  ui::Rect rect = linkRect(keysState.linkCursor);
  // The zoom starts from a rectangle one row taller on each side. Without the max, a link on row 0
  // would give -1, which wraps to 255 in the 8-bit field.
  rect.top = static_cast<std::uint8_t>(std::max(0, rect.top - 1));
  rect.bottom = static_cast<std::uint8_t>(rect.bottom + 1);
  pushThisPage(page, navigation::kTransitionZoom, &rect);
  return target;
}

}  // namespace

PageKeysState& pageKeys() {
  return keysState;
}

bool linkVisible(std::int16_t link) {
  LinkInfo info;
  if (!fetchLink(link, &info)) return false;
  const LayoutState& l = layout();
  return info.line >= l.scrollTop && info.line < l.scrollTop + l.textHeight &&
         info.column < l.textWidth;
}

std::int16_t firstVisibleLink() {
  return nextVisibleLink(kNoLink);
}

std::int16_t lastVisibleLink() {
  // The count is one past the last link number, so the backward search starts at the last link.
  return prevVisibleLink(static_cast<std::int16_t>(linkCount()));
}

// Walks in link number order, not by distance on screen, and does not wrap. A negative start
// begins at link 0.
std::int16_t nextVisibleLink(std::int16_t link) {
  for (int n = std::max(0, link + 1); n < linkCount(); ++n) {
    if (linkVisible(static_cast<std::int16_t>(n))) return static_cast<std::int16_t>(n);
  }
  return kNoLink;
}

std::int16_t prevVisibleLink(std::int16_t link) {
  for (int n = std::min<int>(link, linkCount()) - 1; n >= 0; --n) {
    if (linkVisible(static_cast<std::int16_t>(n))) return static_cast<std::int16_t>(n);
  }
  return kNoLink;
}

// Turns page coordinates into screen ones using the current scrollTop, so the result is stale
// after a scroll. A link that cannot be fetched gives an all-zero rectangle.
ui::Rect linkRect(std::int16_t link) {
  LinkInfo info;
  if (!fetchLink(link, &info)) return ui::Rect{};
  const LayoutState& l = layout();
  const int left = info.column + l.textLeft;
  const int row = info.line - l.scrollTop + l.textTop;
  const auto b = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
  return ui::Rect{b(left), b(row), b(left + info.length), b(row)};
}

// Selecting recolours the cells in place, while deselecting fetches the line again, which brings
// back both the span colours and the search marks.
void drawLinkCursor(std::int16_t link, bool selected) {
  if (!linkVisible(link)) return;
  LinkInfo info;
  if (!fetchLink(link, &info)) return;
  const LayoutState& l = layout();
  const int row = info.line - l.scrollTop + l.textTop;
  const bool thin = option(config::kOptThinCursor);
  // The normal cursor adds a margin cell on each side. With textLeft 2, column 5 and length 4 it
  // covers columns 6 to 11, the thin one 7 to 10.
  int start = thin ? info.column + l.textLeft : info.column + l.textLeft - 1;
  int width = thin ? info.length : info.length + 2;
  // A link in the first column has no room for its left margin, so that cell is dropped and the
  // right end stays where it was.
  if (start < l.textLeft) {
    start = l.textLeft;
    --width;
  }
  width = std::min(width, l.textRect.right - start + 1);
  if (width <= 0) return;
  if (selected) {
    ui::vidSetAttrs(row, start, width, settings().colors[ui::kColorDialog]);
    return;
  }
  // Two cells more than a line, because two blanks are appended after the last fetched one for the
  // margin.
  kernel::KdbCell cells[kLineCells + 2];
  std::uint16_t count = kLineCells - 1;
  if (!shownLineCells(info.line, &count, cells)) return;
  // A margin beyond the line's end takes the link's colour back too.
  const std::uint8_t linkColour =
      l.spanAttributes[std::min<std::size_t>(info.attribute, kSpanAttributeCount - 1)];
  cells[count] = ui::makeCell(' ', linkColour);
  cells[count + 1] = ui::makeCell(' ', linkColour);
  const int available = count + 2;
  for (int i = 0; i < width; ++i) {
    const int index = start + i - l.textLeft;
    if (index >= 0 && index < available) ui::vidPutCell(cells[index], row, start + i);
  }
}

// Direction -1 moves on towards the page end, +1 back towards its start. One row is drawn instead
// of the whole page, and the scroll bar is left for the next pass of pageInteraction.
void scrollByLine(int direction) {
  if (!pageScrolls()) return;
  LayoutState& l = layout();
  if (direction == 1 && l.scrollTop == 0) return;
  if (direction == -1 && l.scrollTop >= l.maxScrollTop) return;
  l.scrollTop = static_cast<std::int16_t>(l.scrollTop - direction);
  ui::pageScroll(direction);
  const int textRow = direction == 1 ? 0 : l.textHeight - 1;
  kernel::KdbCell cells[kLineCells];
  std::uint16_t count = static_cast<std::uint16_t>(std::min<int>(l.textWidth, kLineCells - 1));
  if (shownLineCells(static_cast<std::uint16_t>(l.scrollTop + textRow), &count, cells)) {
    ui::vidPutCells(cells, l.textTop + textRow, l.textLeft, std::min<int>(count, l.textWidth));
  }
}

// Works out the new link number and scrolls if needed, but does not store it or paint the cursor;
// pageInteraction does both.
std::int16_t moveLinkCursor(int key, std::int16_t current) {
  LayoutState& l = layout();
  std::int16_t result = current;
  const MoveKey* row = findMoveKey(key);
  if (row == nullptr) {
    if (isLetter(key)) {
      result = linkByLetter(key, current);
    } else {
      ui::beepIfAllowed();
    }
  } else {
    switch (row->move) {
      case Move::next:
        result = nextVisibleLink(current);
        // With no further link on screen the key scrolls one line and the cursor stays, so text
        // without links can still be read with the same key.
        if (result == kNoLink) {
          scrollByLine(-1);
          result = current;
        }
        break;
      case Move::previous:
        result = current == kNoLink ? kNoLink : prevVisibleLink(current);
        if (result == kNoLink) {
          scrollByLine(+1);
          result = current;
        }
        break;
      case Move::down:
        result = linkBelow(current);
        if (!linkVisible(result)) {
          scrollByLine(-1);
          result = linkBelow(current);
          // After one line of scrolling the link below may still be out of view; then the cursor
          // waits. At the page end, where no scrolling can bring it in, the next visible link by
          // number is taken instead.
          if (!linkVisible(result) && l.scrollTop >= l.maxScrollTop) {
            result = nextVisibleLink(current);
          }
        }
        break;
      case Move::up:
        result = linkAbove(current);
        if (!linkVisible(result)) {
          scrollByLine(+1);
          result = linkAbove(current);
          if (!linkVisible(result) && l.scrollTop == 0) {
            result = current == kNoLink ? kNoLink : prevVisibleLink(current);
          }
        }
        break;
      case Move::pageDown:
        // Moves one line less than a full screen, so the last line becomes the first: from top 0
        // with textHeight 20 it goes to 19. scrollTo cuts the step at the page end.
        if (pageScrolls() && l.scrollTop < l.maxScrollTop) scrollTo(l.scrollTop + l.textHeight - 1);
        result = lastVisibleLink();
        break;
      case Move::pageUp:
        if (pageScrolls() && l.scrollTop > 0) scrollTo(l.scrollTop - (l.textHeight - 1));
        result = firstVisibleLink();
        break;
      case Move::end:
        if (pageScrolls()) scrollTo(l.maxScrollTop);
        result = lastVisibleLink();
        break;
      case Move::home:
        if (pageScrolls()) scrollTo(0);
        result = firstVisibleLink();
        break;
      case Move::lastVisible:
        result = lastVisibleLink();
        break;
      case Move::firstVisible:
        result = firstVisibleLink();
        break;
      case Move::none:
        break;
    }
  }
  // Scrolling may have taken the result off screen. The old link is kept if it still shows;
  // otherwise kNoLink makes pageInteraction pick the first visible one.
  if (!linkVisible(result)) result = linkVisible(current) ? current : kNoLink;
  return result;
}

int readPageEvent() {
  if (pageMouseActive()) return readPageMouseEvent(keysState.linkCursor);
  for (;;) {
    // A resize ends the wait with an empty event, so the caller's loop goes round and redraws the
    // scroll bar and cursor.
    if (followScreenResize()) return kEventNone;
    if (ui::kbdPeek() != 0) return ui::kbdRead();
  }
}

// Runs until a key leads away from the page and returns the target or command. Keys are tried in a
// fixed order: page keys, buttons, menu shortcuts, menu letters, then the link cursor, so a letter
// taken earlier never searches the links.
std::int16_t pageInteraction(std::int16_t page) {
  context::SessionContext& v = context::session();
  LayoutState& l = layout();
  computeLayout();
  keysState.linkCursor = kNoLink;
  if ((v.viewerFlags & config::kViewerBacktracking) != 0) {
    // The flag is used once: left set, the next page opened would be treated as a return too.
    v.viewerFlags &= static_cast<std::uint8_t>(~config::kViewerBacktracking);
    const navigation::BacktrackEntry& entry = navigation::backtrackCurrent();
    // The stored position is cut to the current layout, whose maxScrollTop may be smaller than
    // when the entry was pushed.
    const auto top = static_cast<std::int16_t>(std::clamp<int>(entry.scrollTop, 0, l.maxScrollTop));
    if (top != l.scrollTop) {
      l.scrollTop = top;
      redrawScrolled();
    }
    if (linkVisible(entry.linkIndex)) keysState.linkCursor = entry.linkIndex;
  }
  for (;;) {
    if (keysState.linkCursor == kNoLink) keysState.linkCursor = firstVisibleLink();
    (void)fetchLink(keysState.linkCursor, &keysState.currentLink);
    // Needed on each pass because line scrolling moves the text without touching the thumb.
    drawScrollBar();
    drawLinkCursor(keysState.linkCursor, true);
    const int key = readPageEvent();

    if (key == kMouseMenuBar) {
      std::int16_t result = 0;
      if (menuChoice(page, ui::menuRun(-1), &result)) return result;
      continue;
    }
    if (key == kMouseShortName) {
      pushThisPage(page, navigation::kTransitionPlain, nullptr);
      return cmdFileList;
    }
    const auto action = std::find_if(kPageKeys.begin(), kPageKeys.end(),
                                     [key](const PageKey& row) { return row.key == key; });
    if (action != kPageKeys.end()) {
      switch (action->action) {
        case PageAction::backtrack:
          return cmdBacktrack;
        case PageAction::follow: {
          bool done = false;
          const std::int16_t target = follow(page, &done);
          if (done) return target;
          continue;
        }
        case PageAction::browseNext:
          pushThisPage(page, navigation::kTransitionBrowseNext, nullptr);
          return cmdBrowseNext;
        case PageAction::browsePrevious:
          pushThisPage(page, navigation::kTransitionBrowsePrevious, nullptr);
          return cmdBrowsePrev;
      }
    }
    int command = 0;
    if (ui::buttonFindKey(key, &command) != 0) {
      return commandFromButton(page, static_cast<std::int16_t>(command));
    }
    int id = ui::menuFindShortcut(key);
    if (id < 0) {
      const int title = ui::menuFindHotLetter(-1, key);
      if (title >= 0) id = ui::menuRun(title);
      // The letter opened a menu that closed without a choice; the key is used up and must not go
      // on to move the link cursor.
      if (title >= 0 && id < 0) continue;
    }
    if (id >= 0) {
      std::int16_t result = 0;
      if (menuChoice(page, id, &result)) return result;
      continue;
    }
    const std::int16_t old = keysState.linkCursor;
    const std::int16_t next = moveLinkCursor(key, old);
    if (next != old) {
      // Runs after any scrolling, and drawLinkCursor uses the new scrollTop, so the old highlight
      // is found on its present row or skipped if it has left the screen. The next pass paints the
      // new one.
      drawLinkCursor(old, false);
      keysState.linkCursor = next;
    }
  }
}

}  // namespace mirvo::viewer
