#include "platform/host/terminal_keys.h"

#include <term.h>
// term.h names every capability as a macro; this one is also a key here.
#undef tab

#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/host/terminal_terminfo.h"
#include "platform/machine/cp437.h"

namespace mirvo::platform {

namespace {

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

KeyModifiers combined(KeyModifiers a, KeyModifiers b) {
  return KeyModifiers{a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt};
}

// The named keys of terminfo. A terminal sends the keypad's own sequences
// only for the digits and operators (its cursor keys arrive as the grey
// keys), so the keypad's corners and centre are typed as the keys they
// stand for. key_enter is the main Enter: terminals that have it send it
// for Enter in keypad mode.
struct NamedCapability {
  const char* name;
  PcKey key;
  bool shift;
};
constexpr std::array<NamedCapability, 26> kNamedCapabilities = {{
    {"kcuu1", PcKey::up, false},     {"kcud1", PcKey::down, false},   {"kcub1", PcKey::left, false},
    {"kcuf1", PcKey::right, false},  {"khome", PcKey::home, false},   {"kend", PcKey::end, false},
    {"kich1", PcKey::insert, false}, {"kdch1", PcKey::del, false},    {"kpp", PcKey::pageUp, false},
    {"knp", PcKey::pageDown, false}, {"kcbt", PcKey::tab, true},      {"kent", PcKey::enter, false},
    {"kfnd", PcKey::home, false},    {"kslt", PcKey::end, false},     {"ka1", PcKey::home, false},
    {"ka3", PcKey::pageUp, false},   {"kb2", PcKey::keypad5, false},  {"kc1", PcKey::end, false},
    {"kc3", PcKey::pageDown, false}, {"kLFT", PcKey::left, true},     {"kRIT", PcKey::right, true},
    {"kHOM", PcKey::home, true},     {"kEND", PcKey::end, true},      {"kIC", PcKey::insert, true},
    {"kDC", PcKey::del, true},       {"kbeg", PcKey::keypad5, false},
}};

// Longer strings are no key any terminal sends.
constexpr std::size_t kLongestKeyString = 16;

void addKeyString(std::vector<TerminalKeyString>& table, const char* value, TerminalKey key) {
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
  const std::string bytes(value);
  if (bytes.size() < 2 || bytes.size() > kLongestKeyString || bytes[0] != '\x1b') return;
  if (key.kind == TerminalKey::Kind::none) return;
  for (const TerminalKeyString& known : table) {
    if (known.bytes == bytes) return;  // the first name of a string wins
  }
  table.push_back({bytes, key});
}

std::vector<TerminalKeyString> loadKeyStrings(const std::string& term) {
  std::vector<TerminalKeyString> table;
  const TerminfoEntry entry(term);
  if (!entry.known()) return table;
  for (const NamedCapability& capability : kNamedCapabilities) {
    addKeyString(table, tigetstr(capability.name),
                 terminalKeyStroke(capability.key, {.shift = capability.shift}));
  }
  for (int number = 1; number <= 63; ++number) {
    char name[8];
    std::snprintf(name, sizeof name, "kf%d", number);
    addKeyString(table, tigetstr(name), terminalKeyFromFunction(number, {}));
  }
  return table;
}

}  // namespace

TerminalKey terminalKeyStroke(PcKey key, KeyModifiers modifiers) {
  TerminalKey result;
  result.kind = TerminalKey::Kind::stroke;
  result.key = key;
  result.modifiers = modifiers;
  return result;
}

TerminalKey terminalKeyFromFunction(int number, KeyModifiers modifiers) {
  if (number < 1) return {};
  const int block = (number - 1) / 12;
  if (block >= static_cast<int>(kFunctionBlocks.size())) return {};
  return terminalKeyStroke(kFunctionKeys[(number - 1) % 12],
                           combined(modifiers, kFunctionBlocks[block]));
}

KeyModifiers terminalModifiers(std::uint32_t parameter) {
  if (parameter < 2) return {};
  const std::uint32_t bits = parameter - 1;
  return KeyModifiers{
      .shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & (2 | 8)) != 0};
}

TerminalKey terminalKeyFromCharacter(char32_t codepoint, KeyModifiers modifiers) {
  switch (codepoint) {
    case 0x08:  // what many terminals send for Backspace; a PC reads Ctrl+H as the same
    case 0x7F:
      return terminalKeyStroke(PcKey::backspace, modifiers);
    case 0x09:
      return terminalKeyStroke(PcKey::tab, modifiers);
    case 0x0D:
      return terminalKeyStroke(PcKey::enter, modifiers);
    case 0x1B:
      return terminalKeyStroke(PcKey::escape, modifiers);
    case 0x00:
      return terminalKeyStroke(PcKey::space, combined(modifiers, {.ctrl = true}));
    default:
      break;
  }
  if (codepoint < 0x20) {
    // Ctrl with a letter, or with \ ] ^ _ for 1Ch-1Fh.
    const char32_t base = codepoint <= 0x1A ? codepoint + 0x60 : codepoint + 0x40;
    return terminalKeyFromCharacter(base, combined(modifiers, {.ctrl = true}));
  }
  if (codepoint < 0x80) {
    const std::optional<std::pair<PcKey, bool>> typed =
        pcKeyForCharacter(static_cast<char>(codepoint));
    if (!typed) return {};
    if (typed->second) modifiers.shift = true;
    return terminalKeyStroke(typed->first, modifiers);
  }
  if (codepoint > 0x10FFFF) return {};
  const std::optional<std::uint8_t> byte = cp437FromUnicode(codepoint);
  if (!byte) return {};
  TerminalKey result;
  result.kind = TerminalKey::Kind::character;
  result.character = *byte;
  return result;
}

const std::vector<TerminalKeyString>& terminalKeyStrings(const std::string& term) {
  // Loaded once per name: the decoder is made anew for every run of the
  // fuzz target, and terminfo reads a file each time.
  static std::map<std::string, std::vector<TerminalKeyString>> loaded;
  const auto found = loaded.find(term);
  if (found != loaded.end()) return found->second;
  return loaded.emplace(term, loadKeyStrings(term)).first->second;
}

}  // namespace mirvo::platform
