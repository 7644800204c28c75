// The page's hot areas, link tracking and the scroll-bar and text drags.
//
// Invariants after buildHotAreas:
//  1. Entry 1 is enabled only while link tracking is on and the link it
//     stands for is the link cursor and visible; its rectangle is that
//     link's, so a click there always follows the link under the pointer.
//  2. Entries 16 to 20 are enabled only on a page that scrolls, and only
//     those that can move the page from where it is.
//  3. Unused button entries are disabled, so their empty rectangle (which
//     still holds the cell 0,0) is never hit.
#include "viewer/page_mouse.h"

#include <algorithm>
#include <cstdlib>

#include "config/viewer_settings.h"
#include "platform/machine/bios_data.h"
#include "platform/machine/pc.h"
#include "ui/button_bar.h"
#include "ui/input.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"
#include "viewer/page_keys.h"
#include "viewer/page_layout.h"
#include "viewer/viewer_internal.h"

namespace mirvo::viewer {

namespace {

using ui::HotArea;
using ui::Rect;

PageMouseState mouseState;

constexpr int kFirstDelayTicks = 6;  // before the first repeat or drag step
constexpr int kWheelLines = 3;       // lines a notch of the wheel scrolls
constexpr int kTrackDelayTicks = 2;  // between two pages of the track
constexpr int kNearLines = 6;        // a thumb this close moves the page line by line
constexpr std::uint8_t kTextPointer = 0x12;

std::uint8_t byte(int value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

bool option(std::uint16_t bit) {
  return (context::session().settings.optionFlags & bit) != 0;
}

bool tracking() {
  return !option(config::kOptNoLinkTracking);
}

std::uint32_t ticks() {
  return platform::pc().memory().read32(platform::bios::at(platform::bios::kTickCount));
}

void setPointer(std::uint8_t character) {
  if (!option(config::kOptNoPointerChars)) ui::mouSetPointerChar(character);
}

void wholeScreenLimits() {
  ui::mouSetLimits(0, ui::vidColumns() - 1, 0, ui::vidRows() - 1);
}

// One pass of a wait: time goes by, the mouse is read again.
void pollMouse() {
  platform::pc().idle();
  ui::mouGetState();
}

HotArea entry(const Rect& rect, std::uint8_t flags, int code, bool enabled) {
  return HotArea{0,
                 rect,
                 static_cast<std::uint8_t>(enabled ? flags : flags | ui::kHotDisabled),
                 0,
                 static_cast<std::int16_t>(code),
                 0};
}

void setLinkEntry(std::int16_t linkCursor) {
  const bool on = tracking() && mouseState.trackedLink == linkCursor && linkVisible(linkCursor);
  HotArea& link = mouseState.pageHotAreas[kAreaLink];
  link = entry(on ? linkRect(linkCursor) : Rect{}, ui::kHotRelease, kKeyEnter, on);
  link.id = kAreaLink;
}

int scrollBarColumn() {
  return layout().scrollBarRect.left;
}

// The page with its top line at `top`: cleared and drawn anew.
void redrawAt(int top) {
  LayoutState& l = layout();
  l.scrollTop = static_cast<std::int16_t>(std::clamp<int>(top, 0, l.maxScrollTop));
  ui::pageClear();
  drawTextLines();
}

// The thumb's row were the page's top line `top`.
int thumbRowAt(int top) {
  LayoutState& l = layout();
  const std::int16_t saved = l.scrollTop;
  l.scrollTop = static_cast<std::int16_t>(top);
  const int row = thumbRow();
  l.scrollTop = saved;
  return row;
}

bool atTop() {
  return layout().scrollTop <= 0;
}
bool atEnd() {
  return layout().scrollTop >= layout().maxScrollTop;
}

// One page of the track in `direction` (+1 up, -1 down), stopping with the
// thumb under the pointer rather than beyond it.
void pageTrack(int direction) {
  LayoutState& l = layout();
  const int from = l.scrollTop;
  int top = std::clamp(from - direction * (l.textHeight - 1), 0, static_cast<int>(l.maxScrollTop));
  // Also when the page would reach its end: the last page would otherwise
  // carry the thumb past the pointer.
  const int row = ui::mouState().mouseRow;
  if (direction < 0) {
    while (top > from && thumbRowAt(top) > row) --top;
  } else {
    while (top < from && thumbRowAt(top) < row) ++top;
  }
  if (top == from) return;
  redrawAt(top);
  buildHotAreas();
  drawScrollBar();
}

}  // namespace

PageMouseState& pageMouse() {
  return mouseState;
}

bool pageMouseActive() {
  return ui::mouState().mouseOn != 0 && !option(config::kOptMouseIgnore);
}

void buildHotAreas() {
  computeLayout();
  const LayoutState& l = layout();
  HotArea* a = mouseState.pageHotAreas;
  a[0] = HotArea{0, l.windowRect, 0, 0, kPageHotAreaCount, 0};
  setLinkEntry(pageKeys().linkCursor);
  a[kAreaShortName] = entry(l.shortNameRect, ui::kHotRelease, kMouseShortName, true);

  const bool buttons = !option(config::kOptHideButtonBar);
  for (int i = 0; i <= kAreaLastButton - kAreaFirstButton; ++i) {
    Rect rect;
    ui::buttonRect(i, &rect);
    const bool used = i < ui::buttonCountGet();
    a[kAreaFirstButton + i] =
        entry(used ? rect : Rect{}, ui::kHotRelease, used ? ui::buttonKey(i) : 0, buttons && used);
  }
  a[kAreaMenuBar] = entry(l.menuBarRect, ui::kHotMenuBar, 0, !option(config::kOptHideMenuBar));

  const Rect& bar = l.scrollBarRect;
  const int thumb = thumbRow();
  const bool scrolls = pageScrolls();
  const bool up = scrolls && l.scrollTop > 0;
  const bool down = scrolls && l.scrollTop < l.maxScrollTop;
  const auto rows = [&bar](int top, int bottom) {
    return Rect{bar.left, byte(top), bar.right, byte(std::max(top, bottom))};
  };
  a[kAreaScrollUp] = entry(rows(bar.top, bar.top + 1), ui::kHotRepeat, kKeyUp, up);
  a[kAreaScrollDown] = entry(rows(bar.bottom - 1, bar.bottom), ui::kHotRepeat, kKeyDown, down);
  a[kAreaThumb] = entry(rows(thumb, thumb), ui::kHotThumb, 0, scrolls);
  a[kAreaTrackUp] =
      entry(rows(bar.top + 2, thumb - 1), ui::kHotRepeat, kKeyPgUp, up && thumb > bar.top + 2);
  a[kAreaTrackDown] = entry(rows(thumb + 1, bar.bottom - 2), ui::kHotRepeat, kKeyPgDn,
                            down && thumb < bar.bottom - 2);
  a[kAreaText] = entry(l.textRect, ui::kHotText, 0, true);
  a[kAreaScreen] = entry(Rect{0, 0, byte(ui::vidColumns() - 1), byte(ui::vidRows() - 1)},
                         ui::kHotRelease, 0, true);
  for (int i = 1; i <= kPageHotAreaCount; ++i) a[i].id = static_cast<std::uint16_t>(i);
}

void trackLinkUnderPointer(int column, int row, std::int16_t& linkCursor) {
  const std::int16_t first = firstVisibleLink();
  if (first == kNoLink) {
    mouseState.trackedLink = kNoLink;
    setLinkEntry(linkCursor);
    return;
  }
  for (std::int16_t link = first; link != kNoLink; link = nextVisibleLink(link)) {
    if (ui::rectContains(linkRect(link), column, row) == 0) continue;
    if (link != linkCursor) {
      drawLinkCursor(linkCursor, false);
      linkCursor = link;
      drawLinkCursor(link, true);
    }
    (void)kernel::kdbGetLink(link, &pageKeys().currentLink);
    mouseState.trackedLink = link;
    setLinkEntry(linkCursor);
    return;
  }
  if (!linkVisible(linkCursor)) {
    linkCursor = first;
    drawLinkCursor(first, true);
  }
  setLinkEntry(linkCursor);
}

// The wheel: kWheelLines a notch, away from the user towards the top.
void wheelScroll(int notches) {
  const int direction = notches > 0 ? -1 : +1;
  for (int line = std::abs(notches) * kWheelLines; line > 0; --line) scrollByLine(direction);
  drawScrollBar();
}

int readPageMouseEvent(std::int16_t& linkCursor) {
  ui::hotSetHandler(ui::kHotRepeat, repeatScroll);
  ui::hotSetHandler(ui::kHotThumb, dragThumb);
  ui::hotSetHandler(ui::kHotText, dragText);
  for (;;) {
    if (followScreenResize()) return kEventNone;
    buildHotAreas();
    ui::mouGetState();
    setPointer(0);
    // The notches are taken before a waiting key: the next read drops them.
    if (const int notches = ui::mouTakeWheel(); notches != 0) {
      wheelScroll(notches);
      // The page loop keeps the link cursor on a link still in view.
      return kEventNone;
    }
    if (ui::kbdPeek() != 0) return ui::kbdRead();
    const ui::MouseState& m = ui::mouState();
    const int column = m.mouseColumn;
    const int row = m.mouseRow;
    const bool moved = column != mouseState.lastColumn || row != mouseState.lastRow;
    mouseState.lastColumn = m.mouseColumn;
    mouseState.lastRow = m.mouseRow;
    const int buttons = m.mouseButtons;
    if (buttons == 0) {
      if (tracking() && moved && ui::rectContains(layout().textRect, column, row) != 0) {
        trackLinkUnderPointer(column, row, linkCursor);
      }
      continue;
    }
    if (buttons == ui::kButtonRight) {
      (void)ui::waitRelease(mouseState.pageHotAreas[kAreaScreen], buttons);
      ui::mouWaitRelease();
      return kMouseRightButton;
    }
    if ((buttons & ui::kButtonLeft) == 0) {
      ui::mouWaitRelease();  // the middle button has no use on a page
      continue;
    }
    // A press may come with the move that brought the pointer to a link.
    if (tracking() && ui::rectContains(layout().textRect, column, row) != 0) {
      trackLinkUnderPointer(column, row, linkCursor);
    }
    const int code = ui::hitHotArea(mouseState.pageHotAreas, buttons, column, row);
    if (code != 0) return code;
    if (!linkVisible(linkCursor)) linkCursor = firstVisibleLink();
    (void)kernel::kdbGetLink(linkCursor, &pageKeys().currentLink);
    drawLinkCursor(linkCursor, true);
  }
}

void repeatScroll(HotArea& area) {
  const int buttons = ui::mouState().mouseButtons;
  const bool arrow = area.id == kAreaScrollUp || area.id == kAreaScrollDown;
  const int direction = area.id == kAreaScrollUp || area.id == kAreaTrackUp ? +1 : -1;
  // A click acts once at once; holding the button repeats after a pause.
  std::uint32_t next = ticks();
  bool first = true;
  bool lateStep = false;
  while (ui::mouState().mouseButtons == buttons) {
    const bool ended = direction > 0 ? atTop() : atEnd();
    const bool inside =
        ui::rectContains(area.rect, ui::mouState().mouseColumn, ui::mouState().mouseRow) != 0;
    if (!ended && inside && ticks() >= next) {
      if (arrow) {
        scrollByLine(direction);
        buildHotAreas();
        drawScrollBar();
        // Two lines a tick: one at once, the next a tick later.
        next = ticks() + (lateStep ? 1 : 0);
        lateStep = !lateStep;
      } else {
        pageTrack(direction);
        next = ticks() + kTrackDelayTicks;
      }
      if (first) next = ticks() + kFirstDelayTicks;
      first = false;
    }
    pollMouse();
  }
  ui::mouWaitRelease();
  wholeScreenLimits();
}

void dragThumb(HotArea&) {
  LayoutState& l = layout();
  const Rect bar = l.scrollBarRect;
  const int firstRow = bar.top + 2;
  const int lastRow = bar.bottom - 2;
  // Drawing recomputes the layout, which gives the pointer the whole screen
  // again: the limits are set anew after each redraw.
  const auto limit = [&] { ui::mouSetLimits(bar.left, bar.right, firstRow, lastRow); };
  limit();
  const int span = bar.bottom - bar.top;
  const int p = span <= 4 ? 1 : span - 4;
  const int pageLines = l.maxScrollTop + l.textHeight;
  const int buttons = ui::mouState().mouseButtons;
  int shownRow = thumbRow();
  int wantedRow = -1;
  int wanted = l.scrollTop;
  const auto moveThumb = [&](int row) {
    if (row == shownRow) return;
    eraseThumb(shownRow, scrollBarColumn());
    drawThumb(row, scrollBarColumn());
    shownRow = row;
  };
  while (ui::mouState().mouseButtons == buttons) {
    const int row = std::clamp<int>(ui::mouState().mouseRow, firstRow, lastRow);
    if (row != wantedRow) {
      wantedRow = row;
      wanted = std::clamp((p / 2 + (row - firstRow) * (pageLines - l.textHeight)) / p, 0,
                          static_cast<int>(l.maxScrollTop));
      if (std::abs(wanted - l.scrollTop) >= kNearLines) {
        redrawAt(wanted);
        limit();
      }
      moveThumb(row);
    }
    // Near the wanted line the page follows one line a pass.
    if (wanted < l.scrollTop) {
      scrollByLine(+1);
    } else if (wanted > l.scrollTop) {
      scrollByLine(-1);
    }
    pollMouse();
  }
  wholeScreenLimits();
  drawPage();
}

void dragText(HotArea&) {
  const LayoutState& l = layout();
  const int buttons = ui::mouState().mouseButtons;
  const int startRow = ui::mouState().mouseRow;
  const Rect text = l.textRect;
  const auto limit = [&text] { ui::mouSetLimits(text.left, text.right, text.top, text.bottom); };
  limit();
  setPointer(kTextPointer);
  const std::uint32_t first = ticks() + kFirstDelayTicks;
  while (ui::mouState().mouseButtons == buttons) {
    if (ticks() >= first) {
      const int row = ui::mouState().mouseRow;
      bool stepped = false;
      if (row > startRow && !atTop()) {
        scrollByLine(+1);
        stepped = true;
      } else if (row < startRow && !atEnd()) {
        scrollByLine(-1);
        stepped = true;
      }
      if (stepped) {
        buildHotAreas();
        drawScrollBar();
        limit();
      }
    }
    pollMouse();
  }
  setPointer(0);
  wholeScreenLimits();
}

}  // namespace mirvo::viewer
