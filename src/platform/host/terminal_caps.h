// What the user's terminal can do, probed once at start from the
// environment (TERM, COLORTERM, NO_COLOR, the locale) and terminfo. The
// renderer and the face read only this record; besides it only the key
// table (terminal_keys.h) asks terminfo, from the same entry (terminal_terminfo.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirvo::platform {

enum class TerminalColors : std::uint8_t {
  none,     // NO_COLOR: plain, bold, underline, reverse and blink only
  eight,    // SGR 30-37 / 40-47, a bright foreground through bold (the Linux console)
  sixteen,  // SGR 90-97 / 100-107 for the bright colours
  direct,   // 24-bit colour: the EGA's exact colours
};

struct TerminalCaps {
  std::string term;
  TerminalColors colors = TerminalColors::sixteen;
  bool utf8 = true;          // else the glyphs are shown as ASCII approximations
  bool placesCursor = true;  // terminfo knows how to move the cursor
  std::string enterScreen;   // the alternate screen, where the terminal has one
  std::string leaveScreen;
  std::string keypadOn;  // the keypad and cursor keys send their own sequences
  std::string keypadOff;
  bool cursorStyles = false;  // the cursor can be a block or an underline (DECSCUSR)
  bool sixel = false;         // the terminal answered that it shows sixel graphics
  std::string cursorStyleReset;
  // The terminal takes text for its clipboard (OSC 52) and shows OSC 8
  // hyperlinks; decided from its name and the terminal's own variables.
  bool clipboard = false;
  bool hyperlinks = false;
};

// What the probe reads from the process's environment.
struct TerminalEnvironment {
  std::string term;         // TERM
  std::string colorTerm;    // COLORTERM
  bool noColor = false;     // NO_COLOR is set and not empty
  bool utf8 = true;         // the locale's character set is UTF-8
  std::string termProgram;  // TERM_PROGRAM (WezTerm, tmux, ...)
  bool vte = false;         // VTE_VERSION is set (GNOME Terminal and its kin)
};

// Reads the environment; sets the locale's character type (LC_CTYPE) first.
TerminalEnvironment terminalEnvironment();

// The capabilities of the terminal named by `environment.term`, from its
// terminfo entry (an unknown terminal is taken as a plain xterm). The
// clipboard is taken where terminfo has Ms (the OSC 52 string) or the name
// is one of xterm, tmux, kitty, foot, WezTerm, Alacritty, iTerm2; hyperlinks
// where the terminal is tmux, kitty, foot, WezTerm, Alacritty, a VTE
// (GNOME Terminal and its kin), iTerm2 or VS Code's.
TerminalCaps terminalProbeCaps(const TerminalEnvironment& environment);

// The primary device attributes request; a terminal answers "\e[?" and a
// list of numbers ending in "c", where 4 means sixel graphics.
inline constexpr const char* kDeviceAttributesRequest = "\x1b[c";
struct DeviceAttributes {
  bool found = false;      // a whole answer is in the bytes
  bool sixel = false;      // it lists 4
  std::size_t begin = 0;   // where the answer starts in the bytes
  std::size_t length = 0;  // and how long it is
};
DeviceAttributes terminalFindDeviceAttributes(std::string_view bytes);

}  // namespace mirvo::platform
