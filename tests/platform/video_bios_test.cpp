// The video BIOS as the screen layer, the windows and word capture call it:
// the equipment word, EGA information, the state table, scrolling, the
// teletype and write string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/video.h"
#include "platform/host/headless_pc.h"
#include "platform/machine/bios_data.h"
#include "platform/machine/screen_snapshot.h"
#include "support/golden.h"
#include "video_fixture.h"

namespace mirvo::platform {
namespace {

using test::int10;
using test::videoOnly;

const char* className(AdapterClass adapter) {
  switch (adapter) {
    case AdapterClass::mda:
      return "MDA";
    case AdapterClass::cga:
      return "CGA";
    case AdapterClass::ega:
      return "EGA";
    case AdapterClass::vga:
      return "VGA";
  }
  // The switch has no default, so a compiler that warns about unhandled enumerators can point here
  // when an adapter class is added; the "?" covers values outside the four.
  return "?";
}

TEST(VideoBios, EquipmentWordTellsMonochromeFromColour) {
  struct Case {
    AdapterClass adapter;
    std::uint16_t displayBits;
  };
  for (const Case& c : {Case{AdapterClass::mda, 0x30}, Case{AdapterClass::cga, 0x20},
                        Case{AdapterClass::ega, 0x20}, Case{AdapterClass::vga, 0x20}}) {
    SCOPED_TRACE(className(c.adapter));
    HeadlessPc machine(videoOnly(c.adapter));
    Registers r;
    // All ones would read as 30h if the call changed nothing. That fails the colour adapters at
    // once; the MDA expects 30h anyway and depends on the comparison with the BIOS data word
    // below.
    r.ax = 0xFFFF;
    machine.pc().interrupt(0x11, r);
    EXPECT_EQ(r.ax & 0x30, c.displayBits);
    EXPECT_EQ(r.ax, machine.memory().read16(bios::at(bios::kEquipment)));
    const std::uint16_t segment = c.adapter == AdapterClass::mda ? 0xB000 : 0xB800;
    // The text buffer is where the screen comes from.
    machine.memory().write16(RealAddress{segment, 0}, 0x1E41);
    // The word went straight to memory with no int 10h call in between. Its low byte 41h is the
    // character 'A', its high byte 1Eh the attribute.
    EXPECT_EQ(screenRowText(machine.pc(), 0).substr(0, 1), "A");
  }
}

TEST(VideoBios, EgaInformationOnlyWhereTheAdapterHasIt) {
  struct Case {
    AdapterClass adapter;
    bool answers;
  };
  for (const Case& c : {Case{AdapterClass::mda, false}, Case{AdapterClass::cga, false},
                        Case{AdapterClass::ega, true}, Case{AdapterClass::vga, true}}) {
    SCOPED_TRACE(className(c.adapter));
    HeadlessPc machine(videoOnly(c.adapter));
    // BL = 10h picks the EGA information call. BH = FFh and CX = 5555h are markers, so an answer
    // can be told from registers left as they were.
    const Registers r = int10(machine.pc(), 0x1200, 0xFF10, 0x5555);
    if (c.answers) {
      // The 10h passed in BL is itself above 4, so an unanswered call fails here as well.
      EXPECT_LE(r.bl(), 4);  // memory size code: 3 = 256 KiB
      EXPECT_EQ(r.bh(), 0);  // colour
    } else {
      EXPECT_EQ(r.bx, 0xFF10);
      EXPECT_EQ(r.cx, 0x5555);
    }
  }
}

TEST(VideoBios, FontInformationGivesCharacterHeightAndRows) {
  struct Case {
    AdapterClass adapter;
    std::uint16_t charHeight;
  };
  for (const Case& c : {Case{AdapterClass::ega, 14}, Case{AdapterClass::vga, 16}}) {
    SCOPED_TRACE(className(c.adapter));
    HeadlessPc machine(videoOnly(c.adapter));
    // BH = 03h asks for the pointer to the 8x8 font, yet CX must report the height of the font on
    // screen, 14 or 16, and not 8.
    const Registers r = int10(machine.pc(), 0x1130, 0x0300);
    EXPECT_EQ(r.cx, c.charHeight);
    // DL is the number of rows minus one: 25 rows give 24.
    EXPECT_EQ(r.dl(), 24);
  }
  // An adapter without the service leaves the registers alone.
  HeadlessPc cga(videoOnly(AdapterClass::cga));
  const Registers r = int10(cga.pc(), 0x1130, 0x0300, 0x1234, 0x5678);
  EXPECT_EQ(r.cx, 0x1234);
  EXPECT_EQ(r.dx, 0x5678);
}

TEST(VideoBios, StateTableCarriesModeLayoutCursorAndBlink) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  int10(pc, 0x0100, 0, 0x0B0C);          // cursor shape
  // BH names the page, so page 1 gets its own cursor while page 0 stays the active one.
  int10(pc, 0x0200, 0x0100, 0, 0x0304);  // page 1: row 3, column 4
  int10(pc, 0x0200, 0x0000, 0, 0x0A14);  // page 0: row 10, column 20
  int10(pc, 0x1003, 0x0000);             // bright backgrounds

  constexpr RealAddress table{0x2000, 0x0010};
  // The fill makes the zeros expected below meaningful: the active page and the last byte must
  // really have been written by the call.
  machine.memory().fill(table.linear(), 64, 0xCC);
  Registers r;
  r.ax = 0x1B00;
  r.es = table.segment;
  r.di = table.offset;
  pc.interrupt(0x10, r);
  // AL = 1Bh says the service exists. Stopping here keeps a missing table from producing a row of
  // misleading failures.
  ASSERT_EQ(r.al(), 0x1B);

  PcMemory& memory = machine.memory();
  // Both helpers read memory when called, so they also see the table that the second call writes
  // further down.
  auto byte = [&](std::uint16_t offset) { return memory.read8(table.linear().plus(offset)); };
  auto word = [&](std::uint16_t offset) { return memory.read16(table.linear().plus(offset)); };
  EXPECT_EQ(byte(0x04), 3);         // mode
  EXPECT_EQ(word(0x05), 80);        // columns
  // Cursor words follow one another from 0Bh, two bytes a page, with the row in the high byte:
  // 0A14h is row 10, column 20.
  EXPECT_EQ(word(0x0B), 0x0A14);    // page 0's cursor
  EXPECT_EQ(word(0x0D), 0x0304);    // page 1's cursor
  EXPECT_EQ(word(0x1B), 0x0B0C);    // cursor shape
  EXPECT_EQ(byte(0x1D), 0);         // active page
  EXPECT_EQ(byte(0x22), 25);        // rows
  EXPECT_EQ(word(0x23), 16);        // character height
  EXPECT_EQ(byte(0x2D) & 0x20, 0);  // blink off
  EXPECT_EQ(byte(0x3F), 0);         // the rest of the 64 bytes is cleared

  int10(pc, 0x1003, 0x0001);
  // The registers of the first call go in again, with AL now 1Bh. This needs AH, ES and DI to come
  // back unchanged, or the table would not be refreshed in the same place.
  pc.interrupt(0x10, r);
  EXPECT_EQ(byte(0x2D) & 0x20, 0x20);
}

TEST(VideoBios, StateTableIsAVgaService) {
  for (AdapterClass adapter : {AdapterClass::mda, AdapterClass::cga, AdapterClass::ega}) {
    SCOPED_TRACE(className(adapter));
    HeadlessPc machine(videoOnly(adapter));
    constexpr RealAddress table{0x2000, 0};
    machine.memory().fill(table.linear(), 64, 0xCC);
    Registers r;
    r.ax = 0x1B00;
    r.es = table.segment;
    machine.pc().interrupt(0x10, r);
    // A refusal shows in two ways: AX comes back as it went in, and the mode byte at offset 4
    // still holds the fill.
    EXPECT_EQ(r.ax, 0x1B00);
    EXPECT_EQ(machine.memory().read8(table.linear().plus(4)), 0xCC);
    EXPECT_EQ(int10(machine.pc(), 0x1A00).al(), 0x00);  // no display combination either
  }
  HeadlessPc vga(videoOnly(AdapterClass::vga));
  const Registers r = int10(vga.pc(), 0x1A00);
  EXPECT_EQ(r.al(), 0x1A);
  // Display code 08h stands for a VGA with a colour display.
  EXPECT_EQ(r.bl(), 0x08);
}

TEST(VideoBios, GetModeAndCursorAnswerAsTheBiosDataSays) {
  struct Case {
    AdapterClass adapter;
    std::uint8_t mode;
    std::uint16_t crtcBase;
  };
  for (const Case& c : {Case{AdapterClass::mda, 7, 0x3B4}, Case{AdapterClass::cga, 3, 0x3D4},
                        Case{AdapterClass::vga, 3, 0x3D4}}) {
    SCOPED_TRACE(className(c.adapter));
    HeadlessPc machine(videoOnly(c.adapter));
    Pc& pc = machine.pc();
    // BH starts as 77h, so a page number of 0 in the answer has to come from the BIOS.
    const Registers mode = int10(pc, 0x0F00, 0x7700);
    EXPECT_EQ(mode.al(), c.mode);
    EXPECT_EQ(mode.ah(), 80);
    EXPECT_EQ(mode.bh(), 0);
    EXPECT_EQ(machine.memory().read16(bios::at(bios::kCrtcBase)), c.crtcBase);
    int10(pc, 0x0200, 0, 0, 0x1842);
    const Registers cursor = int10(pc, 0x0300);
    EXPECT_EQ(cursor.dx, 0x1842);
    EXPECT_EQ(cursor.cx, machine.memory().read16(bios::at(bios::kCursorShape)));
    const VideoScreen screen = videoScreen(pc);
    EXPECT_TRUE(screen.cursorVisible);
    EXPECT_EQ(screen.cursorRow, 0x18);
    EXPECT_EQ(screen.cursorColumn, 0x42);
    // Bit 5 of CH, the cursor's start line, switches the cursor off.
    int10(pc, 0x0100, 0, 0x2000);
    EXPECT_FALSE(videoScreen(pc).cursorVisible);
  }
}

// Rows 0-7 of column 10 hold A..H (attribute 07h); a window over rows 2-5
// and columns 10-19 scrolls. Each case gives column 10 afterwards, as
// characters and as attributes (0 = 07h, 1 = the blank's attribute 1Eh).
TEST(VideoBios, ScrollMovesTheWindowAndBlanksWithTheAttribute) {
  struct Case {
    const char* name;
    std::uint8_t function;
    std::uint8_t lines;
    const char* column;
    const char* blanks;
  };
  // The strings are indexed by row, and the window's rows 2-5 start as CDEF. Up two moves E and F
  // to rows 2 and 3 and blanks rows 4 and 5, giving "ABEF  GH" and "00001100".
  const Case cases[] = {
      {"up one", 0x06, 1, "ABDEF GH", "00000100"},
      {"up two", 0x06, 2, "ABEF  GH", "00001100"},
      {"down one", 0x07, 1, "AB CDEGH", "00100000"},
      {"down three", 0x07, 3, "AB   CGH", "00111000"},
      {"AL=0 clears", 0x06, 0, "AB    GH", "00111100"},
      {"down AL=0 clears", 0x07, 0, "AB    GH", "00111100"},
      {"more lines than the window clears", 0x06, 9, "AB    GH", "00111100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPc machine(videoOnly(AdapterClass::vga));
    PcMemory& memory = machine.memory();
    for (std::uint16_t row = 0; row < 8; ++row) {
      // One column more than the window on either side, 9 and 20, so that a scroll spilling over
      // its edges would show.
      for (std::uint16_t column = 9; column <= 20; ++column) {
        memory.write16(RealAddress{0xB800, static_cast<std::uint16_t>((row * 80 + column) * 2)},
                       static_cast<std::uint16_t>(0x0700 | ('A' + row)));
      }
    }
    // BH is the blank's attribute; CX = 020Ah is the top left corner, row 2, column 10, and DX =
    // 0513h the bottom right, row 5, column 19.
    int10(machine.pc(), static_cast<std::uint16_t>(c.function << 8 | c.lines), 0x1E00, 0x020A,
          0x0513);
    std::string column;
    std::string blanks;
    for (std::uint16_t row = 0; row < 8; ++row) {
      const auto cell =
          memory.read16(RealAddress{0xB800, static_cast<std::uint16_t>((row * 80 + 10) * 2)});
      column += static_cast<char>(cell & 0xFF);
      // An attribute that is neither of the two becomes '?', which matches no expected string.
      blanks += (cell >> 8) == 0x1E ? '1' : (cell >> 8) == 0x07 ? '0' : '?';
    }
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(blanks, c.blanks);
    // The right edge of the window moved too; the columns beside it did not.
    EXPECT_EQ(memory.read8(RealAddress{0xB800, (3 * 80 + 19) * 2}),
              static_cast<std::uint8_t>(c.column[3]));
    EXPECT_EQ(memory.read8(RealAddress{0xB800, (3 * 80 + 9) * 2}), 'D');
    EXPECT_EQ(memory.read8(RealAddress{0xB800, (3 * 80 + 20) * 2}), 'D');
  }
}

TEST(VideoBios, ScrollClipsAWindowReachingPastTheScreen) {
  HeadlessPc machine(videoOnly(AdapterClass::cga));
  machine.memory().write16(RealAddress{0xB800, (24 * 80 + 79) * 2}, 0x0741);
  // The corner FFFFh means row 255, column 255, and must be cut to row 24, column 79. AL = 0
  // clears the window.
  int10(machine.pc(), 0x0600, 0x3000, 0x0000, 0xFFFF);
  // A space in attribute 30h replaces the 'A', so the clipped window still includes the last cell.
  EXPECT_EQ(machine.memory().read16(RealAddress{0xB800, (24 * 80 + 79) * 2}), 0x3020);
  // Nothing was written after the screen.
  EXPECT_EQ(machine.memory().read16(RealAddress{0xB800, 25 * 80 * 2}), 0x0720);
}

TEST(VideoBios, ReadAndWriteCharacterAtTheCursor) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  int10(pc, 0x0200, 0, 0, 0x0104);
  int10(pc, 0x0941, 0x004F, 3);  // three A in 4Fh
  int10(pc, 0x0A42, 0x0000, 1);  // B over the first, attribute kept
  // AH is the attribute and AL the character: 42h is the new B, and 4Fh survives although function
  // 0Ah was given BL = 0.
  EXPECT_EQ(int10(pc, 0x0800).ax, 0x4F42);
  EXPECT_EQ(screenRowText(pc, 1).substr(0, 8), "    BAA ");
  EXPECT_EQ(int10(pc, 0x0300).dx, 0x0104);  // the cursor stays
}

TEST(VideoBios, TeletypeBellReachesTheFaceAndWritesNothing) {
  HeadlessPc machine(videoOnly(AdapterClass::cga));
  Pc& pc = machine.pc();
  const std::string before = machine.screen();
  int10(pc, 0x0E07);
  int10(pc, 0x0E07);
  EXPECT_EQ(machine.face().bells(), 2);
  EXPECT_EQ(machine.screen(), before);
}

TEST(VideoBios, TeletypeMovesWrapsAndScrolls) {
  HeadlessPc machine(videoOnly(AdapterClass::vga, 25, 80));
  Pc& pc = machine.pc();
  // The step through uint8_t matters for characters above 7Fh: a signed char would extend its sign
  // into AH and destroy the function number 0Eh.
  auto put = [&](std::string_view text) {
    for (char character : text)
      int10(pc, static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(character)));
  };
  // The new line at the bottom takes the attribute under the cursor.
  int10(pc, 0x0600, 0x1700, 0x0000, 0x184F);
  put("first\r\nsecond");
  // Backspace moves the cursor without erasing: from column 6 back to 4, where X replaces the n
  // and leaves "secoXd".
  put("\b\bX");
  int10(pc, 0x0200, 0, 0, 0x1700);
  put(std::string(85, '*'));  // wraps from row 23 to row 24
  // After 85 stars the cursor is at row 24, column 5. The line feed there scrolls the screen up
  // one row, and "last" fills columns 0-3 of the new bottom row, hence 1804h below.
  put("\r\nlast");
  EXPECT_EQ(int10(pc, 0x0300).dx, 0x1804);
  EXPECT_TRUE(test::matchesGolden("video-teletype", machine.screen()));
}

TEST(VideoBios, WriteStringInAllFourForms) {
  struct Case {
    // Bit 0 of the form moves the cursor past the text; bit 1 says that the string holds character
    // and attribute pairs.
    std::uint8_t form;
    std::vector<std::uint8_t> bytes;
    // Counts characters, not bytes: the four bytes of the paired forms make a count of 2.
    std::uint16_t count;
    const char* text;
    const char* attributes;  // hex digit pairs
    std::uint16_t cursorAfter;
  };
  // Text starts at row 5, column 5, so three characters with cursor update end at 0508h; without
  // it the cursor stays at 0000h. In the last case the backspace counts towards the 3 but takes no
  // cell: b lands on a, and the cursor ends at 0506h.
  const Case cases[] = {
      {0, {'a', 'b', 'c'}, 3, "abc", "2f2f2f", 0x0000},
      {1, {'a', 'b', 'c'}, 3, "abc", "2f2f2f", 0x0508},
      {2, {'x', 0x1E, 'y', 0x4F}, 2, "xy", "1e4f", 0x0000},
      {3, {'x', 0x1E, 'y', 0x4F}, 2, "xy", "1e4f", 0x0507},
      // Control characters act as on the teletype.
      {1, {'a', 0x08, 'b'}, 3, "b", "2f", 0x0506},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.form));
    HeadlessPc machine(videoOnly(AdapterClass::vga));
    Pc& pc = machine.pc();
    constexpr RealAddress source{0x3000, 0x0040};
    for (std::size_t index = 0; index < c.bytes.size(); ++index) {
      machine.memory().write8(source.linear().plus(static_cast<std::uint32_t>(index)),
                              c.bytes[index]);
    }
    Registers r;
    r.ax = static_cast<std::uint16_t>(0x1300 | c.form);
    // BL = 2Fh is the attribute for forms 0 and 1. Forms 2 and 3 must ignore it in favour of those
    // in the string.
    r.bx = 0x002F;
    r.cx = c.count;
    r.dx = 0x0505;
    r.es = source.segment;
    r.bp = source.offset;
    pc.interrupt(0x10, r);
    const std::string row = screenRowText(pc, 5);
    EXPECT_EQ(row.substr(5, std::string(c.text).size()), c.text);
    std::string attributes;
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t index = 0; index < std::string(c.text).size(); ++index) {
      // The attribute is the odd byte of a cell, hence the + 1 after doubling the cell number.
      const std::uint8_t attribute = machine.memory().read8(
          RealAddress{0xB800, static_cast<std::uint16_t>((5 * 80 + 5 + index) * 2 + 1)});
      attributes += kHex[attribute >> 4];
      attributes += kHex[attribute & 15];
    }
    EXPECT_EQ(attributes, c.attributes);
    EXPECT_EQ(int10(pc, 0x0300).dx, c.cursorAfter);
  }
}

}  // namespace
}  // namespace mirvo::platform
