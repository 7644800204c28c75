// The screen layer: adapter detection, direct video-memory access with the
// snow waits, the BIOS scrolls, the cursor, blink and line modes, the beep.
#include "ui/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/bios_data.h"
#include "platform/machine/pc.h"
#include "ui/input.h"
#include "ui/screen_internal.h"
#include "ui/ui_settings.h"

namespace mirvo::ui {

// Draws on the PC's text screen by writing character and attribute bytes straight into video
// memory, and leaves scrolling, cursor shape and position, mode changes and the beep to BIOS
// calls. screenState holds what is shared: the detected adapter and size, the snow setting, the
// clip rectangle and the page area. The first call that needs the screen's size or address runs
// vidDetect; cellPointer then turns a row and column into an address, and cells are copied with
// the mouse pointer hidden. Changing the number of lines needs a new detection, or addresses and
// limits would follow the old mode.
ScreenState screenState;

namespace {

using platform::pc;
using platform::pcInt;
using platform::RealAddress;
using platform::Registers;

constexpr std::uint16_t kStatusPort = 0x3DA;
constexpr std::uint8_t kStatusDisplayEnable = 0x01;
constexpr std::uint8_t kStatusRetrace = 0x08;
constexpr std::uint8_t kModeSelectBlink = 0x20;
// A status bit that never changes must not hang the program: a wait gives up
// after as many reads as a whole frame could take.
constexpr int kMaxStatusReads = 0x10000;
// The 64 bytes the VGA state table is written to: the free stretch of the
// BIOS/DOS communication area at 0050:0010.
constexpr RealAddress kStateTable{0x0050, 0x0010};
constexpr std::uint16_t kCursorOff = 0x2000;

VideoInfo& info() {
  return screenState.info;
}

// A zero videoSegment means not yet detected. vidDetect sets it on both its mono and colour paths,
// so later calls skip the detection.
void ensureDetected() {
  if (screenState.videoSegment == 0) vidDetect();
}

std::uint8_t biosByte(std::uint16_t offset) {
  return pc().memory().read8(platform::bios::at(offset));
}

// A pointer to `cells` cells of page 0 from (row, column); null when the
// range would leave the PC's memory.
std::uint8_t* cellPointer(int row, int column, int cells) {
  ensureDetected();
  // A cell takes two bytes: row 2, column 5 on 80 columns is cell 165, at offset 330. The column
  // is not checked against the end of the row, so a long run goes on into the next one.
  const long offset = (static_cast<long>(row) * info().columns + column) * 2;
  if (offset < 0 || cells < 0) return nullptr;
  const platform::LinearAddress at =
      RealAddress{info().segment, 0}.linear().plus(static_cast<std::uint32_t>(offset));
  return pc().memory().pointer(at, static_cast<std::uint32_t>(cells) * 2);
}

void waitStatus(std::uint8_t bit, bool set) {
  for (int i = 0; i < kMaxStatusReads; ++i) {
    if (((pc().in8(kStatusPort) & bit) != 0) == set) return;
  }
}

// Before a whole run: out of any retrace under way, then into the next one.
void waitRetraceForRun() {
  if (screenState.snowCheck == 0) return;
  // Waiting for the bit to clear first avoids catching the tail of a retrace, which would leave
  // too little time for the copy.
  waitStatus(kStatusRetrace, false);
  waitStatus(kStatusRetrace, true);  // interrupts would be off from here to the copy
}

// Before one cell: out of the display-enable phase, then into it again.
void waitForCell() {
  if (screenState.snowCheck == 0) return;
  waitStatus(kStatusDisplayEnable, false);
  waitStatus(kStatusDisplayEnable, true);
}

void writeCellAt(std::uint8_t* at, Cell cell) {
  at[0] = static_cast<std::uint8_t>(cell);
  at[1] = static_cast<std::uint8_t>(cell >> 8);
}

// The corners of the area are inclusive. A line count of 0 blanks the whole area in the given
// attribute instead of scrolling it.
void biosScroll(std::uint8_t function, std::uint8_t lines, const Rect& area,
                std::uint8_t attribute) {
  Registers r;
  r.setAh(function);
  r.setAl(lines);
  r.setBh(attribute);
  r.setCh(area.top);
  r.setCl(area.left);
  r.setDh(area.bottom);
  r.setDl(area.right);
  pcInt(0x10, r);
}

void setCursorType(std::uint16_t shape) {
  Registers r;
  r.setAh(0x01);
  r.cx = shape;
  pcInt(0x10, r);
}

std::uint8_t activePage() {
  Registers r;
  r.setAh(0x0F);
  pcInt(0x10, r);
  return r.bh();
}

}  // namespace

void vidReset() {
  screenState = ScreenState{};
}

void vidDetect() {
  VideoInfo& v = info();
  Registers r;
  r.setAh(0x0F);
  pcInt(0x10, r);
  v.mode = r.al();
  v.columns = r.ah();
  v.page = r.bh();
  v.blinkOn = (biosByte(platform::bios::kModeSelect) & kModeSelectBlink) != 0 ? 1 : 0;

  r = Registers{};
  r.setAh(0x03);
  r.setBh(static_cast<std::uint8_t>(v.page));
  pcInt(0x10, r);
  v.cursorPos = r.dx;
  v.cursorShape = r.cx;
  v.rows = 25;

  r = Registers{};
  pcInt(0x11, r);
  // Both bits set in the equipment word mean a monochrome adapter, whose text memory is at B000
  // instead of B800.
  if ((r.ax & 0x30) == 0x30) {
    v.segment = 0xB000;
    v.adapter = kAdapterMono;
    screenState.videoSegment = v.segment;
    return;
  }
  v.segment = 0xB800;
  v.adapter = kAdapterCga;
  screenState.videoSegment = v.segment;

  r = Registers{};
  r.setAh(0x12);
  r.setBl(0x10);
  pcInt(0x10, r);
  // A BIOS without this EGA call leaves BL at 0x10, which is above 4, so detection stops at CGA.
  if (static_cast<std::int8_t>(r.bl()) > 4) return;

  v.adapter = kAdapterEga;
  r = Registers{};
  r.ax = 0x1130;
  pcInt(0x10, r);
  // The call returns the number of the last row in DL, so 42 means 43 rows.
  v.rows = static_cast<std::uint16_t>(1 + r.dl());
  v.charHeight = v.rows == 25 ? 14 : 8;

  r = Registers{};
  r.setAh(0x1B);
  r.bx = 0;
  r.es = kStateTable.segment;
  r.di = kStateTable.offset;
  pcInt(0x10, r);
  // Only a BIOS that knows this call answers 0x1B in AL. Without that answer the table must not be
  // read, and the adapter stays EGA.
  if (r.al() != 0x1B) return;

  v.adapter = kAdapterVga;
  const platform::PcMemory& m = pc().memory();
  const auto at = [&](std::uint16_t offset) {
    return RealAddress{kStateTable.segment,
                       static_cast<std::uint16_t>(kStateTable.offset + offset)};
  };
  v.mode = m.read8(at(0x04));
  v.columns = m.read16(at(0x05));
  v.rows = m.read8(at(0x22));
  v.cursorShape = m.read16(at(0x1B));
  v.charHeight = m.read16(at(0x23));
  v.blinkOn = (m.read8(at(0x2D)) & kModeSelectBlink) != 0 ? 1 : 0;
  const std::uint8_t page = m.read8(at(0x1D)) & 7;
  // The table holds a cursor word for each of 8 pages from offset 0x0B on, so page 2 is read at
  // 0x0F.
  v.cursorPos = m.read16(at(static_cast<std::uint16_t>(0x0B + page * 2)));
}

std::uint16_t vidRows() {
  ensureDetected();
  return info().rows;
}
std::uint16_t vidColumns() {
  ensureDetected();
  return info().columns;
}
std::uint16_t vidAdapter() {
  ensureDetected();
  return info().adapter;
}
std::uint16_t vidMode() {
  ensureDetected();
  return info().mode;
}
int vidBlinkDisabled() {
  ensureDetected();
  return info().blinkOn == 0 ? 1 : 0;
}
const VideoInfo& vidInfo() {
  ensureDetected();
  return info();
}
// Only the low byte of the flag is kept. The waits test snowCheck, and vidDetect changes neither
// copy, so the setting survives a new detection.
void vidSetSnow(std::uint16_t flag) {
  info().snowByte = static_cast<std::uint8_t>(flag);
  screenState.snowCheck = static_cast<std::uint8_t>(flag);
}
bool vidSnowCheck() {
  return screenState.snowCheck != 0;
}

void vidPutString(const char* text, int row, int column, std::uint8_t attribute) {
  const std::size_t length = std::strlen(text);
  if (length == 0) return;
  std::uint8_t* at = cellPointer(row, column, static_cast<int>(length));
  if (at == nullptr) return;
  // The pointer is hidden only after the checks, so no early return leaves it hidden. If it stayed
  // visible, it could later put old contents back over the new text.
  mouHide();
  waitRetraceForRun();
  for (std::size_t i = 0; i < length; ++i) {
    at[2 * i] = static_cast<std::uint8_t>(text[i]);
    at[2 * i + 1] = attribute;
  }
  mouShow();
}

void vidPutCells(const Cell* cells, int row, int column, int count) {
  if (count <= 0) return;
  std::uint8_t* at = cellPointer(row, column, count);
  if (at == nullptr) return;
  mouHide();
  waitRetraceForRun();
  for (int i = 0; i < count; ++i) writeCellAt(at + 2 * i, cells[i]);
  mouShow();
}

void vidPutChar(std::uint8_t character, int row, int column, std::uint8_t attribute) {
  vidPutCell(makeCell(character, attribute), row, column);
}

void vidPutCell(Cell cell, int row, int column) {
  std::uint8_t* at = cellPointer(row, column, 1);
  if (at == nullptr) return;
  mouHide();
  waitForCell();
  writeCellAt(at, cell);
  mouShow();
}

// Both results are set to 0 before the address is checked, so a position outside memory gives 0
// and 0 instead of leftover values.
void vidGetCell(int row, int column, std::uint8_t* character, std::uint8_t* attribute) {
  std::uint8_t* at = cellPointer(row, column, 1);
  *character = 0;
  *attribute = 0;
  if (at == nullptr) return;
  mouHide();
  waitForCell();
  *character = at[0];
  *attribute = at[1];
  mouShow();
}

void vidSetAttrs(int row, int column, int count, std::uint8_t attribute) {
  if (count <= 0) return;
  std::uint8_t* at = cellPointer(row, column, count);
  if (at == nullptr) return;
  mouHide();
  for (int i = 0; i < count; ++i) {
    waitForCell();
    at[2 * i + 1] = attribute;
  }
  mouShow();
}

void vidFillRow(int row, int firstColumn, int lastColumn, Cell cell) {
  // Both end columns count: 5 to 9 is 5 cells. A last column before the first gives 0 or less and
  // draws nothing.
  const int count = lastColumn - firstColumn + 1;
  if (count <= 0) return;
  std::uint8_t* at = cellPointer(row, firstColumn, count);
  if (at == nullptr) return;
  mouHide();
  for (int i = 0; i < count; ++i) {
    waitForCell();
    writeCellAt(at + 2 * i, cell);
  }
  mouShow();
}

void vidFillColumn(int column, int firstRow, int lastRow, Cell cell) {
  if (lastRow < firstRow) return;
  mouHide();
  for (int row = firstRow; row <= lastRow; ++row) {
    std::uint8_t* at = cellPointer(row, column, 1);
    // Leaves the loop, not the function, so that mouShow still matches the mouHide above.
    if (at == nullptr) break;
    waitForCell();
    writeCellAt(at, cell);
  }
  mouShow();
}

void vidReadRow(int row, int column, int count, Cell* destination) {
  if (count <= 0) return;
  const std::uint8_t* at = cellPointer(row, column, count);
  // The destination keeps its old contents here, and callers get no sign of it.
  if (at == nullptr) return;
  mouHide();
  waitRetraceForRun();
  for (int i = 0; i < count; ++i) destination[i] = makeCell(at[2 * i], at[2 * i + 1]);
  mouShow();
}

void vidWriteRow(int row, int column, int count, const Cell* source) {
  vidPutCells(source, row, column, count);
}

void vidFillRect(const Rect& rect, Cell cell) {
  for (int row = rect.top; row <= rect.bottom; ++row) vidFillRow(row, rect.left, rect.right, cell);
}

Rect vidClipRect(Rect a, const Rect& clip) {
  a.top = std::max(a.top, clip.top);
  a.bottom = std::min(a.bottom, clip.bottom);
  a.left = std::max(a.left, clip.left);
  a.right = std::min(a.right, clip.right);
  if (a.top > clip.bottom) a.top = clip.top;
  if (clip.top > a.bottom) a.bottom = clip.bottom;
  if (a.left > clip.right) a.left = clip.left;
  if (clip.left > a.right) a.right = clip.right;
  return a;
}

void vidClearRect(const Rect& rect, std::uint8_t attribute) {
  biosScroll(0x06, 0, vidClipRect(rect, screenState.clipRect), attribute);
}

void vidSetClip(const Rect& rect) {
  screenState.clipRect = rect;
}
Rect vidGetClip() {
  return screenState.clipRect;
}

void vidClearScreen(std::uint8_t attribute) {
  ensureDetected();
  const Rect all{0, 0, static_cast<std::uint8_t>(info().columns - 1),
                 static_cast<std::uint8_t>(info().rows - 1)};
  biosScroll(0x06, 0, all, attribute);
  vidSetCursor(0, 0);
}

void vidSetPageArea(const Rect& area) {
  screenState.pageArea = area;
}

void pageScroll(int direction) {
  // Direction 1 moves the text down and blanks the top row; any other value moves it up and blanks
  // the bottom row.
  biosScroll(direction == 1 ? 0x07 : 0x06, 1, screenState.pageArea, uiColor(kColorPageText));
}

void pageClear() {
  biosScroll(0x06, 0, screenState.pageArea, uiColor(kColorPageText));
}

// Works on page 0, the page cellPointer addresses, while vidGetCursor and vidRestoreCursor ask the
// BIOS for the active page.
void vidSetCursor(int row, int column) {
  Registers r;
  r.setAh(0x02);
  r.setBh(0);
  r.setDh(static_cast<std::uint8_t>(row));
  r.setDl(static_cast<std::uint8_t>(column));
  pcInt(0x10, r);
}

void vidGetCursor(std::uint16_t* shape, std::uint16_t* position) {
  Registers r;
  r.setAh(0x03);
  r.setBh(activePage());
  pcInt(0x10, r);
  *shape = r.cx;
  *position = r.dx;
}

// Takes the two words as vidGetCursor gave them. The position has the row in its high byte and the
// column in its low byte: 0x0A05 is row 10, column 5.
void vidRestoreCursor(std::uint16_t shape, std::uint16_t position) {
  setCursorType(shape);
  Registers r;
  r.setAh(0x02);
  r.setBh(activePage());
  r.dx = position;
  pcInt(0x10, r);
}

void vidHideCursor() {
  setCursorType(kCursorOff);
}

void vidSetEditCursor() {
  ensureDetected();
  const std::uint8_t height = static_cast<std::uint8_t>(info().charHeight);
  setCursorType(static_cast<std::uint16_t>((height << 8) | static_cast<std::uint8_t>(height - 3)));
}

void vidSetBlink(int brightBackgrounds) {
  ensureDetected();
  if (info().adapter == kAdapterMono || info().adapter == kAdapterCga) {
    platform::PcMemory& m = pc().memory();
    // The mode control register is 4 ports above the CRTC base, so 0x3D4 leads to 0x3D8. It cannot
    // be read back, so the BIOS copy supplies the other bits and must be updated along with it.
    const std::uint16_t base = m.read16(platform::bios::at(platform::bios::kCrtcBase));
    std::uint8_t mode = m.read8(platform::bios::at(platform::bios::kModeSelect));
    mode = brightBackgrounds != 0 ? static_cast<std::uint8_t>(mode & ~kModeSelectBlink)
                                  : static_cast<std::uint8_t>(mode | kModeSelectBlink);
    pc().out8(static_cast<std::uint16_t>(base + 4), mode);
    m.write8(platform::bios::at(platform::bios::kModeSelect), mode);
  } else {
    Registers r;
    r.ax = 0x1003;
    r.setBl(brightBackgrounds != 0 ? 0 : 1);
    pcInt(0x10, r);
  }
  info().blinkOn = brightBackgrounds != 0 ? 0 : 1;
}

void vidSetMode(std::uint8_t mode) {
  Registers r;
  r.setAh(0x00);
  r.setAl(mode);
  pcInt(0x10, r);
}

void vidSetLines(int lines) {
  ensureDetected();
  if (info().adapter != kAdapterEga && info().adapter != kAdapterVga) return;
  // The rows follow from scan lines divided by font height: 400 / 14 gives 28, 350 / 8 gives 43
  // and 400 / 8 gives 50. Selector 2 asks a VGA for 400 scan lines and 1 for 350.
  std::uint8_t selector = 2;
  std::uint16_t font = 0x1114;
  if (lines >= 26 && lines <= 28) {
    font = 0x1111;
  } else if (lines >= 29 && lines <= 43) {
    selector = 1;
    font = 0x1112;
  } else if (lines >= 44 && lines <= 50) {
    font = 0x1112;
  }
  // The scan-line choice takes effect at the next mode set, so it comes first. The mode set loads
  // its own font, so the wanted font must be loaded after it.
  if (info().adapter == kAdapterVga) {
    Registers r;
    r.setAh(0x12);
    r.setBl(0x30);
    r.setAl(selector);
    pcInt(0x10, r);
  }
  vidSetMode(static_cast<std::uint8_t>(info().mode));
  Registers r;
  r.ax = font;
  r.setBl(0);
  pcInt(0x10, r);
  // The row count and character height have changed, so the stored values must be read again.
  vidDetect();
}

void vidMaxLines() {
  ensureDetected();
  int target = 0;
  if (info().adapter == kAdapterEga) target = 43;
  if (info().adapter == kAdapterVga) target = 50;
  // A screen already at its target is left alone, because the mode set in vidSetLines would clear
  // it.
  if (target != 0 && info().rows != target) vidSetLines(target);
}

void beep() {
  Registers r;
  r.setAh(0x0E);
  r.setAl(0x07);
  r.setBh(0);
  pcInt(0x10, r);
}

void beepIfAllowed() {
  if (!uiOption(kOptNoBeep)) beep();
}

}  // namespace mirvo::ui
