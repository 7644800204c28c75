/*
 * Formats, measures, compares, lays out and converts NUL-terminated byte strings in memory the
 * caller supplies. The field layouts first pass through strEllipsis, which settles text that is
 * too long, so their later width minus length cannot go below zero. Number output goes through
 * hexDigit or a small digit buffer, while both parsers build on hexValue or plain digit tests and
 * report how far they read. Nothing here allocates or keeps state between calls; biosTicks alone
 * reads outside its arguments, from the emulated BIOS data.
 */
#include "ui/strings.h"

#include <cstring>

#include "platform/machine/bios_data.h"
#include "platform/machine/pc.h"

namespace mirvo::ui {

namespace {

// The unsigned result makes bytes above 7Fh compare higher than ASCII even where plain char is
// signed.
unsigned char byteAt(const char* string, std::uint16_t index) {
  return static_cast<unsigned char>(string[index]);
}

unsigned char foldLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool isBlank(char c) {
  return c == ' ';
}

}  // namespace

char* strFormat(char* output, const char* format, const char* first, const char* second,
                const char* third, std::uint16_t size) {
  if (size == 0) return output;
  char* out = output;
  // Room counts the bytes left including the one for the NUL, and stays at least 1, so the final
  // terminator always fits.
  std::uint16_t room = size;
  for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
    if (*p == '%') {
      ++p;
      const char* replacement = "";
      if (*p == '1') {
        replacement = first;
      } else if (*p == '2') {
        replacement = second;
      } else if (*p == '3') {
        replacement = third;
      }
      if (replacement == nullptr) replacement = "";
      const std::uint16_t length = strLength(replacement);
      // Equality also stops here, because the NUL still needs a byte: with size 5, a
      // four-character argument fits at the start and a five-character one does not.
      if (length >= room) break;
      std::memcpy(out, replacement, length);
      out += length;
      room = static_cast<std::uint16_t>(room - length);
      // A "%" as the last character ends the template here.
      if (*p == '\0') break;
      continue;
    }
    // The NUL needs the last byte of the room.
    if (room <= 1) break;
    *out++ = *p;
    --room;
  }
  *out = '\0';
  return out;
}

void strCopy(char* destination, const char* source) {
  // The + 1 carries the NUL along, and memmove lets source and destination overlap, as when text
  // shifts within one buffer.
  std::memmove(destination, source, std::strlen(source) + 1);
}

void strAppend(char* destination, const char* source) {
  strCopy(destination + std::strlen(destination), source);
}

std::uint16_t strLength(const char* string) {
  std::uint16_t length = 0;
  while (string[length] != '\0' && length != 0xFFFF) ++length;
  return length;
}

void strCopyMax(char* destination, const char* source, int n) {
  int i = 0;
  for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
  destination[i] = '\0';
}

// The sign is the reverse of strcmp and of strCompareNoCase: "a" against "b" gives 1 here and -1
// there. Swapping one function for the other therefore reverses an ordering.
int strCompare(const char* a, const char* b) {
  for (std::uint16_t i = 0;; ++i) {
    const unsigned char ca = byteAt(a, i);
    const unsigned char cb = byteAt(b, i);
    if (ca != cb) return int{cb} - int{ca};
    if (ca == 0) return 0;
  }
}

int strCompareNoCase(const char* a, const char* b) {
  for (std::uint16_t i = 0;; ++i) {
    const unsigned char ca = byteAt(a, i);
    const unsigned char cb = byteAt(b, i);
    // Equal strings end here too, since cb is then 0. If b ends first, the folded difference below
    // is positive.
    if (ca == 0) return -int{cb};
    const unsigned char fa = foldLower(ca);
    const unsigned char fb = foldLower(cb);
    if (fa != fb) return int{fa} - int{fb};
  }
}

void strUpper(char* string) {
  for (; *string != '\0'; ++string) {
    if (*string >= 'a' && *string <= 'z') *string = static_cast<char>(*string - ('a' - 'A'));
  }
}

void strLower(char* string) {
  for (; *string != '\0'; ++string) {
    *string = static_cast<char>(foldLower(static_cast<unsigned char>(*string)));
  }
}

int strHasChar(char character, const char* set) {
  // strchr would find the set's own terminator, so the NUL has to be turned away first.
  if (character == '\0') return 0;
  return std::strchr(set, character) != nullptr ? 1 : 0;
}

int strEllipsis(char* string, std::uint16_t width) {
  if (strLength(string) <= width) return 0;
  // Width 8 turns "database.txt" into "datab...": the dots overwrite positions 5 to 7 and the NUL
  // goes to position 8.
  const std::uint16_t dots = width < 3 ? width : 3;
  std::memset(string + (width - dots), '.', dots);
  string[width] = '\0';
  return 1;
}

// The field routines move the text within the caller's buffer, so they need
// no work area and no limit on width beyond the buffer's own width + 1 bytes.
void strCenter(char* string, std::uint16_t width) {
  if (strEllipsis(string, width)) return;
  const std::uint16_t length = strLength(string);
  const std::uint16_t left = static_cast<std::uint16_t>((width - length) / 2);
  // The text must move before the blanks are written, or they would overwrite its start. For "abc"
  // in width 6, left is 1 and two blanks follow.
  std::memmove(string + left, string, length);
  std::memset(string, ' ', left);
  std::memset(string + left + length, ' ', width - left - length);
  string[width] = '\0';
}

// A return of 0 means either that the text already filled the width or that it was shortened.
std::uint16_t strPadRight(char* string, std::uint16_t width) {
  if (strEllipsis(string, width)) return 0;
  const std::uint16_t length = strLength(string);
  const std::uint16_t blanks = static_cast<std::uint16_t>(width - length);
  std::memset(string + length, ' ', blanks);
  string[width] = '\0';
  return blanks;
}

void strPadLeft(char* string, std::uint16_t width) {
  if (strEllipsis(string, width)) return;
  const std::uint16_t length = strLength(string);
  const std::uint16_t blanks = static_cast<std::uint16_t>(width - length);
  std::memmove(string + blanks, string, length);
  std::memset(string, ' ', blanks);
  string[width] = '\0';
}

std::uint16_t numToDec(char* output, std::uint16_t value) {
  // Five digits are enough for 65535, the largest value. They are gathered lowest first, so 305 is
  // stored as 5, 0, 3 and copied out backwards.
  char digits[5];
  std::uint16_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value = static_cast<std::uint16_t>(value / 10);
  } while (value != 0);
  for (std::uint16_t i = 0; i < count; ++i) output[i] = digits[count - 1 - i];
  output[count] = '\0';
  return count;
}

std::uint16_t numToHex(char* output, std::uint16_t value) {
  const std::uint16_t count = value < 256 ? 2 : 4;
  for (std::uint16_t i = 0; i < count; ++i) {
    // The cast may leave a higher digit in the upper four bits, which hexDigit masks off. For
    // 01A5h the shifts 12, 8, 4 and 0 give "01a5".
    output[i] = hexDigit(static_cast<std::uint8_t>(value >> (4 * (count - 1 - i))));
  }
  output[count] = '\0';
  return count;
}

char hexDigit(std::uint8_t value) {
  return "0123456789abcdef"[value & 0x0F];
}

std::uint8_t hexValue(char character) {
  if (character >= '0' && character <= '9') return static_cast<std::uint8_t>(character - '0');
  if (character >= 'a' && character <= 'f') return static_cast<std::uint8_t>(character - 'a' + 10);
  if (character >= 'A' && character <= 'F') return static_cast<std::uint8_t>(character - 'A' + 10);
  return 255;
}

std::uint16_t parseHex(const char* text, std::uint16_t* value) {
  std::uint16_t used = 0;
  while (isBlank(text[used])) ++used;
  *value = 0;
  if (hexValue(text[used]) == 255) return 0;
  // The first non-digit, the NUL included, yields 255 and ends the loop. Only the low 16 bits
  // survive, so "12345" gives 2345h.
  for (std::uint8_t digit; (digit = hexValue(text[used])) != 255; ++used) {
    *value = static_cast<std::uint16_t>(*value * 16 + digit);
  }
  return used;
}

std::uint16_t parseNumber(const char* text, std::uint16_t* value) {
  std::uint16_t used = 0;
  while (isBlank(text[used])) ++used;
  *value = 0;
  if (text[used] < '0' || text[used] > '9') return 0;
  if (text[used] == '0' && (text[used + 1] == 'x' || text[used + 1] == 'X')) {
    // parseHex counts from behind the prefix, so the blanks and the two prefix characters are
    // added back: " 0x1F" returns 1 + 2 + 2 = 5. A prefix without digits counts as no number, not
    // as a zero.
    const std::uint16_t hexUsed = parseHex(text + used + 2, value);
    if (hexUsed == 0) return 0;
    return static_cast<std::uint16_t>(used + 2 + hexUsed);
  }
  for (; text[used] >= '0' && text[used] <= '9'; ++used) {
    *value = static_cast<std::uint16_t>(*value * 10 + (text[used] - '0'));
  }
  return used;
}

void biosTicks(std::uint32_t* ticks) {
  *ticks = platform::pc().memory().read32(platform::bios::at(platform::bios::kTickCount));
}

}  // namespace mirvo::ui
