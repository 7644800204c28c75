// Printing the current page as plain text: a centred heading with the page
// name, the page's lines, page breaks with a continuation heading when the
// settings ask for a number of lines per sheet, and the database's "(c)"
// line as a footer on every sheet.
//
// Output goes through DOS to the device or file the settings name
// (prnName, "PRN" when empty), after the set-up string prnSetup. A file is
// opened and appended to, or created when it does not exist: nothing
// already in it is ever truncated or rewritten. Every byte is one DOS Write
// File call. Reads the page through the kernel and the viewer's settings,
// layout and current page; draws only the status on the button bar and,
// at the end, the viewer's frame. Keeps no state between calls.
#pragma once

#include <cstdint>

namespace mirvo::output {

// cmdPrintTopic: prints the current page; always returns cmdBacktrack so
// the command loop shows the page again. Disabled printing returns at once;
// a printer or file that cannot be opened, a device that is not ready or a
// set-up string that cannot be written beeps. A write that fails later ends
// the body early, the closing lines are still attempted, and the failure is
// beeped too.
std::int16_t printTopic();

// Writes the NUL-terminated text byte by byte, passing it through the
// character filter first when `filtered` is 1 (the filter rewrites `text`
// in place). 0, or -1 when a write failed.
int printWrite(int handle, char* text, int filtered);

// The character filter, in place. With `boxFilter` box-drawing and arrow
// characters become plain ASCII and any other control or high byte "*";
// without it only the bytes that would move a printer's head (bell,
// backspace, tab, line and form feeds, CR, SO, SI, the end-of-file mark and
// Esc) become blanks.
void printFilter(char* text, bool boxFilter);

}  // namespace mirvo::output
