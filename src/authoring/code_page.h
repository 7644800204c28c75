// Text conversion between the sources' UTF-8 and the databases' code page 437.
// Byte 0x00 has no use in stored text; bytes 0x01..0x1F and 0x7F are their PC
// glyphs (☺ ☻ ♥ ... ⌂), so every other byte has exactly one Unicode form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirvo::authoring {

// The code page 437 byte showing the character, if there is one. The ASCII
// control characters other than tab have none (a tab is expanded by the parser).
[[nodiscard]] std::optional<std::uint8_t> cp437FromUnicode(char32_t c);
[[nodiscard]] char32_t cp437ToUnicode(std::uint8_t byte);

// Decodes UTF-8; on malformed input returns empty and sets `badOffset` to the
// byte offset of the first bad sequence.
[[nodiscard]] std::optional<std::u32string> decodeUtf8(std::string_view text,
                                                       std::size_t* badOffset = nullptr);
void appendUtf8(std::string& out, char32_t c);

// Code page 437 bytes to UTF-8 (for the decompiler and the dump), as a new
// string or appended to `out`.
[[nodiscard]] std::string cp437ToUtf8(std::string_view bytes);
void appendCp437AsUtf8(std::string& out, std::string_view bytes);

// "U+00E9 'é'" for messages.
[[nodiscard]] std::string describeCharacter(char32_t c);

}  // namespace mirvo::authoring
