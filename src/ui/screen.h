// The screen layer: the only code that touches the display adapter in text
// mode. It detects the adapter lazily (on the first query or write), writes
// cells straight into the text buffer of display page 0 (optionally waiting
// for the retrace against CGA snow), moves and shapes the cursor, switches
// blink against bright backgrounds, changes the EGA/VGA line count and beeps.
//
// Positions are (row, column) from 0. Nothing here clips to the screen:
// callers keep their coordinates inside it. Every write hides the mouse
// pointer first and shows it again afterwards. The adapter is reached only
// through int 10h/11h, its ports and the BIOS data area, and video memory
// only through the PC's memory, so this works on every adapter class.
// The layer reports no errors.
#pragma once

#include <cstdint>

namespace mirvo::ui {

// A text-buffer word: character in the low byte, attribute in the high byte.
using Cell = std::uint16_t;

constexpr Cell makeCell(std::uint8_t character, std::uint8_t attribute) {
  return static_cast<Cell>(character | (attribute << 8));
}

// An inclusive screen rectangle.
struct Rect {
  std::uint8_t left = 0;
  std::uint8_t top = 0;
  std::uint8_t right = 0;
  std::uint8_t bottom = 0;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};
static_assert(sizeof(Rect) == 4);

// Adapter classes as detection reports them (2 is never produced).
inline constexpr std::uint16_t kAdapterMono = 1;
inline constexpr std::uint16_t kAdapterCga = 3;
inline constexpr std::uint16_t kAdapterEga = 4;
inline constexpr std::uint16_t kAdapterVga = 5;

struct VideoInfo {
  std::uint16_t segment = 0;      // B000h monochrome, B800h all others
  std::uint16_t page = 0;         // active display page the BIOS reports
  std::uint16_t adapter = 0;      // kAdapter...
  std::uint16_t mode = 0;         // BIOS video mode
  std::uint16_t cursorPos = 0;    // row high, column low
  std::uint16_t cursorShape = 0;  // start line high, end line low
  std::uint16_t rows = 0;
  std::uint16_t columns = 0;
  std::uint16_t charHeight = 0;  // 0 on monochrome and CGA
  std::uint8_t snowByte = 0;
  std::uint8_t blinkOn = 0;  // 1: bit 7 blinks; 0: bright backgrounds
};

// Queries (each detects first when detection has not run).
std::uint16_t vidRows();
std::uint16_t vidColumns();
std::uint16_t vidAdapter();
std::uint16_t vidMode();
int vidBlinkDisabled();
const VideoInfo& vidInfo();
void vidDetect();
void vidSetSnow(std::uint16_t flag);
bool vidSnowCheck();

// Direct writes and reads.
void vidPutString(const char* text, int row, int column, std::uint8_t attribute);
void vidPutCells(const Cell* cells, int row, int column, int count);
void vidPutChar(std::uint8_t character, int row, int column, std::uint8_t attribute);
void vidPutCell(Cell cell, int row, int column);
void vidGetCell(int row, int column, std::uint8_t* character, std::uint8_t* attribute);
void vidSetAttrs(int row, int column, int count, std::uint8_t attribute);
void vidFillRow(int row, int firstColumn, int lastColumn, Cell cell);
void vidFillColumn(int column, int firstRow, int lastRow, Cell cell);
void vidReadRow(int row, int column, int count, Cell* destination);
void vidWriteRow(int row, int column, int count, const Cell* source);
void vidFillRect(const Rect& rect, Cell cell);
void vidClearRect(const Rect& rect, std::uint8_t attribute);
void vidSetClip(const Rect& rect);
Rect vidGetClip();
void vidClearScreen(std::uint8_t attribute);

// The page text area the page layout holds; `pageScroll` and `pageClear`
// work on it, blank lines taking the page text colour of the scheme.
void vidSetPageArea(const Rect& area);
void pageScroll(int direction);
void pageClear();

// The clip rule of vidClearRect, on its own.
Rect vidClipRect(Rect area, const Rect& clip);

// Cursor and mode.
void vidSetCursor(int row, int column);
void vidGetCursor(std::uint16_t* shape, std::uint16_t* position);
void vidRestoreCursor(std::uint16_t shape, std::uint16_t position);
void vidHideCursor();
void vidSetEditCursor();
void vidSetBlink(int brightBackgrounds);
void vidSetMode(std::uint8_t mode);
void vidSetLines(int lines);
void vidMaxLines();

// Sound: the BEL through the BIOS teletype; the second one is silent when
// error beeps are switched off.
void beep();
void beepIfAllowed();

// Forgets the detection, so the next use detects anew (a new PC in tests).
void vidReset();

}  // namespace mirvo::ui
