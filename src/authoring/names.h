// The names the source format gives to numbers: special pages ("@home"),
// commands ("!back") and keys ("F1", "Alt+X"), both ways. One table per kind
// serves the parser, the decompiler and the dump.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirvo::authoring {

// "@home" style names of the special page numbers (without the "@").
[[nodiscard]] std::optional<std::int16_t> specialPageNumber(std::string_view name);
[[nodiscard]] std::optional<std::string_view> specialPageName(std::int16_t number);

// "!back" style names of the command codes (without the "!").
[[nodiscard]] std::optional<std::int16_t> commandCode(std::string_view name);
[[nodiscard]] std::optional<std::string_view> commandName(std::int16_t code);

// A target written without a page name: "@name", "!name" or "#number".
// Empty when the text is none of them (it is then a page name).
[[nodiscard]] std::optional<std::int16_t> symbolicTarget(std::string_view text);
// The symbolic spelling of a number: "@home", "!back", else "#12".
[[nodiscard]] std::string symbolicName(std::int16_t number);

// Key codes: a character key is its code, any other key the negated BIOS scan
// code. Names are "F1", "Shift+F4", "Ctrl+F9", "Alt+X", "Esc", "Enter", a
// single printable character, "#-59" for a raw code, or "none" (0).
[[nodiscard]] std::optional<std::int16_t> keyCode(std::string_view name);
[[nodiscard]] std::string keyName(std::int16_t code);

// Edit distance, for "did you mean" hints.
[[nodiscard]] int editDistance(std::string_view a, std::string_view b);

}  // namespace mirvo::authoring
