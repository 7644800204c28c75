/*
 * Translates between the spellings of page targets, commands and keys and their 16-bit numbers, in
 * both directions. Constant tables hold the irregular names, while runs of neighbouring key codes
 * are computed from a base. For targets the first character picks the table or a plain number;
 * keys go through a fixed series of tests from the most special spelling to the most regular. A
 * number that has no name is written as "#" and its decimal value, which the reading side accepts,
 * so a number written out reads back as itself. Nothing is kept between calls.
 */
#include "authoring/names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace mirvo::authoring {
namespace {

struct NamedNumber {
  std::string_view name;
  std::int16_t number;
};

// The first name of a number is the one the decompiler writes.
constexpr std::array kSpecialPages{
    NamedNumber{"index", -7},         NamedNumber{"home", -8},
    NamedNumber{"title-mono", -9},    NamedNumber{"title-color", -10},
    NamedNumber{"title-colour", -10}, NamedNumber{"help", -11},
    NamedNumber{"not-found", -13},    NamedNumber{"cannot-show", -14},
};

// Order matters here too: -5 is written as "previous" and -27 as "colors", while "prev" and
// "colours" are only read. A number must not also stand in kSpecialPages, because symbolicName
// looks there first and would write it with "@".
constexpr std::array kCommands{
    NamedNumber{"exit", -2},        NamedNumber{"exit-keep-screen", -3},
    NamedNumber{"back", -4},        NamedNumber{"previous", -5},
    NamedNumber{"prev", -5},        NamedNumber{"next", -6},
    NamedNumber{"lookup", -16},     NamedNumber{"files", -17},
    NamedNumber{"history", -18},    NamedNumber{"print", -19},
    NamedNumber{"find", -20},       NamedNumber{"search", -21},
    NamedNumber{"find-again", -22}, NamedNumber{"about", -23},
    NamedNumber{"text-file", -24},  NamedNumber{"text-file-again", -26},
    NamedNumber{"colors", -27},     NamedNumber{"colours", -27},
    NamedNumber{"paste-file", -28}, NamedNumber{"copy", -29},
};

// Only the searched name is lowered, not the table's, so table names must be in lower case or they
// can never match. "HOME" finds "home".
template <std::size_t N>
std::optional<std::int16_t> find(const std::array<NamedNumber, N>& table, std::string_view name) {
  for (const NamedNumber& entry : table) {
    if (entry.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) == entry.name[i];
    if (same) return entry.number;
  }
  return std::nullopt;
}

template <std::size_t N>
std::optional<std::string_view> find(const std::array<NamedNumber, N>& table, std::int16_t n) {
  for (const NamedNumber& entry : table)
    if (entry.number == n) return entry.name;
  return std::nullopt;
}

// Reads into an int so that the 16-bit range can be tested before narrowing: -32768 passes, 32768
// does not. The whole text must be used up, so "12x" fails, and std::from_chars accepts neither a
// leading "+" nor a space.
std::optional<std::int16_t> parseSigned(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < -32768 || value > 32767) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

struct KeyName {
  std::string_view name;
  std::int16_t code;
};

// Extended keys of the PC keyboard (negated BIOS scan codes).
constexpr std::array kKeys{
    KeyName{"Esc", 27},          KeyName{"Enter", 13},       KeyName{"Tab", 9},
    KeyName{"Backspace", 8},     KeyName{"Space", 32},       KeyName{"Up", -72},
    KeyName{"Down", -80},        KeyName{"Left", -75},       KeyName{"Right", -77},
    KeyName{"Home", -71},        KeyName{"End", -79},        KeyName{"PgUp", -73},
    KeyName{"PgDn", -81},        KeyName{"Ins", -82},        KeyName{"Del", -83},
    KeyName{"Shift+Tab", -15},   KeyName{"Ctrl+Home", -119}, KeyName{"Ctrl+End", -117},
    KeyName{"Ctrl+PgUp", -132},  KeyName{"Ctrl+PgDn", -118}, KeyName{"Ctrl+Left", -115},
    KeyName{"Ctrl+Right", -116}, KeyName{"F11", -133},       KeyName{"F12", -134},
    KeyName{"Alt+-", -130},      KeyName{"Alt++", -131},
};

// Set-1 scan codes of the letter keys A to Z.
constexpr std::array<std::uint8_t, 26> kLetterScan{
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Function keys: F1..F10 are scans 3B..44; Shift 54..5D, Ctrl 5E..67, Alt 68..71.
std::optional<std::int16_t> functionKey(std::string_view prefix, int base, std::string_view name) {
  // The name needs at least two characters after the prefix, an F and a digit. This test also
  // keeps the substr and rest[0] below within the text.
  if (name.size() <= prefix.size() + 1 || !equalsIgnoreCase(name.substr(0, prefix.size()), prefix))
    return std::nullopt;
  std::string_view rest = name.substr(prefix.size());
  if (rest[0] != 'F' && rest[0] != 'f') return std::nullopt;
  int n = 0;
  auto [ptr, ec] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), n);
  // Only 1 to 10 follow on from the base. F11 and F12 have codes elsewhere and are found in kKeys.
  if (ec != std::errc() || ptr != rest.data() + rest.size() || n < 1 || n > 10) return std::nullopt;
  // "Shift+F4" has base 0x54 (84), so it gives -(84 + 4 - 1) = -87.
  return static_cast<std::int16_t>(-(base + n - 1));
}

}  // namespace

std::optional<std::int16_t> specialPageNumber(std::string_view name) {
  return find(kSpecialPages, name);
}
std::optional<std::string_view> specialPageName(std::int16_t number) {
  return find(kSpecialPages, number);
}
std::optional<std::int16_t> commandCode(std::string_view name) {
  return find(kCommands, name);
}
std::optional<std::string_view> commandName(std::int16_t code) {
  return find(kCommands, code);
}

// An unknown name after "@" or "!" gives the same empty result as plain text, so the caller cannot
// tell the two apart from the result alone. A lone prefix character is empty as well.
std::optional<std::int16_t> symbolicTarget(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  std::string_view rest = text.substr(1);
  switch (text[0]) {
    case '@':
      return specialPageNumber(rest);
    case '!':
      return commandCode(rest);
    case '#':
      return parseSigned(rest);
    default:
      return std::nullopt;
  }
}

// Text may change on a round trip although the number does not: "@title-colour" becomes -10 and is
// written back as "@title-color". The value -12 is in neither table and becomes "#-12".
std::string symbolicName(std::int16_t number) {
  if (auto name = specialPageName(number)) return "@" + std::string(*name);
  if (auto name = commandName(number)) return "!" + std::string(*name);
  return "#" + std::to_string(number);
}

std::optional<std::int16_t> keyCode(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (equalsIgnoreCase(name, "none")) return 0;
  // A lone "#" is not a raw code; it falls through to the next test and gives its character code,
  // 35.
  if (name[0] == '#' && name.size() > 1) return parseSigned(name.substr(1));
  // A single character keeps its case, so "a" is 97 and "A" is 65, unlike the longer names. A
  // digit is likewise a character: "5" gives 53, and code 5 has to be written "#5".
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (c >= 0x20 && c < 0x7F) return static_cast<std::int16_t>(c);
    return std::nullopt;
  }
  for (const KeyName& key : kKeys)
    if (equalsIgnoreCase(key.name, name)) return key.code;
  if (auto k = functionKey("", 0x3B, name)) return k;
  if (auto k = functionKey("Shift+", 0x54, name)) return k;
  if (auto k = functionKey("Ctrl+", 0x5E, name)) return k;
  if (auto k = functionKey("Alt+", 0x68, name)) return k;
  // Exactly one character may follow "Alt+". "Alt+-" and "Alt++" also have this length but were
  // already found in kKeys. Letters need a table because their scan codes do not follow the
  // alphabet, whereas digits 1 to 9 run from -120 to -128 and 0 comes after them.
  if (name.size() == 5 && equalsIgnoreCase(name.substr(0, 4), "Alt+")) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[4])));
    if (c >= 'A' && c <= 'Z') return static_cast<std::int16_t>(-kLetterScan[c - 'A']);
    if (c == '0') return -129;
    if (c >= '1' && c <= '9') return static_cast<std::int16_t>(-(120 + c - '1'));
  }
  return std::nullopt;
}

// Mirrors keyCode, so a range or table changed in one must change in the other. kKeys comes first
// so that 32 is written as "Space" rather than as a blank character.
std::string keyName(std::int16_t code) {
  if (code == 0) return "none";
  for (const KeyName& key : kKeys)
    if (key.code == code) return std::string(key.name);
  if (code > 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
  // Widened to int, so even -32768 can be negated. Positive codes become negative here and match
  // none of the ranges below.
  int scan = -code;
  if (scan >= 0x3B && scan <= 0x44) return "F" + std::to_string(scan - 0x3B + 1);
  if (scan >= 0x54 && scan <= 0x5D) return "Shift+F" + std::to_string(scan - 0x54 + 1);
  if (scan >= 0x5E && scan <= 0x67) return "Ctrl+F" + std::to_string(scan - 0x5E + 1);
  if (scan >= 0x68 && scan <= 0x71) return "Alt+F" + std::to_string(scan - 0x68 + 1);
  for (std::size_t i = 0; i < kLetterScan.size(); ++i)
    if (scan == kLetterScan[i]) return std::string("Alt+") + static_cast<char>('A' + i);
  if (code == -129) return "Alt+0";
  if (scan >= 120 && scan <= 128) return "Alt+" + std::to_string(scan - 119);
  return "#" + std::to_string(code);
}

// Counts the insertions, deletions and replacements that turn one text into the other, ignoring
// case. Two swapped letters cost two: "Back" and "bakc" are 2 apart. If one text is empty, the
// result is the length of the other.
int editDistance(std::string_view a, std::string_view b) {
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // One row serves for the whole table: row[j] still holds the value for the shorter prefix of
      // a, while row[j - 1] is already the new one. The old value must be saved before it is
      // overwritten, as it is the diagonal of the next column.
      int above = row[j];
      int same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                 std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace mirvo::authoring
