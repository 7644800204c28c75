// The terminal's input cut into what a program receives whole: keys, mouse
// reports and bracketed pastes, each with the bytes as the terminal sent
// them; pieces cut short wait for the rest or for `flush`. Then a key on
// its way to a resident shell: one a handler before the BIOS keeps is a
// hot key, every other reaches the BIOS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/keyboard.h"
#include "platform/host/headless_pc.h"
#include "platform/host/terminal_input.h"
#include "platform/host/terminal_units.h"

namespace mirvo::platform {
namespace {

using Kind = TerminalUnit::Kind;

struct Piece {
  Kind kind;
  std::string bytes;
  bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& piece) {
  out << static_cast<int>(piece.kind) << ':';
  for (unsigned char c : piece.bytes) {
    if (c == 0x1B) {
      out << "\\e";
    } else if (c < 0x20 || c >= 0x7F) {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    } else {
      out << c;
    }
  }
  return out;
}

std::vector<Piece> drain(TerminalUnitSplitter& splitter) {
  std::vector<Piece> pieces;
  TerminalUnit unit;
  while (splitter.next(unit)) pieces.push_back({unit.kind, unit.bytes});
  return pieces;
}

std::vector<Piece> split(const std::string& bytes) {
  TerminalUnitSplitter splitter;
  splitter.push(bytes.data(), bytes.size());
  return drain(splitter);
}

TEST(TerminalUnits, EachKeyMouseReportAndPasteIsOnePieceAsSent) {
  const struct {
    std::string bytes;
    std::vector<Piece> pieces;
  } cases[] = {
      {"ab", {{Kind::key, "a"}, {Kind::key, "b"}}},
      {"\x1b[15~\x1b[24~", {{Kind::key, "\x1b[15~"}, {Kind::key, "\x1b[24~"}}},
      {"\x1b[15;2~\x1b[1;5P", {{Kind::key, "\x1b[15;2~"}, {Kind::key, "\x1b[1;5P"}}},
      {"\x1b[Z\x1b[1;5D\x1b"
       "0",
       {{Kind::key, "\x1b[Z"},
        {Kind::key, "\x1b[1;5D"},
        {Kind::key,
         "\x1b"
         "0"}}},
      {"\x1bOP\x1bh", {{Kind::key, "\x1bOP"}, {Kind::key, "\x1bh"}}},
      {"\xe2\x82\xac\xe6\xbc\xa2", {{Kind::key, "\xe2\x82\xac"}, {Kind::key, "\xe6\xbc\xa2"}}},
      {"\x1b\xc3\xa9", {{Kind::key, "\x1b\xc3\xa9"}}},  // Alt+é
      {"\x1b\x1b[A", {{Kind::key, "\x1b"}, {Kind::key, "\x1b[A"}}},
      {"\x1b[<0;10;5M\x1b[<0;10;5m",
       {{Kind::mouse, "\x1b[<0;10;5M"}, {Kind::mouse, "\x1b[<0;10;5m"}}},
      {"\x1b[M !!x", {{Kind::mouse, "\x1b[M !!"}, {Kind::key, "x"}}},
      {"\x1b[200~a\x1b[Ab\x1b[201~c",
       {{Kind::paste, "\x1b[200~a\x1b[Ab\x1b[201~"}, {Kind::key, "c"}}},
      {"\x1b[1\x01", {{Kind::key, "\x1b[1"}, {Kind::key, "\x01"}}},  // cut by a control
      {"\x80x", {{Kind::key, "\x80"}, {Kind::key, "x"}}},            // a stray byte alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(Piece{Kind::key, c.bytes}));
    EXPECT_EQ(split(c.bytes), c.pieces);
  }
}

TEST(TerminalUnits, APieceCutShortWaitsForTheRestOrForFlush) {
  const struct {
    std::string first, second;
    std::vector<Piece> pieces;
  } cases[] = {
      {"\x1b", "[15~", {{Kind::key, "\x1b[15~"}}},
      {"\x1b[1;", "5D", {{Kind::key, "\x1b[1;5D"}}},
      {"\xe6\xbc", "\xa2", {{Kind::key, "\xe6\xbc\xa2"}}},
      {"\x1b[M ", "!!", {{Kind::mouse, "\x1b[M !!"}}},
  };
  for (const auto& c : cases) {
    TerminalUnitSplitter splitter;
    splitter.push(c.first.data(), c.first.size());
    EXPECT_TRUE(splitter.hasPartial());
    EXPECT_TRUE(drain(splitter).empty());
    splitter.push(c.second.data(), c.second.size());
    EXPECT_EQ(drain(splitter), c.pieces);
    EXPECT_FALSE(splitter.hasPartial());
  }
  TerminalUnitSplitter lone;
  lone.push("\x1b", 1);
  lone.flush();  // the escape wait passed: Esc alone
  EXPECT_EQ(drain(lone), (std::vector<Piece>{{Kind::key, "\x1b"}}));
}

TEST(TerminalUnits, ALongPasteGoesOutInPartsAndEndsAtItsMarker) {
  TerminalUnitSplitter splitter;
  const std::string start = "\x1b[200~" + std::string(10000, 'p');
  splitter.push(start.data(), start.size());
  std::vector<Piece> first = drain(splitter);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].kind, Kind::paste);
  // Bytes that may begin the end marker wait; keys inside a paste are text.
  const std::string rest = "\x1b[A\x1b[201~z";
  splitter.push(rest.data(), rest.size());
  const std::vector<Piece> second = drain(splitter);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].kind, Kind::paste);
  EXPECT_EQ(first[0].bytes + second[0].bytes, start + "\x1b[A\x1b[201~");
  EXPECT_EQ(second[1], (Piece{Kind::key, "z"}));
}

// A resident handler in front of the BIOS that keeps H (scan code 23h).
TEST(TerminalUnits, AKeyAHandlerKeepsNeverCountsAsReachingTheBios) {
  HeadlessPc machine({.timer = false, .dos = false});
  Pc& pc = machine.pc();
  const RealAddress bios = pc.vector(0x09);
  pc.setVector(0x09, pc.addEntry("keeps H", [&pc, bios](Registers& r) {
    if (pc.in8(0x60) == 0x23) return;
    pc.callFar(bios, r);
  }));
  const auto deliver = [&pc](const std::string& bytes) {
    TerminalDecoder decoder("xterm", true);
    decoder.push(bytes.data(), bytes.size());
    decoder.flush();
    TerminalEvent event;
    bool reached = true;
    while (decoder.next(event)) reached = terminalDeliver(pc, event) && reached;
    return reached;
  };
  EXPECT_FALSE(deliver("\x1bh"));  // Alt+H
  EXPECT_FALSE(deliver("h"));
  EXPECT_TRUE(deliver("\x1b[15~"));  // F5
  EXPECT_TRUE(deliver("j"));
  EXPECT_TRUE(deliver("\xe2\x82\xac"));  // €: no PC key, nothing to keep
  EXPECT_GT(keyboardBuffered(pc), 0);
  keyboardDiscardWords(pc);
  EXPECT_EQ(keyboardBuffered(pc), 0);
}

}  // namespace
}  // namespace mirvo::platform
