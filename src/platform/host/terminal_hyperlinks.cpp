/*
 * Assembles an OSC 8 opener from id and url as given; id must hold no semicolon.
 */
#include "platform/host/terminal_hyperlinks.h"

namespace mirvo::platform {

std::string terminalHyperlinkOpen(std::string_view id, std::string_view url) {
  std::string out = "\x1b]8;id=";
  out += id;
  out += ';';
  out += url;
  out += "\x1b\\";
  return out;
}

}  // namespace mirvo::platform
