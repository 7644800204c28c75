/*
 * Checks setting names and values as text, and converts menu and button entries to and from a line
 * with fixed columns. The checks return an empty string for a good value and a message otherwise;
 * they store nothing, so the caller decides whether a message is a warning or an error.
 * formatEntryValue and parseEntryValue are a pair: a change to the columns of one must be made in
 * the other.
 */
#include "authoring/setting_values.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "authoring/names.h"

namespace mirvo::authoring {
namespace {

constexpr std::array<std::string_view, 9> kSwitches{
    "DisableBeep", "DisableCopy", "DisablePrint", "DisableZoom",  "FilterBoxChars",
    "HideBtnBar",  "HideMnuBar",  "ThinCursor",   "ThinScrollbar"};

// Setting bit 20h folds the case of ASCII letters: 'C' (43h) and 'c' (63h) both give 63h.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

bool isHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// An integer as the configuration reads it: blanks, then decimal or 0x hex.
bool isInteger(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  // A bare "0x" is too short for this branch and fails in the decimal loop at its x. A sign fails
  // there too.
  if (field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) {
    for (char c : field.substr(2))
      if (!isHex(c)) return false;
    return true;
  }
  if (field.empty()) return false;
  for (char c : field)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string checkSettingName(std::string_view name) {
  // A name close to one the viewer reads is most likely a typing mistake.
  static constexpr std::string_view kRead[] = {
      "Colors",         "Window",     "DisableBeep", "DisableCopy", "DisablePrint",  "DisableZoom",
      "FilterBoxChars", "HideBtnBar", "HideMnuBar",  "ThinCursor",  "ThinScrollbar", "ShortName"};
  for (std::string_view known : kRead) {
    if (sameName(known, name)) return {};
    // The first entry within two edits ends the search, so an entry added to the list must differ
    // by more than that from those before it, or its exact spelling would be questioned.
    if (editDistance(known, name) <= 2)
      return "the viewer reads no setting '" + std::string(name) + "'; did you mean '" +
             std::string(known) + "'?";
  }
  return {};
}

bool isSwitchSetting(std::string_view name) {
  for (std::string_view s : kSwitches)
    if (sameName(s, name)) return true;
  return false;
}

// The first two tests hold for every name; after them the name picks the rule. A name without a
// rule of its own passes with any value of up to 255 bytes.
std::string checkDatabaseSetting(std::string_view name, std::string_view value) {
  if (name.find('=') != std::string_view::npos) return "a setting name cannot hold '='";
  if (value.size() > 255) return "the value is too long: the viewer reads at most 255 characters";
  if (isSwitchSetting(name)) {
    if (value != "0" && value != "1")
      return "'" + std::string(name) + "' is a switch; write 1 to switch it on or 0 for off";
    return {};
  }
  if (sameName(name, "Colors")) {
    int fields = 1;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the end closes the last field as a
    // comma would. For "1f,1e" the fields close at 2 and 5, and `fields` is the number of the
    // current one, from 1. Empty fields and lists of fewer than 25 entries pass.
    for (std::size_t i = 0; i <= value.size(); ++i) {
      if (i < value.size() && value[i] != ',') continue;
      std::string_view field = value.substr(start, i - start);
      while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
      for (char c : field)
        if (!isHex(c))
          return "colour " + std::to_string(fields) +
                 " is not hexadecimal; write 25 values "
                 "such as 1f,1e,7f separated by commas";
      if (field.size() > 2)
        return "colour " + std::to_string(fields) + " is more than one byte (two hex digits)";
      if (i < value.size()) ++fields;
      start = i + 1;
    }
    if (fields > 25) return "a colour scheme has 25 entries; remove the extra ones";
    return {};
  }
  if (sameName(name, "Window")) {
    int fields = 0;
    std::size_t start = 0;
    // Here `fields` counts closed fields: "0,0,25,80" closes them at 1, 3, 6 and 9, which gives 4.
    // An empty value is one empty field, which isInteger refuses.
    for (std::size_t i = 0; i <= value.size(); ++i) {
      if (i < value.size() && value[i] != ',') continue;
      if (!isInteger(value.substr(start, i - start)))
        return "write the window as four numbers TOP,LEFT,ROWS,COLUMNS, as in 0,0,25,80";
      ++fields;
      start = i + 1;
    }
    if (fields != 4)
      return "write the window as four numbers TOP,LEFT,ROWS,COLUMNS, as in 0,0,25,80";
    return {};
  }
  if (sameName(name, "ShortName") && value.size() > 49)
    return "the short name holds at most 49 characters; shorten it";
  if (name == "(c)" && value.size() > 90)
    return "the copyright line holds at most 90 characters; shorten it";
  return {};
}

std::string formatEntryValue(std::int16_t command, std::int16_t key, std::uint8_t hotLetter,
                             std::uint8_t hotPosition, std::string_view label) {
  char head[32];
  // The casts to 16 bits without a sign keep a negative number to four digits: -11 is written
  // FFF5. The head is 16 characters.
  std::snprintf(head, sizeof head, "%04X %04X %02X %02X ", static_cast<std::uint16_t>(command),
                static_cast<std::uint16_t>(key), hotLetter, hotPosition);
  return std::string(head) + std::string(label);
}

std::optional<EntryValue> parseEntryValue(std::string_view value) {
  // The head takes 16 characters and the label at least one; the fixed positions read below rely
  // on this length.
  if (value.size() < 17) return std::nullopt;
  auto hex = [&](std::size_t at, std::size_t n, unsigned& out) {
    out = 0;
    for (std::size_t i = 0; i < n; ++i) {
      char c = value[at + i];
      // Lower-case digits are refused because formatEntryValue writes capitals, so they would not
      // come back the same.
      if (!isHex(c) || std::islower(static_cast<unsigned char>(c))) return false;
      out = out * 16 + static_cast<unsigned>(
                           std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A' + 10);
    }
    return true;
  };
  unsigned command = 0, key = 0, hot = 0, position = 0;
  if (!hex(0, 4, command) || value[4] != ' ' || !hex(5, 4, key) || value[9] != ' ' ||
      !hex(10, 2, hot) || value[12] != ' ' || !hex(13, 2, position) || value[15] != ' ')
    return std::nullopt;
  EntryValue entry;
  // The cast restores the sign: FFF5 is read as 65525 and becomes -11.
  entry.command = static_cast<std::int16_t>(command);
  entry.key = static_cast<std::int16_t>(key);
  entry.hotLetter = static_cast<std::uint8_t>(hot);
  entry.hotPosition = static_cast<std::uint8_t>(position);
  entry.label = std::string(value.substr(16));
  return entry;
}

}  // namespace mirvo::authoring
