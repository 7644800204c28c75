// Keys decoded from the terminal, as the PC's keyboard would send them.
// libtermkey turns the terminal's bytes into a key (a Unicode character, a
// numbered function key or a named symbol, with Shift, Alt and Ctrl); this
// maps such a key to the PC key pressed and the modifiers held, or to a code
// page 437 character typed straight into the BIOS buffer (characters with no
// key of their own on a US keyboard). A pure function with no I/O.
//
// terminfo numbers the modified function keys on: F13-F24 are Shift+F1-F12,
// F25-F36 Ctrl, F37-F48 Ctrl+Shift, F49-F60 Alt and F61-F63 Alt+Shift.
#pragma once

#include <termkey.h>

#include <cstdint>

#include "platform/devices/keyboard_keys.h"

namespace mirvo::platform {

struct TerminalKey {
  enum class Kind : std::uint8_t {
    none,       // nothing the PC can type (an unknown sequence, a character outside code page 437)
    stroke,     // `key` pressed and released with `modifiers` held
    character,  // the key word `character` with scan code 0
  };
  Kind kind = Kind::none;
  PcKey key = PcKey::escape;
  KeyModifiers modifiers;
  std::uint8_t character = 0;
};

TerminalKey terminalKeyFromTermKey(const TermKeyKey& key);

}  // namespace mirvo::platform
