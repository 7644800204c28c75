// The values of the database settings that have a structure: the checks the
// compiler applies to them, and the fixed-column entries of the button bar
// and the database menu ("FFF5 FFC5 00 00 Help": command, key, hot letter,
// hot position, label).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirvo::authoring {

// Empty when the value suits the setting, else what is wrong and how to mend it.
[[nodiscard]] std::string checkDatabaseSetting(std::string_view name, std::string_view value);
// Empty unless the name is close to, but not, one the viewer reads.
[[nodiscard]] std::string checkSettingName(std::string_view name);

[[nodiscard]] std::string formatEntryValue(std::int16_t command, std::int16_t key,
                                           std::uint8_t hotLetter, std::uint8_t hotPosition,
                                           std::string_view label);

struct EntryValue {
  std::int16_t command = 0;
  std::int16_t key = 0;
  std::uint8_t hotLetter = 0;
  std::uint8_t hotPosition = 0;
  std::string label;
};
// Only values that formatEntryValue would give back byte for byte.
[[nodiscard]] std::optional<EntryValue> parseEntryValue(std::string_view value);

// The switches a database can set to 1.
[[nodiscard]] bool isSwitchSetting(std::string_view name);

}  // namespace mirvo::authoring
