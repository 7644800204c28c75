// Addresses on the screen as the terminal's own hyperlinks: text that reads
// as a URL (http://, https://, mailto:) is sent inside OSC 8 sequences, so
// that a click in the terminal (Ctrl or Shift with it, as the terminal has
// it while the program takes the mouse) opens it. The viewer itself never
// opens anything.
//
// The addresses are found in the screen's characters, row by row, wherever
// they show (a page, a text file, a list), by `findTextUrls`.
#pragma once

#include <string>
#include <string_view>

#include "platform/machine/text_urls.h"

namespace mirvo::platform {

// "\e]8;id=ID;URL\e\\": the cells written next belong to the link; and
// "\e]8;;\e\\": they belong to none. `url` holds only the printable ASCII
// an address that `findTextUrls` found has.
std::string terminalHyperlinkOpen(std::string_view id, std::string_view url);
inline constexpr char kTerminalHyperlinkClose[] = "\x1b]8;;\x1b\\";

}  // namespace mirvo::platform
