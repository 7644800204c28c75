// Text for the terminal's clipboard: the OSC 52 sequence that xterm, tmux
// (with set-clipboard on), kitty, foot, WezTerm and others take as "put
// this on the clipboard". The text travels in base64, so nothing in it can
// end the sequence or reach the terminal as a control.
#pragma once

#include <string>
#include <string_view>

namespace mirvo::platform {

// The standard base64 alphabet with "=" padding (RFC 4648).
std::string base64Encoded(std::string_view bytes);

// "\e]52;c;" BASE64 BEL: sets the clipboard ("c") to `text` (UTF-8).
std::string terminalClipboardSequence(std::string_view text);

}  // namespace mirvo::platform
