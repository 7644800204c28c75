// The shell's screen as the resident host keeps it: what a terminal shows
// after the shell's output so far, cell by cell, with every colour
// (default, the 256 indexed ones, direct colour), every attribute libvterm
// knows (bold, underline kinds, italic, blink, reverse, strike, font), wide
// characters and any Unicode, on the main or the alternate screen.
//
// libvterm's state layer parses the output; the cells are our own grid, its
// rows in a ring, so that a scroll of the whole width moves row indices and
// no cells (libvterm's own screen layer moves the whole grid on every
// scroll). Whole lines of printable ASCII that fit the width, each ended by
// CR LF (what `cat` of a text file is), go past libvterm's parse straight
// into the cells, their line ends through it, whenever nothing the scanner
// follows (the character set shown, insert mode, margins, double width)
// would make them land otherwise: about eight times as fast. Beside the cells it follows the modes
// a terminal keeps for the program (cursor and keypad keys, mouse reporting and its encoding,
// bracketed paste, focus events, the character sets), which a pop-up
// changes on the real terminal and which come back with the screen.
//
// It serves three readers: `textView` is the code page 437 view of the same
// cells (the PC's text screen, for word capture and the pop-up), `repaint`
// writes bytes that make a terminal show the screen exactly as it is, and
// `modes` writes the bytes that give a terminal the program's modes again.
// Not thread-safe: the host serialises its calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mirvo::platform {

struct ShellColour {
  enum class Kind : std::uint8_t { standard, indexed, rgb };
  Kind kind = Kind::standard;  // standard: the terminal's default colour
  std::uint8_t index = 0;      // Kind::indexed: 0-255
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const ShellColour&) const = default;
};

struct ShellPen {
  bool bold = false;
  std::uint8_t underline = 0;  // 0 none, 1 single, 2 double, 3 curly
  bool italic = false;
  bool blink = false;
  bool reverse = false;
  bool strike = false;
  std::uint8_t font = 0;  // 0 primary, 1-9 the alternatives (SGR 11-19)
  ShellColour foreground;
  ShellColour background;
  bool operator==(const ShellPen&) const = default;
};

struct ShellCell {
  static constexpr int kMaxChars = 6;       // a base character and its combining marks
  std::array<char32_t, kMaxChars> chars{};  // chars[0] == 0: blank
  // 1 normal, 2 the first half of a wide character, 0 its second half.
  std::uint8_t width = 1;
  ShellPen pen;
};

struct ShellCursor {
  int row = 0;
  int column = 0;
  bool visible = true;
};

class ShellScreen {
 public:
  ShellScreen(int rows, int columns);
  ~ShellScreen();
  ShellScreen(const ShellScreen&) = delete;
  ShellScreen& operator=(const ShellScreen&) = delete;

  // The shell's output, in any pieces.
  void write(const char* bytes, std::size_t size);
  void resize(int rows, int columns);

  int rows() const;
  int columns() const;
  const ShellCell& cell(int row, int column) const;
  ShellCursor cursor() const;
  // Counts every write and resize: a reader sees whether anything changed.
  std::uint64_t generation() const;

  // The program asked for mouse reports (modes 9, 1000, 1002, 1003).
  bool wantsMouse() const;
  // The program asked for bracketed paste (mode 2004).
  bool wantsBracketedPaste() const;

  // The PC's text screen: rows × columns words, character | attribute << 8,
  // the characters in code page 437 ('?' where it has none), the colours
  // the nearest of the PC's 16.
  void textView(std::vector<std::uint16_t>& words) const;

  // Appends what makes a terminal of the same size show this screen: it
  // clears, draws every row with its colours and attributes, places the
  // cursor and sets the pen the program writes with next. Colours go in the
  // form the program used (a 24-bit one as 24-bit: the program wrote it to
  // the same terminal).
  void repaint(std::string& out) const;
  // Appends what gives a terminal back the program's modes.
  void modes(std::string& out) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The SGR sequence ("\e[0;...m") that sets `pen` from nothing.
std::string shellSgr(const ShellPen& pen);

}  // namespace mirvo::platform
