/*
 * Converts characters between Unicode and code page 437, and decodes UTF-8 strictly. A byte is
 * looked up directly in platform::kCp437; the other direction searches a sorted copy of it, and
 * whole strings become UTF-8 through a table of ready-made forms. Both tables are built on first
 * use and stay constant afterwards. A character without a byte, or malformed UTF-8, gives an empty
 * optional, so the caller decides how to report it.
 */
#include "authoring/code_page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/machine/cp437.h"

namespace mirvo::authoring {
namespace {

// Code points above ASCII sorted with their bytes, for a binary search.
const std::array<std::pair<char32_t, std::uint8_t>, 256>& reverseTable() {
  static const auto table = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 256> t{};
    // Byte 0 gets 0x110000, one past the last Unicode code point, so it sorts last and no valid
    // character turns into it.
    for (int i = 0; i < 256; ++i)
      t[i] = {i == 0 ? 0x110000 : platform::kCp437[i], static_cast<std::uint8_t>(i)};
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

// The UTF-8 form of every byte: its length, then up to three bytes.
const std::array<std::array<char, 4>, 256>& utf8Table() {
  static const auto table = [] {
    std::array<std::array<char, 4>, 256> t{};
    for (int i = 0; i < 256; ++i) {
      std::string form;
      platform::appendUtf8(form, cp437ToUnicode(static_cast<std::uint8_t>(i)));
      t[i][0] = static_cast<char>(form.size());
      std::copy(form.begin(), form.end(), t[i].begin() + 1);
    }
    return t;
  }();
  return table;
}

}  // namespace

std::optional<std::uint8_t> cp437FromUnicode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  const auto& table = reverseTable();
  // Pairs compare by character first, so with byte 0 the search lands on the first entry for the
  // character: U+00E9 finds byte 0x82.
  auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, std::uint8_t>{c, 0});
  if (it != table.end() && it->first == c) return it->second;
  return std::nullopt;
}

char32_t cp437ToUnicode(std::uint8_t byte) {
  return platform::kCp437[byte];
}

std::optional<std::u32string> decodeUtf8(std::string_view text, std::size_t* badOffset) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  // `i` is still at the lead byte here, so the offset reported is the start of the sequence.
  auto fail = [&]() -> std::optional<std::u32string> {
    if (badOffset) *badOffset = i;
    return std::nullopt;
  };
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char32_t>(b);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t c = 0;
    // The smallest value that needs this many bytes; C0 80 would decode to 0, below 0x80, and is
    // refused as overlong.
    char32_t minimum = 0;
    if ((b & 0xE0) == 0xC0)
      extra = 1, c = b & 0x1F, minimum = 0x80;
    else if ((b & 0xF0) == 0xE0)
      extra = 2, c = b & 0x0F, minimum = 0x800;
    else if ((b & 0xF8) == 0xF0)
      extra = 3, c = b & 0x07, minimum = 0x10000;
    else
      return fail();
    if (i + extra >= text.size()) return fail();
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) return fail();
      // Each byte adds six bits: E2 98 BA goes 0x2, 0x98, 0x263A.
      c = (c << 6) | (n & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return fail();
    out += c;
    i += extra + 1;
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  platform::appendUtf8(out, c);
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  appendCp437AsUtf8(out, bytes);
  return out;
}

void appendCp437AsUtf8(std::string& out, std::string_view bytes) {
  const auto& table = utf8Table();
  // Printable ASCII is the same in both: such runs go over whole.
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t plain = i;
    // The unsigned subtraction wraps below 0x20, so one comparison accepts just 0x20 to 0x7E.
    while (plain < bytes.size() && static_cast<unsigned char>(bytes[plain]) - 0x20u < 0x5Fu)
      ++plain;
    out.append(bytes.data() + i, plain - i);
    if (plain == bytes.size()) break;
    const std::array<char, 4>& form = table[static_cast<unsigned char>(bytes[plain])];
    out.append(form.data() + 1, static_cast<std::size_t>(form[0]));
    i = plain + 1;
  }
}

std::string describeCharacter(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string out = code;
  // Control characters are given by code alone, to keep them out of the message.
  if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
    out += " '";
    appendUtf8(out, c);
    out += "'";
  }
  return out;
}

}  // namespace mirvo::authoring
