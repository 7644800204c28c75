// The video BIOS (int 10h) and the equipment list (int 11h). The handler
// unpacks registers and calls the typed operations below; every register
// the function does not answer in is left as it was.
#include <algorithm>

#include "platform/devices/video_adapter.h"
#include "platform/machine/bios_data.h"

namespace mirvo::platform::video {

namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;

// Display combination code of a VGA with an analogue colour display.
constexpr std::uint8_t kVgaColorDisplay = 0x08;

struct Position {
  std::uint16_t row = 0;
  std::uint16_t column = 0;
};

RealAddress cursorSlot(std::uint8_t page) {
  return bios::at(static_cast<std::uint16_t>(bios::kCursorPositions + 2 * (page & 7)));
}

Position cursorOf(const Pc& pc, std::uint8_t page) {
  const std::uint16_t word = pc.memory().read16(cursorSlot(page));
  return Position{static_cast<std::uint16_t>(word >> 8), static_cast<std::uint16_t>(word & 0xFF)};
}

std::uint8_t activePage(const Pc& pc) {
  return pc.memory().read8(bios::at(bios::kActivePage));
}

std::uint16_t pageSizeOf(const Pc& pc) {
  return pc.memory().read16(bios::at(bios::kVideoPageSize));
}

std::uint8_t pageCount(const Pc& pc, const Adapter& adapter) {
  if (adapter.graphics) return 1;
  const std::uint16_t size = std::max<std::uint16_t>(pageSizeOf(pc), 1);
  return static_cast<std::uint8_t>(
      std::clamp<std::uint32_t>(adapter.textBufferSize() / size, 1, 8));
}

LinearAddress cellAt(const Pc& pc, const Adapter& adapter, std::uint8_t page, Position at) {
  const std::uint32_t offset = std::uint32_t{page} * pageSizeOf(pc) +
                               (std::uint32_t{at.row} * adapter.columns + at.column) * 2;
  return RealAddress{adapter.textSegment(), static_cast<std::uint16_t>(offset)}.linear();
}

void setCursor(Pc& pc, Adapter& adapter, std::uint8_t page, Position at) {
  if (page >= 8) return;
  pc.memory().write16(cursorSlot(page),
                      static_cast<std::uint16_t>(at.row << 8 | (at.column & 0xFF)));
  if (page == activePage(pc)) cursorSync(pc, adapter);
}

// --- Graphics: one character cell is 8 pixels wide (one byte a plane) and
// `charHeight` pixel rows high.

std::uint8_t* graphicsCell(Adapter& adapter, std::uint16_t row, std::uint16_t column) {
  return adapter.graphicsText.data() + (std::uint32_t{row} * kGraphicsRowBytes + column) * 2;
}

void graphicsFillCells(Adapter& adapter, std::uint16_t row, std::uint16_t left, std::uint16_t right,
                       std::uint8_t colour) {
  std::fill(graphicsCell(adapter, row, left), graphicsCell(adapter, row, right) + 2, 0);
  for (std::uint16_t line = 0; line < adapter.charHeight; ++line) {
    const std::uint32_t start =
        (std::uint32_t{row} * adapter.charHeight + line) * kGraphicsRowBytes;
    for (int number = 0; number < 4; ++number) {
      const std::uint8_t value = (colour >> number) & 1 ? 0xFF : 0x00;
      std::uint8_t* plane = adapter.plane(number);
      for (std::uint16_t column = left; column <= right; ++column) plane[start + column] = value;
    }
  }
}

void graphicsCopyCells(Adapter& adapter, std::uint16_t from, std::uint16_t to, std::uint16_t left,
                       std::uint16_t right) {
  std::copy(graphicsCell(adapter, from, left), graphicsCell(adapter, from, right) + 2,
            graphicsCell(adapter, to, left));
  for (std::uint16_t line = 0; line < adapter.charHeight; ++line) {
    const std::uint32_t source =
        (std::uint32_t{from} * adapter.charHeight + line) * kGraphicsRowBytes;
    const std::uint32_t target =
        (std::uint32_t{to} * adapter.charHeight + line) * kGraphicsRowBytes;
    for (int number = 0; number < 4; ++number) {
      std::uint8_t* plane = adapter.plane(number);
      std::copy(plane + source + left, plane + source + right + 1, plane + target + left);
    }
  }
}

// --- Scrolling (functions 06h and 07h) of the active page.

struct Window {
  std::uint16_t top, left, bottom, right;
};

void textFillRow(Pc& pc, const Adapter& adapter, std::uint16_t row, const Window& window,
                 std::uint8_t attribute) {
  const auto cell = static_cast<std::uint16_t>(attribute << 8 | kBlank);
  const std::uint8_t page = activePage(pc);
  // The row's cells follow each other unless the offset wraps in the segment.
  const std::uint32_t first = std::uint32_t{page} * pageSizeOf(pc) +
                              (std::uint32_t{row} * adapter.columns + window.left) * 2;
  const std::uint32_t count = window.right - window.left + 1u;
  if ((first & 0xFFFF) + 2 * count <= 0x10000) {
    pc.memory().fill16(cellAt(pc, adapter, page, Position{row, window.left}), count, cell);
    return;
  }
  for (std::uint16_t column = window.left; column <= window.right; ++column) {
    pc.memory().write16(cellAt(pc, adapter, page, Position{row, column}), cell);
  }
}

void textCopyRow(Pc& pc, const Adapter& adapter, std::uint16_t from, std::uint16_t to,
                 const Window& window) {
  for (std::uint16_t column = window.left; column <= window.right; ++column) {
    const std::uint8_t page = activePage(pc);
    pc.memory().write16(cellAt(pc, adapter, page, Position{to, column}),
                        pc.memory().read16(cellAt(pc, adapter, page, Position{from, column})));
  }
}

void scroll(Pc& pc, Adapter& adapter, bool up, std::uint8_t lines, std::uint8_t attribute,
            Window window) {
  window.bottom = std::min<std::uint16_t>(window.bottom, adapter.rows - 1);
  window.right = std::min<std::uint16_t>(window.right, adapter.columns - 1);
  if (window.top > window.bottom || window.left > window.right) return;
  const std::uint16_t height = window.bottom - window.top + 1;
  if (lines == 0 || lines > height)
    lines = static_cast<std::uint8_t>(std::min<std::uint16_t>(height, 255));

  auto copy = [&](std::uint16_t from, std::uint16_t to) {
    if (adapter.graphics) {
      graphicsCopyCells(adapter, from, to, window.left, window.right);
    } else {
      textCopyRow(pc, adapter, from, to, window);
    }
  };
  auto fill = [&](std::uint16_t row) {
    if (adapter.graphics) {
      graphicsFillCells(adapter, row, window.left, window.right, attribute);
    } else {
      textFillRow(pc, adapter, row, window, attribute);
    }
  };
  const std::uint16_t kept = height - lines;
  for (std::uint16_t index = 0; index < kept; ++index) {
    if (up) {
      copy(window.top + lines + index, window.top + index);
    } else {
      copy(window.bottom - lines - index, window.bottom - index);
    }
  }
  for (std::uint16_t index = 0; index < lines; ++index) {
    fill(up ? window.bottom - index : window.top + index);
  }
}

// --- Characters (functions 08h, 09h, 0Ah, 0Eh, 13h).

// A character in a graphics mode takes the colour in the attribute's low
// bits on black; with bit 7 set it is combined by exclusive-or with what is
// there, as the BIOS combines glyph pixels: over a full block (DBh) of
// colour c it shows in c XOR colour on c.
void graphicsPut(Adapter& adapter, Position at, std::uint8_t character, std::uint8_t attribute) {
  std::uint8_t* cell = graphicsCell(adapter, at.row, at.column);
  std::uint8_t foreground = attribute & 0x0F;
  std::uint8_t background = 0;
  if (attribute & 0x80) {
    const std::uint8_t old = cell[1] & 0x0F;
    foreground = static_cast<std::uint8_t>(old ^ foreground);
    background = cell[0] == 0xDB ? old : static_cast<std::uint8_t>(cell[1] >> 4);
  }
  cell[0] = character;
  cell[1] = static_cast<std::uint8_t>(background << 4 | foreground);
}

// Writes `count` copies of a character from a position on; the cells run on
// into the next rows, up to the end of the page (graphics: the screen).
void writeCharacters(Pc& pc, Adapter& adapter, std::uint8_t page, Position at,
                     std::uint8_t character, std::uint8_t attribute, bool withAttribute,
                     std::uint16_t count) {
  if (page >= pageCount(pc, adapter)) return;
  const std::uint32_t cells = std::uint32_t{adapter.rows} * adapter.columns;
  std::uint32_t index = std::uint32_t{at.row} * adapter.columns + at.column;
  for (std::uint16_t written = 0; written < count && index < cells; ++written, ++index) {
    const Position cell{static_cast<std::uint16_t>(index / adapter.columns),
                        static_cast<std::uint16_t>(index % adapter.columns)};
    if (adapter.graphics) {
      graphicsPut(adapter, cell, character, attribute);
      continue;
    }
    const LinearAddress address = cellAt(pc, adapter, page, cell);
    pc.memory().write8(address, character);
    if (withAttribute) pc.memory().write8(address.plus(1), attribute);
  }
}

// The teletype's step to the next line: scrolls the screen up at the
// bottom, the new line taking the attribute under the cursor.
void lineFeed(Pc& pc, Adapter& adapter, std::uint8_t page, Position& at) {
  if (at.row + 1 < adapter.rows) {
    ++at.row;
    return;
  }
  std::uint8_t attribute = 0;
  if (!adapter.graphics) attribute = pc.memory().read8(cellAt(pc, adapter, page, at).plus(1));
  scroll(pc, adapter, true, 1, attribute,
         Window{0, 0, static_cast<std::uint16_t>(adapter.rows - 1),
                static_cast<std::uint16_t>(adapter.columns - 1)});
}

// One character through the teletype: BEL sounds, BS, CR and LF move the
// cursor, anything else is written (with `attribute` when given) and the
// cursor advances, wrapping and scrolling.
void teletypeStep(Pc& pc, Adapter& adapter, std::uint8_t page, Position& at, std::uint8_t character,
                  std::uint8_t attribute, bool withAttribute) {
  switch (character) {
    case kBell:
      pc.face().bell();
      return;
    case kBackspace:
      if (at.column > 0) --at.column;
      return;
    case kCarriageReturn:
      at.column = 0;
      return;
    case kLineFeed:
      lineFeed(pc, adapter, page, at);
      return;
    default:
      break;
  }
  writeCharacters(pc, adapter, page, at, character, attribute, withAttribute, 1);
  if (++at.column < adapter.columns) return;
  at.column = 0;
  lineFeed(pc, adapter, page, at);
}

// In graphics modes BL gives the character's colour.
void teletype(Pc& pc, Adapter& adapter, std::uint8_t character, std::uint8_t colour) {
  const std::uint8_t page = activePage(pc);
  Position at = cursorOf(pc, page);
  teletypeStep(pc, adapter, page, at, character, colour, false);
  setCursor(pc, adapter, page, at);
}

// Function 13h: AL bit 0 moves the cursor to the end, bit 1 says the string
// holds character and attribute pairs (else every character takes BL).
void writeString(Pc& pc, Adapter& adapter, Registers& r) {
  const std::uint8_t page = r.bh();
  if (page >= pageCount(pc, adapter)) return;
  const bool pairs = (r.al() & 2) != 0;
  const bool moveCursor = (r.al() & 1) != 0;
  Position at{r.dh(), r.dl()};
  LinearAddress source = RealAddress{r.es, r.bp}.linear();
  for (std::uint16_t index = 0; index < r.cx; ++index) {
    const std::uint8_t character = pc.memory().read8(source);
    source = source.plus(1);
    std::uint8_t attribute = r.bl();
    if (pairs) {
      attribute = pc.memory().read8(source);
      source = source.plus(1);
    }
    teletypeStep(pc, adapter, page, at, character, attribute, true);
  }
  if (moveCursor) setCursor(pc, adapter, page, at);
}

// --- State information (function 1Bh).

void staticTableInstall(Pc& pc) {
  // Modes 0-3 and 7, 10h-12h; 200, 350 and 400 scan lines; 8 font blocks,
  // 2 active; blink control, palette and cursor emulation functions.
  constexpr std::uint8_t kTable[16] = {0x8F, 0x00, 0x07, 0,    0, 0, 0, 0x07,
                                       0x08, 0x02, 0xFF, 0x0E, 0, 0, 0, 0};
  for (std::uint16_t index = 0; index < 16; ++index) {
    pc.memory().write8(
        RealAddress{kStaticTable.segment, static_cast<std::uint16_t>(kStaticTable.offset + index)},
        kTable[index]);
  }
}

void stateTable(Pc& pc, const Adapter& adapter, RealAddress table) {
  PcMemory& memory = pc.memory();
  const LinearAddress base = table.linear();
  memory.fill(base, 64, 0);
  auto byte = [&](std::uint32_t offset, std::uint8_t value) {
    memory.write8(base.plus(offset), value);
  };
  auto word = [&](std::uint32_t offset, std::uint16_t value) {
    memory.write16(base.plus(offset), value);
  };
  memory.write32(base, kStaticTable.packed());
  byte(0x04, memory.read8(bios::at(bios::kVideoMode)));
  word(0x05, memory.read16(bios::at(bios::kVideoColumns)));
  word(0x07, memory.read16(bios::at(bios::kVideoPageSize)));
  word(0x09, memory.read16(bios::at(bios::kVideoPageStart)));
  for (std::uint8_t page = 0; page < 8; ++page)
    word(0x0B + 2u * page, memory.read16(cursorSlot(page)));
  word(0x1B, memory.read16(bios::at(bios::kCursorShape)));
  byte(0x1D, activePage(pc));
  word(0x1E, memory.read16(bios::at(bios::kCrtcBase)));
  byte(0x20, memory.read8(bios::at(bios::kModeSelect)));
  byte(0x21, memory.read8(bios::at(bios::kPalette)));
  byte(0x22, static_cast<std::uint8_t>(adapter.rows));
  word(0x23, adapter.charHeight);
  byte(0x25, kVgaColorDisplay);
  byte(0x26, 0);
  word(0x27, adapter.mode == 0x11 ? 2 : 16);
  byte(0x29, pageCount(pc, adapter));
  const std::uint8_t lines = adapter.scanLines == 200   ? 0
                             : adapter.scanLines == 350 ? 1
                             : adapter.scanLines == 400 ? 2
                                                        : 3;
  byte(0x2A, lines);
  // Bit 5: attribute bit 7 blinks; bit 4: cursor emulation.
  byte(0x2D, static_cast<std::uint8_t>(0x10 | (adapterBlink(adapter) ? 0x20 : 0)));
  byte(0x31, 3);  // 256 KiB of video memory
}

// --- The handler.

void paletteFunction(Pc& pc, Adapter& adapter, Registers& r) {
  switch (r.al()) {
    case 0x00:  // set one palette register
      if (r.bl() < 16) adapter.ac[r.bl()] = r.bh() & 0x3F;
      break;
    case 0x01:  // overscan colour
      adapter.ac[kAcOverscan] = r.bh();
      break;
    case 0x02: {  // all 16 palette registers and the overscan from ES:DX
      const LinearAddress source = RealAddress{r.es, r.dx}.linear();
      for (std::uint32_t index = 0; index < 16; ++index) {
        adapter.ac[index] = pc.memory().read8(source.plus(index)) & 0x3F;
      }
      adapter.ac[kAcOverscan] = pc.memory().read8(source.plus(16));
      break;
    }
    case 0x03:  // BL = 0: bright backgrounds, 1: blink
      adapterSetBlink(pc, adapter, (r.bl() & 1) != 0);
      break;
    case 0x07:  // read one palette register (VGA)
      if (adapter.isVga() && r.bl() < 16) r.setBh(adapter.ac[r.bl()]);
      break;
    case 0x08:  // read the overscan colour (VGA)
      if (adapter.isVga()) r.setBh(adapter.ac[kAcOverscan]);
      break;
    default:
      break;
  }
}

void fontFunction(Pc& pc, Adapter& adapter, Registers& r) {
  switch (r.al()) {
    case 0x11:
      fontLoad(pc, adapter, 14);
      break;
    case 0x12:
      fontLoad(pc, adapter, 8);
      break;
    case 0x14:
      fontLoad(pc, adapter, 16);
      break;
    case 0x30:  // font information; the pointer names the font's ROM place,
                // which keeps no glyph bitmaps here
      r.cx = pc.memory().read16(bios::at(bios::kCharHeight));
      r.setDl(pc.memory().read8(bios::at(bios::kVideoRowsMinusOne)));
      r.es = 0xC000;
      r.bp = 0;
      break;
    default:
      break;
  }
}

void alternateSelect(Pc& pc, const Adapter& adapter, Registers& r) {
  if (r.bl() == 0x10) {
    // EGA information: colour, 256 KiB, no feature bits, the switches.
    r.setBh(0);
    r.setBl(3);
    r.setCh(0);
    r.setCl(pc.memory().read8(bios::at(bios::kEgaSwitches)) & 0x0F);
    return;
  }
  if (r.bl() == 0x30 && adapter.isVga() && r.al() <= 2) {
    scanLinesSelect(pc, static_cast<ScanLines>(r.al()));
    r.setAl(0x12);
  }
}

void videoInterrupt(Pc& pc, Adapter& adapter, Registers& r) {
  switch (r.ah()) {
    case 0x00:
      modeSet(pc, adapter, r.al());
      break;
    case 0x01:  // cursor shape: CH start line (2000h hides), CL end line
      pc.memory().write16(bios::at(bios::kCursorShape), r.cx);
      crtcWrite16(adapter, kCrtcCursorStart, r.cx);
      break;
    case 0x02:
      setCursor(pc, adapter, r.bh(), Position{r.dh(), r.dl()});
      break;
    case 0x03: {
      const Position at = cursorOf(pc, r.bh());
      r.dx = static_cast<std::uint16_t>(at.row << 8 | at.column);
      r.cx = pc.memory().read16(bios::at(bios::kCursorShape));
      break;
    }
    case 0x05:
      pageSelect(pc, adapter, r.al());
      break;
    case 0x06:
    case 0x07:
      scroll(pc, adapter, r.ah() == 0x06, r.al(), r.bh(), Window{r.ch(), r.cl(), r.dh(), r.dl()});
      break;
    case 0x08: {
      if (adapter.graphics) {
        const Position at = cursorOf(pc, activePage(pc));
        r.ax = graphicsCell(adapter, at.row, at.column)[0];
        break;
      }
      if (r.bh() >= pageCount(pc, adapter)) {
        r.ax = 0;
        break;
      }
      r.ax = pc.memory().read16(cellAt(pc, adapter, r.bh(), cursorOf(pc, r.bh())));
      break;
    }
    case 0x09:
    case 0x0A:
      writeCharacters(pc, adapter, r.bh(), cursorOf(pc, r.bh()), r.al(), r.bl(), r.ah() == 0x09,
                      r.cx);
      break;
    case 0x0E:
      teletype(pc, adapter, r.al(), r.bl());
      break;
    case 0x0F: {
      std::uint8_t mode = pc.memory().read8(bios::at(bios::kVideoMode));
      if (adapter.egaOrBetter()) mode |= pc.memory().read8(bios::at(bios::kEgaMisc)) & 0x80;
      r.setAl(mode);
      r.setAh(static_cast<std::uint8_t>(pc.memory().read16(bios::at(bios::kVideoColumns))));
      r.setBh(activePage(pc));
      break;
    }
    case 0x10:
      if (adapter.egaOrBetter()) paletteFunction(pc, adapter, r);
      break;
    case 0x11:
      if (adapter.egaOrBetter()) fontFunction(pc, adapter, r);
      break;
    case 0x12:
      if (adapter.egaOrBetter()) alternateSelect(pc, adapter, r);
      break;
    case 0x13:
      writeString(pc, adapter, r);
      break;
    case 0x1A:  // display combination: a VGA with a colour display, no other
      if (adapter.isVga() && r.al() <= 1) {
        if (r.al() == 0) r.bx = kVgaColorDisplay;
        r.setAl(0x1A);
      }
      break;
    case 0x1B:
      if (adapter.isVga() && r.bx == 0) {
        stateTable(pc, adapter, RealAddress{r.es, r.di});
        r.setAl(0x1B);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void cursorSync(Pc& pc, Adapter& adapter) {
  const std::uint8_t page = activePage(pc);
  const Position at = cursorOf(pc, page);
  const std::uint32_t start = pc.memory().read16(bios::at(bios::kVideoPageStart)) / 2u;
  const std::uint32_t location = start + std::uint32_t{at.row} * adapter.columns + at.column;
  crtcWrite16(adapter, kCrtcCursorHigh, static_cast<std::uint16_t>(location));
}

void pageSelect(Pc& pc, Adapter& adapter, std::uint8_t page) {
  if (page >= pageCount(pc, adapter)) return;
  PcMemory& memory = pc.memory();
  const auto start = static_cast<std::uint16_t>(page * pageSizeOf(pc));
  memory.write8(bios::at(bios::kActivePage), page);
  memory.write16(bios::at(bios::kVideoPageStart), start);
  crtcWrite16(adapter, kCrtcStartHigh, static_cast<std::uint16_t>(start / 2));
  cursorSync(pc, adapter);
}

void biosInstall(Pc& pc, Adapter& adapter) {
  staticTableInstall(pc);
  pc.setVector(0x10, pc.addEntry("int 10h video", [&pc, &adapter](Registers& r) {
    videoInterrupt(pc, adapter, r);
  }));
  pc.setVector(0x11, pc.addEntry("int 11h equipment", [&pc](Registers& r) {
    r.ax = pc.memory().read16(bios::at(bios::kEquipment));
  }));
}

}  // namespace mirvo::platform::video
