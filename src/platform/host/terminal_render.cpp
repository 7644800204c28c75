/*
 * Turns a PC screen into the escape sequences that bring the terminal up to date, appended to a
 * string. The renderer keeps a record of what the terminal shows (cells, links, attribute, cursor)
 * and `render` sends the differences; clearing `valid_` forces a full redraw. Since the record
 * changes as the text is made, the output must reach the terminal whole and in order. Graphics
 * screens go out as one sixel image where the terminal has that, else as composed cells through
 * the same comparison.
 */
#include "platform/host/terminal_render.h"

#include <algorithm>
#include <cstdio>

#include "platform/host/terminal_hyperlinks.h"
#include "platform/machine/cp437.h"

namespace mirvo::platform {

namespace {

// PC colour bits are blue, green, red; ANSI numbers them red, green, blue.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The EGA's power-on palette, for adapters that keep none (MDA, CGA report
// zeros there).
constexpr std::array<std::uint8_t, 16> kDefaultPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Indexed by code page 437 code, 32 to a row: C4h, the horizontal line, is the fifth of the
// seventh row, '-'. The size checked below is 257 because it counts the closing NUL.
constexpr char kAsciiGlyphs[] =
    " oo*****#o#mfdd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|+++++||+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
static_assert(sizeof kAsciiGlyphs == 257, "one stand-in for each of the 256 glyphs");

// How light a PC colour looks: green most, then red, then blue.
int lightness(int colour) {
  // The weights give the eight colours eight different values, 0 to 9, so two different colours
  // never tie: red with blue is 4, still darker than green at 5.
  return ((colour & 2) ? 5 : 0) + ((colour & 4) ? 3 : 0) + ((colour & 1) ? 1 : 0);
}

void appendNumber(std::string& out, unsigned value) {
  char text[12];
  const int length = std::snprintf(text, sizeof text, "%u", value);
  out.append(text, static_cast<std::size_t>(length));
}

void appendRgb(std::string& out, const char* prefix, std::uint32_t rgb) {
  out += prefix;
  appendNumber(out, (rgb >> 16) & 0xFF);
  out += ';';
  appendNumber(out, (rgb >> 8) & 0xFF);
  out += ';';
  appendNumber(out, rgb & 0xFF);
}

}  // namespace

std::uint32_t egaRgb(std::uint8_t colour) {
  // Bits 0-2 are the primary blue, green, red (two thirds), bits 3-5 the
  // secondary ones (one third).
  auto channel = [colour](int primary, int secondary) -> std::uint32_t {
    return ((colour >> primary) & 1) * 0xAAu + ((colour >> secondary) & 1) * 0x55u;
  };
  // 14h has bits 2 and 4 set: red AAh, green 55h, blue 0, which is the EGA's brown.
  return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

char cp437Ascii(std::uint8_t character) {
  return kAsciiGlyphs[character];
}

std::string terminalSgr(std::uint8_t attribute, bool blink, const std::uint8_t* palette,
                        TerminalColors colors) {
  int foreground = attribute & 0x0F;
  int background = attribute >> 4;
  bool blinking = false;
  // Bit 7 of the attribute is either blink or a bright background. 9Eh is blinking yellow on blue
  // with `blink` set, and steady yellow on bright blue without.
  if (blink) {
    blinking = (background & 0x08) != 0;
    background &= 0x07;
  }
  // Starting from a reset makes the sequence complete in itself, so no bold, underline or blink is
  // left over from the attribute before.
  std::string out = "\x1b[0";
  switch (colors) {
    case TerminalColors::none: {
      // As a monochrome adapter would: a background lighter than the
      // foreground is reverse video, blue on black is underlined, intensity
      // is bold.
      const int ink = foreground & 0x07;
      const int paper = background & 0x07;
      if (foreground & 0x08) out += ";1";
      if (ink == 1 && paper == 0) out += ";4";
      // 70h has paper 7 (9) over ink 0 (0) and is reversed; 07h is the other way round and stays
      // plain.
      if (lightness(paper) > lightness(ink)) out += ";7";
      break;
    }
    // Bold stands in for a bright foreground; a bright background has no code here and loses its
    // intensity. PC red, 4, becomes ANSI 1 and so 31.
    case TerminalColors::eight:
      out += ';';
      appendNumber(out, 30 + kAnsiOfPc[foreground & 7]);
      out += ';';
      appendNumber(out, 40 + kAnsiOfPc[background & 7]);
      if (foreground & 0x08) out += ";1";
      break;
    case TerminalColors::sixteen:
      out += ';';
      appendNumber(out, (foreground & 8 ? 90 : 30) + kAnsiOfPc[foreground & 7]);
      out += ';';
      appendNumber(out, (background & 8 ? 100 : 40) + kAnsiOfPc[background & 7]);
      break;
    case TerminalColors::direct:
      // The attribute's colours index the palette, which must hold 16 entries; the mask keeps the
      // six bits `egaRgb` reads.
      appendRgb(out, ";38;2;", egaRgb(palette[foreground] & 0x3F));
      appendRgb(out, ";48;2;", egaRgb(palette[background] & 0x3F));
      break;
  }
  if (blinking) out += ";5";
  out += 'm';
  return out;
}

void TerminalRenderer::setSize(std::uint16_t rows, std::uint16_t columns) {
  // A resize can move or cut what the terminal shows, so the record is dropped even if the part of
  // the screen drawn stays the same size.
  if (rows != terminalRows_ || columns != terminalColumns_) valid_ = false;
  terminalRows_ = rows;
  terminalColumns_ = columns;
}

void TerminalRenderer::moveTo(int row, int column, std::string& out) {
  out += "\x1b[";
  // Rows and columns count from 0 here and from 1 in the terminal.
  appendNumber(out, static_cast<unsigned>(row + 1));
  out += ';';
  appendNumber(out, static_cast<unsigned>(column + 1));
  out += 'H';
}

void TerminalRenderer::hideCursor(std::string& out) {
  if (!cursorShown_) return;
  out += "\x1b[?25l";
  cursorShown_ = false;
}

void TerminalRenderer::renderSixel(const VideoScreen& screen, int rows, int columns,
                                   std::string& out) {
  // The grid's size is mixed into the key, rows in the top 16 bits and columns in the low ones, so
  // a resized image is sent again even if the picture is unchanged.
  const std::uint64_t key =
      graphicsScreenKey(screen) ^ (static_cast<std::uint64_t>(rows) << 48 | columns);
  hideCursor(out);
  if (valid_ && graphics_ && sixelShown_ && key == sixelKey_) return;
  out += "\x1b[0m\x1b[H\x1b[2J";
  attribute_ = -1;
  valid_ = true;
  graphics_ = true;
  rows_ = rows;
  columns_ = columns;
  blink_ = false;
  palette_ = kDefaultPalette;
  // These cells say nothing of the image. A text screen that follows finds `graphics_` different
  // and clears everything.
  cells_.assign(static_cast<std::size_t>(rows) * columns, kUnknownCell);
  cellLinks_.assign(cells_.size(), 0);
  // Without a known cell size the image is made 640 wide and as high as the screen's own pixel
  // rows.
  const int width = cellWidth_ > 0 ? cellWidth_ * columns : 640;
  const int height = cellHeight_ > 0 ? cellHeight_ * rows : screen.pixelRows;
  moveTo(0, 0, out);
  out += sixelImage(screen, width, height);
  // The BIOS text over the image, in the standard colours nearest the
  // palette's.
  for (int row = 0; screen.cells != nullptr && row < screen.rows; ++row) {
    const int gridRow = TerminalGraphics::gridIndex(row, screen.rows, rows);
    for (int column = 0; column < screen.columns; ++column) {
      const std::uint8_t* cell = screen.cells + (row * screen.columns + column) * 2;
      const int gridColumn = TerminalGraphics::gridIndex(column, screen.columns, columns);
      // Character 0 is skipped so that the image shows through.
      if (cell[0] == 0 || gridRow >= rows || gridColumn >= columns) continue;
      const auto attribute =
          static_cast<std::uint8_t>(nearestStandardColour(screen.palette[cell[1] >> 4]) << 4 |
                                    nearestStandardColour(screen.palette[cell[1] & 0x0F]));
      moveTo(gridRow, gridColumn, out);
      if (attribute != attribute_) {
        // Blink is off, so bit 7 of the attribute just built keeps its meaning of a bright
        // background.
        out += terminalSgr(attribute, false, palette_.data(), caps_.colors);
        attribute_ = attribute;
      }
      if (caps_.utf8) {
        appendUtf8(out, kCp437[cell[0]]);
      } else {
        out.push_back(cp437Ascii(cell[0]));
      }
    }
  }
  sixelShown_ = true;
  sixelKey_ = key;
}

void TerminalRenderer::render(const VideoScreen& screen, const MousePointer& pointer,
                              std::string& out, bool blockCursor) {
  // A screen without cells takes the graphics path, so the text code below can read `screen.cells`
  // unchecked.
  const bool graphics = screen.graphics || screen.cells == nullptr;
  std::array<std::uint8_t, 16> palette;
  std::copy(std::begin(screen.palette), std::end(screen.palette), palette.begin());
  if (std::all_of(palette.begin(), palette.end(), [](std::uint8_t c) { return c == 0; })) {
    palette = kDefaultPalette;
  }
  // Graphics: cells of the standard colours, bit 7 a bright background.
  if (graphics) palette = kDefaultPalette;
  const bool blink = graphics ? false : screen.blink;
  // A text screen larger than the terminal is cut at the right and bottom; a graphics screen is
  // fitted to the smaller grid.
  const int rows = std::min<int>(screen.rows, terminalRows_);
  const int columns = std::min<int>(screen.columns, terminalColumns_);

  if (graphics && caps_.sixel) {
    renderSixel(screen, rows, columns, out);
    return;
  }
  bool drew = false;
  // Link numbers last from frame to frame, so the table grows as addresses come and go. A full
  // redraw is the one place that can renumber them, as no cell then holds an old number.
  if (linkTexts_.size() > kMostLinks) valid_ = false;
  // A new palette matters in direct colour alone: the other modes send colour numbers, which do
  // not depend on it.
  if (!valid_ || graphics != graphics_ || rows != rows_ || columns != columns_ || blink != blink_ ||
      (caps_.colors == TerminalColors::direct && palette != palette_)) {
    hideCursor(out);
    // The reset comes before the erase because many terminals fill erased cells with the current
    // background.
    out += "\x1b[0m\x1b[H\x1b[2J";
    // No 8-bit attribute equals -1, so the first cell drawn sends its colours.
    attribute_ = -1;
    valid_ = true;
    graphics_ = graphics;
    rows_ = rows;
    columns_ = columns;
    blink_ = blink;
    palette_ = palette;
    // No cell can hold this value, so every cell is drawn.
    cells_.assign(static_cast<std::size_t>(rows) * columns, kUnknownCell);
    cells_.shrink_to_fit();
    cellLinks_.assign(cells_.size(), 0);
    cellLinks_.shrink_to_fit();
    // Entry 0 is a placeholder, as link number 0 means no link; real ones start at 1.
    linkTexts_.assign(1, std::string());
    linkNumbers_.clear();
    sixelShown_ = false;
    drew = true;
  }

  std::vector<std::uint32_t> frame(cells_.size());
  if (graphics) pictures_.compose(screen, rows, columns, frame);
  for (int row = 0; !graphics && row < rows; ++row) {
    const std::uint8_t* source = screen.cells + static_cast<std::size_t>(row) * screen.columns * 2;
    for (int column = 0; column < columns; ++column) {
      // Character in the low byte, attribute in the next: 'A' in 07h is 0741h, the form the
      // pointer's masks work on.
      frame[static_cast<std::size_t>(row) * columns + column] =
          static_cast<std::uint32_t>(source[column * 2] | source[column * 2 + 1] << 8);
    }
  }
  const int pointerRow =
      graphics ? TerminalGraphics::gridIndex(pointer.row, screen.rows, rows) : pointer.row;
  const int pointerColumn =
      graphics ? TerminalGraphics::gridIndex(pointer.column, screen.columns, columns)
               : pointer.column;
  if (pointer.visible && pointerRow < rows && pointerColumn < columns) {
    std::uint32_t& cell = frame[static_cast<std::size_t>(pointerRow) * columns + pointerColumn];
    // With masks 77FFh and 7700h, 0741h becomes 7041h, the same letter in reverse. Only the frame
    // is altered, so when the pointer moves on, the comparison restores the cell it left.
    cell = (cell & pointer.screenMask) ^ pointer.pointerMask;
  }
  // Links come from the screen's own characters, not the pointer's.
  std::vector<std::uint16_t> links(cells_.size(), 0);
  if (!graphics && caps_.hyperlinks) findLinks(screen, rows, columns, links);

  std::uint16_t openLink = 0;
  const auto changed = [&](std::size_t at) {
    // A cell whose link alone changed must be written again, since a link is attached to
    // characters as they are printed.
    return frame[at] != cells_[at] || links[at] != cellLinks_[at];
  };
  for (int row = 0; row < rows; ++row) {
    const std::size_t base = static_cast<std::size_t>(row) * columns;
    int column = 0;
    while (column < columns) {
      if (!changed(base + column)) {
        ++column;
        continue;
      }
      hideCursor(out);
      // One move serves a whole run of changed cells, as printing advances the terminal's cursor.
      moveTo(row, column, out);
      drew = true;
      for (; column < columns && changed(base + column); ++column) {
        const std::uint32_t cell = frame[base + column];
        const std::uint8_t character = cell & 0xFF;
        const std::uint8_t attribute = (cell >> 8) & 0xFF;
        const std::uint16_t link = links[base + column];
        // A link stays open over neighbouring cells, and even over a jump to the next run, until a
        // cell with another number is printed.
        if (link != openLink) {
          if (link == 0) {
            out += kTerminalHyperlinkClose;
          } else {
            const std::string& text = linkTexts_[link];
            // The text is the id, a NUL and the address, as `findLinks` built it.
            const std::size_t split = text.find('\0');
            out += terminalHyperlinkOpen(std::string_view(text).substr(0, split),
                                         std::string_view(text).substr(split + 1));
          }
          openLink = link;
        }
        cellLinks_[base + column] = link;
        if (attribute != attribute_) {
          out += terminalSgr(attribute, blink_, palette_.data(), caps_.colors);
          attribute_ = attribute;
        }
        if (caps_.utf8) {
          appendUtf8(out, kCp437[character]);
        } else {
          out.push_back(cp437Ascii(character));
        }
        cells_[base + column] = cell;
      }
    }
  }
  // Left open, the link would take in whatever is printed next.
  if (openLink != 0) out += kTerminalHyperlinkClose;

  const bool cursorVisible =
      !graphics && screen.cursorVisible && screen.cursorRow < rows && screen.cursorColumn < columns;
  if (cursorVisible) {
    // Drawing leaves the terminal's cursor after the last cell written, so it is put back even if
    // the PC's cursor has not moved.
    if (drew || !cursorShown_ || screen.cursorRow != cursorRow_ ||
        screen.cursorColumn != cursorColumn_) {
      moveTo(screen.cursorRow, screen.cursorColumn, out);
      cursorRow_ = screen.cursorRow;
      cursorColumn_ = screen.cursorColumn;
    }
    // The PC's cursor blinks: a blinking block (1) or underline (3).
    const int style = blockCursor ? 1 : 3;
    if (caps_.cursorStyles && style != cursorStyle_) {
      out += "\x1b[";
      appendNumber(out, static_cast<unsigned>(style));
      out += " q";
      cursorStyle_ = style;
    }
    // Shown last, once it is in place, so it is not seen running over the cells being drawn.
    if (!cursorShown_) {
      out += "\x1b[?25h";
      cursorShown_ = true;
    }
  } else {
    hideCursor(out);
  }
}

void TerminalRenderer::findLinks(const VideoScreen& screen, int rows, int columns,
                                 std::vector<std::uint16_t>& links) {
  // The full width of the screen is searched, beyond what the terminal shows, so an address cut at
  // the right edge still links to its whole text.
  std::string characters(screen.columns, ' ');
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* cells = screen.cells + static_cast<std::size_t>(row) * screen.columns * 2;
    for (int column = 0; column < screen.columns; ++column) {
      characters[static_cast<std::size_t>(column)] = static_cast<char>(cells[column * 2]);
    }
    for (const TextUrl& url : findTextUrls(characters)) {
      // This relies on the addresses coming from left to right.
      if (url.begin >= columns) break;
      // The id tells two links to the same address apart; the position
      // makes it.
      std::string key = "r" + std::to_string(row) + "c" + std::to_string(url.begin);
      key += '\0';
      key.append(characters, static_cast<std::size_t>(url.begin),
                 static_cast<std::size_t>(url.length));
      // The number is the index the text is about to get in `linkTexts_`. The same address at the
      // same place finds its old number in the next frame, so its cells do not count as changed.
      // `key` is copied into the map, which leaves it whole for the move below.
      auto [found, added] =
          linkNumbers_.try_emplace(key, static_cast<std::uint16_t>(linkTexts_.size()));
      if (added) linkTexts_.push_back(std::move(key));
      const int end = std::min(url.begin + url.length, columns);
      for (int column = url.begin; column < end; ++column) {
        links[static_cast<std::size_t>(row) * columns + column] = found->second;
      }
    }
  }
}

std::string terminalScreenLines(const VideoScreen& screen, int rowCount, const TerminalCaps& caps) {
  constexpr std::uint8_t kNormal = 0x07;
  std::string out;
  const int rows = std::min<int>(rowCount, screen.rows);
  for (int row = 0; row < rows && screen.cells != nullptr; ++row) {
    const std::uint8_t* cells = screen.cells + static_cast<std::size_t>(row) * screen.columns * 2;
    int end = screen.columns;
    // Trailing spaces and NULs go only where the background is black: a blank in 17h, on blue, is
    // visible and stays. Bit 7 is not looked at.
    while (end > 0 && (cells[(end - 1) * 2] == ' ' || cells[(end - 1) * 2] == 0) &&
           (cells[(end - 1) * 2 + 1] & 0x70) == (kNormal & 0x70)) {
      --end;
    }
    // The reset that ends a line undoes the colours, so the next line has to send its own.
    int shown = -1;
    for (int column = 0; column < end; ++column) {
      const std::uint8_t character = cells[column * 2];
      const std::uint8_t attribute = cells[column * 2 + 1];
      if (attribute != shown) {
        out += terminalSgr(attribute, screen.blink, screen.palette, caps.colors);
        shown = attribute;
      }
      if (caps.utf8) {
        appendUtf8(out, kCp437[character]);
      } else {
        out.push_back(cp437Ascii(character));
      }
    }
    // Resetting before the line break keeps a background from spilling into the new line; the
    // carriage return serves a terminal in raw mode, where a line feed alone keeps the column.
    out += "\x1b[0m\r\n";
  }
  return out;
}

}  // namespace mirvo::platform
