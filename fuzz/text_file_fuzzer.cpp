// Plain text files are outside input: any bytes, read in chunks of any
// size, turn into stored page lines that hold no code bytes, are at most
// 132 characters (or the cut width) long, account for every byte handed to
// the page, and loading always advances.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "output/text_file.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the cut width (and, by its top bit, UTF-8 or code
  // page 437), the second the chunk size.
  const int width = 1 + data[0] % 132;
  const std::size_t chunk = 1 + data[1] * 8u;
  const std::uint8_t* file = data + 2;
  const std::size_t length = size - 2;
  std::size_t p = 0;
  bool skipping = false;
  const bool utf8 = (data[0] & 0x80) != 0;
  const std::size_t lead = mirvo::output::kTextChunkLead;
  std::vector<char> buffer(lead + chunk + 1);
  while (p < length) {
    const bool last = length - p <= chunk;
    const std::size_t n = last ? length - p : chunk;
    std::memcpy(buffer.data() + lead, file + p, n);
    const mirvo::output::TextChunk c = mirvo::output::convertTextChunk(
        buffer.data(), static_cast<std::uint16_t>(n), last, width, &skipping, utf8);
    check(c.consumed > 0 && c.consumed <= n);
    check(c.bytes <= lead + n + 1);
    int lines = 0;
    int lineLength = 0;
    for (std::uint16_t i = 0; i < c.bytes; ++i) {
      const auto b = static_cast<std::uint8_t>(buffer[i]);
      if (b == 0) {
        ++lines;
        lineLength = 0;
        continue;
      }
      check(b > 0x05 && b != 0xFF);
      ++lineLength;
      check(lineLength <= 132);
    }
    check(c.bytes == 0 || buffer[c.bytes - 1] == '\0');
    check(lines == c.lines);
    p += c.consumed;
  }
  return 0;
}
