#include "platform/host/terminal_keys.h"

#include <array>
#include <cstring>
#include <optional>

#include "platform/machine/cp437.h"

namespace mirvo::platform {

namespace {

struct SymbolKey {
  TermKeySym symbol;
  PcKey key;
  bool shift;  // keypad digits: Shift with the keypad key types the digit, as on a PC
};

// The terminal's named keys. A terminal sends the keypad's own sequences
// only for the digits and operators (its cursor keys arrive as the grey
// keys), so the digits are typed as Shift+keypad key, which a PC BIOS reads
// as the digit whatever Num Lock says.
constexpr std::array<SymbolKey, 37> kSymbolKeys = {{
    {TERMKEY_SYM_BACKSPACE, PcKey::backspace, false},
    {TERMKEY_SYM_TAB, PcKey::tab, false},
    {TERMKEY_SYM_ENTER, PcKey::enter, false},
    {TERMKEY_SYM_ESCAPE, PcKey::escape, false},
    {TERMKEY_SYM_SPACE, PcKey::space, false},
    {TERMKEY_SYM_DEL, PcKey::backspace, false},  // 7Fh is what Backspace sends
    {TERMKEY_SYM_UP, PcKey::up, false},
    {TERMKEY_SYM_DOWN, PcKey::down, false},
    {TERMKEY_SYM_LEFT, PcKey::left, false},
    {TERMKEY_SYM_RIGHT, PcKey::right, false},
    {TERMKEY_SYM_BEGIN, PcKey::keypad5, false},
    {TERMKEY_SYM_FIND, PcKey::home, false},
    {TERMKEY_SYM_INSERT, PcKey::insert, false},
    {TERMKEY_SYM_DELETE, PcKey::del, false},
    {TERMKEY_SYM_SELECT, PcKey::end, false},
    {TERMKEY_SYM_PAGEUP, PcKey::pageUp, false},
    {TERMKEY_SYM_PAGEDOWN, PcKey::pageDown, false},
    {TERMKEY_SYM_HOME, PcKey::home, false},
    {TERMKEY_SYM_END, PcKey::end, false},
    {TERMKEY_SYM_KP0, PcKey::keypad0, true},
    {TERMKEY_SYM_KP1, PcKey::keypad1, true},
    {TERMKEY_SYM_KP2, PcKey::keypad2, true},
    {TERMKEY_SYM_KP3, PcKey::keypad3, true},
    {TERMKEY_SYM_KP4, PcKey::keypad4, true},
    {TERMKEY_SYM_KP5, PcKey::keypad5, true},
    {TERMKEY_SYM_KP6, PcKey::keypad6, true},
    {TERMKEY_SYM_KP7, PcKey::keypad7, true},
    {TERMKEY_SYM_KP8, PcKey::keypad8, true},
    {TERMKEY_SYM_KP9, PcKey::keypad9, true},
    {TERMKEY_SYM_KPENTER, PcKey::keypadEnter, false},
    {TERMKEY_SYM_KPPLUS, PcKey::keypadPlus, false},
    {TERMKEY_SYM_KPMINUS, PcKey::keypadMinus, false},
    {TERMKEY_SYM_KPMULT, PcKey::keypadMultiply, false},
    {TERMKEY_SYM_KPDIV, PcKey::keypadDivide, false},
    {TERMKEY_SYM_KPCOMMA, PcKey::keypadPeriod, true},
    {TERMKEY_SYM_KPPERIOD, PcKey::keypadPeriod, true},
    {TERMKEY_SYM_KPEQUALS, PcKey::equals, false},
}};

constexpr std::array<PcKey, 12> kFunctionKeys = {
    PcKey::f1, PcKey::f2, PcKey::f3, PcKey::f4,  PcKey::f5,  PcKey::f6,
    PcKey::f7, PcKey::f8, PcKey::f9, PcKey::f10, PcKey::f11, PcKey::f12,
};

// terminfo's blocks of twelve above F12, in order.
constexpr std::array<KeyModifiers, 6> kFunctionBlocks = {{
    {},
    {.shift = true},
    {.ctrl = true},
    {.shift = true, .ctrl = true},
    {.alt = true},
    {.shift = true, .alt = true},
}};

KeyModifiers modifiersOf(const TermKeyKey& key) {
  return KeyModifiers{.shift = (key.modifiers & TERMKEY_KEYMOD_SHIFT) != 0,
                      .ctrl = (key.modifiers & TERMKEY_KEYMOD_CTRL) != 0,
                      .alt = (key.modifiers & TERMKEY_KEYMOD_ALT) != 0};
}

KeyModifiers combined(KeyModifiers a, KeyModifiers b) {
  return KeyModifiers{a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt};
}

TerminalKey stroke(PcKey key, KeyModifiers modifiers) {
  TerminalKey result;
  result.kind = TerminalKey::Kind::stroke;
  result.key = key;
  result.modifiers = modifiers;
  return result;
}

TerminalKey fromSymbol(int symbol, KeyModifiers modifiers) {
  for (const SymbolKey& entry : kSymbolKeys) {
    if (static_cast<int>(entry.symbol) != symbol) continue;
    if (entry.shift) modifiers.shift = true;
    return stroke(entry.key, modifiers);
  }
  return {};
}

TerminalKey fromFunction(int number, KeyModifiers modifiers) {
  if (number < 1) return {};
  const int block = (number - 1) / 12;
  if (block >= static_cast<int>(kFunctionBlocks.size())) return {};
  return stroke(kFunctionKeys[(number - 1) % 12], combined(modifiers, kFunctionBlocks[block]));
}

TerminalKey fromCharacter(long codepoint, KeyModifiers modifiers) {
  if (codepoint < 0 || codepoint > 0x10FFFF) return {};
  if (codepoint == 'h' && modifiers.ctrl && !modifiers.alt && !modifiers.shift) {
    // 08h: what many terminals send for Backspace. A PC reads Ctrl+H as the
    // same character, so nothing is lost.
    return stroke(PcKey::backspace, {});
  }
  if (codepoint < 0x80) {
    const std::optional<std::pair<PcKey, bool>> typed =
        pcKeyForCharacter(static_cast<char>(codepoint));
    if (!typed) return {};
    if (typed->second) modifiers.shift = true;
    return stroke(typed->first, modifiers);
  }
  const std::optional<std::uint8_t> byte = cp437FromUnicode(static_cast<char32_t>(codepoint));
  if (!byte) return {};
  TerminalKey result;
  result.kind = TerminalKey::Kind::character;
  result.character = *byte;
  return result;
}

}  // namespace

TerminalKey terminalKeyFromTermKey(const TermKeyKey& key) {
  const KeyModifiers modifiers = modifiersOf(key);
  // The enumerations are read as the integers they are stored as, so that
  // a value libtermkey never names is merely unknown.
  int type = 0;
  std::memcpy(&type, &key.type, sizeof type);
  switch (type) {
    case TERMKEY_TYPE_UNICODE:
      return fromCharacter(key.code.codepoint, modifiers);
    case TERMKEY_TYPE_FUNCTION:
      return fromFunction(key.code.number, modifiers);
    case TERMKEY_TYPE_KEYSYM: {
      int symbol = 0;
      std::memcpy(&symbol, &key.code.sym, sizeof symbol);
      return fromSymbol(symbol, modifiers);
    }
    default:
      return {};
  }
}

}  // namespace mirvo::platform
