// Video modes and their layout: mode set, ROM font loads, scan-line
// selection, power-on and the terminal's resizes. Each change ends with the
// BIOS data (0040:0049 ...) and the CRT controller in step with the layout.
#include <algorithm>

#include "platform/devices/video_adapter.h"
#include "platform/machine/bios_data.h"

namespace mirvo::platform::video {

namespace {

// Default EGA palette: colours 0-5 and 7 as they are, brown (6) as 14h,
// the bright colours as 38h-3Fh.
constexpr std::uint8_t kDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// 0040:0089 bits 7 and 4 hold the VGA's scan-line selection.
constexpr std::uint8_t kVgaLines200 = 0x80;
// With neither bit set the selection is 350 lines. If both were set, selectedScanLines would
// answer 200, since it tests that bit first.
constexpr std::uint8_t kVgaLines400 = 0x10;

// Takes the mode with its keep-memory bit already stripped. A false answer makes modeSet return
// before it has changed anything, so a mode added here also needs its geometry and register values
// there.
bool modeSupported(const Adapter& adapter, std::uint8_t mode) {
  switch (adapter.adapterClass) {
    case AdapterClass::mda:
      return mode == 7;
    case AdapterClass::cga:
      return mode <= 3;
    case AdapterClass::ega:
      return mode <= 3 || mode == 0x10;
    case AdapterClass::vga:
      return mode <= 3 || (mode >= 0x10 && mode <= 0x12);
  }
  return false;
}

std::uint16_t selectedScanLines(const Pc& pc, const Adapter& adapter) {
  switch (adapter.adapterClass) {
    case AdapterClass::mda:
    case AdapterClass::ega:
      return 350;
    case AdapterClass::cga:
      return 200;
    case AdapterClass::vga:
      break;
  }
  // Only a VGA reads the flags, and it reads them afresh at every text mode set, so what
  // scanLinesSelect stores takes effect at the next one.
  const std::uint8_t flags = pc.memory().read8(bios::at(bios::kVgaFlags));
  if (flags & kVgaLines200) return 200;
  if (flags & kVgaLines400) return 400;
  return 350;
}

// The text area must fit the text buffer, and a rectangle's byte fields.
void clampTextSize(const Adapter& adapter, std::uint16_t& rows, std::uint16_t& columns) {
  // Columns are settled first because the row limit divides by them. A cell takes two bytes, so a
  // 32 KiB buffer at 80 columns would allow 32768 / 2 / 80 = 204 rows. The buffer must hold at
  // least one full row, or the upper bound of the second clamp would fall below 1.
  columns = std::clamp<std::uint16_t>(columns, 1, 255);
  const auto fit = static_cast<std::uint16_t>(adapter.textBufferSize() / 2 / columns);
  rows = std::clamp<std::uint16_t>(rows, 1, std::min<std::uint16_t>(255, fit));
}

std::uint16_t pageSize(const Adapter& adapter) {
  const std::uint32_t bytes = adapter.graphics
                                  ? std::uint32_t{kGraphicsRowBytes} * adapter.scanLines
                                  : std::uint32_t{adapter.rows} * adapter.columns * 2;
  // Rounds up to a multiple of 2 KiB: 25 rows of 80 columns take 4000 bytes and give 4096, 40
  // columns take 2000 and give 2048. The cap F800h is the largest such multiple that still fits
  // the 16-bit BIOS field.
  const std::uint32_t rounded = (bytes + 0x7FF) & ~std::uint32_t{0x7FF};
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(rounded, 0xF800));
}

// The value the BIOS writes to the mode-select register (and keeps in
// 0040:0065) for a mode: 80 columns, video on, blink.
std::uint8_t modeSelectValue(std::uint8_t mode) {
  // Modes 0 and 2 differ from 1 and 3 only in bit 2, which turns the colour burst off.
  switch (mode) {
    case 0:
      return 0x2C;
    case 1:
      return 0x28;
    case 2:
      return 0x2D;
    case 3:
    case 7:
      return 0x29;
    default:
      return 0x0B;  // graphics: no blink
  }
}

void textClear(Pc& pc, const Adapter& adapter) {
  const LinearAddress start = RealAddress{adapter.textSegment(), 0}.linear();
  // Fills the whole buffer and not just the visible page, so that every page starts blank: 0720h
  // is a space (20h) in the low byte with attribute 07h in the high one.
  pc.memory().fill16(start, adapter.textBufferSize() / 2, 0x0720);
}

void crtcLayout(Adapter& adapter) {
  // The low five bits hold the character height minus one, so 16 lines are stored as 0Fh and 8
  // lines as 07h. The top three bits have other uses and are kept.
  adapter.crtc[kCrtcMaxScanLine] = static_cast<std::uint8_t>(
      (adapter.crtc[kCrtcMaxScanLine] & 0xE0) | ((adapter.charHeight - 1) & 0x1F));
}

}  // namespace

// Writes out what the adapter's rows, columns and character height already say, so callers set
// those first. The active page must be valid in the BIOS data too, because the page start is
// worked out from it.
void layoutPublish(Pc& pc, Adapter& adapter) {
  PcMemory& memory = pc.memory();
  memory.write16(bios::at(bios::kVideoColumns), adapter.columns);
  const std::uint16_t size = pageSize(adapter);
  memory.write16(bios::at(bios::kVideoPageSize), size);
  const std::uint8_t page = memory.read8(bios::at(bios::kActivePage));
  const auto start = static_cast<std::uint16_t>(page * size);
  memory.write16(bios::at(bios::kVideoPageStart), start);
  // The controller counts in character cells, the BIOS in bytes. Page 1 of an 80 by 25 screen
  // starts at byte 1000h, which goes to the controller as 0800h.
  crtcWrite16(adapter, kCrtcStartHigh, static_cast<std::uint16_t>(start / 2));
  if (adapter.egaOrBetter()) {
    memory.write8(bios::at(bios::kVideoRowsMinusOne), static_cast<std::uint8_t>(adapter.rows - 1));
    memory.write16(bios::at(bios::kCharHeight), adapter.charHeight);
  }
  crtcLayout(adapter);
}

// Works in a fixed order: the adapter's geometry, the BIOS data, the published layout, the
// registers, and last the clearing of memory. Bit 7 of the argument asks for that clearing to be
// left out.
void modeSet(Pc& pc, Adapter& adapter, std::uint8_t modeAndFlag) {
  const bool keepMemory = (modeAndFlag & 0x80) != 0;
  const std::uint8_t mode = modeAndFlag & 0x7F;
  if (!modeSupported(adapter, mode)) return;

  adapter.mode = mode;
  adapter.graphics = mode >= 0x10;
  if (adapter.graphics) {
    // Gives 350 / 14 = 25 rows for mode 10h and 480 / 16 = 30 rows for modes 11h and 12h.
    adapter.scanLines = mode == 0x10 ? 350 : 480;
    adapter.charHeight = mode == 0x10 ? 14 : 16;
    adapter.rows = static_cast<std::uint16_t>(adapter.scanLines / adapter.charHeight);
    adapter.columns = 80;
  } else {
    adapter.scanLines = selectedScanLines(pc, adapter);
    // Picks the font that puts 25 rows on the screen: 8 lines high for 200 scan lines, 14 for 350
    // and 16 for 400. A fixed size replaces the rows and columns below but leaves this height
    // alone.
    adapter.charHeight = static_cast<std::uint16_t>(adapter.scanLines / 25);
    adapter.rows = 25;
    adapter.columns = mode <= 1 ? 40 : 80;
    if (adapter.fixedSize) {
      adapter.rows = adapter.fixedRows;
      adapter.columns = adapter.fixedColumns;
      clampTextSize(adapter, adapter.rows, adapter.columns);
    }
  }

  PcMemory& memory = pc.memory();
  memory.write8(bios::at(bios::kVideoMode), mode);
  // Must be reset before layoutPublish, which multiplies the page size by this number.
  memory.write8(bios::at(bios::kActivePage), 0);
  for (int page = 0; page < 8; ++page) {
    memory.write16(bios::at(static_cast<std::uint16_t>(bios::kCursorPositions + 2 * page)), 0);
  }
  // The high byte is the cursor's first scan line and the low byte its last: 11 to 12 on a mono
  // adapter, 6 to 7 otherwise.
  const std::uint16_t shape = adapter.mono() ? 0x0B0C : 0x0607;
  memory.write16(bios::at(bios::kCursorShape), shape);
  memory.write16(bios::at(bios::kCrtcBase), adapter.crtcBase());
  memory.write8(bios::at(bios::kModeSelect), modeSelectValue(mode));
  if (adapter.egaOrBetter()) {
    const RealAddress misc = bios::at(bios::kEgaMisc);
    // Bit 7 records whether this mode set kept the memory; the other bits stay as they were.
    memory.write8(misc,
                  static_cast<std::uint8_t>((memory.read8(misc) & 0x7F) | (keepMemory ? 0x80 : 0)));
  }
  layoutPublish(pc, adapter);

  adapter.modeSelect = modeSelectValue(mode);
  crtcWrite16(adapter, kCrtcCursorStart, shape);
  std::copy(std::begin(kDefaultPalette), std::end(kDefaultPalette), adapter.ac.begin());
  if (mode == 0x11) adapter.ac[1] = 0x3F;  // two colours: black and white
  adapter.ac[kAcModeControl] = adapter.graphics ? 0x01 : (0x04 | kAcBlinkBit);
  adapter.ac[kAcOverscan] = 0;
  // Mode 11h shows plane 0 alone, so pixels can only be colour 0 or 1, the two entries set up
  // above.
  adapter.ac[kAcPlaneEnable] = mode == 0x11 ? 0x01 : 0x0F;
  adapter.seq[kSeqMapMask] = 0x0F;
  adapter.gc[kGcReadMap] = 0;
  adapter.gc[5] = 0;  // write mode 0
  windowMap(pc, adapter);

  // Graphics pixels are cleared in the adapter's planes directly, while text is cleared through
  // the PC's memory.
  if (adapter.graphics) {
    if (!keepMemory) {
      adapter.planes.clear();
      std::fill(adapter.graphicsText.begin(), adapter.graphicsText.end(), 0);
    }
  } else if (!keepMemory) {
    textClear(pc, adapter);
  }
  cursorSync(pc, adapter);
}

// Derives the rows from the scan lines in use: an 8-line font gives 50 rows on 400 lines and 43 on
// 350. With a fixed size the rows stay and only the character height changes. The height must not
// be zero.
void fontLoad(Pc& pc, Adapter& adapter, std::uint16_t height) {
  if (!adapter.egaOrBetter() || adapter.graphics) return;
  if (height == 16 && !adapter.isVga()) return;  // the EGA has no 8x16 font
  adapter.charHeight = height;
  if (!adapter.fixedSize) {
    adapter.rows = static_cast<std::uint16_t>(adapter.scanLines / height);
    clampTextSize(adapter, adapter.rows, adapter.columns);
  }
  layoutPublish(pc, adapter);
  cursorSync(pc, adapter);
}

// Changes only the stored choice; 350 lines is written as both bits clear. The screen follows at
// the next text mode set.
void scanLinesSelect(Pc& pc, ScanLines lines) {
  const RealAddress flags = bios::at(bios::kVgaFlags);
  std::uint8_t value = pc.memory().read8(flags) & ~(kVgaLines200 | kVgaLines400);
  if (lines == ScanLines::lines200) value |= kVgaLines200;
  if (lines == ScanLines::lines400) value |= kVgaLines400;
  pc.memory().write8(flags, value);
}

void adapterPowerOn(Pc& pc, Adapter& adapter, const VideoConfig& config) {
  adapter.adapterClass = config.adapter;
  adapter.fixedSize = config.fixedSize;
  // The size is clamped and stored even when it is not fixed, but modeSet uses the stored copy
  // only while fixedSize is set.
  std::uint16_t rows = config.rows;
  std::uint16_t columns = config.columns;
  clampTextSize(adapter, rows, columns);
  adapter.fixedRows = rows;
  adapter.fixedColumns = columns;

  PcMemory& memory = pc.memory();
  const RealAddress equipment = bios::at(bios::kEquipment);
  // Bits 4 and 5 name the initial display, 30h for mono and 20h for 80-column colour.
  const std::uint16_t display = adapter.mono() ? 0x30 : 0x20;
  memory.write16(equipment,
                 static_cast<std::uint16_t>((memory.read16(equipment) & ~0x30) | display));
  if (adapter.egaOrBetter()) {
    memory.write8(bios::at(bios::kEgaMisc), 0x60);      // 256 KiB, EGA active
    memory.write8(bios::at(bios::kEgaSwitches), 0x09);  // enhanced colour display
  }
  // A VGA starts with 400 scan lines, or 350 for a 29 to 43 row screen.
  if (adapter.isVga()) {
    memory.write8(bios::at(bios::kVgaFlags), 0x01);
    // Has to come before modeSet, which reads the choice. With the 8-line font, 43 rows need 344
    // lines and fit into 350.
    scanLinesSelect(pc, rows >= 29 && rows <= 43 ? ScanLines::lines350 : ScanLines::lines400);
  }
  modeSet(pc, adapter, adapter.mono() ? 7 : 3);
  // A fixed size was already applied by modeSet. An MDA or CGA without one keeps the standard 25
  // rows, whatever the configuration says.
  if (!adapter.egaOrBetter() || adapter.fixedSize || (rows == 25 && columns == 80)) return;

  // An EGA or VGA switched on in another line mode, as a user's PC may be.
  if (rows > 25) adapter.charHeight = rows <= 28 ? 14 : 8;
  // modeSet has published 25 by 80, so the new size needs publishing again. 28 rows of 14 lines
  // take 392 scan lines, and 50 rows of 8 take 400.
  adapter.rows = rows;
  adapter.columns = columns;
  layoutPublish(pc, adapter);
  cursorSync(pc, adapter);
}

// Fixes the size from now on, so later mode sets and font loads keep the terminal's rows and
// columns.
void adapterResize(Pc& pc, Adapter& adapter, std::uint16_t rows, std::uint16_t columns) {
  clampTextSize(adapter, rows, columns);
  adapter.fixedSize = true;
  adapter.fixedRows = rows;
  adapter.fixedColumns = columns;
  ++adapter.resizeCount;
  if (adapter.graphics) return;  // the next text mode takes the new size
  adapter.rows = rows;
  adapter.columns = columns;
  // Cursors stay on the screen.
  PcMemory& memory = pc.memory();
  for (int page = 0; page < 8; ++page) {
    const RealAddress at = bios::at(static_cast<std::uint16_t>(bios::kCursorPositions + 2 * page));
    const std::uint16_t position = memory.read16(at);
    // The row is in the high byte. A cursor at row 24, column 79 (184Fh) on a screen cut to 20 by
    // 60 moves to row 19, column 59 (133Bh). The clamp above keeps both sizes at 1 or more, so the
    // subtraction can't wrap.
    const auto row = std::min<std::uint16_t>(position >> 8, rows - 1);
    const auto column = std::min<std::uint16_t>(position & 0xFF, columns - 1);
    memory.write16(at, static_cast<std::uint16_t>(row << 8 | column));
  }
  layoutPublish(pc, adapter);
  cursorSync(pc, adapter);
}

}  // namespace mirvo::platform::video
