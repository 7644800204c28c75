// Drawing the viewer window: the frame, the title border with the page name
// and the database short name, the page text, the scroll bar and the opening
// transitions. Every drawing step recomputes the layout first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/viewer_settings.h"
#include "kernel/kdb.h"
#include "navigation/backtrack.h"
#include "navigation/text_search.h"
#include "platform/machine/pc.h"
#include "ui/button_bar.h"
#include "ui/menus.h"
#include "ui/strings.h"
#include "ui/windows.h"
#include "viewer/page_layout.h"
#include "viewer/viewer_internal.h"

namespace mirvo::viewer {

namespace {

using ui::Rect;

// These are code page 437 bytes, written straight into screen cells, so the drawing depends on a
// display or terminal layer that uses that character set.
constexpr std::uint8_t kBoxHorizontal = 0xC4;
constexpr std::uint8_t kBoxVertical = 0xB3;
constexpr std::uint8_t kBoxTopLeft = 0xDA;
constexpr std::uint8_t kBoxBottomLeft = 0xC0;
constexpr std::uint8_t kBoxTopRight = 0xBF;
constexpr std::uint8_t kBoxBottomRight = 0xD9;
constexpr std::uint8_t kBoxTeeLeft = 0xB4;   // ┤
constexpr std::uint8_t kBoxTeeRight = 0xC3;  // ├
constexpr std::uint8_t kTrack = 0xB0;
constexpr std::uint8_t kThumbLeft = 0xDE;
constexpr std::uint8_t kThumbMiddle = 0xDB;
constexpr std::uint8_t kThumbRight = 0xDD;
// Longest short name in characters. Buffers are sized from it: shortNameText reads the setting
// into 51 bytes, and drawShortName needs 52 for 49 characters, a space on each side and the
// terminator.
constexpr int kShortNameMax = 49;

const config::ViewerSettings& settings() {
  return context::session().settings;
}
// The entry is used as an index without a range check, so callers pass one of the ui::kColor
// constants.
std::uint8_t colour(int entry) {
  return settings().colors[static_cast<std::size_t>(entry)];
}
bool option(std::uint16_t bit) {
  return (settings().optionFlags & bit) != 0;
}

// Rect sides are 8-bit, so computed coordinates are clamped before they are stored: -3 becomes 0
// and 300 becomes 255 instead of wrapping round.
std::uint8_t byte(int value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The page name as the border shows it: its length, cut to textWidth - 1,
// so that a long name and its two tees fill the border's textWidth + 1 cells
// exactly (the closing tee then stands in the scroll bar's top corner).
int borderNameLength() {
  const char* name = context::session().currentPage.name;
  const int length = name == nullptr ? 0 : static_cast<int>(std::strlen(name));
  // The inner max keeps the upper bound at 0 or more when textWidth is 0, because std::clamp needs
  // its low bound not to exceed its high one.
  return std::clamp(length, 0, std::max(0, layout().textWidth - 1));
}

// Declared early because drawScrollBar calls it, while its body stands in the second unnamed
// namespace further down.
void drawScrollBarPieces();

// Offset of the opening tee from the border's first cell. With textWidth 76 and a 10-character
// name it is 33: the name takes offsets 34 to 43 and the closing tee 44. A 75-character name gives
// 0 and puts the closing tee at 76.
int borderNameStart(int length) {
  return (layout().textWidth - length) / 2;
}

// " name " of the database, the short name setting or else its title.
void shortNameText(char* text, std::size_t size) {
  char value[kShortNameMax + 2] = {};
  const char* name = value;
  // An empty setting counts the same as a failed read, and both fall back to the title. A null
  // title becomes an empty string, so the result is then just the two spaces.
  if (kernel::kdbGetDatabaseSetting(value, "ShortName", sizeof value) != kernel::KdbResult::ok ||
      value[0] == '\0') {
    name = context::session().currentDatabase.title != nullptr
               ? context::session().currentDatabase.title
               : "";
  }
  const std::size_t length = std::min(std::strlen(name), static_cast<std::size_t>(kShortNameMax));
  std::snprintf(text, size, " %.*s ", static_cast<int>(length), name);
}

void outline(const Rect& r, ui::Cell blank) {
  ui::vidFillRow(r.top, r.left, r.right, blank);
  ui::vidFillRow(r.bottom, r.left, r.right, blank);
  ui::vidFillColumn(r.left, r.top, r.bottom, blank);
  ui::vidFillColumn(r.right, r.top, r.bottom, blank);
}

// Each side is clamped on its own, so a rectangle wholly outside the clip collapses onto the
// clip's nearest edge. The swaps put reversed sides in order, so callers get left <= right and top
// <= bottom.
Rect clipped(Rect r, const Rect& clip) {
  r.left = std::clamp(r.left, clip.left, clip.right);
  r.right = std::clamp(r.right, clip.left, clip.right);
  r.top = std::clamp(r.top, clip.top, clip.bottom);
  r.bottom = std::clamp(r.bottom, clip.top, clip.bottom);
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  return r;
}

// One corner's position after `step` of `steps`, on the straight line.
int towards(int from, int to, int step, int steps) {
  // Equal rectangles give zero steps, which would otherwise divide by zero below.
  if (steps == 0) return to;
  const int distance = to - from;
  const int scaled = distance * step * 2 / steps;
  return from + (scaled + (scaled >= 0 ? 1 : -1)) / 2;
}

// Paces the steps of a transition by the clock, not by the waits: step n
// ends at start + n * stepMs, so a wait that overshoots (the terminal's input
// poll) is made up by the next steps and the whole effect takes its time.
struct StepPacer {
  int stepMs;
  // The clock is read when the pacer is built, so build it right before the loop it paces. stepMs
  // must stay the first member, because the callers initialise it by position.
  std::uint64_t startMs = platform::pc().nowMs();
  int step = 0;
  void next() {
    // A delay of zero or less turns pacing off and the effect runs at full speed.
    if (stepMs <= 0) return;
    ++step;
    const std::uint64_t due = startMs + static_cast<std::uint64_t>(step) * stepMs;
    const std::uint64_t now = platform::pc().nowMs();
    // With stepMs 10 and start 1000, step 3 is due at 1030: at 1024 it waits 6 ms, at 1035 not at
    // all. The test also keeps the unsigned subtraction from wrapping.
    if (now < due) delayMs(static_cast<int>(due - now));
  }
};

// Paints a series of blank outlines that move from source to target, which blanks the old picture
// ring by ring. Both rectangles are clipped first so that the step count matches what is drawn.
void zoom(Rect source, Rect target, int stepMs) {
  const Rect clip = ui::vidGetClip();
  source = clipped(source, clip);
  target = clipped(target, clip);
  const ui::Cell blank = ui::makeCell(' ', colour(ui::kColorPageText));
  // The side with the longest way to go sets the count, so no side moves more than one cell a
  // step. If left goes from 20 to 1 and right from 30 to 76, there are 46 steps.
  const int steps =
      std::max({std::abs(target.left - source.left), std::abs(target.top - source.top),
                std::abs(target.right - source.right), std::abs(target.bottom - source.bottom)});
  StepPacer pacer{stepMs};
  // The loop includes both ends, so the source and the target outline are each drawn, and equal
  // rectangles still get one outline.
  for (int step = 0; step <= steps; ++step) {
    const Rect r{byte(towards(source.left, target.left, step, steps)),
                 byte(towards(source.top, target.top, step, steps)),
                 byte(towards(source.right, target.right, step, steps)),
                 byte(towards(source.bottom, target.bottom, step, steps))};
    outline(r, blank);
    pacer.next();
  }
  // The wider rectangle is the source or the target depending on the direction of the zoom.
  // Clearing it removes what the outlines left standing inside.
  const Rect& larger = ui::rectWidth(source) >= ui::rectWidth(target) ? source : target;
  ui::vidClearRect(larger, colour(ui::kColorPageText));
}

// Blanks the clip area one column per step. For a clip from column 1 to 76 that is 76 steps,
// starting at 1 or at 76 according to the direction.
void wipe(bool leftToRight, int stepMs) {
  const Rect clip = ui::vidGetClip();
  const ui::Cell blank = ui::makeCell(' ', colour(ui::kColorPageText));
  const int width = clip.right - clip.left + 1;
  StepPacer pacer{stepMs};
  for (int i = 0; i < width; ++i) {
    const int column = leftToRight ? clip.left + i : clip.right - i;
    ui::vidFillColumn(column, clip.top, clip.bottom, blank);
    pacer.next();
  }
}

}  // namespace

// Redraws everything around the page text. The fill blanks the whole window, so the menu bar,
// borders, scroll bar and buttons have to be drawn after it.
void drawFrame() {
  computeLayout();
  const LayoutState& l = layout();
  const Rect& w = l.windowRect;
  ui::vidSetClip(w);
  ui::vidFillRect(w, ui::makeCell(' ', colour(ui::kColorPageText)));
  ui::menuDrawBar(-1);
  drawTitleBorder();
  const std::uint8_t frame = colour(ui::kColorFrame);
  ui::vidPutChar(kBoxTopLeft, l.frameTop, w.left, frame);
  ui::vidPutChar(kBoxBottomLeft, l.frameBottom, w.left, frame);
  // Needs at least one cell between the two corners; with left 0 and right 1 there is none and the
  // fill would get a reversed range.
  if (w.right > w.left + 1) {
    ui::vidFillRow(l.frameBottom, w.left + 1, w.right - 1, ui::makeCell(kBoxHorizontal, frame));
  }
  if (l.frameBottom - 1 >= l.frameTop + 1) {
    ui::vidFillColumn(w.left, l.frameTop + 1, l.frameBottom - 1, ui::makeCell(kBoxVertical, frame));
  }
  drawScrollBar();
  ui::buttonDrawBar();
  const char* path = context::session().currentDatabase.path;
  // Remembers which database this frame was drawn for; frameShowsCurrentDatabase compares against
  // this copy. A null path is stored as an empty string.
  ui::strCopyMax(layout().frameDatabase.data(), path != nullptr ? path : "",
                 config::kPathFieldSize - 1);
  // The shadow is drawn when two columns to the right and one row below are free. On an 80 by 25
  // screen the window may reach column 77 and row 23 at most.
  if (!option(config::kOptNoShadow) && w.right < ui::vidColumns() - 2 &&
      w.bottom < ui::vidRows() - 1) {
    ui::vidShadow(w, colour(ui::kColorShadow));
  }
  // Leaves the clip on the text area. zoom and wipe take their limits from the current clip, so
  // this setting outlives the call on purpose for later drawing.
  ui::vidSetClip(l.textRect);
}

// Draws the plain line over the full width first and then lays the tees, the page name and the
// short name on top, so a shorter name leaves nothing of a longer one behind.
void drawTitleBorder() {
  computeLayout();
  const LayoutState& l = layout();
  const int row = l.frameTop;
  const int first = l.windowRect.left + 1;
  const std::uint8_t frame = colour(ui::kColorFrame);
  ui::vidFillRow(row, first, first + l.textWidth, ui::makeCell(kBoxHorizontal, frame));
  const int n = borderNameLength();
  if (l.textWidth >= 2) {
    const int p = borderNameStart(n);
    ui::vidPutChar(kBoxTeeLeft, row, first + p, frame);
    const char* name = context::session().currentPage.name;
    // A null name gives n = 0, so the loop never touches the pointer; the two tees then stand side
    // by side.
    for (int i = 0; i < n; ++i) {
      ui::vidPutChar(static_cast<std::uint8_t>(name[i]), row, first + p + 1 + i,
                     colour(ui::kColorPageName));
    }
    ui::vidPutChar(kBoxTeeRight, row, first + p + n + 1, frame);
  }
  // Must come last: with the menu bar hidden the short name stands in this same row, and the line
  // fill above has just wiped it.
  drawShortName();
}

// Compares paths as exact text, and a null current path matches an empty stored one, just as
// drawFrame saved it.
bool frameShowsCurrentDatabase() {
  const char* path = context::session().currentDatabase.path;
  return std::strcmp(layout().frameDatabase.data(), path != nullptr ? path : "") == 0;
}

void drawShortName() {
  computeLayout();
  LayoutState& l = layout();
  char text[kShortNameMax + 3];
  shortNameText(text, sizeof text);
  int length = static_cast<int>(std::strlen(text));
  const Rect& w = l.windowRect;
  if (!option(config::kOptHideMenuBar)) {
    // Right-aligned on the menu bar, never over the menu titles.
    const Rect lastTitle = ui::menuTitleRect(kMenuDatabase + 1);
    // Leaves the cell right after the last title free and the next one as the first for the text,
    // so the separator at start - 1 cannot land on a title.
    const int leftmost = std::max<int>(lastTitle.right + 2, w.left + 1);
    const int room = w.right - leftmost + 1;
    if (room <= 0) return;
    // With w.right 79 and leftmost 60 there is room for 20 cells. A text of 9 runs from 71 to 79
    // with the separator at 70; a longer one loses its end.
    length = std::min(length, room);
    const int start = w.right - length + 1;
    l.shortNameRect = Rect{byte(start), w.top, w.right, w.top};
    ui::vidPutChar(kBoxVertical, w.top, start - 1, colour(ui::kColorMenuSeparator));
  } else {
    const int n = borderNameLength();
    const int nameEnd = w.left + 1 + borderNameStart(n) + n + 1;  // the ├ after the name
    const int last = w.right - 3;
    int start = last - length + 1;
    // The page name has priority. With last at 76 and the closing tee at 70, a text of 9 would
    // start at 68, so it moves to 71 and is cut to 6 characters.
    if (start <= nameEnd) start = nameEnd + 1;
    if (start > last) return;
    length = std::min(length, last - start + 1);
    l.shortNameRect =
        Rect{byte(start), byte(l.frameTop), byte(start + length - 1), byte(l.frameTop)};
  }
  for (int i = 0; i < length; ++i) {
    ui::vidPutChar(static_cast<std::uint8_t>(text[i]), l.shortNameRect.top,
                   l.shortNameRect.left + i, colour(ui::kColorMenuHot));
  }
}

// The fill goes down before the text, so it stays visible past the end of short lines. Without a
// Fill setting those cells are not painted here, and a caller showing other lines must clear the
// area first, as redrawScrolled does.
void drawPage() {
  computeLayout();
  drawTitleBorder();
  // Room for one character and the terminator, since one cell's character is all that is used.
  char fill[2] = {};
  if (kernel::kdbGetPageSetting(fill, "Fill", sizeof fill) == kernel::KdbResult::ok &&
      fill[0] != '\0') {
    ui::vidFillRect(layout().textRect,
                    ui::makeCell(static_cast<std::uint8_t>(fill[0]), colour(ui::kColorPageText)));
  }
  drawTextLines();
  drawScrollBar();
}

void drawTextLines() {
  computeLayout();
  const LayoutState& l = layout();
  kernel::KdbCell cells[kLineCells];
  const int width = std::min<int>(l.textWidth, kLineCells - 1);
  for (int i = 0; i < l.textHeight; ++i) {
    // Set afresh for each row, because the call takes it as the room available and returns the
    // number of cells in it.
    std::uint16_t count = static_cast<std::uint16_t>(width);
    // The first line that cannot be fetched ends the loop, and the rows below it keep what they
    // already show.
    if (!shownLineCells(static_cast<std::uint16_t>(l.scrollTop + i), &count, cells)) break;
    ui::vidPutCells(cells, l.textTop + i, l.textLeft, std::min<int>(count, width));
  }
}

// The shared source of line cells for drawTextLines, drawLinkCursor and scrollByLine, so search
// matches stay marked whichever of them repaints a line. When it returns false the cells must not
// be used.
bool shownLineCells(std::uint16_t line, std::uint16_t* count, kernel::KdbCell* cells) {
  const LayoutState& l = layout();
  if (kernel::kdbGetLineCells(line, count, cells, l.spanAttributes.data(), kSpanAttributeCount) !=
      kernel::KdbResult::ok) {
    return false;
  }
  navigation::markMatches(line, cells, *count);
  return true;
}

void drawScrollBar() {
  drawScrollBarPieces();
  // A name that fills the border keeps its closing tee over the corner.
  const LayoutState& l = layout();
  // This check belongs here as well as in drawTitleBorder, because pageInteraction redraws the
  // scroll bar alone before each key. With textWidth 76 it applies to a name of 75 characters.
  const int n = borderNameLength();
  if (l.textWidth >= 2 && n == l.textWidth - 1) {
    ui::vidPutChar(kBoxTeeRight, l.frameTop, l.windowRect.left + 1 + l.textWidth,
                   colour(ui::kColorFrame));
  }
}

namespace {

// Draws one of three shapes: a plain right border when the page fits, a one-column bar, or a
// three-column bar. The column r is the rightmost in all of them.
void drawScrollBarPieces() {
  computeLayout();
  const LayoutState& l = layout();
  const Rect& b = l.scrollBarRect;
  const int r = b.right;
  const std::uint8_t frame = colour(ui::kColorFrame);
  const std::uint8_t track = colour(ui::kColorScrollTrack);
  const auto put = [](const char* three, int row, int column, std::uint8_t attribute) {
    for (int i = 0; i < 3; ++i) {
      ui::vidPutChar(static_cast<std::uint8_t>(three[i]), row, column + i, attribute);
    }
  };
  if (!pageScrolls()) {
    if (b.bottom - 1 >= b.top + 1) {
      ui::vidFillColumn(r, b.top + 1, b.bottom - 1, ui::makeCell(kBoxVertical, frame));
    }
    // The title border already holds the top row's lines (and perhaps the
    // end of a long page name) left of the corner.
    ui::vidPutChar(kBoxTopRight, b.top, r, frame);
    put("\xC4\xC4\xD9", b.bottom, r - 2, frame);
    return;
  }
  if (option(config::kOptThinScrollBar)) {
    ui::vidPutChar(kBoxTopRight, b.top, r, frame);
    ui::vidPutChar(kBoxBottomRight, b.bottom, r, frame);
    // Each end gives up two rows, one for the corner and one for the arrow. With the bar from row
    // 1 to 23 the track is rows 3 to 21, the same range thumbRow works with.
    if (b.bottom - 2 >= b.top + 2) {
      ui::vidFillColumn(r, b.top + 2, b.bottom - 2, ui::makeCell(kTrack, track));
    }
    ui::vidPutChar(0x18, b.top + 1, r, track);
    ui::vidPutChar(0x19, b.bottom - 1, r, track);
  } else {
    if (b.bottom - 2 >= b.top + 2) {
      ui::vidFillColumn(r - 2, b.top + 2, b.bottom - 2, ui::makeCell(kBoxVertical, track));
      ui::vidFillColumn(r - 1, b.top + 2, b.bottom - 2, ui::makeCell(kTrack, track));
      ui::vidFillColumn(r, b.top + 2, b.bottom - 2, ui::makeCell(kBoxVertical, track));
    }
    put("\xC2\xC4\xBF", b.top, r - 2, frame);
    put("\xB3\x18\xB3", b.top + 1, r - 2, track);
    put("\xB3\x19\xB3", b.bottom - 1, r - 2, track);
    put("\xC1\xC4\xD9", b.bottom, r - 2, frame);
  }
  // The thumb goes on last, over the track. The wide bar passes its leftmost column, the thin one
  // its single column, as drawThumb expects.
  drawThumb(thumbRow(), option(config::kOptThinScrollBar) ? r : r - 2);
}

}  // namespace

void drawThumb(int row, int column) {
  if (!pageScrolls()) return;
  const std::uint8_t attribute = colour(ui::kColorScrollThumb);
  if (option(config::kOptThinScrollBar)) {
    ui::vidPutChar(kThumbMiddle, row, column, attribute);
  } else {
    ui::vidPutChar(kThumbLeft, row, column, attribute);
    ui::vidPutChar(kThumbMiddle, row, column + 1, attribute);
    ui::vidPutChar(kThumbRight, row, column + 2, attribute);
  }
}

// Puts back the track cells that drawScrollBarPieces draws, so the characters and colours here
// must change together with those there.
void eraseThumb(int row, int column) {
  if (!pageScrolls()) return;
  const std::uint8_t attribute = colour(ui::kColorScrollTrack);
  if (option(config::kOptThinScrollBar)) {
    ui::vidPutChar(kTrack, row, column, attribute);
  } else {
    ui::vidPutChar(kBoxVertical, row, column, attribute);
    ui::vidPutChar(kTrack, row, column + 1, attribute);
    ui::vidPutChar(kBoxVertical, row, column + 2, attribute);
  }
}

int thumbRow() {
  const LayoutState& l = layout();
  const Rect& b = l.scrollBarRect;
  // Number of track rows: a bar from row 1 to 23 gives 19.
  const int track = b.bottom - b.top - 3;
  const int m = l.maxScrollTop;
  const int top = l.scrollTop;
  int pos = 0;
  if (m > 0 && track > 0) {
    // Scaled so that the two end rows mean the real ends. With 19 rows and maxScrollTop 100, top 1
    // gives 0 and is raised to 1, top 99 gives 18 and is lowered to 17, and top 100 gets 18.
    pos = track * top / m;
    if (top > 0 && pos == 0) pos = 1;
    if (pos == track - 1 && top < m) pos = track - 2;
    if (top >= m) pos = track - 1;
    // Needed for a one-row track: at the top of the page the line for track - 2 yields -1.
    pos = std::max(pos, 0);
  }
  return b.top + 2 + pos;
}

// Blanks the old picture before a page is shown, in the manner stored in the current backtrack
// entry. It reads the backtracking flag, which pageInteraction clears, so it has to run before
// that.
void openingTransition() {
  computeLayout();
  const navigation::BacktrackEntry& entry = navigation::backtrackCurrent();
  int kind = entry.transition;
  if (kind == navigation::kTransitionNone) return;
  const LayoutState& l = layout();
  const std::uint8_t blank = colour(ui::kColorPageText);
  if (option(config::kOptNoZoom)) {
    ui::vidClearRect(l.textRect, blank);
    return;
  }
  Rect source = entry.highlightRect;
  Rect target = l.textRect;
  // The two browse kinds trade places when going forward, so an entry stored as browse-next wipes
  // left to right on the way in and right to left on the way back.
  if ((context::session().viewerFlags & config::kViewerBacktracking) == 0) {
    if (kind == navigation::kTransitionBrowsePrevious) {
      kind = navigation::kTransitionBrowseNext;
    } else if (kind == navigation::kTransitionBrowseNext) {
      kind = navigation::kTransitionBrowsePrevious;
    }
    if (option(config::kOptThinCursor)) {
      source.right = byte(source.right + 1);
      if (source.left > 1) source.left = byte(source.left - 1);
    }
  } else {
    // Going back, the zoom runs the other way, from the text area down to the link's rectangle.
    std::swap(source, target);
  }
  // Tests the stored rectangle and not `source`, which may by now have been widened or swapped
  // with the text area.
  const bool noRectangle = entry.highlightRect == Rect{};
  // Only the stepped effects measure the machine (once).
  const auto stepMs = [] { return stepDelayMs(delayCalibration(), option(config::kOptCgaSnow)); };
  switch (kind) {
    case navigation::kTransitionZoom:
      if (noRectangle) {
        ui::vidClearRect(l.textRect, blank);
      } else {
        zoom(source, target, stepMs());
      }
      break;
    case navigation::kTransitionBrowsePrevious:
      wipe(true, stepMs());
      break;
    case navigation::kTransitionBrowseNext:
      wipe(false, stepMs());
      break;
    default:
      // Plain transitions arrive here and get a single clear with no steps.
      ui::vidClearRect(ui::vidGetClip(), blank);
      break;
  }
}

}  // namespace mirvo::viewer
