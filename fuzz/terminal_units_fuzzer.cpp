// The terminal's input cut into keys, mouse reports and pastes, on any
// bytes in any reads: no crash, and the pieces, put together, are exactly
// the bytes that came (nothing lost, doubled or changed on its way to the
// shell). The first byte says how the rest is cut and when the escape wait
// passes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/host/terminal_units.h"

using mirvo::platform::TerminalUnit;
using mirvo::platform::TerminalUnitSplitter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::size_t chunk = 1 + (control & 31);
  const bool flushEach = (control & 0x80) != 0;
  TerminalUnitSplitter splitter;
  std::string out;
  TerminalUnit unit;
  for (std::size_t at = 1; at < size; at += chunk) {
    const std::size_t length = size - at < chunk ? size - at : chunk;
    splitter.push(reinterpret_cast<const char*>(data + at), length);
    if (flushEach) splitter.flush();
    while (splitter.next(unit)) {
      if (unit.bytes.empty()) std::abort();
      if (unit.kind == TerminalUnit::Kind::key &&
          unit.bytes.size() > 2 + TerminalUnitSplitter::kLongestSequence) {
        std::abort();
      }
      out += unit.bytes;
    }
  }
  splitter.flush();
  while (splitter.next(unit)) out += unit.bytes;
  if (splitter.hasPartial()) std::abort();
  if (out != std::string(reinterpret_cast<const char*>(data + 1), size - 1)) std::abort();
  return 0;
}
