// A planar graphics screen (modes 10h, 11h, 12h) as terminal cells: the
// pixels become code page 437 block symbols (space, the half and full
// blocks, the three shades) in two of the 16 PC colours a cell, chosen by
// libchafa, and the text the BIOS wrote over the pixels replaces the cells
// it covers. The grid is the graphics text screen (80 × 25 or 30) or the
// terminal where that is smaller; a smaller grid keeps the first and last
// text rows and spreads the others over the rows between.
//
// Each pixel value is shown as the one of the 16 standard colours nearest
// to what the palette gives it, so a terminal of 16 colours shows mode 11h
// in black and white. Cells come out as character | attribute << 8 with
// bright backgrounds (attribute bit 7 is no blink). The picture part is
// worked out again only when the planes, the palette or the grid change.
//
// Where the terminal has sixel graphics, `sixelImage` gives the pixels
// exactly instead: a sixel image in the adapter's 16 palette colours,
// scaled (nearest pixel) to the size asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/devices/video.h"

namespace mirvo::platform {

class TerminalGraphics {
 public:
  // Fills `cells` with rows × columns cells of `screen` (a graphics mode).
  void compose(const VideoScreen& screen, int rows, int columns, std::vector<std::uint32_t>& cells);

  // The grid row and column a text cell of the graphics screen lands on.
  static int gridIndex(int index, int screenCount, int gridCount);

 private:
  std::uint64_t key_ = 0;  // what the cached picture was made from
  bool cached_ = false;
  std::vector<std::uint32_t> picture_;
};

// The planes of `screen` as one sixel image (DCS ... ST) of width × height
// pixels; empty when libsixel fails.
std::string sixelImage(const VideoScreen& screen, int width, int height);

// A hash of everything a graphics screen shows: planes, palette, text.
std::uint64_t graphicsScreenKey(const VideoScreen& screen);

// The standard colour (0 .. 15) nearest to a 6-bit EGA colour number.
std::uint8_t nearestStandardColour(std::uint8_t egaColour);

}  // namespace mirvo::platform
