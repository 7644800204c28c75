// Key names, the US layout and the scan codes a keystroke sends.
#include <gtest/gtest.h>

#include <vector>

#include "platform/devices/keyboard_keys.h"

namespace mirvo::platform {
namespace {

using Codes = std::vector<std::uint8_t>;

// Checks the keyboard tables without a machine: keys to scan codes, names to keys, and characters
// to keys with Shift. A stroke presses Ctrl, Alt and Shift in that order, sends the key's make and
// break codes, then releases the modifiers in reverse. A break code is the make code plus 80h, and
// an extended key repeats its E0h prefix before both. Ctrl+End is thus 1Dh, E0h 4Fh, E0h CFh, 9Dh.
TEST(PcKeys, StrokeSendsModifiersAroundTheKeysMakeAndBreak) {
  struct Case {
    PcKey key;
    KeyModifiers modifiers;
    Codes codes;
  };
  const Case cases[] = {
      {PcKey::a, {}, {0x1E, 0x9E}},
      {PcKey::f4, {.shift = true}, {0x2A, 0x3E, 0xBE, 0xAA}},
      {PcKey::end, {.ctrl = true}, {0x1D, 0xE0, 0x4F, 0xE0, 0xCF, 0x9D}},
      {PcKey::h, {.alt = true}, {0x38, 0x23, 0xA3, 0xB8}},
      {PcKey::keypadEnter, {}, {0xE0, 0x1C, 0xE0, 0x9C}},
      {PcKey::del,
       {.shift = true, .ctrl = true, .alt = true},
       {0x1D, 0x38, 0x2A, 0xE0, 0x53, 0xE0, 0xD3, 0xAA, 0xB8, 0x9D}},
  };
  for (const Case& c : cases) {
    Codes codes;
    pcKeyStroke(c.key, c.modifiers, codes);
    EXPECT_EQ(codes, c.codes) << static_cast<int>(c.key);
  }
}

TEST(PcKeys, NamesNameTheirKeys) {
  struct Case {
    const char* name;
    std::optional<PcKey> key;
  };
  // Case is ignored for longer names such as "F10" and "Enter", but a single upper-case letter is
  // refused, because "A" stands for a character that needs Shift. Function key numbers must run
  // from 1 to 12 without a leading zero, so "f01" fails.
  const Case cases[] = {
      {"a", PcKey::a},
      {"z", PcKey::z},
      {"0", PcKey::digit0},
      {"7", PcKey::digit7},
      {"f1", PcKey::f1},
      {"F10", PcKey::f10},
      {"f12", PcKey::f12},
      {"esc", PcKey::escape},
      {"Enter", PcKey::enter},
      {"tab", PcKey::tab},
      {"backspace", PcKey::backspace},
      {"space", PcKey::space},
      {"home", PcKey::home},
      {"end", PcKey::end},
      {"pgup", PcKey::pageUp},
      {"pgdn", PcKey::pageDown},
      {"up", PcKey::up},
      {"down", PcKey::down},
      {"left", PcKey::left},
      {"right", PcKey::right},
      {"ins", PcKey::insert},
      {"del", PcKey::del},
      {"kp0", PcKey::keypad0},
      {"kp9", PcKey::keypad9},
      {"kp+", PcKey::keypadPlus},
      {"kp-", PcKey::keypadMinus},
      {"kp*", PcKey::keypadMultiply},
      {"kp/", PcKey::keypadDivide},
      {"kp.", PcKey::keypadPeriod},
      {"kpenter", PcKey::keypadEnter},
      {"grey-enter", PcKey::keypadEnter},
      {"minus", PcKey::minus},
      {"backslash", PcKey::backslash},
      {"break", PcKey::breakKey},
      // Not names: an upper-case letter is a character, not a key.
      {"A", std::nullopt},
      {"f0", std::nullopt},
      {"f13", std::nullopt},
      {"f01", std::nullopt},
      {"", std::nullopt},
      {"kp", std::nullopt},
      {"+", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pcKeyFromName(c.name), c.key) << '"' << c.name << '"';
  }
}

TEST(PcKeys, CharactersOfTheUsLayout) {
  struct Case {
    char character;
    PcKey key;
    bool shift;
  };
  // The flag says whether Shift must be held. "+" is found here as Shift with the equals key,
  // although it is not accepted as a key name.
  const Case cases[] = {
      {'a', PcKey::a, false},        {'Q', PcKey::q, true},          {'5', PcKey::digit5, false},
      {'%', PcKey::digit5, true},    {'+', PcKey::equals, true},     {'-', PcKey::minus, false},
      {'_', PcKey::minus, true},     {'"', PcKey::apostrophe, true}, {'|', PcKey::backslash, true},
      {'~', PcKey::backquote, true}, {' ', PcKey::space, false},     {'?', PcKey::slash, true},
      {'\n', PcKey::enter, false},
  };
  for (const Case& c : cases) {
    const auto found = pcKeyForCharacter(c.character);
    // Stop before the result is dereferenced if the character has no key.
    ASSERT_TRUE(found) << c.character;
    EXPECT_EQ(found->first, c.key) << c.character;
    EXPECT_EQ(found->second, c.shift) << c.character;
  }
  // Control characters other than those with a key of their own, such as the newline above, give
  // no result. '\x80' is negative where char is signed, so a lookup must not use it directly as an
  // index.
  EXPECT_FALSE(pcKeyForCharacter('\x01'));
  EXPECT_FALSE(pcKeyForCharacter('\x80'));
}

}  // namespace
}  // namespace mirvo::platform
