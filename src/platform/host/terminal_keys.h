// Keys decoded from the terminal, as the PC's keyboard would send them.
// The decoder (terminal_input.h) recognises a character, a numbered
// function key or a named key, with Shift, Alt and Ctrl; these functions map
// such a key to the PC key pressed and the modifiers held, or to a code page
// 437 character typed straight into the BIOS buffer (characters with no key
// of their own on a US keyboard). Pure functions with no I/O, except
// `terminalKeyStrings`, which reads the terminfo entry once per name.
//
// terminfo numbers the modified function keys on: F13-F24 are Shift+F1-F12,
// F25-F36 Ctrl, F37-F48 Ctrl+Shift, F49-F60 Alt and F61-F63 Alt+Shift.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

TerminalKey terminalKeyStroke(PcKey key, KeyModifiers modifiers);

// A character the terminal sent (any code point, control characters
// included: 01h is Ctrl+A, 7Fh and 08h are Backspace).
TerminalKey terminalKeyFromCharacter(char32_t codepoint, KeyModifiers modifiers);

// terminfo's function key `number` (1-63).
TerminalKey terminalKeyFromFunction(int number, KeyModifiers modifiers);

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta as Alt).
KeyModifiers terminalModifiers(std::uint32_t parameter);

// The key strings of a terminfo entry that start with Esc (cursor keys,
// function keys, the keypad), each with the key it names. Unknown entries
// give none.
struct TerminalKeyString {
  std::string bytes;
  TerminalKey key;
};
const std::vector<TerminalKeyString>& terminalKeyStrings(const std::string& term);

}  // namespace mirvo::platform
