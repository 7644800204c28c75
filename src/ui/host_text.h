// Host text: the files and names the host gives and takes are UTF-8, the
// viewer's text is code page 437. These conversions sit where text crosses
// (the printer and the paste file going out, text files and file names
// coming in). Going out every byte has its Unicode form (the PC's glyphs for
// 01h-1Fh); coming in a character takes its code page 437 form, else its
// nearest one (a letter without its accent, a plain quote or dash), else a
// visible stand-in. Nothing here allocates; every output is bounded by the
// caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mirvo::ui {

inline constexpr std::uint8_t kHostStandIn = '?';  // a character code page 437 cannot show
inline constexpr int kUtf8Longest = 4;

// The UTF-8 form of a code page 437 byte into `out` (room for kUtf8Longest);
// returns its length (1 to 3). Byte 00h is a blank.
int hostUtf8FromCp437(std::uint8_t byte, char* out);

// The code point that `text` (with `length` bytes) starts with, when that is
// a well-formed UTF-8 sequence (no overlong forms, no surrogates); returns
// the bytes it takes (1 to 4), or 0 for a malformed or cut sequence.
int hostDecodeUtf8(const char* text, std::size_t length, char32_t& code);
bool hostIsUtf8(const char* text, std::size_t length);

// The code page 437 byte that shows `code`, or its nearest form, or the
// stand-in. ASCII controls other than tab, CR and LF become the stand-in.
std::uint8_t hostCp437Nearest(char32_t code);

// UTF-8 to code page 437 in place; a byte that starts no well-formed
// sequence stays as it is. Returns the new length (never more than `length`).
std::size_t hostUtf8ToCp437(char* text, std::size_t length);

// A host name (a file name, a path) as the viewer shows it: converted when
// it is UTF-8, as it stands when it is not. `out` holds `size` bytes and
// ends in a NUL.
void hostNameForDisplay(const char* name, char* out, std::size_t size);

}  // namespace mirvo::ui
