// Rectangles, save-under blocks and their run-length code, frames, shadows
// and the user's whole screen.
#include "ui/windows.h"

#include "platform/machine/pc.h"
#include "ui/input.h"
#include "ui/screen_internal.h"
#include "ui/ui_heap.h"
#include "ui/windows_internal.h"

namespace mirvo::ui {

WindowsState windowsState;

namespace {

constexpr std::uint8_t kEscape = 0xFF;
constexpr int kMaxRun = 254;
constexpr int kMinCodedRun = 5;
constexpr int kOutOfMemory = 4;

int areaWidth(const Rect& a) {
  return a.right - a.left + 1;
}
int areaHeight(const Rect& a) {
  return a.bottom - a.top + 1;
}
long areaCells(const Rect& a) {
  if (a.right < a.left || a.bottom < a.top) return 0;
  return static_cast<long>(areaWidth(a)) * areaHeight(a);
}

// Video memory of `cells` cells from cell k of the area (row by row), or
// null off the PC.
std::uint8_t* cellOf(const Rect& a, long k, int cells = 1) {
  const int row = a.top + static_cast<int>(k / areaWidth(a));
  const int column = a.left + static_cast<int>(k % areaWidth(a));
  const VideoInfo& v = vidInfo();
  const std::uint32_t offset = (static_cast<std::uint32_t>(row) * v.columns + column) * 2;
  return platform::pc().memory().pointer(platform::RealAddress{v.segment, 0}.linear().plus(offset),
                                         static_cast<std::uint32_t>(cells) * 2);
}

// The area's cells in order (row by row), a row's video memory found once:
// the coder and the restorer touch each cell once. A row that would cross
// the end of the PC's memory goes cell by cell (none there reads as 0).
class AreaCells {
 public:
  explicit AreaCells(const Rect& a) : a_(a), width_(areaWidth(a)) {}
  // The next cell's two bytes, or null off the PC.
  std::uint8_t* next() {
    if (column_ == 0) row_ = cellOf(a_, k_, width_);
    std::uint8_t* at = row_ != nullptr ? row_ + column_ * 2 : cellOf(a_, k_);
    ++k_;
    if (++column_ == width_) column_ = 0;
    return at;
  }

 private:
  const Rect& a_;
  int width_;
  long k_ = 0;
  int column_ = 0;
  std::uint8_t* row_ = nullptr;
};

// Codes one plane; writes into `out` when it is not null. Returns the bytes.
// A run is as many equal bytes as follow (at most kMaxRun); one that
// reaches the area's end, or holds kMinCodedRun or more, is coded as
// escape, length, byte; a shorter one is written out, escapes doubled.
std::uint32_t encodePlane(const Rect& a, int plane, std::uint8_t* out) {
  const long cells = areaCells(a);
  std::uint32_t written = 0;
  const auto put = [&](std::uint8_t b) {
    if (out != nullptr) out[written] = b;
    ++written;
  };
  const auto flush = [&](std::uint8_t value, int run, bool last) {
    if (last || run >= kMinCodedRun) {
      put(kEscape);
      put(static_cast<std::uint8_t>(run));
      put(value);
    } else {
      for (int i = 0; i < run; ++i) {
        put(value);
        if (value == kEscape) put(kEscape);
      }
    }
  };
  if (cells <= 0) return 0;
  AreaCells area(a);
  const auto byteOf = [&] {
    const std::uint8_t* at = area.next();
    return at != nullptr ? at[plane] : std::uint8_t{0};
  };
  std::uint8_t value = byteOf();
  int run = 1;
  for (long k = 1; k < cells; ++k) {
    const std::uint8_t b = byteOf();
    if (b == value && run < kMaxRun) {
      ++run;
      continue;
    }
    flush(value, run, false);
    value = b;
    run = 1;
  }
  flush(value, run, true);
  return written;
}

// Reads one plane's stream a byte at a time, never past its end.
struct PlaneDecoder {
  const std::uint8_t* at;
  const std::uint8_t* end;
  int repeat = 0;
  std::uint8_t value = 0;

  // The next byte of the plane; false when the stream is used up.
  bool next(std::uint8_t* out) {
    if (repeat == 0) {
      if (at >= end) return false;
      const std::uint8_t b = *at++;
      if (b != kEscape) {
        *out = b;
        return true;
      }
      if (at >= end) return false;
      const std::uint8_t n = *at++;
      if (n == kEscape) {
        *out = kEscape;
        return true;
      }
      if (at >= end) return false;
      value = *at++;
      repeat = n;
      if (repeat == 0) return next(out);
    }
    --repeat;
    *out = value;
    return true;
  }
};

}  // namespace

int rectContains(const Rect& rect, int column, int row) {
  const auto c = static_cast<std::uint8_t>(column);
  const auto r = static_cast<std::uint8_t>(row);
  return rect.left <= c && c <= rect.right && rect.top <= r && r <= rect.bottom ? 1 : 0;
}

int rectWidth(const Rect& rect) {
  return rect.right - rect.left + 1;
}

std::uint32_t vidSaveSize(const Rect& rect, int compress) {
  if (compress != 0 && !vidSnowCheck()) {
    return encodePlane(rect, 0, nullptr) + encodePlane(rect, 1, nullptr);
  }
  return static_cast<std::uint32_t>(areaCells(rect) * 2);
}

void vidSave(SaveBlock* block, int compress) {
  const Rect& a = block->area;
  std::uint8_t* data = block->data();
  if (compress != 0 && !vidSnowCheck()) {
    mouHide();
    block->charStreamLength = static_cast<std::uint16_t>(encodePlane(a, 0, data));
    block->dataLength = static_cast<std::uint16_t>(
        block->charStreamLength + encodePlane(a, 1, data + block->charStreamLength));
    mouShow();
    return;
  }
  block->charStreamLength = 0;
  std::uint32_t bytes = 0;
  if (areaCells(a) > 0) {
    for (int row = a.top; row <= a.bottom; ++row) {
      Cell* cells = reinterpret_cast<Cell*>(data + bytes);
      vidReadRow(row, a.left, areaWidth(a), cells);
      bytes += static_cast<std::uint32_t>(areaWidth(a)) * 2;
    }
  }
  block->dataLength = static_cast<std::uint16_t>(bytes);
}

void vidRestore(const SaveBlock* block) {
  const Rect& a = block->area;
  const long cells = areaCells(a);
  if (cells == 0) return;
  const std::uint8_t* data = block->data();
  if (block->charStreamLength != 0) {
    if (block->charStreamLength > block->dataLength) return;
    PlaneDecoder characters{data, data + block->charStreamLength};
    PlaneDecoder attributes{data + block->charStreamLength, data + block->dataLength};
    mouHide();
    AreaCells area(a);
    for (long k = 0; k < cells; ++k) {
      std::uint8_t c = 0;
      std::uint8_t attribute = 0;
      if (!characters.next(&c) || !attributes.next(&attribute)) break;
      std::uint8_t* at = area.next();
      if (at == nullptr) break;
      at[0] = c;
      at[1] = attribute;
    }
    mouShow();
    return;
  }
  const std::uint32_t rowBytes = static_cast<std::uint32_t>(areaWidth(a)) * 2;
  std::uint32_t bytes = 0;
  for (int row = a.top; row <= a.bottom && bytes + rowBytes <= block->dataLength; ++row) {
    vidWriteRow(row, a.left, areaWidth(a), reinterpret_cast<const Cell*>(data + bytes));
    bytes += rowBytes;
  }
}

SaveBlock* vidSaveArea(const Rect& area) {
  const std::uint32_t size = vidSaveSize(area, 1);
  if (size > 0xFFFF - sizeof(SaveBlock)) return nullptr;
  auto* block = static_cast<SaveBlock*>(uiAlloc(sizeof(SaveBlock) + size));
  if (block == nullptr) return nullptr;
  *block = SaveBlock{};
  block->area = area;
  vidSave(block, 1);
  return block;
}

void vidFrame(const Rect& r, std::uint8_t attribute) {
  vidPutChar(0xDA, r.top, r.left, attribute);
  vidPutChar(0xBF, r.top, r.right, attribute);
  vidPutChar(0xC0, r.bottom, r.left, attribute);
  vidPutChar(0xD9, r.bottom, r.right, attribute);
  vidFillRow(r.top, r.left + 1, r.right - 1, makeCell(0xC4, attribute));
  vidFillRow(r.bottom, r.left + 1, r.right - 1, makeCell(0xC4, attribute));
  vidFillColumn(r.left, r.top + 1, r.bottom - 1, makeCell(0xB3, attribute));
  vidFillColumn(r.right, r.top + 1, r.bottom - 1, makeCell(0xB3, attribute));
  for (int row = r.top + 1; row <= r.bottom - 1; ++row) {
    vidFillRow(row, r.left + 1, r.right - 1, makeCell(' ', attribute));
  }
}

int vidShadowWidth() {
  return vidRows() >= 35 || vidColumns() == 40 ? 1 : 2;
}

void vidShadow(const Rect& r, std::uint8_t attribute) {
  const int w = vidShadowWidth();
  for (int row = r.top; row <= r.bottom; ++row) vidSetAttrs(row + 1, r.right + 1, w, attribute);
  vidSetAttrs(r.bottom + 1, r.left + w, r.right - r.left, attribute);
}

void vidFrameShadow(const Rect& rect, std::uint8_t frameAttribute, std::uint8_t shadowAttribute) {
  vidFrame(rect, frameAttribute);
  vidShadow(rect, shadowAttribute);
}

void winForget() {
  uiFree(windowsState.userScreen);
  windowsState = WindowsState{};
}

int winSaveScreen() {
  uiFree(windowsState.userScreen);
  windowsState.userScreen = nullptr;
  const Rect all{0, 0, static_cast<std::uint8_t>(vidColumns() - 1),
                 static_cast<std::uint8_t>(vidRows() - 1)};
  windowsState.userScreen = vidSaveArea(all);
  if (windowsState.userScreen == nullptr) return kOutOfMemory;
  vidGetCursor(&windowsState.userCursorShape, &windowsState.userCursorPos);
  windowsState.userBrightBackgrounds = static_cast<std::uint16_t>(vidBlinkDisabled());
  return 0;
}

void winRestoreScreen(int restoreCursor) {
  if (windowsState.userScreen == nullptr) return;
  if (vidRows() > windowsState.userScreen->area.bottom) vidClearScreen(0x07);
  vidRestore(windowsState.userScreen);
  if (restoreCursor != 0) {
    vidRestoreCursor(windowsState.userCursorShape, windowsState.userCursorPos);
    vidSetBlink(windowsState.userBrightBackgrounds);
  }
}

void winClearStatusRows() {
  const int rows = vidRows();
  // A terminal wider than 80 columns is cleared to its own width.
  const int last = vidColumns() - 1;
  vidFillRow(0, 0, last, 0x0720);
  vidFillRow(rows - 2, 0, last, 0x0720);
  vidFillRow(rows - 1, 0, last, 0x0720);
  windowsState.userCursorPos = static_cast<std::uint16_t>((rows - 2) << 8);
  vidRestoreCursor(windowsState.userCursorShape, windowsState.userCursorPos);
}

}  // namespace mirvo::ui
