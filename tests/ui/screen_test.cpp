// The screen layer: detection on every adapter class, the line modes,
// blink against bright backgrounds, the cursor, clipping and scrolling.
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/devices/mouse_driver.h"
#include "platform/devices/video.h"
#include "platform/machine/bios_data.h"
#include "ui_fixture.h"

namespace mirvo::ui::test {
namespace {

// Each machine is built from options alone, and vidInfo() must then report the matching segment,
// class and size. Reading one character back from emulated memory shows that the reported segment
// is also the one the writes use.
TEST(Detection, FindsEachAdapterClassAndItsLayout) {
  struct Case {
    const char* what;
    HeadlessOptions options;
    std::uint16_t segment;
    std::uint16_t adapter;
    std::uint16_t rows;
    std::uint16_t columns;
    std::uint16_t charHeight;
  };
  const Case cases[] = {
      {"monochrome", {.adapter = AdapterClass::mda}, 0xB000, kAdapterMono, 25, 80, 0},
      {"CGA", {.adapter = AdapterClass::cga}, 0xB800, kAdapterCga, 25, 80, 0},
      {"EGA", {.adapter = AdapterClass::ega}, 0xB800, kAdapterEga, 25, 80, 14},
      {"EGA in 43 lines",
       {.adapter = AdapterClass::ega, .rows = 43},
       0xB800,
       kAdapterEga,
       43,
       80,
       8},
      {"VGA", {.adapter = AdapterClass::vga}, 0xB800, kAdapterVga, 25, 80, 16},
      {"VGA in 50 lines",
       {.adapter = AdapterClass::vga, .rows = 50},
       0xB800,
       kAdapterVga,
       50,
       80,
       8},
      {"VGA as a wide terminal",
       {.adapter = AdapterClass::vga, .rows = 60, .columns = 132},
       0xB800,
       kAdapterVga,
       60,
       132,
       8},
  };
  for (const Case& c : cases) {
    UiMachine ui(c.options);
    const VideoInfo& v = vidInfo();
    EXPECT_EQ(v.segment, c.segment) << c.what;
    EXPECT_EQ(v.adapter, c.adapter) << c.what;
    EXPECT_EQ(v.rows, c.rows) << c.what;
    EXPECT_EQ(v.columns, c.columns) << c.what;
    // The adapter codes are ordered: monochrome and CGA lie below kAdapterEga. Those two must
    // report a character height of 0, which the cursor code later takes as its input.
    if (c.adapter >= kAdapterEga) EXPECT_EQ(v.charHeight, c.charHeight) << c.what;
    if (c.adapter < kAdapterEga) EXPECT_EQ(v.charHeight, 0) << c.what;
    // Writes land in that adapter's buffer.
    vidPutString("Hi", 1, 2, 0x1F);
    // A cell is two bytes with the character first, so row 1, column 2 starts at (columns + 2) *
    // 2. That is 164 at 80 columns and 268 at 132, so a wrong row width would miss the 'H'.
    EXPECT_EQ(ui.machine.memory().read8(platform::RealAddress{
                  c.segment, static_cast<std::uint16_t>((c.columns + 2) * 2)}),
              'H')
        << c.what;
  }
}

TEST(Detection, ReadsTheCursorAndTheBlinkState) {
  for (AdapterClass adapter : {AdapterClass::cga, AdapterClass::vga}) {
    UiMachine ui({.adapter = adapter});
    // The shape comes first, then the position with the row in the high byte: 0x0C21 is row 12,
    // column 33. Both are set before vidDetect(), which has to report them rather than defaults.
    vidRestoreCursor(0x0507, 0x0C21);
    vidSetBlink(1);
    vidDetect();
    EXPECT_EQ(vidInfo().cursorPos, 0x0C21);
    EXPECT_EQ(vidInfo().cursorShape, 0x0507);
    // The argument of vidSetBlink() is inverted with respect to blinking: 1 turns blinking off and
    // gives bright backgrounds, 0 turns it on. The machine's own blink flag is therefore the
    // opposite of vidBlinkDisabled().
    EXPECT_EQ(vidBlinkDisabled(), 1);
    EXPECT_FALSE(platform::videoScreen(ui.machine.pc()).blink);
    vidSetBlink(0);
    vidDetect();
    EXPECT_EQ(vidBlinkDisabled(), 0);
    EXPECT_TRUE(platform::videoScreen(ui.machine.pc()).blink);
  }
}

TEST(Blink, MonochromeAndCgaUseTheModeSelectRegister) {
  UiMachine ui({.adapter = AdapterClass::cga});
  const platform::RealAddress modeSelect = platform::bios::at(platform::bios::kModeSelect);
  vidSetBlink(1);
  // Bit 0x20 of the BIOS copy of the mode select register is set while blinking is on, so
  // disabling blink has to clear it.
  EXPECT_EQ(ui.machine.memory().read8(modeSelect) & 0x20, 0);
  vidSetBlink(0);
  EXPECT_EQ(ui.machine.memory().read8(modeSelect) & 0x20, 0x20);
}

// VGA takes 28, 43 and 50 lines and EGA takes 43. Other requests end at 25 lines, as do all
// requests on monochrome and CGA, so a caller must read vidRows() afterwards instead of trusting
// the number it asked for.
TEST(LineModes, FollowTheRequestedLineCount) {
  struct Case {
    AdapterClass adapter;
    int lines;
    std::uint16_t rows;
  };
  const Case cases[] = {
      {AdapterClass::vga, 28, 28}, {AdapterClass::vga, 43, 43}, {AdapterClass::vga, 50, 50},
      {AdapterClass::vga, 25, 25}, {AdapterClass::vga, 60, 25}, {AdapterClass::vga, 12, 25},
      {AdapterClass::ega, 43, 43}, {AdapterClass::ega, 25, 25}, {AdapterClass::mda, 43, 25},
      {AdapterClass::cga, 50, 25},
  };
  for (const Case& c : cases) {
    UiMachine ui({.adapter = c.adapter});
    vidSetLines(50);  // from somewhere else first, so every case changes something
    vidSetLines(c.lines);
    EXPECT_EQ(vidRows(), c.rows) << static_cast<int>(c.adapter) << " " << c.lines;
    // The machine's own row count is compared too, since the layer's count could be updated
    // without the mode having changed.
    EXPECT_EQ(platform::videoScreen(ui.machine.pc()).rows, c.rows);
  }
}

TEST(LineModes, OutOfRangeCountsLoadThe8x16Font) {
  for (int lines : {25, 60, 0}) {
    UiMachine ui;
    vidSetLines(43);
    // The 8-line font must be in place first, or the later check for a height of 16 could pass
    // without any font having been loaded.
    ASSERT_EQ(vidInfo().charHeight, 8);
    vidSetLines(lines);
    EXPECT_EQ(vidRows(), 25) << lines;
    EXPECT_EQ(vidInfo().charHeight, 16) << lines;
  }
}

TEST(LineModes, MaximumIs43OnEgaAnd50OnVga) {
  struct Case {
    AdapterClass adapter;
    std::uint16_t rows;
  };
  const Case cases[] = {{AdapterClass::ega, 43},
                        {AdapterClass::vga, 50},
                        {AdapterClass::mda, 25},
                        {AdapterClass::cga, 25}};
  for (const Case& c : cases) {
    UiMachine ui({.adapter = c.adapter});
    // vidMaxLines() takes no count and reports nothing, so the result is read from vidRows().
    // Adapters without a taller text mode stay at 25.
    vidMaxLines();
    EXPECT_EQ(vidRows(), c.rows);
  }
}

// The high byte of the shape is the character height and the low byte is the height minus 3, in
// eight bits. VGA has height 16 and gives 0x10 and 0x0D; a height of 0 wraps to 0xFD.
TEST(Cursor, EditCursorFollowsTheCharacterHeight) {
  struct Case {
    AdapterClass adapter;
    std::uint16_t shape;
  };
  // Without EGA information the height is 0, and the end line is 0 - 3.
  const Case cases[] = {
      {AdapterClass::cga, 0x00FD}, {AdapterClass::ega, 0x0E0B}, {AdapterClass::vga, 0x100D}};
  for (const Case& c : cases) {
    UiMachine ui({.adapter = c.adapter});
    vidSetEditCursor();
    std::uint16_t shape = 0;
    std::uint16_t position = 0;
    vidGetCursor(&shape, &position);
    EXPECT_EQ(shape, c.shape) << static_cast<int>(c.adapter);
  }
}

TEST(Cursor, HideAndPlace) {
  UiMachine ui;
  vidSetCursor(7, 9);
  vidHideCursor();
  EXPECT_NE(ui.screen().find("cursor=hidden"), std::string::npos);
  std::uint16_t shape = 0;
  std::uint16_t position = 0;
  vidGetCursor(&shape, &position);
  // Hiding changes only the shape, to 0x2000. The position stays at row 7, column 9, packed as
  // 0x0709, so the cursor can be shown again in the same place.
  EXPECT_EQ(shape, 0x2000);
  EXPECT_EQ(position, 0x0709);
}

// Rectangles are left, top, right, bottom, with both ends included. An edge outside the clip's
// range on its axis becomes the clip's own edge on that side. With columns 60 to 70 and a clip of
// 10 to 50, left becomes 10 and right 50, so an area wholly outside widens to the clip's span
// instead of becoming empty.
TEST(Clip, ClearRectKeepsInsideTheClipRect) {
  struct Case {
    Rect area;
    Rect clipped;
  };
  const Rect clip{10, 5, 50, 15};
  const Case cases[] = {
      {{20, 8, 30, 12}, {20, 8, 30, 12}},    // inside: unchanged
      {{0, 0, 79, 24}, {10, 5, 50, 15}},     // around: the clip rect
      {{60, 8, 70, 12}, {10, 8, 50, 12}},    // wholly right: the clip's column span
      {{0, 8, 5, 12}, {10, 8, 50, 12}},      // wholly left
      {{20, 0, 30, 3}, {20, 5, 30, 15}},     // wholly above: the clip's row span
      {{20, 18, 30, 20}, {20, 5, 30, 15}},   // wholly below
      {{45, 12, 60, 20}, {45, 12, 50, 15}},  // overlapping a corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vidClipRect(c.area, clip), c.clipped)
        << int{c.area.left} << "," << int{c.area.top} << "," << int{c.area.right} << ","
        << int{c.area.bottom};
  }
  UiMachine ui;
  vidFillRect(Rect{0, 0, 79, 24}, makeCell('.', 0x07));
  vidSetClip(clip);
  // This area lies right of the clip, so it turns into columns 10 to 50 of rows 8 to 12, which is
  // 41 cells per row. The dots at column 51 and in row 13 show that nothing beyond was touched.
  vidClearRect(Rect{60, 8, 70, 12}, 0x4E);
  EXPECT_EQ(cellText(8, 10, 41), std::string(41, ' '));
  EXPECT_EQ(attributeAt(12, 50), 0x4E);
  EXPECT_EQ(cellText(8, 51, 1), ".");
  EXPECT_EQ(cellText(13, 30, 1), ".");
  EXPECT_EQ(vidGetClip(), clip);
}

TEST(Scroll, PageScrollMovesTheTextAreaByOneLine) {
  UiMachine ui;
  // Row n holds the letter 'A' + n, so a letter found later tells which row it came from.
  for (int row = 0; row < 25; ++row)
    vidFillRow(row, 0, 79, makeCell(static_cast<std::uint8_t>('A' + row), 0x07));
  // Columns 0 and 79 lie outside the page area and keep their letters as witnesses.
  vidSetPageArea(Rect{1, 2, 78, 22});
  pageScroll(1);  // down: the new blank line is the top one
  EXPECT_EQ(cellText(2, 1, 3), "   ");
  EXPECT_EQ(attributeAt(2, 1), 0x1F);
  // Row 2's 'C' has moved down to row 3, while column 0 of row 3 still shows its own 'D'.
  EXPECT_EQ(cellText(3, 1, 1), "C");
  EXPECT_EQ(cellText(3, 0, 1), "D");
  pageScroll(0);  // up: back again, a blank line at the bottom
  EXPECT_EQ(cellText(2, 1, 1), "C");
  // The line pushed off the bottom by the first scroll is not kept, so scrolling back leaves row
  // 22 blank instead of bringing its 'W' back.
  EXPECT_EQ(cellText(22, 1, 1), " ");
  pageClear();
  EXPECT_EQ(cellText(10, 1, 78), std::string(78, ' '));
  EXPECT_EQ(cellText(10, 79, 1), "K");
  vidClearScreen(0x07);
  std::uint16_t shape = 0;
  std::uint16_t position = 0;
  vidGetCursor(&shape, &position);
  // Clearing the whole screen also moves the cursor to row 0, column 0.
  EXPECT_EQ(position, 0);
}

TEST(Writes, CellsRowsAndFills) {
  // Snow control must not alter what ends up on the screen, so the same writes are checked with it
  // off and on.
  for (int snow = 0; snow <= 1; ++snow) {
    UiMachine ui;
    vidSetSnow(static_cast<std::uint16_t>(snow));
    EXPECT_EQ(vidInfo().snowByte, snow);
    vidPutString("", 0, 0, 0x07);
    vidPutString("abc", 0, 78, 0x1E);  // runs on into the next row
    EXPECT_EQ(cellText(0, 78, 2), "ab");
    EXPECT_EQ(cellText(1, 0, 1), "c");
    const Cell cells[3] = {makeCell('x', 1), makeCell('y', 2), makeCell('z', 3)};
    vidPutCells(cells, 2, 5, 3);
    vidPutCells(cells, 2, 5, 0);
    Cell back[3] = {};
    vidReadRow(2, 5, 3, back);
    EXPECT_EQ(back[2], makeCell('z', 3));
    // The count of 2 covers columns 5 and 6 only. The letters stay, and column 7 keeps attribute
    // 3.
    vidSetAttrs(2, 5, 2, 0x4F);
    EXPECT_EQ(cellText(2, 5, 3), "xyz");
    EXPECT_EQ(attributeAt(2, 6), 0x4F);
    EXPECT_EQ(attributeAt(2, 7), 3);
    vidFillRow(3, 10, 9, makeCell('#', 7));  // last = first - 1: nothing
    EXPECT_EQ(cellText(3, 10, 1), " ");
    // The column comes first here, followed by the first and last row, whereas vidFillRow() starts
    // with the row. The last row is included: 7 is drawn and 8 is not.
    vidFillColumn(40, 5, 7, makeCell('|', 7));
    EXPECT_EQ(cellText(7, 40, 1), "|");
    EXPECT_EQ(cellText(8, 40, 1), " ");
    vidPutCell(makeCell('Q', 0x70), 9, 9);
    std::uint8_t c = 0;
    std::uint8_t a = 0;
    vidGetCell(9, 9, &c, &a);
    EXPECT_EQ(c, 'Q');
    EXPECT_EQ(a, 0x70);
  }
}

TEST(Writes, KeepTheMousePointerShown) {
  UiMachine ui;
  ui.enableMouse();
  // A failed ASSERT inside enableMouse() leaves only that helper, so the pointer is checked again
  // here before the test relies on it.
  ASSERT_TRUE(platform::mousePointer(ui.machine.pc()).visible);
  ui.drawPage();
  // With a count of 0 no cell is moved and the buffer may be null, but the pointer must still be
  // visible afterwards.
  vidReadRow(3, 0, 0, nullptr);
  vidWriteRow(3, 0, 0, nullptr);
  vidFrameShadow(Rect{10, 5, 30, 10}, 0x70, 0x08);
  EXPECT_TRUE(platform::mousePointer(ui.machine.pc()).visible);
}

TEST(Beep, SoundsUnlessErrorBeepsAreOff) {
  UiMachine ui;
  beep();
  beepIfAllowed();
  EXPECT_EQ(ui.machine.face().bells(), 2);
  // The toolkit holds a pointer to the option word, so the new bits count at once without binding
  // again. They silence beepIfAllowed() only; beep() still sounds.
  ui.setOptions(kOptNoBeep);
  beepIfAllowed();
  EXPECT_EQ(ui.machine.face().bells(), 2);
  beep();
  EXPECT_EQ(ui.machine.face().bells(), 3);
}

}  // namespace
}  // namespace mirvo::ui::test
