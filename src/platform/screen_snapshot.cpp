/*
 * Describes the shown screen as text. Each call takes its own VideoScreen from videoScreen; a
 * graphics screen, or one without cells, becomes a single header line, while a text screen becomes
 * a header, its rows of characters and then its rows of attributes.
 */
#include "platform/screen_snapshot.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/video.h"

namespace mirvo::platform {

namespace {

// A cell is two bytes, the character and then its attribute, so the walk steps by 2 and reads byte
// 0. The row is not checked here.
void appendRowText(std::string& out, const VideoScreen& screen, int row) {
  const std::uint8_t* cell = screen.cells + row * screen.columns * 2;
  for (int column = 0; column < screen.columns; ++column, cell += 2) {
    appendUtf8(out, kCp437[cell[0]]);
  }
}

}  // namespace

std::string screenRowText(const Pc& pc, int row) {
  const VideoScreen screen = videoScreen(pc);
  std::string out;
  // appendRowText indexes memory straight from the row number, so a negative or too large row has
  // to stop here; the answer is then empty.
  if (screen.cells == nullptr || row < 0 || row >= screen.rows) return out;
  appendRowText(out, screen, row);
  return out;
}

std::string screenSnapshot(const Pc& pc) {
  const VideoScreen screen = videoScreen(pc);
  char header[96];
  if (screen.graphics || screen.cells == nullptr) {
    std::snprintf(header, sizeof header, "screen graphics %ux%u\n", 640u,
                  static_cast<unsigned>(screen.pixelRows));
    return header;
  }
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
  out += "attributes\n";
  static constexpr char kHex[] = "0123456789abcdef";
  for (int row = 0; row < screen.rows; ++row) {
    const std::uint8_t* cell = screen.cells + row * screen.columns * 2;
    for (int column = 0; column < screen.columns; ++column, cell += 2) {
      // Each attribute becomes two digits, the high half first: 07h gives "07".
      out += kHex[cell[1] >> 4];
      out += kHex[cell[1] & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace mirvo::platform
