// The video adapter: class MDA, CGA, EGA or VGA, its BIOS (int 10h), the
// equipment word (int 11h), the BIOS data it keeps, the CRT controller and
// mode-select ports, the status port (3DAh, 3BAh on the MDA) whose display
// enable and retrace bits change on every read so that waits on them end,
// and the text buffers at B000h (MDA) and B800h. EGA and VGA offer 25, 43
// and 50 line modes (and the VGA the 400-line 28-row mode); the EGA the
// planar graphics mode 10h, the VGA also 11h and 12h.
//
// Graphics: the adapter keeps four planes of its own, and in graphics modes
// they answer for the A000h window (PcMemory::mapWindow): a byte written
// there goes at once to every plane the sequencer's map mask enables, a byte
// read comes from the plane the graphics controller's read map selects.
// Write modes other than 0, set/reset and the bit mask are not kept.
// Text written through the BIOS in graphics modes is kept as cells that the
// face draws over the pixels: the adapter has no glyph bitmaps.
//
// The face reads what is shown through `videoScreen`; it never writes
// video memory.
#pragma once

#include <cstdint>

#include "platform/machine/pc.h"

namespace mirvo::platform {

enum class AdapterClass : std::uint8_t { mda, cga, ega, vga };

struct VideoConfig {
  AdapterClass adapter = AdapterClass::vga;
  std::uint16_t rows = 25;     // text rows at power-on
  std::uint16_t columns = 80;  // text columns at power-on
  // The screen is a terminal's: every text mode keeps these rows and columns
  // (font loads change the character height only). Off, the adapter lays its
  // modes out as the hardware does (25 rows, or scan lines / font height).
  bool fixedSize = false;
};

// Installs the adapter: int 10h and int 11h, the ports, and the BIOS data of
// a text mode with the configured rows and columns (mode 7 on MDA, 3 else).
// An MDA or CGA is always 80x25. On an EGA or VGA the font follows the rows
// as a PC in that line mode has it: up to 25 rows 8x16 (EGA 8x14), 26 to 28
// rows 8x14, more 8x8 (29 to 43 rows with 350 scan lines, else 400).
void videoInstall(Pc& pc, const VideoConfig& config);

// The terminal changed size: the text screen takes the new rows and columns
// (BIOS data and the state table follow; cursors stay on the screen), keeps
// them through later mode sets as with `fixedSize`, and `videoResizeCount`
// grows by one, so a program can learn of it. In a graphics mode the size
// waits for the next text mode. At most 255 columns and as many rows as
// fit the 32 KiB text window (64 rows of 255 columns).
void videoResize(Pc& pc, std::uint16_t rows, std::uint16_t columns);
std::uint32_t videoResizeCount(const Pc& pc);

// What the face shows.
struct VideoScreen {
  bool graphics = false;          // a planar graphics mode is set
  std::uint8_t mode = 3;          // BIOS video mode
  std::uint16_t charHeight = 16;  // scan lines of a character cell
  // Text modes: rows × columns cells of the shown page (from the CRTC start
  // address), character then attribute. Graphics modes: the text written
  // through the BIOS, drawn over the pixels (character 0: none; the
  // attribute's low nibble the colour, the high one the background).
  const std::uint8_t* cells = nullptr;
  std::uint16_t rows = 0;
  std::uint16_t columns = 0;
  bool blink = true;  // attribute bit 7 blinks (else: bright background)
  bool cursorVisible = false;
  std::uint16_t cursorRow = 0;
  std::uint16_t cursorColumn = 0;
  // Graphics modes: the four planes of 64 KiB each, 80 bytes a pixel row,
  // 640 pixels wide; bit 7 of a byte is its leftmost pixel.
  const std::uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
  std::uint16_t pixelRows = 0;
  // The colour of each pixel value (plane 0 in bit 0 ... plane 3 in bit 3)
  // as an EGA colour number of 6 bits (rgbRGB): the palette registers with
  // the colour plane enable applied, so mode 11h shows 0 black, 1 white.
  std::uint8_t palette[16] = {};
};
VideoScreen videoScreen(const Pc& pc);

}  // namespace mirvo::platform
