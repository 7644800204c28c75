// Nearest forms in code page 437 for the common typographic characters it
// lacks (dashes, curly quotes, the ellipsis, spaces of other widths, bullets
// and a few signs), for sources written in word processors and Markdown.
#pragma once

#include <optional>
#include <string_view>

namespace mirvo::authoring {

// The characters to write for `c`, every one of them in code page 437 (empty
// for characters that show nothing, such as a zero-width space), or nothing
// when `c` has no such form.
[[nodiscard]] std::optional<std::u32string_view> transliteration(char32_t c);

}  // namespace mirvo::authoring
