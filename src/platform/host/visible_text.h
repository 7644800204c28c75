// Text for the user's terminal that cannot act on it: a message written
// outside the program's own screen (to standard error) may carry names from
// outside (a file name, a command-line word, TERM), and a control
// character in one would move the cursor, clear the screen or set the
// window title. `visibleText` keeps printable text and UTF-8 as they are,
// line ends (LF, and CR directly before LF) and tabs, and writes every other
// control character as a visible escape: \e for Esc, \a \b \f \r \v, \xNN
// for other C0 bytes, DEL and the bytes 80h-9Fh that are not inside a UTF-8
// character (which a terminal that is not in UTF-8 takes as C1 controls),
// \u00NN for the C1 controls written in UTF-8. Other bytes that are no UTF-8
// (code page 437 text, Latin-1) are printable everywhere and stay. A pure
// function, header only, so that every program (the viewer's DOS, its host
// face and the compiler) uses the same.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace mirvo::platform {

inline std::string visibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto hex = [&out](const char* form, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, form, value);
    out += escape;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' || byte == '\t' ||
        (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      out += static_cast<char>(byte);
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      switch (byte) {
        case 0x1B:
          out += "\\e";
          break;
        case '\a':
          out += "\\a";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\v':
          out += "\\v";
          break;
        default:
          hex("\\x%02X", byte);
          break;
      }
      continue;
    }
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      continue;
    }
    // A UTF-8 sequence: kept when whole and valid, and no C1 control.
    const std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                               : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                              : 0;
    bool whole = length != 0 && i + length <= text.size();
    char32_t code = length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    const bool shortest = (length == 2 && code >= 0x80) || (length == 3 && code >= 0x800) ||
                          (length == 4 && code >= 0x10000 && code <= 0x10FFFF);
    if (!whole || !shortest || (code >= 0xD800 && code <= 0xDFFF)) {
      if (byte <= 0x9F) {
        hex("\\x%02X", byte);
      } else {
        out += static_cast<char>(byte);
      }
      continue;
    }
    if (code <= 0x9F) {
      hex("\\u%04X", static_cast<unsigned>(code));
    } else {
      out.append(text.substr(i, length));
    }
    i += length - 1;
  }
  return out;
}

}  // namespace mirvo::platform
