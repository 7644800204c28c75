// Any bytes as the resident shell's output: the shell screen never
// crashes, keeps its cells whole (the second half of a wide character
// always follows its first, and only there), keeps the cursor on the
// screen, and its code page 437 view, repaint and modes can always be
// made. The first two bytes give the screen's size and how the rest is cut
// into writes; a resize may come between writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/shell_screen.h"

using mirvo::platform::ShellScreen;

namespace {

void check(const ShellScreen& screen) {
  for (int r = 0; r < screen.rows(); ++r) {
    for (int c = 0; c < screen.columns(); ++c) {
      const auto width = screen.cell(r, c).width;
      if (width > 2) std::abort();
      if (width == 2 && (c + 1 >= screen.columns() || screen.cell(r, c + 1).width != 0))
        std::abort();
      if (width == 0 && (c == 0 || screen.cell(r, c - 1).width != 2)) std::abort();
    }
  }
  const auto cursor = screen.cursor();
  if (cursor.row < 0 || cursor.row >= screen.rows() || cursor.column < 0 ||
      cursor.column >= screen.columns()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int rows = 1 + data[0] % 40;
  const int columns = 1 + data[1] % 100;
  const std::size_t chunk = 1 + (data[1] >> 2);
  ShellScreen screen(rows, columns);
  std::vector<std::uint16_t> words;
  std::string bytes;
  for (std::size_t at = 2; at < size; at += chunk) {
    const std::size_t length = size - at < chunk ? size - at : chunk;
    screen.write(reinterpret_cast<const char*>(data + at), length);
    check(screen);
    if ((data[at] & 0xF0) == 0xF0) {
      screen.resize(1 + data[at] % 30, 1 + (data[at] * 7) % 90);
      check(screen);
    }
  }
  screen.textView(words);
  if (words.size() != static_cast<std::size_t>(screen.rows() * screen.columns())) std::abort();
  screen.repaint(bytes);
  screen.modes(bytes);
  ShellScreen other(screen.rows(), screen.columns());
  other.write(bytes.data(), bytes.size());
  check(other);
  return 0;
}
