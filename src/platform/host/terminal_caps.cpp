#include "platform/host/terminal_caps.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

// After the project's headers: term.h defines macros with common names.
#include <term.h>

namespace mirvo::platform {

namespace {

bool validString(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// A terminfo string without its padding ("$<5>"), which only slow hardware
// terminals needed.
std::string withoutPadding(const char* value) {
  std::string out;
  if (!validString(value)) return out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

std::string stringCap(const char* name) {
  return withoutPadding(tigetstr(name));
}

}  // namespace

TerminalEnvironment terminalEnvironment() {
  // Only the character type: numbers and messages stay as the C locale has them.
  std::setlocale(LC_CTYPE, "");
  TerminalEnvironment environment;
  const char* term = std::getenv("TERM");
  environment.term = term != nullptr ? term : "";
  const char* colorTerm = std::getenv("COLORTERM");
  environment.colorTerm = colorTerm != nullptr ? colorTerm : "";
  const char* noColor = std::getenv("NO_COLOR");
  environment.noColor = noColor != nullptr && noColor[0] != '\0';
  const char* codeset = nl_langinfo(CODESET);
  environment.utf8 = codeset != nullptr &&
                     (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  return environment;
}

TerminalCaps terminalProbeCaps(const TerminalEnvironment& environment) {
  TerminalCaps caps;
  caps.term = environment.term.empty() ? "xterm" : environment.term;
  caps.utf8 = environment.utf8;

  int status = 0;
  TERMINAL* const previous = cur_term;
  const bool known = setupterm(caps.term.c_str(), STDIN_FILENO, &status) == 0;
  int colorCount = 8;
  bool rgb = false;
  if (known) {
    colorCount = tigetnum("colors");
    rgb = tigetflag("RGB") > 0 || tigetflag("Tc") > 0 || validString(tigetstr("setrgbf"));
    caps.placesCursor = validString(tigetstr("cup"));
    caps.enterScreen = stringCap("smcup");
    caps.leaveScreen = stringCap("rmcup");
    caps.keypadOn = stringCap("smkx");
    caps.keypadOff = stringCap("rmkx");
    caps.cursorStyles = validString(tigetstr("Ss"));
    // Style 0 is the user's own default; terminfo's Se names a fixed one.
    if (caps.cursorStyles) caps.cursorStyleReset = "\x1b[0 q";
    TERMINAL* const probed = cur_term;
    set_curterm(previous);
    del_curterm(probed);
  } else {
    caps.enterScreen = "\x1b[?1049h";
    caps.leaveScreen = "\x1b[?1049l";
  }

  if (environment.colorTerm == "truecolor" || environment.colorTerm == "24bit") rgb = true;
  if (environment.noColor) {
    caps.colors = TerminalColors::none;
  } else if (rgb) {
    caps.colors = TerminalColors::direct;
  } else if (colorCount >= 16) {
    caps.colors = TerminalColors::sixteen;
  } else if (colorCount >= 8) {
    // Entries such as "xterm" and "screen" claim 8 colours, yet every
    // terminal that answers to them shows SGR 90-107.
    caps.colors = caps.term.rfind("xterm", 0) == 0 || caps.term.rfind("screen", 0) == 0 ||
                          caps.term.rfind("tmux", 0) == 0
                      ? TerminalColors::sixteen
                      : TerminalColors::eight;
  } else {
    caps.colors = TerminalColors::none;
  }
  return caps;
}

}  // namespace mirvo::platform
