/*
 * Packs the text three bytes at a time into 24-bit groups, spells each as four 6-bit alphabet
 * indices, and returns the clipboard sequence for the caller to write.
 */
#include "platform/host/terminal_clipboard.h"

#include <cstdint>

namespace mirvo::platform {

std::string base64Encoded(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    // Without the casts, a byte of 0x80 or more would sign-extend over its neighbours where char
    // is signed.
    const std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16 |
                                static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[at + 2]);
    out += kAlphabet[group >> 18];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += kAlphabet[(group >> 6) & 0x3F];
    out += kAlphabet[group & 0x3F];
  }
  const std::size_t left = bytes.size() - at;
  if (left > 0) {
    // The missing bytes count as zero bits: "M" (0x4D) gives group 0x4D0000, indices 19 and 16, so
    // "TQ==".
    std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16;
    if (left == 2) group |= static_cast<std::uint8_t>(bytes[at + 1]) << 8;
    out += kAlphabet[group >> 18];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

std::string terminalClipboardSequence(std::string_view text) {
  return "\x1b]52;c;" + base64Encoded(text) + "\a";
}

}  // namespace mirvo::platform
