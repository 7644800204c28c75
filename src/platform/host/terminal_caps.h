// What the user's terminal can do, probed once at start from the
// environment (TERM, COLORTERM, NO_COLOR, the locale) and terminfo. The
// renderer and the face read only this record; nothing else asks terminfo.
#pragma once

#include <cstdint>
#include <string>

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
  std::string cursorStyleReset;
};

// What the probe reads from the process's environment.
struct TerminalEnvironment {
  std::string term;       // TERM
  std::string colorTerm;  // COLORTERM
  bool noColor = false;   // NO_COLOR is set and not empty
  bool utf8 = true;       // the locale's character set is UTF-8
};

// Reads the environment; sets the locale's character type (LC_CTYPE) first.
TerminalEnvironment terminalEnvironment();

// The capabilities of the terminal named by `environment.term`, from its
// terminfo entry (an unknown terminal is taken as a plain xterm).
TerminalCaps terminalProbeCaps(const TerminalEnvironment& environment);

}  // namespace mirvo::platform
