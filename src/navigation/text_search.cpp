// The text search: the "Find Text" dialog, the page walk with its progress
// box, and showing and marking what was found.
#include "navigation/text_search.h"

#include <algorithm>
#include <cstring>

#include "config/colors.h"
#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "kernel/kdb.h"
#include "navigation/backtrack.h"
#include "navigation/lookup.h"
#include "navigation/search_pattern.h"
#include "platform/machine/pc.h"
#include "ui/color_scheme.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "vocabulary/commands.h"

namespace mirvo::navigation {

namespace {

using kernel::KdbResult;

constexpr const char* kFindTitle = "Find Text";
constexpr const char* kFindPrompt = "Text to Find: ";
constexpr const char* kSearching = "Searching for...";
constexpr const char* kInPage = "...in Page: ";
constexpr const char* kCanceled = "Search canceled.";
constexpr const char* kNotFound = "Text not found.";
constexpr const char* kNoExpression = "Not a regular expression:";
constexpr int kBoxWidth = 40;
constexpr int kBoxHeight = 7;
constexpr int kLineBytes = 133;
constexpr std::size_t kLinesBytes = 16384;
constexpr std::uint32_t kSkippedPages = kPageNote | kPagePicture | kPageTitle;
constexpr int kFlashes = 3;
constexpr int kFlashMs = 100;
constexpr std::uint8_t kRightTriangle = 0x10;
constexpr std::uint8_t kLeftTriangle = 0x11;
// Polling the keyboard lets the PC's time pass (the terminal face presents
// the screen and looks for input there), so between pages it is polled once
// the PC's clock has moved on by kPollMs, or after kPollPages pages on a
// clock that stood still meanwhile (one that moves only while the program
// waits): often enough that Esc answers at once, seldom enough that it does
// not slow the walk.
constexpr int kPollPages = 1024;
constexpr std::uint64_t kPollMs = 100;

FindState state;

enum class Walk { found, notFound, cancelled, invalid };

struct Match {
  std::int16_t page = 0;
  std::uint16_t line = 0;
  int column = 0;
  int length = 0;
};

struct Poll {
  int pages = 0;
  std::uint64_t lastMs = 0;
};

char lowerOf(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upperOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when Esc or Enter is pressed; other keys and clicks are dropped.
bool cancelWanted(Poll& poll) {
  const std::uint64_t now = platform::pc().nowMs();
  const bool stoodStill = now == poll.lastMs && ++poll.pages >= kPollPages;
  if (!stoodStill && now - poll.lastMs < kPollMs) return false;
  if (ui::mouState().mouseOn != 0) {
    ui::mouGetState();
    if (ui::mouState().mouseButtons != 0) ui::mouWaitRelease();
  }
  const bool waiting = ui::kbdPeek() != 0;
  // The clock as the poll left it: what it took does not count as work.
  poll.pages = 0;
  poll.lastMs = platform::pc().nowMs();
  if (!waiting) return false;
  const int key = ui::kbdRead();
  return key == kKeyEsc || key == kKeyEnter;
}

// Searches the current page from line `from`.
bool searchPage(std::uint16_t from, Match* match) {
  const kernel::PageInfo& page = context::session().currentPage;
  char progress[kBoxWidth + 1];
  ui::strCopy(progress, kInPage);
  ui::strCopyMax(progress + std::strlen(kInPage), page.name != nullptr ? page.name : "",
                 kBoxWidth - static_cast<int>(std::strlen(kInPage)));
  ui::msgLine(progress, 4, 0);
  // The page's lines decoded into one buffer, as many as it holds at a
  // time, scanned as one; only a match is placed on its line and column.
  static char lines[kLinesBytes];
  std::uint16_t line = from;
  std::uint16_t decoded = 0;
  std::uint32_t used = 0;
  while (kernel::kdbGetLines(line, kLineBytes, lines, sizeof lines, &decoded, &used) ==
             KdbResult::ok &&
         decoded > 0) {
    int length = 0;
    const std::ptrdiff_t at = patternFindInLines(lines, used, &length);
    if (at >= 0) {
      const char* start = lines;
      for (const char* end = start + std::strlen(start); end < lines + at;
           end = start + std::strlen(start)) {
        start = end + 1;
        ++line;
      }
      *match = Match{page.pageNumber, line, static_cast<int>(lines + at - start), length};
      return true;
    }
    line = static_cast<std::uint16_t>(line + decoded);
  }
  return false;
}

bool loadPage(int page) {
  if (page < 0 || kernel::kdbLoadPage(static_cast<std::uint16_t>(page)) != KdbResult::ok) {
    return false;
  }
  context::copyCurrentPage();
  return true;
}

Walk walk(Match* match) {
  if (state.findPage == cmdTextFile) {
    return searchPage(state.findLine, match) ? Walk::found : Walk::notFound;
  }
  int page = state.findPage;
  if (state.findLine != 0) {
    if (!loadPage(page)) return Walk::notFound;
    if (searchPage(state.findLine, match)) return Walk::found;
    ++page;
  }
  const int last = context::session().currentDatabase.pageCount - 1;
  Poll poll{0, platform::pc().nowMs()};
  for (bool first = true; page <= last; ++page, first = false) {
    if (!first && cancelWanted(poll)) return Walk::cancelled;
    if (!loadPage(page)) return Walk::notFound;
    if ((context::session().currentPage.pageFlags & kSkippedPages) != 0) continue;
    if (searchPage(0, match)) return Walk::found;
  }
  return Walk::notFound;
}

bool inTextArea(int column) {
  const ui::Rect& text = context::pageWindow().textRect;
  return column >= text.left && column <= text.right;
}

void putMarker(std::uint8_t marker, int row, int column) {
  std::uint8_t character = 0;
  std::uint8_t attribute = 0;
  ui::vidGetCell(row, column, &character, &attribute);
  ui::vidPutChar(marker, row, column, attribute);
}

// Flashes the found text, sets the triangles beside it where no link covers
// the neighbouring cell, and answers the link on that row to select (-1).
std::int16_t markFound(const Match& match) {
  const context::PageWindow& l = context::pageWindow();
  const ui::ColorScheme& colours = context::session().settings.colors;
  const int row = match.line - l.scrollTop + l.textTop;
  const int column = match.column + l.textLeft;
  const int length = match.length;
  // Only what the window shows is marked: a match beyond the text width
  // leaves the frame and the scroll bar alone.
  const int shown = inTextArea(column) ? std::min(length, l.textRect.right - column + 1) : 0;
  for (int i = 0; i < kFlashes && shown > 0; ++i) {
    ui::vidSetAttrs(row, column, shown, colours[ui::kColorDialog]);
    (void)context::delayMs(kFlashMs);
    ui::vidSetAttrs(row, column, shown, colours[ui::kColorSelected]);
    (void)context::delayMs(kFlashMs);
  }
  const int after = column + length;
  std::int16_t candidate = context::kNoLink;
  bool stopped = false;
  bool firstCovered = false;
  bool afterCovered = false;
  for (int n = 0; n < context::session().currentPage.linkCount; ++n) {
    const auto link = static_cast<std::int16_t>(n);
    if (!context::linkVisible(link)) continue;
    const ui::Rect r = context::linkRect(link);
    if (r.top != row) continue;
    const bool first = column >= r.left && column < r.right;
    const bool next = after >= r.left && after < r.right;
    firstCovered = firstCovered || first;
    afterCovered = afterCovered || next;
    if (!stopped) candidate = link;
    stopped = stopped || first || next;
  }
  if (!firstCovered && match.column != 0 && inTextArea(column - 1)) {
    putMarker(kRightTriangle, row, column - 1);
  }
  if (!afterCovered && inTextArea(after)) putMarker(kLeftTriangle, row, after);
  return candidate;
}

// The path that tells this page's database (or text file) from another.
const char* currentPath() {
  const char* path = context::session().currentDatabase.path;
  return path != nullptr ? path : "";
}

bool marksHere() {
  return state.marking && context::session().currentPage.pageNumber == state.markedPage &&
         std::strcmp(currentPath(), state.markedPath) == 0;
}

std::int16_t showFound(const Match& match) {
  state.findLine = static_cast<std::uint16_t>(match.line + 1);
  state.findPage = match.page;
  state.marking = true;
  state.markedPage = match.page;
  ui::strCopyMax(state.markedPath, currentPath(), config::kPathFieldSize - 1);
  context::computeLayout();
  context::PageWindow& l = context::pageWindow();
  l.scrollTop = static_cast<std::int16_t>(std::clamp<int>(match.line - 1, 0, l.maxScrollTop));
  context::drawFrame();
  context::drawPage();
  const std::int16_t link = markFound(match);
  backtrackPush(match.page, link, l.scrollTop, kTransitionPlain, nullptr);
  context::session().viewerFlags |= config::kViewerBacktracking;
  return context::pageInteraction(match.page);
}

// `why` is the expression's fault (Walk::invalid).
std::int16_t reportFailure(Walk result, bool textPage, const char* why = "") {
  ui::msgOpen(kFindTitle, kBoxWidth, kBoxHeight, ui::kMsgNoButtons);
  if (result == Walk::invalid) {
    ui::msgLine(kNoExpression, 2, 1);
    ui::msgLine(why, 3, 1);
  } else {
    ui::msgLine(result == Walk::cancelled ? kCanceled : kNotFound, 3, 1);
  }
  (void)ui::kbdWaitKeyOrClick();
  ui::msgClose();
  state.findPage = 0;
  state.findLine = 0;
  state.marking = false;
  ui::menuSetDisabled(kItemFindAgain, 1);
  return textPage ? cmdTextFileAgain : cmdBacktrack;
}

}  // namespace

FindState& findState() {
  return state;
}

int findInLine(const char* line, const char* text) {
  return static_cast<int>(findInLines(line, std::strlen(line) + 1, text));
}

std::ptrdiff_t findInLines(const char* lines, std::size_t bytes, const char* text) {
  const std::size_t length = std::strlen(text);
  if (length == 0) return -1;
  // Candidates for the first character, eight bytes a step: a letter
  // matches either case, which folding bit 0x20 in tells apart from every
  // other byte; anything else matches itself.
  const char lower = lowerOf(text[0]);
  const bool letter = lower != upperOf(text[0]);
  const std::uint64_t fold = letter ? 0x2020202020202020u : 0;
  const std::uint64_t wanted = 0x0101010101010101u * static_cast<std::uint8_t>(lower);
  auto matchesAt = [&](std::size_t start) {
    std::size_t k = 0;
    while (k < length && start + k < bytes &&
           (lines[start + k] == lowerOf(text[k]) || lines[start + k] == upperOf(text[k]))) {
      ++k;
    }
    return k == length;
  };
  auto firstCharacter = [&](std::size_t at) {
    const char c = lines[at];
    return c == lower || (letter && c == upperOf(lower));
  };
  std::size_t at = 0;
  for (; at + 8 <= bytes; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, lines + at, sizeof word);
    const std::uint64_t x = (word | fold) ^ wanted;  // a zero byte: a candidate
    if (((x - 0x0101010101010101u) & ~x & 0x8080808080808080u) == 0) continue;
    for (std::size_t i = at; i < at + 8; ++i) {
      if (firstCharacter(i) && matchesAt(i)) return static_cast<std::ptrdiff_t>(i);
    }
  }
  for (; at < bytes; ++at) {
    if (firstCharacter(at) && matchesAt(at)) return static_cast<std::ptrdiff_t>(at);
  }
  return -1;
}

std::int16_t findTextCommand() {
  state.findPage = 0;
  state.findLine = 0;
  state.marking = false;
  char field[kFindTextLength + 2];
  ui::strCopyMax(field, state.findText, kFindTextLength);
  if (!askForText(kFindTitle, kFindPrompt, field)) return cmdBacktrack;
  ui::strCopyMax(state.findText, field, kFindTextLength);
  if (context::session().currentPage.pageNumber == cmdTextFile) state.findPage = cmdTextFile;
  ui::menuSetDisabled(kItemFindAgain, 0);
  return findAgain();
}

std::int16_t findAgain() {
  if (state.findText[0] == '\0') {
    ui::beepIfAllowed();
    return cmdBacktrack;
  }
  const bool textPage = state.findPage == cmdTextFile;
  char why[kPatternErrorSize];
  if (!patternPrepare(state.findText, why)) return reportFailure(Walk::invalid, textPage, why);
  ui::msgOpen(kFindTitle, kBoxWidth, kBoxHeight, ui::kMsgNoButtons);
  ui::msgLine(kSearching, 2, 1);
  char quoted[kFindTextLength + 3];
  quoted[0] = '\'';
  ui::strCopy(quoted + 1, state.findText);
  ui::strAppend(quoted, "'");
  ui::msgLine(quoted, 3, 1);
  Match match;
  const Walk result = walk(&match);
  ui::msgClose();
  if (result != Walk::found) return reportFailure(result, textPage);
  return showFound(match);
}

void markMatches(std::uint16_t line, kernel::KdbCell* cells, int count) {
  if (!marksHere() || count <= 0) return;
  char why[kPatternErrorSize];
  if (!patternPrepare(state.findText, why)) return;
  char text[kLineBytes];
  if (kernel::kdbGetLine(line, kLineBytes, text) != KdbResult::ok) return;
  const std::uint8_t colour = config::otherMatchColour(context::session().settings.colors);
  TextHit hit;
  for (int from = 0; from < count && patternFind(text, from, &hit);
       from = hit.column + hit.length) {
    const int end = std::min(count, hit.column + hit.length);
    for (int i = hit.column; i < end; ++i) {
      cells[i] = ui::makeCell(static_cast<std::uint8_t>(cells[i] & 0xFF), colour);
    }
  }
}

}  // namespace mirvo::navigation
