// The search text as a pattern: plain text, found without regard to the case
// of A-Z (findInLines), or, when it starts with "/", the rest of it as a POSIX
// extended regular expression, case-insensitive, matched over the decoded
// code page 437 bytes of one line at a time (so "." is any one byte and a
// match never spans two lines). A regular expression only ever finds text:
// where it matches nothing but an empty string, the scan goes on one byte
// further.
//
// The compiled expression is kept for the last text prepared and compiled
// again when the text changes; every call here works on that one text.
// Matching is done in the C locale whatever the program's locale is, since
// the bytes are code page 437, not the terminal's UTF-8.
#pragma once

#include <cstddef>

namespace mirvo::navigation {

inline constexpr char kPatternMark = '/';
inline constexpr int kPatternErrorSize = 80;

struct TextHit {
  int column = 0;
  int length = 0;
};

// True when `text` is searched as a regular expression.
bool isExpression(const char* text);
// Makes `text` the pattern. False when it is an expression that does not
// compile; `error` (kPatternErrorSize bytes) then receives why, in the
// regular-expression library's own words.
bool patternPrepare(const char* text, char* error);
// The first hit at column `from` or later of the NUL-ended `line`.
bool patternFind(const char* line, int from, TextHit* hit);
// The first hit in `bytes` bytes of NUL-ended lines: the offset of its
// first byte in `lines` (its length in *length), or -1.
std::ptrdiff_t patternFindInLines(const char* lines, std::size_t bytes, int* length);
// Forgets the compiled expression (a new run in tests).
void patternReset();

}  // namespace mirvo::navigation
