#include "startup/word_capture.h"

#include <algorithm>
#include <cstring>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "platform/machine/pc.h"
#include "startup/main_line.h"
#include "ui/screen.h"

namespace mirvo::startup {

namespace {

static_assert(sizeof kDefaultDelimiters - 1 == 30);

bool isWordCharacter(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool inSet(const char* set, std::uint8_t c) {
  return c != 0 && std::strchr(set, c) != nullptr;
}

std::uint8_t characterAt(int row, int column) {
  std::uint8_t c = 0;
  std::uint8_t a = 0;
  ui::vidGetCell(row, column, &c, &a);
  return c;
}

}  // namespace

void captureWordAtCursor(char* out, int maximum) {
  out[0] = '\0';
  const bool given = (context::session().runFlags & config::kRunDelimiters) != 0;
  const char* left = given ? startupState().leftDelimiters : kDefaultDelimiters;
  const char* right = given ? startupState().rightDelimiters : kDefaultDelimiters;
  const int n = std::min(maximum, kCaptureLimit);
  if (n <= 0) return;

  platform::Registers mode;
  mode.setAh(0x0F);
  platform::pcInt(0x10, mode);
  platform::Registers cursor;
  cursor.setAh(0x03);
  cursor.setBh(mode.bh());
  platform::pcInt(0x10, cursor);
  const int row = cursor.dh();
  const int width = ui::vidColumns();
  if (row >= ui::vidRows()) return;
  int column = std::min<int>(cursor.dl(), width - 1);

  // A word character at the cursor or at most n columns to its left.
  std::uint8_t c = characterAt(row, column);
  for (int moves = 0; !isWordCharacter(c); ++moves) {
    if (moves == n || column == 0) return;
    c = characterAt(row, --column);
  }

  // Back to the word's start.
  int previous = -1;
  for (int moves = 0; !inSet(left, c); ++moves) {
    if (moves == n - 1 || column == 0) break;
    c = characterAt(row, --column);
    if (c == ' ' && previous == ' ') break;
    previous = c;
  }
  while (!isWordCharacter(c) && column < width - 1) c = characterAt(row, ++column);

  // Copy, showing each character taken.
  int length = 0;
  previous = -1;
  while (!inSet(right, c) && length < n && column < width) {
    std::uint8_t character = 0;
    std::uint8_t attribute = 0;
    ui::vidGetCell(row, column, &character, &attribute);
    const auto reversed =
        static_cast<std::uint8_t>(((attribute & 0x0F) << 4 | (attribute >> 4)) & 0x7F);
    ui::vidSetAttrs(row, column, 1, reversed);
    (void)context::delayMs(100);
    out[length++] = static_cast<char>(c);
    if (++column >= width) break;
    c = characterAt(row, column);
    if (c == ' ' && previous == ' ') break;
    previous = c;
  }
  while (length > 0 && out[length - 1] == ' ') --length;
  out[length] = '\0';
}

}  // namespace mirvo::startup
