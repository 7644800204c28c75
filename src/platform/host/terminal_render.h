// The renderer: turns the PC's shown screen into what a terminal needs to
// show it, writing only what changed since the last frame. A frame is the
// text screen (videoScreen) with the mouse driver's text pointer laid over
// it (cell = (cell AND screen mask) XOR pointer mask); the pointer never
// touches video memory.
//
// Every run of changed cells starts with an absolute cursor move, since
// many code page 437 glyphs are of ambiguous width and a terminal may draw
// them wide. Colours follow the PC's order (BGR) onto the terminal's
// colours as TerminalCaps says; attribute bit 7 blinks (SGR 5) or brightens
// the background as the adapter says. The cursor is hidden while drawing and
// shown at the hardware cursor's place if the adapter shows it.
//
// A graphics mode is shown as block symbols in cells (TerminalGraphics),
// with bright backgrounds, through the same diffing; where the terminal has
// sixel graphics, as one exact sixel image with the BIOS text written over
// it, drawn again whenever anything on the screen changes.
//
// Where the terminal shows hyperlinks (TerminalCaps::hyperlinks), the
// addresses in the text screen's rows go out as OSC 8 links
// (terminal_hyperlinks.h); a cell whose link changed is written again like
// one whose character changed, and no link stays open after a frame.
//
// The renderer only builds bytes; the face writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/devices/mouse_driver.h"
#include "platform/devices/video.h"
#include "platform/host/terminal_caps.h"
#include "platform/host/terminal_graphics.h"

namespace mirvo::platform {

// The SGR sequence ("\e[0;...m") that shows a PC attribute. `palette` holds
// the 16 EGA colour numbers used with direct colour.
std::string terminalSgr(std::uint8_t attribute, bool blink, const std::uint8_t* palette,
                        TerminalColors colors);

// The 24-bit colour (0xRRGGBB) of a 6-bit EGA colour number.
std::uint32_t egaRgb(std::uint8_t colour);

// A printable ASCII stand-in for each code page 437 glyph, for terminals
// that cannot show UTF-8.
char cp437Ascii(std::uint8_t character);

// The first `rowCount` rows of a text screen as lines for the terminal's
// ordinary screen (what stays after the program): each row's cells in their
// colours, trailing blanks in the normal attribute dropped, then the
// attributes reset and CR LF.
std::string terminalScreenLines(const VideoScreen& screen, int rowCount, const TerminalCaps& caps);

class TerminalRenderer {
 public:
  explicit TerminalRenderer(const TerminalCaps& caps) : caps_(caps) {}

  // The terminal's size: cells beyond it are not drawn.
  void setSize(std::uint16_t rows, std::uint16_t columns);
  // The size of a character cell in pixels, where the terminal says (0:
  // unknown); a sixel image is scaled to the cells it covers.
  void setCellPixels(int width, int height) {
    cellWidth_ = width;
    cellHeight_ = height;
  }
  // The terminal's contents are unknown (start, resize): the next frame
  // clears and paints everything.
  void invalidate() { valid_ = false; }

  // Appends what brings the terminal from the last frame to this one;
  // nothing when nothing changed. `blockCursor`: the hardware cursor fills
  // at least half its cell (else it is an underline); shown where the
  // terminal can change its cursor's shape.
  void render(const VideoScreen& screen, const MousePointer& pointer, std::string& out,
              bool blockCursor = false);

 private:
  void moveTo(int row, int column, std::string& out);
  void hideCursor(std::string& out);
  void renderSixel(const VideoScreen& screen, int rows, int columns, std::string& out);
  // Each cell's link in `links` (0: none) from the addresses in the
  // screen's rows.
  void findLinks(const VideoScreen& screen, int rows, int columns,
                 std::vector<std::uint16_t>& links);

  TerminalCaps caps_;
  std::uint16_t terminalRows_ = 25;
  std::uint16_t terminalColumns_ = 80;

  // The last frame as the terminal shows it.
  bool valid_ = false;
  bool graphics_ = false;
  int rows_ = 0;
  int columns_ = 0;
  bool blink_ = true;
  std::array<std::uint8_t, 16> palette_{};
  static constexpr std::uint32_t kUnknownCell = 0x10000;
  std::vector<std::uint32_t> cells_;  // character | attribute << 8; kUnknownCell: not drawn
  // The link each drawn cell belongs to: an index into linkTexts_ (its id
  // and address, "\0" between), 0 for none. Forgotten at every repaint, and
  // when there are more than kMostLinks.
  static constexpr std::size_t kMostLinks = 4096;
  std::vector<std::uint16_t> cellLinks_;
  std::vector<std::string> linkTexts_;
  std::unordered_map<std::string, std::uint16_t> linkNumbers_;
  int attribute_ = -1;       // last attribute set; -1 unknown
  bool cursorShown_ = true;  // unknown at start, so hidden first
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
  int cursorStyle_ = -1;  // the DECSCUSR style last set; -1 none
  TerminalGraphics pictures_;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  bool sixelShown_ = false;
  std::uint64_t sixelKey_ = 0;
};

}  // namespace mirvo::platform
