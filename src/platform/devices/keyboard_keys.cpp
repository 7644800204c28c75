// Key names, the US layout and the codes a keystroke sends.
#include "platform/devices/keyboard_keys.h"

#include <array>
#include <cctype>

namespace mirvo::platform {

namespace {

// Turns key names and typed characters into keys, and keys with modifiers into the set-1 bytes a
// keyboard would send. The two lookups, pcKeyFromName and pcKeyForCharacter, share the letter and
// digit arrays but search separate tables for the rest, and both give nullopt for input they do
// not know. Their result goes to pcKeyStroke, which writes each make and break code through
// appendCode. The tables are constant and nothing is kept between calls, so calls may come in any
// order.
constexpr std::uint8_t kExtendedPrefix = 0xE0;
constexpr std::uint8_t kBreakBit = 0x80;

// Home is 0x147, so a press appends E0 47 and a release E0 C7: the prefix goes out again with the
// break code.
void appendCode(PcKey key, bool release, std::vector<std::uint8_t>& out) {
  const auto value = static_cast<std::uint16_t>(key);
  if (value & kExtendedKey) out.push_back(kExtendedPrefix);
  // The mask drops the kExtendedKey flag and leaves bit 7 clear, so that bit alone tells a release
  // from a press.
  const auto code = static_cast<std::uint8_t>(value & 0x7F);
  out.push_back(release ? static_cast<std::uint8_t>(code | kBreakBit) : code);
}

struct NamedKey {
  std::string_view name;
  PcKey key;
};

// Searched from the top by pcKeyFromName, with several names allowed for one key. One-character
// names, and names of up to three characters starting with f, are settled before the search, so an
// entry of either shape here would not be found.
constexpr std::array kNamedKeys = {
    NamedKey{"esc", PcKey::escape},
    NamedKey{"escape", PcKey::escape},
    NamedKey{"enter", PcKey::enter},
    NamedKey{"return", PcKey::enter},
    NamedKey{"tab", PcKey::tab},
    NamedKey{"backspace", PcKey::backspace},
    NamedKey{"space", PcKey::space},
    NamedKey{"home", PcKey::home},
    NamedKey{"end", PcKey::end},
    NamedKey{"pgup", PcKey::pageUp},
    NamedKey{"pageup", PcKey::pageUp},
    NamedKey{"pgdn", PcKey::pageDown},
    NamedKey{"pagedown", PcKey::pageDown},
    NamedKey{"up", PcKey::up},
    NamedKey{"down", PcKey::down},
    NamedKey{"left", PcKey::left},
    NamedKey{"right", PcKey::right},
    NamedKey{"ins", PcKey::insert},
    NamedKey{"insert", PcKey::insert},
    NamedKey{"del", PcKey::del},
    NamedKey{"delete", PcKey::del},
    NamedKey{"kp0", PcKey::keypad0},
    NamedKey{"kp1", PcKey::keypad1},
    NamedKey{"kp2", PcKey::keypad2},
    NamedKey{"kp3", PcKey::keypad3},
    NamedKey{"kp4", PcKey::keypad4},
    NamedKey{"kp5", PcKey::keypad5},
    NamedKey{"kp6", PcKey::keypad6},
    NamedKey{"kp7", PcKey::keypad7},
    NamedKey{"kp8", PcKey::keypad8},
    NamedKey{"kp9", PcKey::keypad9},
    NamedKey{"kp+", PcKey::keypadPlus},
    NamedKey{"kp-", PcKey::keypadMinus},
    NamedKey{"kp*", PcKey::keypadMultiply},
    NamedKey{"kp/", PcKey::keypadDivide},
    NamedKey{"kp.", PcKey::keypadPeriod},
    NamedKey{"kpenter", PcKey::keypadEnter},
    NamedKey{"grey-enter", PcKey::keypadEnter},
    NamedKey{"break", PcKey::breakKey},
    NamedKey{"prtsc", PcKey::printScreen},
    NamedKey{"lshift", PcKey::leftShift},
    NamedKey{"rshift", PcKey::rightShift},
    NamedKey{"lctrl", PcKey::leftCtrl},
    NamedKey{"rctrl", PcKey::rightCtrl},
    NamedKey{"lalt", PcKey::leftAlt},
    NamedKey{"ralt", PcKey::rightAlt},
    NamedKey{"capslock", PcKey::capsLock},
    NamedKey{"numlock", PcKey::numLock},
    NamedKey{"scrolllock", PcKey::scrollLock},
    NamedKey{"minus", PcKey::minus},
    NamedKey{"equals", PcKey::equals},
    NamedKey{"lbracket", PcKey::leftBracket},
    NamedKey{"rbracket", PcKey::rightBracket},
    NamedKey{"semicolon", PcKey::semicolon},
    NamedKey{"quote", PcKey::apostrophe},
    NamedKey{"backquote", PcKey::backquote},
    NamedKey{"backslash", PcKey::backslash},
    NamedKey{"comma", PcKey::comma},
    NamedKey{"period", PcKey::period},
    NamedKey{"slash", PcKey::slash},
};

// Indexed by the digit's value, so digit0 comes first although its scan code, 0x0B, follows that
// of digit9.
constexpr std::array<PcKey, 10> kDigitKeys = {
    PcKey::digit0, PcKey::digit1, PcKey::digit2, PcKey::digit3, PcKey::digit4,
    PcKey::digit5, PcKey::digit6, PcKey::digit7, PcKey::digit8, PcKey::digit9,
};

// The letters in alphabetical order; their scan codes follow the rows of
// the keyboard, not the alphabet.
constexpr std::array<PcKey, 26> kLetterKeys = {
    PcKey::a, PcKey::b, PcKey::c, PcKey::d, PcKey::e, PcKey::f, PcKey::g, PcKey::h, PcKey::i,
    PcKey::j, PcKey::k, PcKey::l, PcKey::m, PcKey::n, PcKey::o, PcKey::p, PcKey::q, PcKey::r,
    PcKey::s, PcKey::t, PcKey::u, PcKey::v, PcKey::w, PcKey::x, PcKey::y, PcKey::z,
};

// Indexed by the function key's number minus one; a table is needed because the scan codes jump
// from 0x44 for F10 to 0x57 for F11.
constexpr std::array<PcKey, 12> kFunctionKeys = {
    PcKey::f1, PcKey::f2, PcKey::f3, PcKey::f4,  PcKey::f5,  PcKey::f6,
    PcKey::f7, PcKey::f8, PcKey::f9, PcKey::f10, PcKey::f11, PcKey::f12,
};

// Printable characters other than letters and digits on a US keyboard.
struct TypedKey {
  char character;
  PcKey key;
  // Whether Shift must be held with the key; two characters on one key, such as ';' and ':',
  // differ only here.
  bool shift;
};

// Both line endings map to Enter, so text with "\r\n" looked up one character at a time gives
// Enter twice.
constexpr std::array kPunctuation = {
    TypedKey{' ', PcKey::space, false},      TypedKey{'!', PcKey::digit1, true},
    TypedKey{'"', PcKey::apostrophe, true},  TypedKey{'#', PcKey::digit3, true},
    TypedKey{'$', PcKey::digit4, true},      TypedKey{'%', PcKey::digit5, true},
    TypedKey{'&', PcKey::digit7, true},      TypedKey{'\'', PcKey::apostrophe, false},
    TypedKey{'(', PcKey::digit9, true},      TypedKey{')', PcKey::digit0, true},
    TypedKey{'*', PcKey::digit8, true},      TypedKey{'+', PcKey::equals, true},
    TypedKey{',', PcKey::comma, false},      TypedKey{'-', PcKey::minus, false},
    TypedKey{'.', PcKey::period, false},     TypedKey{'/', PcKey::slash, false},
    TypedKey{':', PcKey::semicolon, true},   TypedKey{';', PcKey::semicolon, false},
    TypedKey{'<', PcKey::comma, true},       TypedKey{'=', PcKey::equals, false},
    TypedKey{'>', PcKey::period, true},      TypedKey{'?', PcKey::slash, true},
    TypedKey{'@', PcKey::digit2, true},      TypedKey{'[', PcKey::leftBracket, false},
    TypedKey{'\\', PcKey::backslash, false}, TypedKey{']', PcKey::rightBracket, false},
    TypedKey{'^', PcKey::digit6, true},      TypedKey{'_', PcKey::minus, true},
    TypedKey{'`', PcKey::backquote, false},  TypedKey{'{', PcKey::leftBracket, true},
    TypedKey{'|', PcKey::backslash, true},   TypedKey{'}', PcKey::rightBracket, true},
    TypedKey{'~', PcKey::backquote, true},   TypedKey{'\n', PcKey::enter, false},
    TypedKey{'\r', PcKey::enter, false},     TypedKey{'\t', PcKey::tab, false},
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter because std::tolower is undefined for negative values other than EOF, which
    // a plain char above 0x7F can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Appends to `out` without clearing it, so several strokes can be gathered in one buffer.
// Modifiers are released in the reverse of the order they were pressed, which keeps them held
// around the whole keystroke. Ctrl+C gives 1D 2E AE 9D.
void pcKeyStroke(PcKey key, KeyModifiers modifiers, std::vector<std::uint8_t>& out) {
  if (modifiers.ctrl) appendCode(PcKey::leftCtrl, false, out);
  if (modifiers.alt) appendCode(PcKey::leftAlt, false, out);
  if (modifiers.shift) appendCode(PcKey::leftShift, false, out);
  appendCode(key, false, out);
  appendCode(key, true, out);
  if (modifiers.shift) appendCode(PcKey::leftShift, true, out);
  if (modifiers.alt) appendCode(PcKey::leftAlt, true, out);
  if (modifiers.ctrl) appendCode(PcKey::leftCtrl, true, out);
}

std::optional<PcKey> pcKeyFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // Single characters are decided here and never reach the name table. An upper-case letter or a
  // punctuation mark gives nullopt, which leaves the caller free to treat it as a character
  // instead.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return kLetterKeys[static_cast<std::size_t>(c - 'a')];
    if (c >= '0' && c <= '9') return kDigitKeys[static_cast<std::size_t>(c - '0')];
    return std::nullopt;
  }
  // The length limit keeps the number to two digits, so it cannot overflow, while longer names
  // starting with f go on to the table. A lone "f" was already returned as a letter, so name[1]
  // exists below.
  if ((name[0] == 'f' || name[0] == 'F') && name.size() <= 3) {
    int number = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    // "f12" adds up to 1 * 10 + 2 = 12 and takes index 11. The test of name[1] refuses a leading
    // zero, so "f01" is not another name for F1.
    if (number >= 1 && number <= 12 && name[1] != '0') {
      return kFunctionKeys[static_cast<std::size_t>(number - 1)];
    }
    return std::nullopt;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (equalsIgnoringCase(named.name, name)) return named.key;
  }
  return std::nullopt;
}

// Upper and lower case share a key and differ in the flag: 'a' gives PcKey::a with false, 'A' the
// same key with true. The flag can be passed on as KeyModifiers::shift.
std::optional<std::pair<PcKey, bool>> pcKeyForCharacter(char character) {
  if (character >= 'a' && character <= 'z') {
    return std::pair{kLetterKeys[static_cast<std::size_t>(character - 'a')], false};
  }
  if (character >= 'A' && character <= 'Z') {
    return std::pair{kLetterKeys[static_cast<std::size_t>(character - 'A')], true};
  }
  if (character >= '0' && character <= '9') {
    return std::pair{kDigitKeys[static_cast<std::size_t>(character - '0')], false};
  }
  for (const TypedKey& typed : kPunctuation) {
    if (typed.character == character) return std::pair{typed.key, typed.shift};
  }
  // Other control characters and values outside ASCII end up here.
  return std::nullopt;
}

}  // namespace mirvo::platform
