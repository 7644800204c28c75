// Terminal input as the PC receives it: byte sequences of xterm, tmux and
// the Linux console, with modifiers, through the decoder and the key mapping
// to the scan codes a PC keyboard sends, and on through int 09h to the code
// the viewer's kbdRead gets from int 16h (the character, or the negated
// scan code for AL = 00h or E0h). Mouse reports reach the driver in cells.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/headless_pc.h"
#include "platform/host/terminal_input.h"

namespace mirvo::platform {
namespace {

std::vector<TerminalEvent> decode(const char* term, const std::string& bytes) {
  TerminalDecoder decoder(term, /*utf8=*/true);
  decoder.push(bytes.data(), bytes.size());
  decoder.flush();  // the escape wait passes
  std::vector<TerminalEvent> events;
  TerminalEvent event;
  while (decoder.next(event)) events.push_back(event);
  return events;
}

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char byte : bytes) {
    if (byte == 0x1B) {
      out += "\\e";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char text[8];
      std::snprintf(text, sizeof text, "\\x%02X", byte);
      out += text;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

std::vector<std::uint8_t> scanCodesOf(const std::vector<TerminalEvent>& events) {
  std::vector<std::uint8_t> codes;
  for (const TerminalEvent& event : events) {
    if (event.kind == TerminalEvent::Kind::key && event.key.kind == TerminalKey::Kind::stroke) {
      pcKeyStroke(event.key.key, event.key.modifiers, codes);
    }
  }
  return codes;
}

// What kbdRead returns for the next key in the BIOS buffer; INT_MIN if none.
int kbdRead(Pc& pc) {
  Registers r;
  r.ax = 0x0100;
  pc.interrupt(0x16, r);
  if (r.zero()) return INT_MIN;
  r.ax = 0x0000;
  pc.interrupt(0x16, r);
  return r.al() == 0x00 || r.al() == 0xE0 ? -static_cast<int>(r.ah()) : r.al();
}

constexpr int kUnchecked = INT_MIN + 1;  // keys a plain int 16h AH=00h read does not return

struct KeyCase {
  const char* term;
  std::string bytes;
  std::vector<std::uint8_t> scanCodes;  // empty: a key word with scan code 0
  int code;                             // what kbdRead returns
};

const char* const xterm = "xterm-256color";
const char* const tmux = "tmux-256color";
const char* const linuxConsole = "linux";

const KeyCase kKeyCases[] = {
    // Function keys, plain and through terminfo's F13-F60.
    {xterm, "\x1bOP", {0x3B, 0xBB}, -59},                         // F1
    {tmux, "\x1bOP", {0x3B, 0xBB}, -59},                          // F1
    {linuxConsole, "\x1b[[A", {0x3B, 0xBB}, -59},                 // F1
    {xterm, "\x1b[15~", {0x3F, 0xBF}, -63},                       // F5
    {xterm, "\x1b[1;2S", {0x2A, 0x3E, 0xBE, 0xAA}, -87},          // Shift+F4
    {tmux, "\x1b[1;2S", {0x2A, 0x3E, 0xBE, 0xAA}, -87},           // Shift+F4
    {xterm, "\x1b[1;2P", {0x2A, 0x3B, 0xBB, 0xAA}, -84},          // Shift+F1
    {xterm, "\x1b[1;5P", {0x1D, 0x3B, 0xBB, 0x9D}, -94},          // Ctrl+F1
    {tmux, "\x1b[1;5P", {0x1D, 0x3B, 0xBB, 0x9D}, -94},           // Ctrl+F1
    {xterm, "\x1b[15;5~", {0x1D, 0x3F, 0xBF, 0x9D}, -98},         // Ctrl+F5
    {xterm, "\x1b[1;3P", {0x38, 0x3B, 0xBB, 0xB8}, -104},         // Alt+F1
    {xterm, "\x1b[21;3~", {0x38, 0x44, 0xC4, 0xB8}, -113},        // Alt+F10
    {xterm, "\x1b[23~", {0x57, 0xD7}, kUnchecked},                // F11
    {xterm, "\x1b[24;2~", {0x2A, 0x58, 0xD8, 0xAA}, kUnchecked},  // Shift+F12
    // Alt with letters and digits: Esc first, CSI u, modifyOtherKeys.
    {xterm,
     "\x1b"
     "1",
     {0x38, 0x02, 0x82, 0xB8},
     -120},  // Alt+1
    {tmux,
     "\x1b"
     "1",
     {0x38, 0x02, 0x82, 0xB8},
     -120},                                                 // Alt+1
    {xterm, "\x1b[49;3u", {0x38, 0x02, 0x82, 0xB8}, -120},  // Alt+1
    {xterm,
     "\x1b"
     "h",
     {0x38, 0x23, 0xA3, 0xB8},
     -35},  // Alt+H
    {tmux,
     "\x1b"
     "h",
     {0x38, 0x23, 0xA3, 0xB8},
     -35},                                                     // Alt+H
    {xterm, "\x1b[104;3u", {0x38, 0x23, 0xA3, 0xB8}, -35},     // Alt+H
    {xterm, "\x1b[27;3;104~", {0x38, 0x23, 0xA3, 0xB8}, -35},  // Alt+H
    {xterm,
     "\x1b"
     "0",
     {0x38, 0x0B, 0x8B, 0xB8},
     -129},  // Alt+0
    {xterm,
     "\x1b"
     "x",
     {0x38, 0x2D, 0xAD, 0xB8},
     -45},  // Alt+X
    // Cursor keys, with Ctrl.
    {xterm, "\x1b[1;5F", {0x1D, 0xE0, 0x4F, 0xE0, 0xCF, 0x9D}, -117},  // Ctrl+End
    {tmux, "\x1b[1;5F", {0x1D, 0xE0, 0x4F, 0xE0, 0xCF, 0x9D}, -117},   // Ctrl+End
    {xterm, "\x1b[1;5H", {0x1D, 0xE0, 0x47, 0xE0, 0xC7, 0x9D}, -119},  // Ctrl+Home
    {xterm, "\x1b[1;5D", {0x1D, 0xE0, 0x4B, 0xE0, 0xCB, 0x9D}, -115},  // Ctrl+Left
    {xterm, "\x1b[6;5~", {0x1D, 0xE0, 0x51, 0xE0, 0xD1, 0x9D}, -118},  // Ctrl+PgDn
    {xterm, "\x1b[A", {0xE0, 0x48, 0xE0, 0xC8}, -72},                  // Up
    {xterm, "\x1bOA", {0xE0, 0x48, 0xE0, 0xC8}, -72},                  // Up, keypad mode
    {xterm, "\x1b[H", {0xE0, 0x47, 0xE0, 0xC7}, -71},                  // Home
    {xterm, "\x1bOF", {0xE0, 0x4F, 0xE0, 0xCF}, -79},                  // End
    {linuxConsole, "\x1b[1~", {0xE0, 0x47, 0xE0, 0xC7}, -71},          // Home
    {linuxConsole, "\x1b[4~", {0xE0, 0x4F, 0xE0, 0xCF}, -79},          // End
    {xterm, "\x1b[5~", {0xE0, 0x49, 0xE0, 0xC9}, -73},                 // PgUp
    {xterm, "\x1b[6~", {0xE0, 0x51, 0xE0, 0xD1}, -81},                 // PgDn
    {xterm, "\x1b[2~", {0xE0, 0x52, 0xE0, 0xD2}, -82},                 // Ins
    {xterm, "\x1b[3~", {0xE0, 0x53, 0xE0, 0xD3}, -83},                 // Del
    // Editing keys.
    {xterm, "\x1b", {0x01, 0x81}, 27},                 // Esc, after the wait
    {xterm, "\x1b[Z", {0x2A, 0x0F, 0x8F, 0xAA}, -15},  // Shift+Tab
    {xterm, "\t", {0x0F, 0x8F}, 9},                    // Tab
    {xterm, "\r", {0x1C, 0x9C}, 13},                   // Enter
    {xterm, "\x7f", {0x0E, 0x8E}, 8},                  // Backspace
    {xterm, "\x08", {0x0E, 0x8E}, 8},                  // Backspace
    {xterm, " ", {0x39, 0xB9}, 32},                    // Space
    // The keypad in application mode.
    {xterm, "\x1bOM", {0x1C, 0x9C}, 13},  // Enter: terminfo names it key_enter, the main one
    {xterm, "\x1bOx", {0x2A, 0x48, 0xC8, 0xAA}, '8'},  // 8
    {xterm, "\x1bOk", {0x4E, 0xCE}, '+'},              // +
    // Characters.
    {xterm, "a", {0x1E, 0x9E}, 'a'},
    {xterm, "A", {0x2A, 0x1E, 0x9E, 0xAA}, 'A'},
    {xterm, "\x01", {0x1D, 0x1E, 0x9E, 0x9D}, 1},  // Ctrl+A
    {xterm, "\xc3\xa9", {}, 0x82},                 // é, code page 437 82h
    {xterm, "\xe2\x95\x94", {}, 0xC9},             // ╔
    // Forms of other terminals and protocols.
    {linuxConsole, "\x1b[[E", {0x3F, 0xBF}, -63},                 // F5
    {xterm, "\x1bO2P", {0x2A, 0x3B, 0xBB, 0xAA}, -84},            // Shift+F1, modifier alone
    {xterm, "\x1b[27u", {0x01, 0x81}, 27},                        // Esc in the CSI u form
    {xterm, "\x1b[13;5u", {0x1D, 0x1C, 0x9C, 0x9D}, kUnchecked},  // Ctrl+Enter
    {xterm, "\x1b[1;9A", {0x38, 0xE0, 0x48, 0xE0, 0xC8, 0xB8}, kUnchecked},  // Meta+Up as Alt+Up
    {xterm, "\x1b[25~", {0x2A, 0x3B, 0xBB, 0xAA}, -84},  // F13 (VT220) as Shift+F1
    {xterm, "\x1b\x01", {0x1D, 0x38, 0x1E, 0x9E, 0xB8, 0x9D}, kUnchecked},  // Alt+Ctrl+A
    {xterm, "\x1c", {0x1D, 0x2B, 0xAB, 0x9D}, 28},                          // Ctrl+Backslash
};

TEST(TerminalKeys, SequencesBecomeScanCodesAndKbdReadCodes) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(::testing::Message() << c.term << " \"" << printable(c.bytes) << "\"");
    const std::vector<TerminalEvent> events = decode(c.term, c.bytes);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].kind, TerminalEvent::Kind::key);
    EXPECT_EQ(scanCodesOf(events), c.scanCodes);
    if (c.code == kUnchecked) continue;
    HeadlessPc machine({.timer = false, .mouse = false, .dos = false});
    terminalDeliver(machine.pc(), events[0]);
    EXPECT_EQ(kbdRead(machine.pc()), c.code);
    EXPECT_EQ(kbdRead(machine.pc()), INT_MIN) << "one key, one code";
  }
}

TEST(TerminalKeys, ModifierCombinationsGiveTheBiosCode) {
  const struct {
    std::string bytes;
    int code;
  } cases[] = {
      {"\x1b"
       "H",
       -35},                // Alt+Shift+H reads as Alt+H
      {"\x1b[1;6P", -94},   // Ctrl+Shift+F1 (F37) reads as Ctrl+F1
      {"\x1b[1;2H", -71},   // Shift+Home
      {"\x1b[72;4u", -35},  // Alt+Shift+H in the CSI u form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.bytes));
    const std::vector<TerminalEvent> events = decode(xterm, c.bytes);
    ASSERT_EQ(events.size(), 1u);
    HeadlessPc machine({.timer = false, .mouse = false, .dos = false});
    terminalDeliver(machine.pc(), events[0]);
    EXPECT_EQ(kbdRead(machine.pc()), c.code);
  }
}

TEST(TerminalKeys, IgnoresWhatThePcCannotType) {
  // A character outside code page 437, an unknown sequence, a bracketed-
  // paste marker, a device attributes answer, a focus report. (The wheel
  // reaches the mouse driver: TerminalMouse below.)
  const std::string cases[] = {"\xe2\x82\xac", "\x1b[99;99z", "\x1b[200~", "\x1b[?1;2c", "\x1b[I"};
  for (const std::string& bytes : cases) {
    EXPECT_TRUE(decode(xterm, bytes).empty()) << printable(bytes);
  }
}

TEST(TerminalKeys, MalformedTextTypesNothing) {
  // UTF-8 that is no character: an overlong form, a surrogate, a lead byte
  // cut short by a plain one (which still arrives), bytes no UTF-8 has.
  const struct {
    std::string bytes;
    std::size_t events;
  } cases[] = {
      {"\xc0\xaf", 0},
      {"\xed\xa0\x80", 0},
      {"\xe2\x95"
       "a",
       1},
      {"\xf8\x88\x80\x80\x80", 0},
      {"\x80\xbf", 0},
      {"\xc2\x9b", 0},  // a C1 control written in UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(xterm, c.bytes).size(), c.events) << printable(c.bytes);
  }
}

TEST(TerminalKeys, RawTerminalsSendLatin1AndThe8BitCsi) {
  TerminalDecoder decoder(xterm, /*utf8=*/false);
  decoder.push(
      "\x9b"
      "A"
      "\xe9",
      3);
  decoder.flush();
  TerminalEvent event;
  ASSERT_TRUE(decoder.next(event));
  EXPECT_EQ(event.key.key, PcKey::up);
  ASSERT_TRUE(decoder.next(event));
  EXPECT_EQ(event.key.kind, TerminalKey::Kind::character);
  EXPECT_EQ(event.key.character, 0x82);  // é
  EXPECT_FALSE(decoder.next(event));
}

TEST(TerminalKeys, EscWaitsForTheRestOfASequence) {
  TerminalDecoder decoder(xterm, true);
  TerminalEvent event;
  // A sequence split over two reads is still one key.
  decoder.push("\x1b", 1);
  EXPECT_TRUE(decoder.hasPartial());
  EXPECT_FALSE(decoder.next(event));
  decoder.push("[A", 2);
  ASSERT_TRUE(decoder.next(event));
  EXPECT_EQ(event.key.key, PcKey::up);
  EXPECT_FALSE(decoder.next(event));
  // Once the wait is over, Esc is Esc and what follows is typed.
  decoder.push("\x1b", 1);
  decoder.flush();
  ASSERT_TRUE(decoder.next(event));
  EXPECT_EQ(event.key.key, PcKey::escape);
  EXPECT_FALSE(event.key.modifiers.alt);
  EXPECT_FALSE(decoder.hasPartial());
  // Esc twice in one read is Esc twice.
  decoder.push("\x1b\x1b", 2);
  decoder.flush();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(decoder.next(event)) << i;
    EXPECT_EQ(event.key.key, PcKey::escape);
    EXPECT_FALSE(event.key.modifiers.alt);
  }
  EXPECT_FALSE(decoder.next(event));
  // Esc and "[" with nothing after them, once the wait is over: Alt+[.
  decoder.push("\x1b[", 2);
  EXPECT_TRUE(decoder.hasPartial());
  decoder.flush();
  ASSERT_TRUE(decoder.next(event));
  EXPECT_EQ(event.key.key, PcKey::leftBracket);
  EXPECT_TRUE(event.key.modifiers.alt);
  EXPECT_FALSE(decoder.hasPartial());
}

TEST(TerminalKeys, AKeyAfterABadSequenceStillArrives) {
  const std::string bad[] = {
      "\x1b[999999999999999999;;;;;;x",  // an overlong unknown CSI
      "\x1b[<0;10",                      // a mouse report cut short
      "\xff\xfe\xc3",                    // no UTF-8
      "\x1bP1$r",                        // an unterminated device control string
      "\x1b]0;title",                    // an unterminated operating system command
      std::string(5000, '\x1b'),         // more escapes than the buffer holds
      "\x1b[" + std::string(3000, '1'),  // a parameter longer than the buffer
      // These crashed libtermkey 0.22, the decoder used before:
      "\x1b[ S",                     // an intermediate byte
      std::string("\x1b[\0(2S", 7),  // a control inside a sequence
      "\x9b\"S",                     // the 8-bit CSI with an intermediate
      "\x1b\xff[\x14(S",             // what is left once a bad byte is dropped
      "\x1b\x1b[ S[(S",              // the same after a dropped sequence
      "\x1b[33373333333333333333u",  // a character beyond Unicode
  };
  for (const std::string& bytes : bad) {
    for (const bool utf8 : {true, false}) {
      SCOPED_TRACE(::testing::Message()
                   << printable(bytes.substr(0, 24)) << (utf8 ? " UTF-8" : " raw"));
      TerminalDecoder decoder(xterm, utf8);
      decoder.push(bytes.data(), bytes.size());
      decoder.flush();
      TerminalEvent event;
      while (decoder.next(event)) {
      }
      decoder.push("\x1b[B", 3);
      decoder.flush();
      TerminalEvent last;
      bool any = false;
      while (decoder.next(event)) {
        last = event;
        any = true;
      }
      ASSERT_TRUE(any);
      EXPECT_EQ(last.kind, TerminalEvent::Kind::key);
      EXPECT_EQ(last.key.key, PcKey::down);
    }
  }
}

TEST(TerminalMouse, ReportsBecomeCellsAndButtonsHeld) {
  const struct {
    std::string bytes;
    std::uint16_t column, row;
    std::uint8_t buttons;
    std::int8_t wheel = 0;
  } steps[] = {
      {"\x1b[<64;4;3M", 3, 2, 0, -1},     // the wheel away from the user
      {"\x1b[<65;4;3M", 3, 2, 0, +1},     // and towards
      {"\x1b[<0;10;5M", 9, 4, 1},         // left pressed at column 10, row 5 (counted from 1)
      {"\x1b[<65;10;5M", 9, 4, 1, +1},    // the wheel with the left button held
      {"\x1b[<32;12;6M", 11, 5, 1},       // dragged
      {"\x1b[<2;12;6M", 11, 5, 3},        // right pressed as well
      {"\x1b[<0;12;6m", 11, 5, 2},        // left released
      {"\x1b[<2;12;6m", 11, 5, 0},        // right released
      {"\x1b[<1;1;1M", 0, 0, 4},          // middle pressed in the corner
      {"\x1b[<35;3;2M", 2, 1, 0},         // motion with nothing held
      {"\x1b[M !!", 0, 0, 1},             // the old report form: press
      {"\x1b[M#\"\"", 1, 1, 0},           // and release, which names no button
      {"\x1b[<0;300;120M", 299, 119, 1},  // beyond the old form's 223 columns
  };
  TerminalDecoder decoder(xterm, true);
  for (const auto& step : steps) {
    SCOPED_TRACE(printable(step.bytes));
    decoder.push(step.bytes.data(), step.bytes.size());
    decoder.flush();
    TerminalEvent event;
    ASSERT_TRUE(decoder.next(event));
    EXPECT_EQ(event.kind, TerminalEvent::Kind::mouse);
    EXPECT_EQ(event.column, step.column);
    EXPECT_EQ(event.row, step.row);
    EXPECT_EQ(event.buttons, step.buttons);
    EXPECT_EQ(event.wheel, step.wheel);
    EXPECT_FALSE(decoder.next(event));
  }
}

TEST(TerminalMouse, AClickReachesTheDriverInItsUnits) {
  HeadlessPc machine({.timer = false, .dos = false});
  Registers r;
  r.ax = 0x0000;  // reset: AX = FFFFh when a driver is there
  machine.pc().interrupt(0x33, r);
  ASSERT_EQ(r.ax, 0xFFFF);
  const std::vector<TerminalEvent> press = decode(xterm, "\x1b[<0;21;8M");
  ASSERT_EQ(press.size(), 1u);
  terminalDeliver(machine.pc(), press[0]);
  r.ax = 0x0003;
  machine.pc().interrupt(0x33, r);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 20 * 8);
  EXPECT_EQ(r.dx, 7 * 8);
  // The wheel: its notches in BH of function 03h, once; function 11h says
  // the driver has one.
  // (One decoder, so it knows the left button is still held.)
  for (const TerminalEvent& event :
       decode(xterm, "\x1b[<0;21;8M\x1b[<65;21;8M\x1b[<65;21;8M\x1b[<64;21;8M")) {
    terminalDeliver(machine.pc(), event);
  }
  r.ax = 0x0003;
  machine.pc().interrupt(0x33, r);
  EXPECT_EQ(r.bx, 0x0101);
  r.ax = 0x0003;
  machine.pc().interrupt(0x33, r);
  EXPECT_EQ(r.bx, 0x0001);
  for (const TerminalEvent& event : decode(xterm, "\x1b[<0;21;8M\x1b[<64;21;8M")) {
    terminalDeliver(machine.pc(), event);
  }
  r.ax = 0x0003;
  machine.pc().interrupt(0x33, r);
  EXPECT_EQ(r.bx, 0xFF01);
  r.ax = 0x0011;
  machine.pc().interrupt(0x33, r);
  EXPECT_EQ(r.ax, 0x574D);
  EXPECT_EQ(r.cx, 1);
}

}  // namespace
}  // namespace mirvo::platform
