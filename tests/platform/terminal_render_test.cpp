// The renderer, read back through a real terminal emulator: every
// character and every attribute shows as video memory holds it, in both
// blink modes and each colour depth; only changed cells are written; the
// mouse pointer and the hardware cursor show where the PC puts them.
#include "platform/host/terminal_render.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdio>
#include <tuple>
#include <vector>

#include "platform/machine/cp437.h"
#include "terminal_vterm.h"

namespace mirvo::platform {
namespace {

using testing::VtermScreen;

constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<std::uint8_t, 16> kEgaPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// The colours an EGA shows with its power-on palette.
constexpr std::array<std::uint32_t, 16> kEgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A text screen held by the test: `cells` as video memory lays them out.
struct Screen {
  int rows;
  int columns;
  std::vector<std::uint8_t> cells;
  bool blink = true;
  bool cursorVisible = false;
  int cursorRow = 0;
  int cursorColumn = 0;

  Screen(int r, int c) : rows(r), columns(c), cells(static_cast<std::size_t>(r) * c * 2) {
    for (std::size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
  }
  void put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    const std::size_t at = (static_cast<std::size_t>(row) * columns + column) * 2;
    cells[at] = character;
    cells[at + 1] = attribute;
  }
  VideoScreen video() const {
    VideoScreen screen;
    screen.cells = cells.data();
    screen.rows = static_cast<std::uint16_t>(rows);
    screen.columns = static_cast<std::uint16_t>(columns);
    screen.blink = blink;
    screen.cursorVisible = cursorVisible;
    screen.cursorRow = static_cast<std::uint16_t>(cursorRow);
    screen.cursorColumn = static_cast<std::uint16_t>(cursorColumn);
    std::copy(kEgaPalette.begin(), kEgaPalette.end(), screen.palette);
    return screen;
  }
};

TerminalCaps capsWith(TerminalColors colors, bool utf8 = true) {
  TerminalCaps caps;
  caps.term = "xterm-256color";
  caps.colors = colors;
  caps.utf8 = utf8;
  return caps;
}

std::string render(TerminalRenderer& renderer, const Screen& screen, MousePointer pointer = {}) {
  renderer.setSize(static_cast<std::uint16_t>(screen.rows),
                   static_cast<std::uint16_t>(screen.columns));
  std::string out;
  renderer.render(screen.video(), pointer, out);
  return out;
}

// Each cell's expected look as a short text, so a failure prints both.
std::string describeExpected(std::uint8_t character, std::uint8_t attribute, bool blink,
                             TerminalColors colors) {
  int foreground = attribute & 0x0F;
  int background = attribute >> 4;
  bool blinking = false;
  if (blink) {
    blinking = (background & 8) != 0;
    background &= 7;
  }
  char text[96];
  if (colors == TerminalColors::direct) {
    std::snprintf(text, sizeof text, "U+%04X fg #%06X bg #%06X%s",
                  static_cast<unsigned>(kCp437[character]), kEgaRgb[foreground],
                  kEgaRgb[background], blinking ? " blink" : "");
  } else {
    std::snprintf(text, sizeof text, "U+%04X fg %d bg %d%s",
                  static_cast<unsigned>(kCp437[character]),
                  kAnsi[foreground & 7] + (foreground & 8),
                  kAnsi[background & 7] + (background & 8), blinking ? " blink" : "");
  }
  return text;
}

std::string describeColour(const VTermColor& colour) {
  char text[16];
  if (VTERM_COLOR_IS_RGB(&colour)) {
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.rgb.red, colour.rgb.green,
                  colour.rgb.blue);
  } else if (VTERM_COLOR_IS_INDEXED(&colour)) {
    std::snprintf(text, sizeof text, "%d", colour.indexed.idx);
  } else {
    std::snprintf(text, sizeof text, "default");
  }
  return text;
}

std::string describeShown(const VtermScreen& terminal, int row, int column) {
  const VTermScreenCell cell = terminal.cell(row, column);
  char text[96];
  std::snprintf(text, sizeof text, "U+%04X fg %s bg %s%s",
                static_cast<unsigned>(terminal.character(row, column)),
                describeColour(cell.fg).c_str(), describeColour(cell.bg).c_str(),
                cell.attrs.blink ? " blink" : "");
  return text;
}

struct DepthCase {
  TerminalColors colors;
  bool blink;
};

class EveryCellTest : public ::testing::TestWithParam<DepthCase> {};

// 256 rows of 256 cells: row = attribute, column = character.
TEST_P(EveryCellTest, ShowsEachCharacterInEachAttribute) {
  const DepthCase depth = GetParam();
  Screen screen(256, 256);
  screen.blink = depth.blink;
  for (int attribute = 0; attribute < 256; ++attribute) {
    for (int character = 0; character < 256; ++character) {
      screen.put(attribute, character, static_cast<std::uint8_t>(character),
                 static_cast<std::uint8_t>(attribute));
    }
  }
  TerminalRenderer renderer(capsWith(depth.colors));
  VtermScreen terminal(256, 256);
  terminal.feed(render(renderer, screen));
  int mismatches = 0;
  for (int attribute = 0; attribute < 256 && mismatches < 10; ++attribute) {
    for (int character = 0; character < 256 && mismatches < 10; ++character) {
      const std::string expected =
          describeExpected(static_cast<std::uint8_t>(character),
                           static_cast<std::uint8_t>(attribute), depth.blink, depth.colors);
      const std::string shown = describeShown(terminal, attribute, character);
      if (expected != shown) {
        ++mismatches;
        ADD_FAILURE() << "character " << character << " attribute " << attribute << ": expected "
                      << expected << ", shown " << shown;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, EveryCellTest,
                         ::testing::Values(DepthCase{TerminalColors::sixteen, true},
                                           DepthCase{TerminalColors::sixteen, false},
                                           DepthCase{TerminalColors::direct, true},
                                           DepthCase{TerminalColors::direct, false}));

TEST(TerminalRender, EightColoursShowBrightForegroundsInBold) {
  struct Case {
    std::uint8_t attribute;
    int foreground, background;
    bool bold;
  } cases[] = {{0x07, 7, 0, false}, {0x0F, 7, 0, true},  {0x1E, 3, 4, true},
               {0x4A, 2, 1, true},  {0x70, 0, 7, false}, {0xF1, 4, 7, false}};
  TerminalRenderer renderer(capsWith(TerminalColors::eight));
  Screen screen(1, 6);
  screen.blink = false;
  for (int i = 0; i < 6; ++i) screen.put(0, i, 'x', cases[i].attribute);
  VtermScreen terminal(1, 6);
  terminal.feed(render(renderer, screen));
  for (int i = 0; i < 6; ++i) {
    const VTermScreenCell cell = terminal.cell(0, i);
    SCOPED_TRACE(::testing::Message() << "attribute " << int(cases[i].attribute));
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg));
    EXPECT_EQ(cell.fg.indexed.idx, cases[i].foreground);
    EXPECT_EQ(cell.bg.indexed.idx, cases[i].background);
    EXPECT_EQ(cell.attrs.bold != 0, cases[i].bold);
  }
}

TEST(TerminalRender, WithoutColourAttributesBecomePlainReverseBoldOrUnderline) {
  struct Case {
    std::uint8_t attribute;
    bool bold, underline, reverse, blink;
  } cases[] = {
      {0x07, false, false, false, false},  // normal
      {0x0F, true, false, false, false},   // bright
      {0x70, false, false, true, false},   // reverse
      {0x01, false, true, false, false},   // underline, as on a monochrome adapter
      {0x1F, true, false, false, false},   // white on blue: ordinary text, bright
      {0x30, false, false, true, false},   // black on cyan: a marked bar
      {0xF0, false, false, true, true},    // blinking reverse
  };
  TerminalRenderer renderer(capsWith(TerminalColors::none));
  constexpr int kCases = sizeof cases / sizeof cases[0];
  Screen screen(1, kCases);
  for (int i = 0; i < kCases; ++i) screen.put(0, i, 'x', cases[i].attribute);
  VtermScreen terminal(1, kCases);
  terminal.feed(render(renderer, screen));
  for (int i = 0; i < kCases; ++i) {
    const VTermScreenCell cell = terminal.cell(0, i);
    SCOPED_TRACE(::testing::Message() << "attribute " << int(cases[i].attribute));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    EXPECT_EQ(cell.attrs.bold != 0, cases[i].bold);
    EXPECT_EQ(cell.attrs.underline != 0, cases[i].underline);
    EXPECT_EQ(cell.attrs.reverse != 0, cases[i].reverse);
    EXPECT_EQ(cell.attrs.blink != 0, cases[i].blink);
  }
}

TEST(TerminalRender, WritesOnlyTheCellsThatChanged) {
  TerminalRenderer renderer(capsWith(TerminalColors::sixteen));
  Screen screen(25, 80);
  for (int column = 0; column < 80; ++column) screen.put(3, column, 'a', 0x1E);
  VtermScreen terminal(25, 80);
  terminal.feed(render(renderer, screen));
  EXPECT_EQ(render(renderer, screen), "") << "an unchanged screen writes nothing";

  screen.put(3, 10, 'Z', 0x4F);
  screen.put(20, 79, 0xC4, 0x07);
  const std::string change = render(renderer, screen);
  // Fed to a blank terminal, the change paints the two new cells and nothing else.
  VtermScreen blank(25, 80);
  blank.feed(change);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const bool changed = (row == 3 && column == 10) || (row == 20 && column == 79);
      EXPECT_EQ(blank.character(row, column) != U' ', changed) << row << "," << column;
    }
  }
  terminal.feed(change);
  EXPECT_EQ(terminal.character(3, 10), U'Z');
  EXPECT_EQ(terminal.character(3, 11), U'a');
  EXPECT_EQ(terminal.character(20, 79), U'─');
  EXPECT_EQ(terminal.cell(3, 10).bg.indexed.idx, 1);  // red: PC colour 4
}

void putText(Screen& screen, int row, int column, std::string_view text,
             std::uint8_t attribute = 0x1F) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.put(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attribute);
  }
}

// An address on the screen goes out inside one OSC 8 link, with the
// characters and colours as before; a change to its text rewrites the whole
// link, and a terminal without hyperlinks gets no OSC 8 at all.
TEST(TerminalRender, AddressesAreTheTerminalsLinks) {
  TerminalCaps caps = capsWith(TerminalColors::sixteen);
  caps.hyperlinks = true;
  TerminalRenderer renderer(caps);
  Screen screen(6, 40);
  putText(screen, 2, 1, "read https://x.org/a now");
  // A link's span keeps its colour: the link attribute sits on the address.
  for (int column = 6; column < 21; ++column)
    screen.put(2, column, screen.cells[(2 * 40 + column) * 2], 0x1E);
  const std::string first = render(renderer, screen);
  const std::string open = "\x1b]8;id=r2c6;https://x.org/a\x1b\\";
  const std::size_t opened = first.find(open);
  ASSERT_NE(opened, std::string::npos) << first;
  const std::size_t closed = first.find("\x1b]8;;\x1b\\", opened);
  ASSERT_NE(closed, std::string::npos);
  // Between them exactly the address's characters (and its colour).
  std::string inside = first.substr(opened + open.size(), closed - opened - open.size());
  EXPECT_EQ(inside.substr(inside.find('m') + 1), "https://x.org/a");
  EXPECT_EQ(first.find("\x1b]8;", closed + 1), std::string::npos) << "one link, closed once";
  VtermScreen terminal(6, 40);
  terminal.feed(first);
  EXPECT_EQ(terminal.rowText(2).substr(0, 25), " read https://x.org/a now");
  EXPECT_EQ(render(renderer, screen), "") << "an unchanged screen writes nothing";

  // One more character: the unchanged cells before it join the new link.
  putText(screen, 2, 21, "b now", 0x1E);
  const std::string grown = render(renderer, screen);
  EXPECT_NE(grown.find("\x1b[3;7H"), std::string::npos) << grown;
  EXPECT_NE(grown.find("\x1b]8;id=r2c6;https://x.org/ab\x1b\\"), std::string::npos) << grown;
  EXPECT_NE(grown.find("\x1b]8;;\x1b\\"), std::string::npos) << "closed at the frame's end";

  // A menu over its end may have cut it short: no link, the cells rewritten.
  putText(screen, 2, 15, "\xB3 File \xB3", 0x70);
  const std::string covered = render(renderer, screen);
  EXPECT_EQ(covered.find("\x1b]8;"), std::string::npos) << covered;
  EXPECT_NE(covered.find("\x1b[3;7H"), std::string::npos) << covered;

  TerminalRenderer plain(capsWith(TerminalColors::sixteen));
  EXPECT_EQ(render(plain, screen).find("\x1b]8;"), std::string::npos);
  putText(screen, 2, 15, "    ");
  EXPECT_EQ(render(plain, screen).find("\x1b]8;"), std::string::npos);
}

// The adapter switching between blinking and bright backgrounds changes how
// every cell with attribute bit 7 shows, though no cell changed: one
// renderer, both ways and back.
TEST(TerminalRender, SwitchingBlinkAndBrightBackgroundsRedrawsOnOneRenderer) {
  for (const TerminalColors colors : {TerminalColors::sixteen, TerminalColors::direct}) {
    TerminalRenderer renderer(capsWith(colors));
    Screen screen(4, 10);
    screen.put(1, 2, 'B', 0x9E);  // bit 7 with a blue background
    screen.put(2, 3, 'p', 0x1E);  // no bit 7: the same either way
    VtermScreen terminal(4, 10);
    for (const bool blink : {true, false, true}) {
      screen.blink = blink;
      terminal.feed(render(renderer, screen));
      for (const auto& [row, column, attribute] :
           {std::tuple{1, 2, 0x9E}, std::tuple{2, 3, 0x1E}}) {
        EXPECT_EQ(describeShown(terminal, row, column),
                  describeExpected(row == 1 ? 'B' : 'p', static_cast<std::uint8_t>(attribute),
                                   blink, colors))
            << (blink ? "blinking" : "bright") << " backgrounds, cell " << row << "," << column;
      }
    }
  }
}

TEST(TerminalRender, EveryRunStartsWithAnAbsoluteMove) {
  // A terminal that draws ambiguous-width glyphs wide must not shift what
  // follows: unchanged cells in between are skipped by moving, never by
  // counting on the glyphs' widths.
  TerminalRenderer renderer(capsWith(TerminalColors::sixteen));
  Screen screen(2, 20);
  render(renderer, screen);
  screen.put(0, 2, 0xB3, 0x07);
  screen.put(0, 5, 0xB3, 0x07);
  const std::string change = render(renderer, screen);
  EXPECT_NE(change.find("\x1b[1;3H"), std::string::npos) << change;
  EXPECT_NE(change.find("\x1b[1;6H"), std::string::npos) << change;
}

TEST(TerminalRender, LaysTheMousePointerOverTheFrameWithItsMasks) {
  TerminalRenderer renderer(capsWith(TerminalColors::sixteen));
  Screen screen(10, 20);
  screen.put(4, 7, 'M', 0x1E);
  MousePointer pointer;
  pointer.visible = true;
  pointer.row = 4;
  pointer.column = 7;
  pointer.screenMask = 0xFFFF;
  pointer.pointerMask = 0x7700;  // colours inverted, character kept
  VtermScreen terminal(10, 20);
  terminal.feed(render(renderer, screen, pointer));
  EXPECT_EQ(terminal.character(4, 7), U'M');
  EXPECT_EQ(terminal.cell(4, 7).fg.indexed.idx, kAnsi[(0x1E & 7) ^ 7] + 8);  // yellow → bright blue
  EXPECT_EQ(terminal.cell(4, 7).bg.indexed.idx, kAnsi[1 ^ 7]);               // blue → brown

  // A block pointer replaces the character; moving it restores the cell.
  pointer.screenMask = 0x00FF;
  pointer.pointerMask = 0x7F00 | 0xDB;
  pointer.screenMask = 0xFF00;
  terminal.feed(render(renderer, screen, pointer));
  EXPECT_EQ(terminal.character(4, 7), U'█');
  pointer.column = 8;
  terminal.feed(render(renderer, screen, pointer));
  EXPECT_EQ(terminal.character(4, 7), U'M');
  EXPECT_EQ(terminal.cell(4, 7).fg.indexed.idx, 11);  // bright yellow again
  EXPECT_EQ(screen.cells[(4 * 20 + 7) * 2], 'M') << "video memory is never touched";
}

TEST(TerminalRender, ShowsTheHardwareCursorWhereAndWhenTheAdapterDoes) {
  TerminalRenderer renderer(capsWith(TerminalColors::sixteen));
  Screen screen(25, 80);
  VtermScreen terminal(25, 80);
  terminal.feed(render(renderer, screen));
  EXPECT_FALSE(terminal.cursorVisible());

  screen.cursorVisible = true;
  screen.cursorRow = 12;
  screen.cursorColumn = 40;
  terminal.feed(render(renderer, screen));
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorRow(), 12);
  EXPECT_EQ(terminal.cursorColumn(), 40);

  // Drawing elsewhere puts the cursor back where it belongs.
  screen.put(0, 0, 'q', 0x07);
  terminal.feed(render(renderer, screen));
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorRow(), 12);
  EXPECT_EQ(terminal.cursorColumn(), 40);

  screen.cursorVisible = false;
  terminal.feed(render(renderer, screen));
  EXPECT_FALSE(terminal.cursorVisible());
}

TEST(TerminalRender, GivesTheCursorItsShapeWhereTheTerminalCan) {
  TerminalCaps caps = capsWith(TerminalColors::sixteen);
  caps.cursorStyles = true;
  TerminalRenderer renderer(caps);
  Screen screen(25, 80);
  screen.cursorVisible = true;
  VtermScreen terminal(25, 80);
  renderer.setSize(25, 80);
  std::string out;
  renderer.render(screen.video(), {}, out, /*blockCursor=*/false);
  terminal.feed(out);
  EXPECT_EQ(terminal.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  out.clear();
  renderer.render(screen.video(), {}, out, /*blockCursor=*/true);
  terminal.feed(out);
  EXPECT_EQ(terminal.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);

  // A terminal that cannot is never sent the sequence.
  TerminalRenderer plain(capsWith(TerminalColors::sixteen));
  plain.setSize(25, 80);
  out.clear();
  plain.render(screen.video(), {}, out, true);
  EXPECT_EQ(out.find(" q"), std::string::npos);
}

TEST(TerminalRender, ClipsToTheTerminalAndRepaintsAfterAResize) {
  TerminalRenderer renderer(capsWith(TerminalColors::sixteen));
  Screen screen(30, 100);
  for (int column = 0; column < 100; ++column) screen.put(29, column, 'e', 0x07);
  screen.put(0, 99, 'r', 0x07);
  renderer.setSize(25, 80);
  std::string out;
  renderer.render(screen.video(), {}, out);
  VtermScreen small(25, 80);
  small.feed(out);  // nothing beyond the edge wrapped onto the screen
  EXPECT_EQ(small.rowText(0), "");
  EXPECT_EQ(small.rowText(24), "");

  renderer.setSize(30, 100);
  out.clear();
  renderer.render(screen.video(), {}, out);
  VtermScreen large(30, 100);
  large.feed(out);
  EXPECT_EQ(large.character(0, 99), U'r');
  EXPECT_EQ(large.rowText(29), std::string(100, 'e'));
}

// A graphics screen held by the test: four planes and the text over them.
struct GraphicsScreen {
  std::vector<std::uint8_t> planes = std::vector<std::uint8_t>(4 * 0x10000, 0);
  std::vector<std::uint8_t> text = std::vector<std::uint8_t>(30 * 80 * 2, 0);
  std::array<std::uint8_t, 16> palette = kEgaPalette;
  std::uint8_t mode = 0x12;

  // Pixels [x0, x1) of every row take `value`; x0 and x1 multiples of 8.
  void fill(int x0, int x1, int value) {
    for (int y = 0; y < 480; ++y) {
      for (int x = x0 / 8; x < x1 / 8; ++x) {
        for (int p = 0; p < 4; ++p) {
          planes[p * 0x10000 + y * 80 + x] = (value >> p & 1) ? 0xFF : 0x00;
        }
      }
    }
  }
  void put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    text[(row * 80 + column) * 2] = character;
    text[(row * 80 + column) * 2 + 1] = attribute;
  }
  VideoScreen video() const {
    VideoScreen screen;
    screen.graphics = true;
    screen.mode = mode;
    screen.cells = text.data();
    screen.rows = 30;
    screen.columns = 80;
    screen.blink = false;
    screen.pixelRows = 480;
    for (int p = 0; p < 4; ++p) screen.planes[p] = planes.data() + p * 0x10000;
    std::copy(palette.begin(), palette.end(), screen.palette);
    return screen;
  }
};

// The colour a cell filled by one colour shows: a space shows its
// background, a full block its foreground.
std::string filledColour(const VtermScreen& terminal, int row, int column) {
  const VTermScreenCell cell = terminal.cell(row, column);
  const char32_t c = terminal.character(row, column);
  if (c == U'\u2588') return describeColour(cell.fg);
  if (c == U' ') return describeColour(cell.bg);
  return "symbol U+" + std::to_string(static_cast<unsigned>(c));
}

TEST(TerminalRender, GraphicsModesShowTheirPixelsAsBlocksWithTheTextOverThem) {
  GraphicsScreen screen;
  screen.fill(0, 320, 4);     // red
  screen.fill(320, 640, 14);  // yellow
  screen.put(0, 0, 'H', 0x0F);
  screen.put(0, 1, 'i', 0x0F);
  screen.put(29, 79, '!', 0x0E);
  screen.put(1, 0, 'T', 0x0F);   // the first line under a title bar
  screen.put(28, 5, 'k', 0x0F);  // the line over a key line
  struct Case {
    int rows;
    TerminalColors colors;
    std::string red, yellow, white, black;
  };
  for (const Case& c :
       {Case{30, TerminalColors::direct, "#AA0000", "#FFFF55", "#FFFFFF", "#000000"},
        Case{25, TerminalColors::sixteen, "1", "11", "15", "0"}}) {
    TerminalRenderer renderer(capsWith(c.colors));
    renderer.setSize(static_cast<std::uint16_t>(c.rows), 80);
    std::string out;
    renderer.render(screen.video(), {}, out);
    VtermScreen terminal(c.rows, 80);
    terminal.feed(out);
    EXPECT_FALSE(terminal.cursorVisible());
    EXPECT_EQ(terminal.rowText(0).substr(0, 2), "Hi") << c.rows;
    EXPECT_EQ(describeColour(terminal.cell(0, 0).fg), c.white) << c.rows;
    // BIOS text is drawn on black, as the glyph's cell is.
    EXPECT_EQ(describeColour(terminal.cell(0, 0).bg), c.black) << c.rows;
    // The last text row lands on the terminal's last row; the rows between
    // share the rows between, so the first and last rows keep their own.
    EXPECT_EQ(terminal.character(c.rows - 1, 79), U'!') << c.rows;
    EXPECT_EQ(terminal.character(1, 0), U'T') << c.rows;
    EXPECT_EQ(terminal.character(c.rows - 2, 5), U'k') << c.rows;
    for (int row = 1; row < c.rows - 1; row += 5) {
      EXPECT_EQ(filledColour(terminal, row, 10), c.red) << c.rows << " row " << row;
      EXPECT_EQ(filledColour(terminal, row, 70), c.yellow) << c.rows << " row " << row;
    }

    // Only what changed is written again.
    std::string again;
    renderer.render(screen.video(), {}, again);
    EXPECT_EQ(again, "") << c.rows;
  }
}

TEST(TerminalRender, TheTwoColourModeShowsPlaneZeroInWhite) {
  GraphicsScreen screen;
  screen.mode = 0x11;
  screen.palette = {};
  screen.palette[1] = 0x3F;  // the colour plane enable leaves plane 0 alone
  screen.palette[15] = 0x3F;
  screen.fill(0, 640, 15);
  TerminalRenderer renderer(capsWith(TerminalColors::sixteen));
  renderer.setSize(30, 80);
  std::string out;
  renderer.render(screen.video(), {}, out);
  VtermScreen terminal(30, 80);
  terminal.feed(out);
  EXPECT_EQ(filledColour(terminal, 12, 40), "15");
}

// Where the terminal has sixel, the pixels go out as one image in the
// palette's exact colours, scaled to the cells, and the text is written
// over it.
TEST(TerminalRender, ASixelTerminalGetsTheExactImageWithTheTextOverIt) {
  GraphicsScreen screen;
  screen.fill(0, 320, 6);  // brown
  screen.palette[6] = 0x2A;
  screen.put(0, 0, 'H', 0x0F);
  TerminalCaps caps = capsWith(TerminalColors::direct);
  caps.sixel = true;
  TerminalRenderer renderer(caps);
  renderer.setSize(30, 80);
  renderer.setCellPixels(10, 20);
  std::string out;
  renderer.render(screen.video(), {}, out);
  const std::size_t image = out.find("\x1bP");
  ASSERT_NE(image, std::string::npos) << "a DCS sixel image";
  const std::size_t end = out.find("\x1b\\", image);
  ASSERT_NE(end, std::string::npos);
  const std::string sixel = out.substr(image, end - image);
  // Palette entries are given in percent: EGA colour 2Ah (rgbRGB 101010)
  // is red 55h, green AAh, blue 55h, i.e. 33% 67% 33%.
  EXPECT_NE(sixel.find("#6;2;33;67;33"), std::string::npos) << sixel.substr(0, 200);
  EXPECT_NE(sixel.find("\"1;1;800;600"), std::string::npos) << "80 × 10 by 30 × 20 pixels";
  VtermScreen terminal(30, 80);
  terminal.feed(out);
  EXPECT_EQ(terminal.character(0, 0), U'H');

  // Nothing changed: nothing is sent; a change draws it all again.
  std::string again;
  renderer.render(screen.video(), {}, again);
  EXPECT_EQ(again.find("\x1bP"), std::string::npos);
  screen.put(0, 1, 'i', 0x0F);
  again.clear();
  renderer.render(screen.video(), {}, again);
  EXPECT_NE(again.find("\x1bP"), std::string::npos);
}

TEST(TerminalRender, WithoutUtf8WritesAsciiStandIns) {
  TerminalRenderer renderer(capsWith(TerminalColors::sixteen, /*utf8=*/false));
  Screen screen(1, 256);
  for (int character = 0; character < 256; ++character) {
    screen.put(0, character, static_cast<std::uint8_t>(character), 0x07);
  }
  const std::string out = render(renderer, screen);
  for (unsigned char byte : out) ASSERT_LT(byte, 0x80);
  VtermScreen terminal(1, 256);
  terminal.feed(out);
  const struct {
    std::uint8_t character;
    char32_t shown;
  } cases[] = {{'A', U'A'},  {0xC4, U'-'}, {0xB3, U'|'}, {0xDA, U'+'}, {0x82, U'e'},
               {0xDB, U'#'}, {0x1A, U'>'}, {0x00, U' '}, {0xFF, U' '}};
  for (const auto& c : cases) {
    EXPECT_EQ(terminal.character(0, c.character), c.shown) << int(c.character);
  }
  for (int character = 0; character < 256; ++character) {
    const char32_t shown = terminal.character(0, character);
    EXPECT_TRUE(shown >= 0x20 && shown < 0x7F) << character;
  }
}

TEST(Cp437, UpperHalfMatchesGlibcsIbm437Converter) {
  iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = 4;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
              static_cast<std::size_t>(-1));
    const char32_t code = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
    EXPECT_EQ(kCp437[byte], code) << "byte " << byte;
  }
  iconv_close(converter);
}

}  // namespace
}  // namespace mirvo::platform
