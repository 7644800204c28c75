// Any coded text and any word table through the line decoder, line after
// line, against the byte-by-byte decoder it replaced and the token stepper:
// each line must decode to the same characters, and the walk must reach the
// same next line, under every limit.
//
// Input: one byte of limit, one of word count, two of word-data length, the
// word data, then the coded text.
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/codec.h"
#include "kernel/kdb_internal.h"
#include "kernel/reference_codec.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirvo::kernel;
  if (size < 4) return 0;
  const auto limit = static_cast<std::uint16_t>(data[0] == 0xFF ? 0 : data[0]);
  const std::uint16_t count = data[1];
  const std::size_t wordBytes = std::min<std::size_t>(get16(data + 2) % 512, size - 4);
  const std::vector<std::uint8_t> words(data + 4, data + 4 + wordBytes);
  const std::vector<std::uint8_t> text(data + 4 + wordBytes, data + size);
  // Word positions as the open builds them: each word after the previous NUL.
  std::vector<std::uint8_t> positions(2u * (count + 1u), 0);
  std::uint32_t p = 0;
  for (std::uint32_t k = 1; k <= count; ++k) {
    put16(positions.data() + 2 * k, static_cast<std::uint16_t>(p));
    while (p < wordBytes && words[p] != 0) ++p;
    if (p < wordBytes) ++p;
  }
  const WordSource source{words.data(), static_cast<std::uint16_t>(wordBytes), positions.data(),
                          count};
  const auto length = static_cast<std::uint32_t>(text.size());
  std::uint32_t offset = 0;
  for (int line = 0; line < 4096 && offset < length; ++line) {
    char expected[300];
    char got[300];
    std::memset(expected, 0x11, sizeof expected);
    std::memset(got, 0x22, sizeof got);
    const std::uint16_t wanted = mirvo::testing::referenceDecodeLine(
        text.data() + offset, length - offset, expected, limit, source);
    std::uint16_t written = 0;
    const std::uint32_t next =
        decodeNextLine(text.data(), length, offset, got, limit, source, &written);
    require(written == wanted);
    if (limit > 0) require(std::memcmp(expected, got, wanted + 1u) == 0);
    if (limit == 0) require(got[0] == 0x22);  // nothing written
    require(next == stepLine(text.data(), length, offset));
    require(next > offset);
    offset = next;
  }
  return 0;
}
