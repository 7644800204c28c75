// The keys of a 101-key PC keyboard and the set-1 scan codes they send.
// Pure functions with no I/O: the terminal face and the headless face both
// turn "this key with these modifiers" into the codes a keyboard would send,
// which then go through the keyboard controller and int 09h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace mirvo::platform {

// A key's value is its make code; grey keys that send an E0h prefix first
// carry kExtendedKey as well.
inline constexpr std::uint16_t kExtendedKey = 0x100;

// clang-format off
enum class PcKey : std::uint16_t {
  escape = 0x01,
  digit1 = 0x02, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0,
  minus = 0x0C, equals = 0x0D, backspace = 0x0E, tab = 0x0F,
  q = 0x10, w, e, r, t, y, u, i, o, p,
  leftBracket = 0x1A, rightBracket = 0x1B, enter = 0x1C, leftCtrl = 0x1D,
  a = 0x1E, s, d, f, g, h, j, k, l,
  semicolon = 0x27, apostrophe = 0x28, backquote = 0x29, leftShift = 0x2A, backslash = 0x2B,
  z = 0x2C, x, c, v, b, n, m,
  comma = 0x33, period = 0x34, slash = 0x35, rightShift = 0x36, keypadMultiply = 0x37,
  leftAlt = 0x38, space = 0x39, capsLock = 0x3A,
  f1 = 0x3B, f2, f3, f4, f5, f6, f7, f8, f9, f10,
  numLock = 0x45, scrollLock = 0x46,
  keypad7 = 0x47, keypad8 = 0x48, keypad9 = 0x49, keypadMinus = 0x4A,
  keypad4 = 0x4B, keypad5 = 0x4C, keypad6 = 0x4D, keypadPlus = 0x4E,
  keypad1 = 0x4F, keypad2 = 0x50, keypad3 = 0x51, keypad0 = 0x52, keypadPeriod = 0x53,
  f11 = 0x57, f12 = 0x58,
  // Grey keys of the enhanced keyboard.
  keypadEnter = kExtendedKey | 0x1C,
  rightCtrl = kExtendedKey | 0x1D,
  keypadDivide = kExtendedKey | 0x35,
  rightAlt = kExtendedKey | 0x38,
  home = kExtendedKey | 0x47,
  up = kExtendedKey | 0x48,
  pageUp = kExtendedKey | 0x49,
  left = kExtendedKey | 0x4B,
  right = kExtendedKey | 0x4D,
  end = kExtendedKey | 0x4F,
  down = kExtendedKey | 0x50,
  pageDown = kExtendedKey | 0x51,
  insert = kExtendedKey | 0x52,
  del = kExtendedKey | 0x53,
  printScreen = kExtendedKey | 0x37,
  // Pause/Break: with Ctrl held it sends E0h 46h, which the BIOS reads as
  // Ctrl+Break.
  breakKey = kExtendedKey | 0x46,
};
// clang-format on

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Appends the codes for pressing and releasing `key` with the modifiers
// held: the modifiers' make codes, the key's make and break codes (each with
// its E0h prefix for a grey key), then the modifiers' break codes.
void pcKeyStroke(PcKey key, KeyModifiers modifiers, std::vector<std::uint8_t>& out);

// Names as tests and scripts write them: "a".."z" (lower case only, so
// that "A" stays the character), "0".."9", "f1".."f12", "esc", "enter",
// "tab", "backspace", "space", "home", "end", "pgup", "pgdn", "up", "down",
// "left", "right", "ins", "del", "kp0".."kp9", "kp+", "kp-", "kp*", "kp/",
// "kp.", "kpenter" or "grey-enter", "break", "prtsc", the modifiers
// "lshift", "rshift", "lctrl", "rctrl", "lalt", "ralt", the locks
// "capslock", "numlock", "scrolllock", and the punctuation keys by name:
// "minus", "equals", "lbracket", "rbracket", "semicolon", "quote",
// "backquote", "backslash", "comma", "period", "slash". Names other than
// single letters match without regard to case.
std::optional<PcKey> pcKeyFromName(std::string_view name);

// The key that types a printable ASCII character (or "\n", "\r", "\t") on
// a US keyboard, and whether Shift is needed for it.
std::optional<std::pair<PcKey, bool>> pcKeyForCharacter(char character);

}  // namespace mirvo::platform
