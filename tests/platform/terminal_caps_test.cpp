// What the terminal can do, from TERM, COLORTERM, NO_COLOR, the locale and
// terminfo.
#include "platform/host/terminal_caps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/host/terminal_keys.h"

namespace mirvo::platform {
namespace {

TEST(TerminalCaps, ColoursFollowTheTerminalAndTheEnvironment) {
  const struct {
    TerminalEnvironment environment;
    TerminalColors colors;
  } cases[] = {
      {{.term = "xterm-256color"}, TerminalColors::sixteen},
      {{.term = "tmux-256color"}, TerminalColors::sixteen},
      {{.term = "xterm"}, TerminalColors::sixteen},  // claims 8, shows SGR 90-107
      {{.term = "linux"}, TerminalColors::eight},
      {{.term = "vt100"}, TerminalColors::none},
      {{.term = "xterm-256color", .colorTerm = "truecolor"}, TerminalColors::direct},
      {{.term = "tmux-256color", .colorTerm = "24bit"}, TerminalColors::direct},
      {{.term = "xterm-256color", .colorTerm = "truecolor", .noColor = true}, TerminalColors::none},
      {{.term = "linux", .noColor = true}, TerminalColors::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.term + " COLORTERM=" + c.environment.colorTerm +
                 (c.environment.noColor ? " NO_COLOR" : ""));
    EXPECT_EQ(terminalProbeCaps(c.environment).colors, c.colors);
  }
}

TEST(TerminalCaps, ScreenAndKeypadStringsComeFromTerminfo) {
  const TerminalCaps xterm = terminalProbeCaps({.term = "xterm-256color"});
  EXPECT_TRUE(xterm.placesCursor);
  EXPECT_NE(xterm.enterScreen.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(xterm.leaveScreen.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(xterm.keypadOn.find("\x1b="), std::string::npos);
  EXPECT_NE(xterm.keypadOff.find("\x1b>"), std::string::npos);

  const TerminalCaps console = terminalProbeCaps({.term = "linux"});
  EXPECT_TRUE(console.placesCursor);
  EXPECT_EQ(console.enterScreen, "") << "the Linux console has no alternate screen";

  EXPECT_TRUE(xterm.cursorStyles);
  EXPECT_FALSE(console.cursorStyles);

  EXPECT_FALSE(terminalProbeCaps({.term = "dumb"}).placesCursor);

  // An entry terminfo does not have is taken as a plain xterm.
  const TerminalCaps unknown = terminalProbeCaps({.term = "no-such-terminal"});
  EXPECT_TRUE(unknown.placesCursor);
  EXPECT_EQ(unknown.enterScreen, "\x1b[?1049h");
}

// The capabilities and the keys share one entry per terminal, read once:
// each answer still comes from its own terminal's entry, whatever was read
// before it, and an unknown name in between changes nothing.
TEST(TerminalCaps, EachTerminalAnswersFromItsOwnEntryWhateverWasReadBefore) {
  const auto hasKey = [](const std::string& term, const std::string& bytes) {
    const std::vector<TerminalKeyString>& keys = terminalKeyStrings(term);
    return std::any_of(keys.begin(), keys.end(),
                       [&](const TerminalKeyString& key) { return key.bytes == bytes; });
  };
  const TerminalCaps xterm = terminalProbeCaps({.term = "xterm-256color"});
  EXPECT_TRUE(hasKey("linux", "\x1b[[A")) << "the console's F1";
  const TerminalCaps unknown = terminalProbeCaps({.term = "no-such-terminal"});
  EXPECT_EQ(unknown.enterScreen, "\x1b[?1049h");
  const TerminalCaps console = terminalProbeCaps({.term = "linux"});
  EXPECT_TRUE(hasKey("xterm-256color", "\x1bOP")) << "xterm's F1";
  EXPECT_FALSE(hasKey("xterm-256color", "\x1b[[A"));
  EXPECT_TRUE(terminalKeyStrings("no-such-terminal").empty());

  const TerminalCaps xtermAgain = terminalProbeCaps({.term = "xterm-256color"});
  EXPECT_EQ(xtermAgain.enterScreen, xterm.enterScreen);
  EXPECT_EQ(xtermAgain.keypadOn, xterm.keypadOn);
  EXPECT_TRUE(xtermAgain.cursorStyles);
  EXPECT_EQ(xtermAgain.colors, TerminalColors::sixteen);
  const TerminalCaps consoleAgain = terminalProbeCaps({.term = "linux"});
  EXPECT_EQ(consoleAgain.enterScreen, "");
  EXPECT_FALSE(consoleAgain.cursorStyles);
  EXPECT_EQ(consoleAgain.colors, console.colors);
  EXPECT_EQ(consoleAgain.colors, TerminalColors::eight);
}

// The clipboard (OSC 52) and hyperlinks (OSC 8) go only where the terminal's
// name, its terminfo entry or its own variables say it takes them.
TEST(TerminalCaps, ClipboardAndHyperlinksFollowTheTerminal) {
  const struct {
    TerminalEnvironment environment;
    bool clipboard;
    bool hyperlinks;
  } cases[] = {
      {{.term = "tmux-256color"}, true, true},
      {{.term = "screen", .termProgram = "tmux"}, true, true},  // tmux with its old default
      {{.term = "xterm-256color"}, true, false},                // xterm: no hyperlinks
      {{.term = "xterm-kitty"}, true, true},
      {{.term = "foot"}, true, true},
      {{.term = "xterm-256color", .termProgram = "WezTerm"}, true, true},
      {{.term = "xterm-256color", .vte = true}, true, true},  // GNOME Terminal
      {{.term = "linux"}, false, false},
      {{.term = "vt100"}, false, false},
      {{.term = "screen"}, false, false},
      {{.term = "dumb", .termProgram = "vscode"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.term + " TERM_PROGRAM=" + c.environment.termProgram +
                 (c.environment.vte ? " VTE_VERSION" : ""));
    const TerminalCaps caps = terminalProbeCaps(c.environment);
    EXPECT_EQ(caps.clipboard, c.clipboard);
    EXPECT_EQ(caps.hyperlinks, c.hyperlinks);
  }
}

TEST(TerminalCaps, TheDeviceAttributesAnswerSaysWhetherSixelIsThere) {
  struct Case {
    std::string bytes;
    bool found;
    bool sixel;
    std::size_t begin;  // the answer runs from here to the end
  };
  const Case cases[] = {
      {"\x1b[?62;4;22c", true, true, 0},  // a VT220 level terminal with sixel
      {"\x1b[?1;2c", true, false, 0},     // a VT100, no sixel
      {"\x1b[?64;1;2;6;9;15;18;21;22c", true, false, 0},
      {"\x1b[?44;4c", true, true, 0},
      {"\x1b[?4c", true, true, 0},
      {"ab\x1b[?14;4c", true, true, 2},  // keys typed before the answer
      {"\x1b[?62;14c", true, false, 0},  // 14 is not 4
      {"\x1b[?62;4", false, false, 0},   // not whole yet
      {"\x1b[A", false, false, 0},       // a cursor key
      {"\x1b[?62;4;x22c", false, false, 0},
      {"", false, false, 0},
  };
  for (const Case& c : cases) {
    const DeviceAttributes answer = terminalFindDeviceAttributes(c.bytes);
    EXPECT_EQ(answer.found, c.found) << "case " << (&c - cases);
    EXPECT_EQ(answer.sixel, c.sixel) << "case " << (&c - cases);
    EXPECT_EQ(answer.begin, c.begin) << "case " << (&c - cases);
    EXPECT_EQ(answer.length, c.found ? c.bytes.size() - c.begin : 0) << "case " << (&c - cases);
  }
}

}  // namespace
}  // namespace mirvo::platform
