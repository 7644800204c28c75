/*
 * Translates between the hot-key notation, key words and readable descriptions. parseHotKeys
 * upper-cases a copy of the text, cuts it at blanks and commas and hands each piece to
 * parseOneKey, which fills in the word and its description. describeHotKey goes the other way,
 * from a word alone. Both directions rest on the order of kScanCodes, where the position stands
 * for the key's name, so the table and the index arithmetic must change together.
 */
#include "startup/hot_keys.h"

#include <cstring>

#include "ui/strings.h"

namespace mirvo::startup {

namespace {

// Set-1 make codes, F1 to F12 and then A to Z.
constexpr std::uint8_t kScanCodes[38] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,
                                         0x57, 0x58, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23,
                                         0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr int kFirstLetter = 12;
constexpr const char* kNotUsed = "(not used)";

constexpr bool isKeyTextEnd(char c) {
  return c == '\0' || c == ' ' || c == ',';
}

// One key text (2 to 4 characters, already upper case) into a key word and
// its description. Returns false when invalid.
bool parseOneKey(const char* text, int length, std::uint16_t& key, char* description) {
  // A bare letter such as "H" is too short and is refused; "AH" is Alt+H.
  if (length < 2 || length > 4) return false;
  if (length == 4 && std::strncmp(text, "NONE", 4) == 0) {
    key = 0;
    ui::strCopy(description, kNotUsed);
    return true;
  }
  std::uint16_t shift = 0;
  const char* rest = text;
  int left = length;
  // The first C or A is taken as the modifier, not as the key, so "CA" means Ctrl+A.
  if (*rest == 'C') {
    shift = kHotKeyCtrl;
    ui::strCopy(description, "<Ctrl>+<");
    ++rest;
    --left;
  } else if (*rest == 'A') {
    shift = kHotKeyAlt;
    ui::strCopy(description, "<Alt>+<");
    ++rest;
    --left;
  } else {
    ui::strCopy(description, "<");
  }
  if (left == 0) return false;
  // At most 3 characters remain, so the description stays within 16 bytes.
  std::strncat(description, rest, static_cast<std::size_t>(left));
  ui::strAppend(description, ">");

  std::uint16_t word = 0;
  if (rest[0] == '#') {
    char digits[4] = {};
    // The length limit leaves at most three digits, so the last byte of the buffer stays zero and
    // ends the text. "A#23" gives 23h here and 0823h once the Alt bit is added.
    std::memcpy(digits, rest + 1, static_cast<std::size_t>(left - 1));
    std::uint16_t value = 0;
    if (ui::parseHex(digits, &value) == 0) return false;
    word = value;
  } else if (rest[0] == 'F' && left >= 2 && rest[1] >= '0' && rest[1] <= '9') {
    if (rest[1] == '0') return false;
    int index = rest[1] - '1';  // F1 .. F9; anything after is ignored
    if (rest[1] == '1' && left >= 3 && rest[2] >= '0' && rest[2] <= '2') {
      // "CF10" arrives here as "F10": index 9, scan code 44h, key word 0444h.
      index = 9 + (rest[2] - '0');  // F10 .. F12
    }
    word = kScanCodes[index];
  } else if (rest[0] >= 'A' && rest[0] <= 'Z' && (left == 1 || rest[0] == 'F')) {
    // A single letter, or "F" with no digit after it: the letter F.
    word = kScanCodes[kFirstLetter + (rest[0] - 'A')];
  } else {
    return false;
  }
  key = static_cast<std::uint16_t>(word | shift);
  return true;
}

}  // namespace

int parseHotKeys(const char* text, HotKeys& keys) {
  char upper[64];
  ui::strCopyMax(upper, text, sizeof upper - 1);
  ui::strUpper(upper);
  const char* at = upper;
  while (*at == ' ') ++at;
  int length = 0;
  while (!isKeyTextEnd(at[length])) ++length;
  // Empty text or a leading comma gives length 0, which parseOneKey refuses.
  if (!parseOneKey(at, length, keys.popUp, keys.popUpText)) return 1;
  at += length;
  while (*at == ' ' || *at == ',') ++at;
  // With one key given, the lookup key and its description keep the values they had.
  if (*at == '\0') return 0;
  length = 0;
  while (!isKeyTextEnd(at[length])) ++length;
  return parseOneKey(at, length, keys.lookup, keys.lookupText) ? 0 : 1;
}

void describeHotKey(std::uint16_t key, char* text) {
  if (key == 0) {
    ui::strCopy(text, kNotUsed);
    return;
  }
  if (key & kHotKeyAlt) {
    ui::strCopy(text, "<Alt>+<");
  } else if (key & kHotKeyCtrl) {
    ui::strCopy(text, "<Ctrl>+<");
  } else {
    ui::strCopy(text, "<");
  }
  const std::uint8_t scan = static_cast<std::uint8_t>(key & 0xFF);
  // For 0823h the scan code 23h is found at index 19, and 19 - 12 = 7 gives the letter H.
  for (int index = 0; index < 38; ++index) {
    if (kScanCodes[index] != scan) continue;
    char name[4] = {};
    if (index < 9) {
      name[0] = 'F';
      name[1] = static_cast<char>('1' + index);
    } else if (index < kFirstLetter) {
      name[0] = 'F';
      name[1] = '1';
      name[2] = static_cast<char>('0' + index - 9);
    } else {
      name[0] = static_cast<char>('A' + index - kFirstLetter);
    }
    ui::strAppend(text, name);
    ui::strAppend(text, ">");
    return;
  }
}

}  // namespace mirvo::startup
