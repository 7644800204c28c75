// The resident shell's screen: libvterm's parse into our own cells, with
// every colour and attribute, wide characters and the alternate screen; the
// code page 437 view the PC shows; a repaint that another screen reads back
// into the same cells; and the program's modes as they come back after a
// pop-up.
#include "platform/host/shell_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "terminal_vterm.h"

namespace mirvo::platform {
namespace {

void write(ShellScreen& screen, const std::string& bytes) {
  screen.write(bytes.data(), bytes.size());
}

std::u32string rowText(const ShellScreen& screen, int row) {
  std::u32string text;
  for (int c = 0; c < screen.columns(); ++c) {
    const ShellCell& cell = screen.cell(row, c);
    if (cell.width == 0) continue;
    text.push_back(cell.chars[0] == 0 ? U' ' : cell.chars[0]);
  }
  while (!text.empty() && text.back() == U' ') text.pop_back();
  return text;
}

void expectSameCells(const ShellScreen& a, const ShellScreen& b) {
  ASSERT_EQ(a.rows(), b.rows());
  ASSERT_EQ(a.columns(), b.columns());
  for (int r = 0; r < a.rows(); ++r) {
    for (int c = 0; c < a.columns(); ++c) {
      SCOPED_TRACE(::testing::Message() << "row " << r << " column " << c);
      const ShellCell& x = a.cell(r, c);
      const ShellCell& y = b.cell(r, c);
      EXPECT_EQ(x.chars, y.chars);
      EXPECT_EQ(x.width, y.width);
      EXPECT_TRUE(x.pen == y.pen);
    }
  }
  EXPECT_EQ(a.cursor().row, b.cursor().row);
  EXPECT_EQ(a.cursor().column, b.cursor().column);
}

TEST(ShellScreen, KeepsEveryColourAndAttribute) {
  ShellScreen screen(5, 40);
  write(screen, "\x1b[38;5;196mA\x1b[48;5;27mB\x1b[0m\x1b[38;2;10;200;30mC\x1b[0m\x1b[31;42mD");
  write(screen, "\x1b[0;1;3;4;5;7;9mE\x1b[0;21mF\x1b[0;4:3mG\x1b[0;12mH\x1b[0m");
  const ShellCell& a = screen.cell(0, 0);
  EXPECT_EQ(a.chars[0], U'A');
  EXPECT_EQ(a.pen.foreground.kind, ShellColour::Kind::indexed);
  EXPECT_EQ(a.pen.foreground.index, 196);
  EXPECT_EQ(a.pen.background.kind, ShellColour::Kind::standard);
  EXPECT_EQ(screen.cell(0, 1).pen.background.index, 27);
  const ShellColour direct = screen.cell(0, 2).pen.foreground;
  EXPECT_EQ(direct.kind, ShellColour::Kind::rgb);
  EXPECT_EQ(direct.red, 10);
  EXPECT_EQ(direct.green, 200);
  EXPECT_EQ(direct.blue, 30);
  EXPECT_EQ(screen.cell(0, 3).pen.foreground.index, 1);
  EXPECT_EQ(screen.cell(0, 3).pen.background.index, 2);
  const ShellPen e = screen.cell(0, 4).pen;
  EXPECT_TRUE(e.bold && e.italic && e.blink && e.reverse && e.strike);
  EXPECT_EQ(e.underline, 1);
  EXPECT_EQ(screen.cell(0, 5).pen.underline, 2);
  EXPECT_EQ(screen.cell(0, 6).pen.underline, 3);
  EXPECT_EQ(screen.cell(0, 7).pen.font, 2);
}

TEST(ShellScreen, KeepsWideCharactersAndAnyUnicode) {
  ShellScreen screen(3, 10);
  write(screen, "\xe2\x82\xac\xe2\x9c\x93\xe6\xbc\xa2x");  // € ✓ 漢 x
  EXPECT_EQ(rowText(screen, 0), U"€✓漢x");
  EXPECT_EQ(screen.cell(0, 2).width, 2);
  EXPECT_EQ(screen.cell(0, 3).width, 0);
  EXPECT_EQ(screen.cell(0, 4).chars[0], U'x');
  // Half of a wide character overwritten leaves no stray half.
  write(screen, "\x1b[1;4Hy");
  EXPECT_EQ(screen.cell(0, 2).chars[0], 0u);
  EXPECT_EQ(screen.cell(0, 2).width, 1);
  EXPECT_EQ(screen.cell(0, 3).chars[0], U'y');
  // A combining mark stays with its letter.
  write(screen, "\r\ne\xcc\x81");
  EXPECT_EQ(screen.cell(1, 0).chars[0], U'e');
  EXPECT_EQ(screen.cell(1, 0).chars[1], U'\u0301');
}

TEST(ShellScreen, ScrollsWholeRowsAndRegionsAndErasesWithTheBackground) {
  ShellScreen screen(4, 8);
  write(screen, "one\r\ntwo\r\nthree\r\nfour\r\nfive");
  EXPECT_EQ(rowText(screen, 0), U"two");
  EXPECT_EQ(rowText(screen, 3), U"five");
  // A scroll region: only rows 2-3 move.
  write(screen, "\x1b[2;3r\x1b[3;1H\n\x1b[r");
  EXPECT_EQ(rowText(screen, 0), U"two");
  EXPECT_EQ(rowText(screen, 1), U"four");
  EXPECT_EQ(rowText(screen, 2), U"");
  EXPECT_EQ(rowText(screen, 3), U"five");
  // Characters deleted and inserted within a row.
  write(screen, "\x1b[4;1H\x1b[2P");
  EXPECT_EQ(rowText(screen, 3), U"ve");
  write(screen, "\x1b[4;1H\x1b[1@");
  EXPECT_EQ(rowText(screen, 3), U" ve");
  // Erasing with a background colour keeps the colour, not the text.
  write(screen, "\x1b[44m\x1b[1;1H\x1b[K\x1b[0m");
  EXPECT_EQ(screen.cell(0, 5).pen.background.index, 4);
  EXPECT_EQ(screen.cell(0, 5).chars[0], 0u);
}

TEST(ShellScreen, TheAlternateScreenComesAndGoes) {
  ShellScreen screen(3, 10);
  write(screen, "main");
  write(screen, "\x1b[?1049h\x1b[Hvi");
  EXPECT_EQ(rowText(screen, 0), U"vi");
  write(screen, "\x1b[?1049l");
  EXPECT_EQ(rowText(screen, 0), U"main");
  EXPECT_EQ(screen.cursor().column, 4);
}

TEST(ShellScreen, TheTextViewIsCodePage437InThePcsColours) {
  ShellScreen screen(2, 6);
  write(screen, "\x1b[31;44mA\x1b[0m\xe2\x94\x80\xe2\x82\xac\x1b[1;32mB\x1b[0;7mC");
  std::vector<std::uint16_t> words;
  screen.textView(words);
  ASSERT_EQ(words.size(), 12u);
  EXPECT_EQ(words[0], 'A' | 0x14 << 8);   // red on blue, in BGR order
  EXPECT_EQ(words[1], 0xC4 | 0x07 << 8);  // ─ is CP437 C4h
  EXPECT_EQ(words[2] & 0xFF, '?');        // € has no CP437 glyph
  EXPECT_EQ(words[3], 'B' | 0x0A << 8);   // bold green is bright green
  EXPECT_EQ(words[4], 'C' | 0x70 << 8);   // reverse
  EXPECT_EQ(words[6], ' ' | 0x07 << 8);
}

TEST(ShellScreen, ARepaintShowsTheSameCellsOnAnotherTerminal) {
  const std::string samples[] = {
      "\x1b[38;5;196mred\x1b[0m \x1b[4munder\x1b[0m \xe2\x82\xac \xe6\xbc\xa2\xe5\xad\x97\r\n"
      "\x1b[38;2;1;2;3;48;5;200mrgb\x1b[0m\x1b[42m\x1b[K\x1b[0m\r\nend",
      "\x1b[1;3;5;7;9mall\x1b[0m\x1b[21mdouble\x1b[0m\x1b[2;5H\x1b[44mX\x1b[1;1H",
      "\x1b[?1049h\x1b[3;3Hon the alternate screen\x1b[93;101m!",
  };
  for (const std::string& sample : samples) {
    ShellScreen screen(6, 30);
    write(screen, sample);
    std::string painted;
    screen.repaint(painted);
    ShellScreen other(6, 30);
    write(other, "stale text\r\n\x1b[45mstale\x1b[0m");
    write(other, painted);
    expectSameCells(screen, other);
  }
}

TEST(ShellScreen, FollowsTheModesAPopUpChangesAndGivesThemBack) {
  ShellScreen screen(3, 10);
  EXPECT_FALSE(screen.wantsMouse());
  write(screen, "\x1b[?1000;1006h\x1b[?2004h\x1b[?1h\x1b=\x1b(0\x1b[?25l");
  EXPECT_TRUE(screen.wantsMouse());
  EXPECT_TRUE(screen.wantsBracketedPaste());
  EXPECT_FALSE(screen.cursor().visible);
  std::string modes;
  screen.modes(modes);
  for (const char* mode : {"\x1b[?1000h", "\x1b[?1006h", "\x1b[?2004h", "\x1b[?1h",
                           "\x1b=", "\x1b(0", "\x1b[?25l", "\x1b[?1002l", "\x1b[?1004l"}) {
    EXPECT_NE(modes.find(mode), std::string::npos) << mode;
  }
  // Split anywhere, and undone by the program or by a reset.
  write(screen, "\x1b[?10");
  write(screen, "00l\x1b");
  write(screen, "c");
  EXPECT_FALSE(screen.wantsMouse());
  EXPECT_FALSE(screen.wantsBracketedPaste());
  modes.clear();
  screen.modes(modes);
  EXPECT_NE(modes.find("\x1b[?1l"), std::string::npos);
  EXPECT_NE(modes.find("\x1b>"), std::string::npos);
  EXPECT_NE(modes.find("\x1b(B"), std::string::npos);
  // What a title says is no mode; the sequence after it is.
  write(screen, "\x1b]0;[?2004h\x07");
  EXPECT_FALSE(screen.wantsBracketedPaste());
  write(screen, "\x1b]2;title\x1b\\\x1b[?2004h");
  EXPECT_TRUE(screen.wantsBracketedPaste());
}

// libvterm 0.1.4 writes past its argument array on a sequence of more than
// 16 arguments; such a sequence is cut to 16 on its way there.
TEST(ShellScreen, ASequenceOfManyArgumentsIsCutNotACrash) {
  for (const std::string separator : {";", ":"}) {
    ShellScreen screen(4, 10);
    std::string many = "\x1b[";
    for (int i = 0; i < 200; ++i) many += "1" + separator;
    write(screen, many.substr(0, 100));
    write(screen, many.substr(100) + "31mA");
    write(screen, "\x1b[?" + many.substr(2) + "h\x1b[" + many.substr(2) + "\x1b[2;2HB");
    screen.resize(5, 12);
    EXPECT_EQ(screen.cell(1, 1).chars[0], U'B');
    EXPECT_EQ(rowText(screen, 0).back(), U'A');
  }
}

// libvterm 0.1.4 reads past the bytes it is given when a control comes in
// a string, or between a string's Esc and the "\" that ends it (a
// sanitizer sees it: each piece is in a heap block of its own size); such
// controls do not reach it, and what follows shows. CAN cuts a string off:
// the line feed after it is carried out.
TEST(ShellScreen, AControlInAStringIsNoReadPastTheBytes) {
  for (const std::string& bad : {std::string("\x1b]\x1b\0\\", 5), std::string("\x1b]0;ab\x1b\r\\"),
                                 std::string("\x1bP\x1b\n\\"), std::string("\x1b]a\x01\x1b\\"),
                                 std::string("\x1b]\\\x01\x1b\0\\", 7)}) {
    ShellScreen screen(3, 10);
    for (const std::size_t piece : {bad.size(), std::size_t{1}, bad.size() - 1}) {
      for (std::size_t at = 0; at < bad.size(); at += piece) {
        const std::size_t length = std::min(piece, bad.size() - at);
        const auto exact = std::make_unique<char[]>(length);
        std::copy_n(bad.data() + at, length, exact.get());
        screen.write(exact.get(), length);
      }
    }
    write(screen, "\x1b[Hok");
    EXPECT_EQ(rowText(screen, 0), U"ok");
  }
  ShellScreen screen(3, 10);
  write(screen, "\x1b]0;title\x18\r\nnext");
  EXPECT_EQ(rowText(screen, 1), U"next");
}

// libvterm 0.1.4 loops for ever on a repeat (REP) with no character before
// it; repeats are carried out beside it.
TEST(ShellScreen, ARepeatRepeatsTheLastCharacterAndNeverHangs) {
  ShellScreen screen(3, 10);
  write(screen, "\x1b[b\x1b[5b");  // nothing to repeat yet
  EXPECT_EQ(rowText(screen, 0), U"");
  write(screen, "x\x1b[3b\x1b[31m\xe6\xbc\xa2\x1b[");
  write(screen, "9b");  // split anywhere; only as far as the line's end
  EXPECT_EQ(rowText(screen, 0), U"xxxx漢漢漢");
  EXPECT_EQ(screen.cell(0, 8).pen.foreground.index, 1);
  write(screen, "\r\n\x1b[?5b\x1b[ b-");  // not repeats
  EXPECT_EQ(rowText(screen, 1), U"-");
}

// Whole lines of plain text go past libvterm's parse; they must land as if
// libvterm had put them: the same cells whole (where plain lines are taken
// at once) as byte by byte (where they never are), and the same characters
// as libvterm's own screen. `apart` marks what that screen does its own way
// (lines of double width; a repeat, which is ours).
void expectPlainLinesAsLibvterm(const std::string& bytes, bool apart) {
  constexpr int kRows = 8, kColumns = 20;
  const auto& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  const int failuresBefore = result.total_part_count();
  ShellScreen whole(kRows, kColumns);
  write(whole, bytes);
  ShellScreen split(kRows, kColumns);
  for (const char byte : bytes) split.write(&byte, 1);
  expectSameCells(whole, split);
  if (!apart) {
    testing::VtermScreen reference(kRows, kColumns);
    reference.feed(bytes);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const ShellCell& cell = whole.cell(r, c);
        if (cell.width == 0) continue;
        // libvterm keeps the second half of a wide character whose first
        // half was written over (-1); a terminal, and this screen, blank it.
        const char32_t expected = reference.character(r, c);
        EXPECT_EQ(cell.chars[0] == 0 ? U' ' : cell.chars[0],
                  expected == static_cast<char32_t>(-1) ? U' ' : expected)
            << "row " << r << " column " << c;
      }
    }
    EXPECT_EQ(whole.cursor().row, reference.cursorRow());
    EXPECT_EQ(whole.cursor().column, std::min(reference.cursorColumn(), kColumns - 1));
  }
  if (result.total_part_count() > failuresBefore) {
    std::string shown;  // the stream, its controls made visible
    for (const char byte : bytes) {
      if (static_cast<unsigned char>(byte) < 0x20) {
        shown += '^';
        shown += static_cast<char>(byte + 0x40);
      } else {
        shown += byte;
      }
    }
    ADD_FAILURE() << shown;
  }
}

TEST(ShellScreen, PlainLinesLandAsLibvtermPutsThem) {
  // By hand: each of what changes how a plain line lands, then lines.
  const std::string lines =
      "one two three four\r\ntwo\r\nthree four five six\r\nfour\r\nfive\r\nsix\r\n";
  const std::string prefixes[] = {
      "",
      "\x1b(0\r\n",                                   // line drawing in G0
      "\x1b)0\x0e\r\n",                               // G1, shifted out
      "\x1b*0\x1bn\r\n",                              // G2, locked
      "\x1b+0\x1bo\r\n",                              // G3, locked
      "\x1b*0\x1bN\r\n",                              // G2 for one character
      "\x1b-A\x0e\r\n",                               // a set of 96 in G1
      "\x1b(0\x1b%(B\r\n",                            // no designation after another intermediate
      "\x1b[4h\x1b[2;1HXXXXXXXX\r\n",                 // insert mode
      "\x1b[?69h\x1b[1;3s\r\n",                       // left and right margins
      "\x1b[2;1H\x1b#6\x1b[H\r\n",                    // a line of double width
      "\x1b[2;4r\x1b[3;1H\r\n",                       // a scroll region
      "\x1b[3;1H\xe6\xbc\xa2\xe6\xbc\xa2\x1b[H\r\n",  // wide characters under the lines
      "\x1b[44mblue\r\n",                             // a pen
  };
  for (const std::string& prefix : prefixes) {
    SCOPED_TRACE(prefix);
    expectPlainLinesAsLibvterm(prefix + lines, prefix.find("\x1b#6") != std::string::npos);
  }
  // Many lines at the bottom: of those the whole screen scrolls past only
  // the last ones are drawn; in a scroll region, or from higher up, all.
  std::string many;
  for (int n = 0; n < 40; ++n)
    many += std::string(static_cast<std::size_t>(n % 21), 'a' + n % 26) + "\r\n";
  for (const std::string prefix : {"\x1b[44m\x1b[8;1H\r\n", "\x1b[2;6r\x1b[6;1H\r\n",
                                   "\x1b[3;1H\r\n", "\x1b[1;7r\x1b[8;1H\r\n"}) {
    SCOPED_TRACE(prefix);
    expectPlainLinesAsLibvterm("old\r\nscreen\r\n" + prefix + many + "end", false);
  }

  // Random streams of lines and of everything above and more (wrap and
  // origin modes, the alternate screen, erasing, resets, line feeds without
  // returns). A non-ASCII character is followed by a sequence, as libvterm
  // decodes ASCII after it in the same run otherwise.
  const std::vector<std::string> controls = {
      "\x1b[31m",
      "\x1b[0m",
      "\x1b[1;44m",
      "\x1b[2;5r",
      "\x1b[r",
      "\x1b[3;7H",
      "\x1b[H",
      "\x1b[5G",
      "\x1b[4h",
      "\x1b[4l",
      "\x1b(0",
      "\x1b(B",
      "\x0e",
      "\x0f",
      "\x1b)0",
      "\x1b*0\x1bn",
      "\x1bo",
      "\x1b*0\x1bN",
      "\x1b-A\x0e",
      "\x1b[?69h\x1b[3;15s",
      "\x1b[?69l",
      "\x1b#6",
      "\x1b\x63",
      "\x1b[?1049h",
      "\x1b[?1049l",
      "\x1b[?7l",
      "\x1b[?7h",
      "\x1b[?6h",
      "\x1b[?6l",
      "\t",
      "\x1b[K",
      "\x1b[2J",
      "\x1b[20h",
      "\x1b[20l",
      "\x1b[2L",
      "\x1b[M",
      "\n",
      "\r",
      "\x1b[3b",
      "\x1b[!p",
      "\x1b[8;1H",
      "\x1b[1;20H",
      "\b",
      "\xe6\xbc\xa2\x1b[m",
      "e\xcc\x81\x1b[m",
  };
  std::mt19937 random(12);
  for (int stream = 0; stream < 300 && !::testing::Test::HasFailure(); ++stream) {
    SCOPED_TRACE(::testing::Message() << "stream " << stream);
    std::string bytes;
    bool apart = false;
    for (int token = 0; token < 120; ++token) {
      if (random() % 3 != 0) {
        // A line: mostly fitting, sometimes just too long, sometimes empty.
        const auto length = static_cast<int>(random() % 24);
        for (int c = 0; c < length; ++c) bytes += static_cast<char>(0x20 + random() % 0x5F);
        bytes += random() % 8 == 0 ? "\n" : "\r\n";
      } else {
        const std::string& control = controls[random() % controls.size()];
        apart = apart || control == "\x1b#6" || control == "\x1b[3b";
        bytes += control;
      }
    }
    expectPlainLinesAsLibvterm(bytes, apart);
  }
}

TEST(ShellScreen, ResizeKeepsWhatFits) {
  ShellScreen screen(3, 10);
  write(screen, "abcdefghij\r\n12345");
  const std::uint64_t before = screen.generation();
  screen.resize(4, 5);
  EXPECT_NE(screen.generation(), before);
  EXPECT_EQ(screen.rows(), 4);
  EXPECT_EQ(screen.columns(), 5);
  EXPECT_EQ(rowText(screen, 0), U"abcde");
  EXPECT_EQ(rowText(screen, 1), U"12345");
  write(screen, "\x1b[4;1Hlast");
  EXPECT_EQ(rowText(screen, 3), U"last");
  // A scroll region goes with a resize, as on a terminal (libvterm 0.1.4
  // would scroll past its rows), and the cursor stays.
  write(screen, "\x1b[3;4r\x1b[4;2H");
  screen.resize(2, 5);
  EXPECT_EQ(screen.cursor().row, 1);
  EXPECT_EQ(screen.cursor().column, 1);
  write(screen, "\n\n\nend");
  EXPECT_EQ(rowText(screen, 1), U" end");
}

}  // namespace
}  // namespace mirvo::platform
