// Addresses on the screen as the terminal's own hyperlinks: text that reads
// as a URL (http://, https://, mailto:) is sent inside OSC 8 sequences, so
// that a click in the terminal (Ctrl or Shift with it, as the terminal has
// it while the program takes the mouse) opens it. The viewer itself never
// opens anything.
//
// The addresses are found in the screen's characters, row by row, wherever
// they show (a page, a text file, a list). An address is taken only when
// the cell after it is plain ASCII or the row's end: where a box, a menu or
// the window's border stands right after it, the address may be cut short,
// and a link to the part that shows would lead elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirvo::platform {

struct TextUrl {
  int begin = 0;   // the first character's column
  int length = 0;  // the address's characters
};

// The addresses in one row of code page 437 characters, left to right. An
// address starts with its scheme (in either case) where no letter or digit
// stands before it, goes on over the characters an address may hold
// (RFC 3986), and loses the punctuation that ends a sentence after it (a
// closing bracket stays when the address opened one).
std::vector<TextUrl> terminalFindUrls(std::string_view row);

// "\e]8;id=ID;URL\e\\": the cells written next belong to the link; and
// "\e]8;;\e\\": they belong to none. `url` holds only the printable ASCII
// an address found above has.
std::string terminalHyperlinkOpen(std::string_view id, std::string_view url);
inline constexpr char kTerminalHyperlinkClose[] = "\x1b]8;;\x1b\\";

}  // namespace mirvo::platform
