/*
 * Renders the adapter's current screen as text that can be compared. Both entry points take a
 * VideoScreen from videoScreen and walk its cells, two bytes each, the character first and the
 * attribute second. screenSnapshot picks the text or the graphics form, and a screen without cell
 * memory also takes the graphics form, so the text path can read cells without a test of its own.
 */
#include "platform/machine/screen_snapshot.h"

#include <algorithm>
#include <cstdio>

#include "platform/devices/video.h"
#include "platform/machine/cp437.h"

namespace mirvo::platform {

namespace {

// Rows lie one after another without gaps: at 80 columns row 2 starts at byte 320. The caller must
// have checked the row and the cell pointer.
void appendRowText(std::string& out, const VideoScreen& screen, int row) {
  const std::uint8_t* cell = screen.cells + row * screen.columns * 2;
  for (int column = 0; column < screen.columns; ++column, cell += 2) {
    appendUtf8(out, kCp437[cell[0]]);
  }
}

constexpr char kHex[] = "0123456789abcdef";

void appendAttributes(std::string& out, const VideoScreen& screen) {
  out += "attributes\n";
  for (int row = 0; row < screen.rows; ++row) {
    const std::uint8_t* cell = screen.cells + row * screen.columns * 2;
    for (int column = 0; column < screen.columns; ++column, cell += 2) {
      // The high half goes first, so attribute 1Fh is written as "1f".
      out += kHex[cell[1] >> 4];
      out += kHex[cell[1] & 15];
    }
    out += '\n';
  }
}

// FNV-1a over the shown rows of a plane: any changed pixel changes it.
std::uint32_t planeChecksum(const std::uint8_t* plane, std::size_t bytes) {
  std::uint32_t hash = 2166136261u;
  // FNV-1a relies on the product wrapping modulo 2^32, which unsigned arithmetic gives. With no
  // bytes the result is the starting value, 811c9dc5.
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ plane[i]) * 16777619u;
  return hash;
}

// A graphics screen: the planes' checksums, then one hexadecimal digit a
// character cell for the pixel value most of its pixels have (the lower
// value on a tie), then the text written over the pixels and its
// attributes (a cell without a character shows as a blank).
std::string graphicsSnapshot(const VideoScreen& screen) {
  constexpr int kRowBytes = 80;
  char line[96];
  std::snprintf(line, sizeof line, "screen graphics 640x%u mode=%02xh\n",
                static_cast<unsigned>(screen.pixelRows), static_cast<unsigned>(screen.mode));
  std::string out = line;
  // Without planes or cells the header line is the whole snapshot.
  if (screen.planes[0] == nullptr || screen.cells == nullptr) return out;
  const std::size_t bytes = std::size_t{kRowBytes} * screen.pixelRows;
  std::snprintf(line, sizeof line, "planes %08x %08x %08x %08x\n",
                planeChecksum(screen.planes[0], bytes), planeChecksum(screen.planes[1], bytes),
                planeChecksum(screen.planes[2], bytes), planeChecksum(screen.planes[3], bytes));
  out += line;
  out += "pixels\n";
  // A height of 0 would give each row an empty range of lines, and its cells would all read as
  // value 0.
  const int height = std::max<int>(1, screen.charHeight);
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < kRowBytes; ++column) {
      int counts[16] = {};
      for (int y = row * height; y < (row + 1) * height && y < screen.pixelRows; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * kRowBytes + column;
        for (int bit = 7; bit >= 0; --bit) {
          int value = 0;
          // Plane p supplies bit p of the pixel's value: a pixel set in planes 0 and 2 counts as
          // 5. Bit 7 of a plane byte is the leftmost pixel.
          for (int p = 0; p < 4; ++p) value |= ((screen.planes[p][at] >> bit) & 1) << p;
          ++counts[value];
        }
      }
      int most = 0;
      for (int value = 1; value < 16; ++value) {
        if (counts[value] > counts[most]) most = value;
      }
      out += kHex[most];
    }
    out += '\n';
  }
  out += "text\n";
  for (int row = 0; row < screen.rows; ++row) {
    const std::uint8_t* cell = screen.cells + row * screen.columns * 2;
    for (int column = 0; column < screen.columns; ++column, cell += 2) {
      appendUtf8(out, kCp437[cell[0] == 0 ? ' ' : cell[0]]);
    }
    out += '\n';
  }
  appendAttributes(out, screen);
  return out;
}

}  // namespace

// A row outside the screen gives an empty string, as does a screen without cells. In a graphics
// mode that has cells, the row is the text written over the pixels.
std::string screenRowText(const Pc& pc, int row) {
  const VideoScreen screen = videoScreen(pc);
  std::string out;
  if (screen.cells == nullptr || row < 0 || row >= screen.rows) return out;
  appendRowText(out, screen, row);
  return out;
}

std::string screenSnapshot(const Pc& pc) {
  const VideoScreen screen = videoScreen(pc);
  char header[96];
  if (screen.graphics || screen.cells == nullptr) return graphicsSnapshot(screen);
  char cursor[32] = "hidden";
  if (screen.cursorVisible) {
    std::snprintf(cursor, sizeof cursor, "%u,%u", static_cast<unsigned>(screen.cursorRow),
                  static_cast<unsigned>(screen.cursorColumn));
  }
  std::snprintf(header, sizeof header, "screen %ux%u blink=%s cursor=%s\n",
                static_cast<unsigned>(screen.columns), static_cast<unsigned>(screen.rows),
                screen.blink ? "on" : "off", cursor);
  std::string out = header;
  for (int row = 0; row < screen.rows; ++row) {
    appendRowText(out, screen, row);
    out += '\n';
  }
  appendAttributes(out, screen);
  return out;
}

}  // namespace mirvo::platform
