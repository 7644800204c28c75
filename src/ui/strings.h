// The viewer's string routines for NUL-terminated 8-bit strings: the message
// formatter ("%1", "%2", "%3"), fixed-width field layout, number to text and
// text to number, and case folding of the ASCII letters only. Bytes above 7Fh
// are code-page characters and are never folded or classified.
//
// Lengths and widths are unsigned 16-bit counts. A field routine works on the
// caller's buffer, which must hold width + 1 bytes. Numbers are 16-bit and
// wrap on overflow. A "blank" is the space character.
#pragma once

#include <cstdint>

namespace mirvo::ui {

// Fills the template into `output` (which holds `size` bytes, its NUL
// included): "%1", "%2", "%3" take the first, second and third argument, "%"
// with any other character is dropped with that character. The result has at
// most size - 1 characters and an argument is never cut: one that does not fit
// ends the output before it. Arguments are inserted as they are (not expanded
// again); a null argument is empty. Returns the address of the result's NUL.
// With size 0 nothing is written and `output` is returned.
char* strFormat(char* output, const char* format, const char* first, const char* second,
                const char* third, std::uint16_t size);

void strCopy(char* destination, const char* source);
void strAppend(char* destination, const char* source);
std::uint16_t strLength(const char* string);
// Copies at most n characters (none when n <= 0), then always a NUL; the
// destination holds n + 1 bytes.
void strCopyMax(char* destination, const char* source, int n);

// 0 when equal; otherwise b's first differing byte minus a's, both unsigned.
int strCompare(const char* a, const char* b);
// With A-Z folded to a-z: at the first difference folded a minus folded b;
// when a ends first, 0 minus b's next byte; 0 when both end together.
int strCompareNoCase(const char* a, const char* b);
void strUpper(char* string);
void strLower(char* string);
// 1 when the character occurs in the set (the NUL never does), else 0.
int strHasChar(char character, const char* set);

// When the string is longer than width, cuts it to exactly width characters,
// the last three being "...", and returns 1; otherwise leaves it and returns 0.
// Width is at least 3 (a smaller one gives only dots).
int strEllipsis(char* string, std::uint16_t width);
// Each lays the string out in exactly width characters unless strEllipsis
// shortened it: centred with the odd blank on the right, padded on the right
// (returning the blanks added), or right-aligned.
void strCenter(char* string, std::uint16_t width);
std::uint16_t strPadRight(char* string, std::uint16_t width);
void strPadLeft(char* string, std::uint16_t width);

// Decimal without leading zeros ("0" for 0); returns the length. The output
// holds 6 bytes.
std::uint16_t numToDec(char* output, std::uint16_t value);
// Below 256 exactly two lower-case hexadecimal digits, otherwise exactly four;
// returns the digit count. The output holds 5 bytes.
std::uint16_t numToHex(char* output, std::uint16_t value);
// 0-9 as digits, 10-15 as a-f (only the low four bits count).
char hexDigit(std::uint8_t value);

// Skips blanks, then reads a decimal number or, after "0x"/"0X", a
// hexadecimal one. Returns the characters used (blanks included), 0 when
// there was no number (value is then 0).
std::uint16_t parseNumber(const char* text, std::uint16_t* value);
// Skips blanks, then reads hexadecimal digits; returns as parseNumber.
std::uint16_t parseHex(const char* text, std::uint16_t* value);
// 0-15 for 0-9, a-f, A-F; 255 for anything else.
std::uint8_t hexValue(char character);

// The BIOS tick count at 0040:006C (about 18.2 ticks a second).
void biosTicks(std::uint32_t* ticks);

}  // namespace mirvo::ui
