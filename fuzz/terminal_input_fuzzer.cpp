// The terminal input decoder on any bytes: no crash, no hang, and a key
// typed after whatever came before still arrives once the escape wait is
// over. The first byte picks the terminal and how the rest is cut into
// reads; the escape wait may pass after any read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/host/terminal_input.h"

using mirvo::platform::PcKey;
using mirvo::platform::TerminalDecoder;
using mirvo::platform::TerminalEvent;
using mirvo::platform::TerminalKey;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kTerms[] = {"xterm-256color", "tmux-256color", "linux", "screen"};
  const std::uint8_t control = data[0];
  TerminalDecoder decoder(kTerms[control & 3], (control & 4) == 0);
  const std::size_t chunk = 1 + ((control >> 3) & 15);
  const bool flushEach = (control & 0x80) != 0;
  TerminalEvent event;
  for (std::size_t at = 1; at < size; at += chunk) {
    const std::size_t length = size - at < chunk ? size - at : chunk;
    decoder.push(reinterpret_cast<const char*>(data + at), length);
    if (flushEach) decoder.flush();
    while (decoder.next(event)) {
      if (event.kind == TerminalEvent::Kind::mouse && event.buttons > 7) std::abort();
    }
  }
  decoder.flush();
  while (decoder.next(event)) {
  }
  // Backspace (7Fh) after the escape wait: it must come out as itself.
  decoder.push("\x7f", 1);
  decoder.flush();
  bool arrived = false;
  while (decoder.next(event)) {
    arrived = event.kind == TerminalEvent::Kind::key &&
              event.key.kind == TerminalKey::Kind::stroke && event.key.key == PcKey::backspace;
  }
  if (!arrived) std::abort();
  return 0;
}
