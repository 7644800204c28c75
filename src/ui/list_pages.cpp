// The list-page builder: panel lines in the stored page-text coding, links
// and highlights on chosen lines, and the hand-over to the page builder.
#include "ui/list_pages.h"

#include <algorithm>
#include <cstring>

#include "ui/list_pages_internal.h"
#include "ui/strings.h"
#include "ui/ui_heap.h"

namespace mirvo::ui {

ListState listState;

namespace {

constexpr int kOutOfMemory = 4;
constexpr std::uint32_t kGrowth = 133;
constexpr std::uint8_t kRun = 0x01;
constexpr std::uint8_t kEscape = 0xFF;
constexpr std::uint8_t kMedium = 0xB1;  // ▒
constexpr std::uint8_t kFull = 0xDB;    // █
constexpr std::uint8_t kUpper = 0xDF;   // ▀
constexpr std::uint8_t kLower = 0xDC;   // ▄
constexpr std::uint8_t kLight = 0xB0;   // ░
constexpr std::uint8_t kLine = 0xC4;
// Size of listLine's line buffer without its NUL.
constexpr std::size_t kLayoutSize = 138;
constexpr int kTitleLimit = 61;
constexpr int kLinkColumn = 4;

// The fixed parts of the panel's lines: left three, right seven.
constexpr std::uint8_t kMarginLeft[3] = {kMedium, kMedium, kMedium};
constexpr std::uint8_t kEdgeLeft[3] = {kMedium, kMedium, kFull};
constexpr std::uint8_t kMarginRight[7] = {kMedium, kMedium, kMedium, kMedium,
                                          kMedium, kMedium, kMedium};
constexpr std::uint8_t kTopRight[7] = {kFull, kMedium, kMedium, kMedium, kMedium, kMedium, kMedium};
constexpr std::uint8_t kBodyRight[7] = {kFull, kLight, kLight, kMedium, kMedium, kMedium, kMedium};
constexpr std::uint8_t kShadowRight[7] = {kLight,  kLight,  kLight, kMedium,
                                          kMedium, kMedium, kMedium};

// These bytes act as codes in stored text, so a literal one needs FFh in front.
bool needsEscape(std::uint8_t b) {
  return (b >= 0x01 && b <= 0x05) || b == kEscape;
}

// Clearing the pointers makes a repeated call harmless and marks the build as closed: the line
// functions take a null listText as the sign that no list is open.
void freeBlocks() {
  uiFree(listState.listLinks);
  uiFree(listState.listHighlights);
  uiFree(listState.listText);
  listState.listLinks = nullptr;
  listState.listHighlights = nullptr;
  listState.listText = nullptr;
}

// Makes room for `bytes` more, growing the block by steps of 133 bytes.
bool makeRoom(std::uint32_t bytes) {
  // At least 133 bytes are free afterwards, however small the request. With a block of 200, 150
  // used and 14 wanted, the 50 left are too few, so the block grows to 333.
  std::uint32_t size = listState.blockEnd;
  while (size - listState.writePosition < std::max(bytes, kGrowth)) size += kGrowth;
  if (size == listState.blockEnd) return true;
  auto* grown = static_cast<char*>(uiResize(listState.listText, size));
  if (grown == nullptr) return false;
  // The resize may move the block, so the pointer is replaced, and only after success; on failure
  // the old block stays recorded for freeBlocks.
  listState.listText = grown;
  listState.blockEnd = size;
  return true;
}

// Has no bound of its own: writeLine must have called makeRoom for the entire line first.
void put(std::uint8_t b) {
  listState.listText[listState.writePosition++] = static_cast<char>(b);
}

// Writes one stored line: left part, middle, right part, NUL. The middle is
// a run of `fill` or, when `text` is given, the text itself.
bool writeLine(const std::uint8_t (&left)[3], std::uint8_t fill, const char* text,
               const std::uint8_t (&right)[7]) {
  // The worst case, every character escaped, takes two bytes each; a run always takes three. A
  // line with a run thus needs 3 + 3 + 7 + 1 = 14 bytes.
  const std::uint32_t middle =
      text != nullptr ? static_cast<std::uint32_t>(2 * std::strlen(text)) : 3;
  // Reserving before the first byte means a failed line leaves neither a partial line nor a
  // changed line count.
  if (!makeRoom(3 + middle + 7 + 1)) return false;
  for (std::uint8_t b : left) put(b);
  if (text != nullptr) {
    for (const char* p = text; *p != '\0'; ++p) {
      const auto b = static_cast<std::uint8_t>(*p);
      if (needsEscape(b)) put(kEscape);
      put(b);
    }
  } else {
    put(kRun);
    put(static_cast<std::uint8_t>(listState.listWidth));
    put(fill);
  }
  for (std::uint8_t b : right) put(b);
  put(0);
  ++listState.listLineCount;
  return true;
}

}  // namespace

// Takes effect on the width at the next listBegin, which derives listWidth from it; the height is
// read when the list is closed.
void listSetLayout(int windowColumns, int textHeight) {
  listState.windowColumns = windowColumns;
  listState.textHeight = textHeight;
}

int listWidth() {
  return listState.listWidth;
}

int listBegin(int maxLinks, int maxHighlights, int textSize) {
  // Drops a list that was begun but never ended.
  freeBlocks();
  maxLinks = std::max(maxLinks, 0);
  maxHighlights = std::max(maxHighlights, 0);
  const auto textBytes = static_cast<std::uint32_t>(std::max(textSize, 1));
  // At least one entry is requested even when the limit is 0, so a null pointer here can only mean
  // that the heap refused. The limit itself stays 0 and no entry is stored.
  listState.listLinks = static_cast<kernel::LinkInfo*>(
      uiAlloc(sizeof(kernel::LinkInfo) * static_cast<std::size_t>(std::max(maxLinks, 1))));
  listState.listHighlights = static_cast<kernel::LinkInfo*>(
      uiAlloc(sizeof(kernel::LinkInfo) * static_cast<std::size_t>(std::max(maxHighlights, 1))));
  listState.listText = static_cast<char*>(uiAlloc(textBytes));
  if (listState.listLinks == nullptr || listState.listHighlights == nullptr ||
      listState.listText == nullptr) {
    freeBlocks();
    return kOutOfMemory;
  }
  // The run length of the fixed lines is one byte; the ellipsis needs three.
  listState.listWidth = std::clamp(listState.windowColumns - 12, 3, 255);
  listState.writePosition = 0;
  listState.blockEnd = textBytes;
  listState.maxLinks = maxLinks;
  listState.maxHighlights = maxHighlights;
  listState.listLineCount = 0;
  listState.listLinkCount = 0;
  listState.listHighlightCount = 0;
  if (!writeLine(kMarginLeft, kMedium, nullptr, kMarginRight) ||
      !writeLine(kEdgeLeft, kUpper, nullptr, kTopRight)) {
    freeBlocks();
    return kOutOfMemory;
  }
  return 0;
}

// A text of just "-" draws a rule across the panel and an empty one a blank line. Alignment 1
// centres; any other value sets the text to the left.
int listLine(const char* text, int alignment) {
  if (listState.listText == nullptr) return kOutOfMemory;
  const int w = listState.listWidth;
  if (text[0] == '-' && text[1] == '\0') {
    return writeLine(kEdgeLeft, kLine, nullptr, kBodyRight) ? 0 : kOutOfMemory;
  }
  char line[kLayoutSize + 1];
  // Stops at 137, since the centring case writes its NUL at line[width + 1], and index 138 is the
  // buffer's last.
  const int width = std::min(w, static_cast<int>(kLayoutSize) - 1);
  if (text[0] == '\0') {
    std::memset(line, ' ', static_cast<std::size_t>(width));
    line[width] = '\0';
  } else if (alignment == 1) {
    std::strncpy(line, text, static_cast<std::size_t>(width) + 1);
    line[width + 1] = '\0';
    strCenter(line, static_cast<std::uint16_t>(width));
  } else {
    std::strncpy(line, text, static_cast<std::size_t>(width));
    line[width] = '\0';
    strPadRight(line, static_cast<std::uint16_t>(width - 1));
    std::strcat(line, " ");
  }
  return writeLine(kEdgeLeft, 0, line, kBodyRight) ? 0 : kOutOfMemory;
}

// Once maxLinks is reached the line still appears and the result is still 0, but it cannot be
// chosen.
int listChoice(const char* text, int alignment, int value) {
  const int result = listLine(text, alignment);
  if (result != 0) return result;
  if (listState.listLinkCount < listState.maxLinks) {
    // The line number counts from 0, hence the - 1 after listLine has already counted the line.
    listState.listLinks[listState.listLinkCount++] = kernel::LinkInfo{
        static_cast<std::uint16_t>(listState.listLineCount - 1), kLinkColumn,
        static_cast<std::uint16_t>(listState.listWidth - 2), 0, static_cast<std::int16_t>(value)};
  }
  return 0;
}

int listHighlightLine(const char* text, int alignment, int kind) {
  const int result = listLine(text, alignment);
  if (result != 0) return result;
  // As with links, a highlight beyond the limit is dropped while its line stays.
  if (listState.listHighlightCount < listState.maxHighlights) {
    listState.listHighlights[listState.listHighlightCount++] = kernel::LinkInfo{
        static_cast<std::uint16_t>(listState.listLineCount - 1), kLinkColumn,
        static_cast<std::uint16_t>(listState.listWidth - 1), static_cast<std::uint16_t>(kind), 0};
  }
  return 0;
}

int listWriteEnd(int fill) {
  if (listState.listText == nullptr) return kOutOfMemory;
  // The && chain stops at the first line that finds no room, and `ok` then also keeps the filling
  // loop from starting.
  bool ok = writeLine(kEdgeLeft, kLower, nullptr, kBodyRight) &&
            writeLine(kMarginLeft, kLight, nullptr, kShadowRight) &&
            writeLine(kMarginLeft, kMedium, nullptr, kMarginRight);
  // Two opening lines, five of the caller's and three closing ones make 10; with a text height of
  // 21, eleven margins follow. A list already that tall gets none.
  while (ok && fill != 0 && listState.listLineCount < listState.textHeight) {
    ok = writeLine(kMarginLeft, kMedium, nullptr, kMarginRight);
  }
  return ok ? 0 : kOutOfMemory;
}

int listEnd(int pageNumber, const char* title, int fill) {
  if (listState.listText == nullptr) return kOutOfMemory;
  int result = listWriteEnd(fill);
  if (result == 0) {
    char shortTitle[kTitleLimit + 2];
    // One character beyond the limit is kept, so a title of 70 characters reaches strEllipsis as
    // 62, still visibly too long for 61.
    std::strncpy(shortTitle, title, kTitleLimit + 1);
    shortTitle[kTitleLimit + 1] = '\0';
    strEllipsis(shortTitle, kTitleLimit);
    result = static_cast<int>(kernel::kdbBuildPage(
        static_cast<std::int16_t>(pageNumber), shortTitle,
        static_cast<std::uint16_t>(listState.listLinkCount), listState.listLinks,
        static_cast<std::uint16_t>(listState.listHighlightCount), listState.listHighlights,
        static_cast<std::uint16_t>(listState.listLineCount), listState.listText));
  }
  // The blocks go whether or not the page was built, so every list needs a new listBegin, after a
  // failure too.
  freeBlocks();
  return result;
}

}  // namespace mirvo::ui
