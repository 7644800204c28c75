/*
 * Converts text between UTF-8 and code page 437 one character at a time. hostDecodeUtf8 is the
 * single parser: the checker, the in-place converter and the file name converter all step through
 * their text by its result. Characters that took two or more bytes then go to hostCp437Nearest,
 * which tries an exact match before the tables of plain forms. No state is kept between calls.
 */
#include "ui/host_text.h"

#include <cstring>

#include "platform/machine/cp437.h"

namespace mirvo::ui {

namespace {

// A bounded sink for platform::appendUtf8.
struct Utf8Bytes {
  char* out;
  int length = 0;
  void push_back(char c) { out[length++] = c; }
};

// The Latin-1 letters and the Latin Extended-A block without their marks:
// U+00C0-U+00FF, then U+0100-U+017F, one ASCII letter each ("." for none).
constexpr char kLatin1Base[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo.ouuuuyty";
constexpr char kLatinExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSs"
    "SsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof kLatin1Base - 1 == 0x40);
static_assert(sizeof kLatinExtendedA - 1 == 0x80);

struct Nearest {
  char32_t code;
  char ascii;
};
// Typographic punctuation and a few symbols in their plain forms.
constexpr Nearest kPunctuation[] = {
    {0x2010, '-'}, {0x2011, '-'},  {0x2012, '-'},  {0x2013, '-'},  {0x2014, '-'},  {0x2015, '-'},
    {0x2212, '-'}, {0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''}, {0x201B, '\''}, {0x2032, '\''},
    {0x201C, '"'}, {0x201D, '"'},  {0x201E, '"'},  {0x201F, '"'},  {0x2033, '"'},  {0x2039, '<'},
    {0x203A, '>'}, {0x2026, '.'},  {0x2044, '/'},  {0x20AC, 'E'},  {0x00A9, 'c'},  {0x00AE, 'R'},
    {0x2122, 'T'}, {0x00D7, 'x'},  {0x2002, ' '},  {0x2003, ' '},  {0x2009, ' '},  {0x200A, ' '},
    {0x202F, ' '},
};

}  // namespace

int hostUtf8FromCp437(std::uint8_t byte, char* out) {
  Utf8Bytes bytes{out};
  return platform::appendUtf8(bytes, platform::kCp437[byte]);
}

// A return of 0 can leave a partial value in `code`, so callers must test the result before using
// it.
int hostDecodeUtf8(const char* text, std::size_t length, char32_t& code) {
  if (length == 0) return 0;
  const auto first = static_cast<std::uint8_t>(text[0]);
  if (first < 0x80) {
    code = first;
    return 1;
  }
  int extra = 0;
  // The smallest value the sequence's length may carry. C0 80 decodes to 0, below the two-byte
  // minimum of 80h, and is refused as overlong.
  char32_t minimum = 0;
  if ((first & 0xE0) == 0xC0) {
    extra = 1;
    code = first & 0x1F;
    minimum = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    extra = 2;
    code = first & 0x0F;
    minimum = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    extra = 3;
    code = first & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // Tested before the loop, so a sequence cut off by the end of the text is refused without
  // reading past `length`.
  if (length < static_cast<std::size_t>(extra) + 1) return 0;
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<std::uint8_t>(text[k]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 2, then 82h, then 20ACh.
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return extra + 1;
}

bool hostIsUtf8(const char* text, std::size_t length) {
  std::size_t at = 0;
  while (at < length) {
    char32_t code = 0;
    const int used = hostDecodeUtf8(text + at, length - at, code);
    if (used == 0) return false;
    at += static_cast<std::size_t>(used);
  }
  return true;
}

std::uint8_t hostCp437Nearest(char32_t code) {
  if (code == '\t' || code == '\r' || code == '\n') return static_cast<std::uint8_t>(code);
  if (code < 0x20 || code == 0x7F) return kHostStandIn;
  // The exact form must come before the tables, which would drop accents the code page has: U+00E9
  // stays 82h and does not become 'e'. U+00C3 has no exact form and falls to kLatin1Base[3], 'A'.
  if (const auto exact = platform::cp437FromUnicode(code)) return *exact;
  char base = '.';
  if (code >= 0xC0 && code < 0x100) base = kLatin1Base[code - 0xC0];
  if (code >= 0x100 && code < 0x180) base = kLatinExtendedA[code - 0x100];
  if (base != '.') return static_cast<std::uint8_t>(base);
  for (const Nearest& n : kPunctuation) {
    if (n.code == code) return static_cast<std::uint8_t>(n.ascii);
  }
  return kHostStandIn;
}

std::size_t hostUtf8ToCp437(char* text, std::size_t length) {
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < length) {
    char32_t code = 0;
    const int used = hostDecodeUtf8(text + in, length - in, code);
    // Both a malformed byte (0) and an ASCII one (1) are copied unchanged, controls included.
    // `out` never passes `in`, so writing in place cannot overwrite unread text.
    if (used <= 1) {
      text[out++] = text[in++];
      continue;
    }
    text[out++] = static_cast<char>(hostCp437Nearest(code));
    in += static_cast<std::size_t>(used);
  }
  return out;
}

void hostNameForDisplay(const char* name, char* out, std::size_t size) {
  if (size == 0) return;
  const std::size_t length = std::strlen(name);
  // Decided once for the whole name: a single malformed sequence leaves every byte unconverted.
  // When it holds, `used` is never 0 below and the loop always advances.
  const bool utf8 = hostIsUtf8(name, length);
  std::size_t in = 0;
  std::size_t put = 0;
  while (in < length && put + 1 < size) {
    char32_t code = 0;
    const int used = utf8 ? hostDecodeUtf8(name + in, length - in, code) : 1;
    out[put++] = used > 1 ? static_cast<char>(hostCp437Nearest(code)) : name[in];
    in += static_cast<std::size_t>(used);
  }
  out[put] = '\0';
}

}  // namespace mirvo::ui
