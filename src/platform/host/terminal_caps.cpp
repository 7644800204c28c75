#include "platform/host/terminal_caps.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/host/terminal_terminfo.h"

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
  const char* termProgram = std::getenv("TERM_PROGRAM");
  environment.termProgram = termProgram != nullptr ? termProgram : "";
  environment.vte = std::getenv("VTE_VERSION") != nullptr;
  environment.utf8 = codeset != nullptr &&
                     (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  return environment;
}

TerminalCaps terminalProbeCaps(const TerminalEnvironment& environment) {
  TerminalCaps caps;
  caps.term = environment.term.empty() ? "xterm" : environment.term;
  caps.utf8 = environment.utf8;

  const TerminfoEntry entry(caps.term);
  int colorCount = 8;
  bool rgb = false;
  if (entry.known()) {
    colorCount = tigetnum("colors");
    rgb = tigetflag("RGB") > 0 || tigetflag("Tc") > 0 || validString(tigetstr("setrgbf"));
    caps.placesCursor = validString(tigetstr("cup"));
    caps.enterScreen = stringCap("smcup");
    caps.leaveScreen = stringCap("rmcup");
    caps.keypadOn = stringCap("smkx");
    caps.keypadOff = stringCap("rmkx");
    caps.cursorStyles = validString(tigetstr("Ss"));
    caps.clipboard = validString(tigetstr("Ms"));
    // Style 0 is the user's own default; terminfo's Se names a fixed one.
    if (caps.cursorStyles) caps.cursorStyleReset = "\x1b[0 q";
  } else {
    caps.enterScreen = "\x1b[?1049h";
    caps.leaveScreen = "\x1b[?1049l";
  }

  // Neither OSC 52 nor OSC 8 has a terminfo capability everyone sets: the
  // terminal's name and its own variables say. A terminal that does not
  // know them ignores them.
  const auto named = [&caps](std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes) {
      if (caps.term.rfind(prefix, 0) == 0) return true;
    }
    return false;
  };
  const std::string& program = environment.termProgram;
  if (named({"xterm", "tmux", "foot", "wezterm", "alacritty"}) || program == "WezTerm" ||
      program == "tmux" || program == "iTerm.app") {
    caps.clipboard = true;
  }
  caps.hyperlinks = named({"tmux", "xterm-kitty", "foot", "wezterm", "alacritty"}) ||
                    environment.vte || program == "WezTerm" || program == "iTerm.app" ||
                    program == "tmux" || program == "vscode";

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

DeviceAttributes terminalFindDeviceAttributes(std::string_view bytes) {
  DeviceAttributes answer;
  const std::size_t begin = bytes.find("\x1b[?");
  if (begin == std::string_view::npos) return answer;
  int number = -1;
  for (std::size_t at = begin + 3; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c >= '0' && c <= '9') {
      number = (number < 0 ? 0 : number) * 10 + (c - '0');
      if (number > 100000) number = 100000;
    } else if (c == ';' || c == 'c') {
      if (number == 4) answer.sixel = true;
      number = -1;
      if (c == 'c') {
        answer.found = true;
        answer.begin = begin;
        answer.length = at + 1 - begin;
        return answer;
      }
    } else {
      return DeviceAttributes{};  // not an answer to the request
    }
  }
  return DeviceAttributes{};
}

}  // namespace mirvo::platform
