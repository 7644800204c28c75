// Word capture at the cursor: when the resident viewer pops up with the
// lookup key, the topic to look up is the word under the interrupted
// application's text cursor. It is read straight from the text screen
// (the active page's cursor), each character taken is shown in reverse video
// for 100 ms (a key hurries it), and the text goes into the caller's
// buffer. Word characters are A-Z, a-z and 0-9; the scan stops at the
// delimiter sets (/L's two strings, else a default set of 30 with the
// space) and at two spaces in a row; at most 32 characters are taken.
#pragma once

namespace mirvo::startup {

inline constexpr int kCaptureLimit = 32;
inline constexpr char kDefaultDelimiters[] = " |+=-*&^%$#@!,/:;<>{}[]()~`\\\"'";

// Fills `out` (at least `maximum` + 1 bytes) with the captured text,
// possibly empty, at most min(maximum, 32) characters.
void captureWordAtCursor(char* out, int maximum);

}  // namespace mirvo::startup
