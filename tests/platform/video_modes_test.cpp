// Modes and line counts: mode set, the EGA and VGA line modes as the screen
// layer selects them, the terminal's screen size and its resizes.
#include <gtest/gtest.h>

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

// The screen layer's line-count change: on a VGA select the scan lines,
// set the current mode again, load the ROM font into block 0.
void setLines(Pc& pc, int lines, bool vga) {
  std::uint8_t selector = 2;
  std::uint8_t font = 0x14;
  if (lines >= 26 && lines <= 28) {
    font = 0x11;
  } else if (lines >= 29 && lines <= 43) {
    selector = 1;
    font = 0x12;
  } else if (lines >= 44 && lines <= 50) {
    font = 0x12;
  }
  if (vga) EXPECT_EQ(int10(pc, static_cast<std::uint16_t>(0x1200 | selector), 0x0030).al(), 0x12);
  int10(pc, int10(pc, 0x0F00).al() & 0x7F);
  int10(pc, static_cast<std::uint16_t>(0x1100 | font), 0x0000);
}

TEST(VideoModes, LineModesFollowScanLinesAndFont) {
  struct Case {
    AdapterClass adapter;
    int requested;
    std::uint16_t rows;
    std::uint16_t charHeight;
  };
  const Case cases[] = {
      {AdapterClass::vga, 25, 25, 16},
      {AdapterClass::vga, 28, 28, 14},
      {AdapterClass::vga, 43, 43, 8},
      {AdapterClass::vga, 50, 50, 8},
      {AdapterClass::vga, 60, 25, 16},
      {AdapterClass::ega, 43, 43, 8},
      {AdapterClass::ega, 25, 25, 14},
      // The EGA has 350 scan lines only: its most is 43.
      {AdapterClass::ega, 50, 43, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.adapter == AdapterClass::vga ? "VGA " : "EGA ") << c.requested);
    HeadlessPc machine(videoOnly(c.adapter));
    Pc& pc = machine.pc();
    setLines(pc, c.requested, c.adapter == AdapterClass::vga);
    const Registers font = int10(pc, 0x1130, 0x0000);
    EXPECT_EQ(font.dl() + 1, c.rows);
    EXPECT_EQ(font.cx, c.charHeight);
    EXPECT_EQ(pc.memory().read8(bios::at(bios::kVideoRowsMinusOne)) + 1, c.rows);
    EXPECT_EQ(pc.memory().read16(bios::at(bios::kCharHeight)), c.charHeight);
    const VideoScreen screen = videoScreen(pc);
    EXPECT_EQ(screen.rows, c.rows);
    EXPECT_EQ(screen.columns, 80);
    EXPECT_EQ(screen.charHeight, c.charHeight);
    // The last row is a real one: the BIOS writes it and the face shows it.
    int10(pc, 0x0200, 0, 0, static_cast<std::uint16_t>((c.rows - 1) << 8));
    int10(pc, 0x0E5A);
    EXPECT_EQ(screenRowText(pc, c.rows - 1).substr(0, 1), "Z");
  }
}

TEST(VideoModes, ScanLineSelectionTakesEffectAtTheNextModeSet) {
  struct Case {
    std::uint8_t selector;
    std::uint16_t charHeight;
  };
  for (const Case& c : {Case{0, 8}, Case{1, 14}, Case{2, 16}}) {
    SCOPED_TRACE(static_cast<int>(c.selector));
    HeadlessPc machine(videoOnly(AdapterClass::vga));
    Pc& pc = machine.pc();
    EXPECT_EQ(int10(pc, static_cast<std::uint16_t>(0x1200 | c.selector), 0x0030).al(), 0x12);
    EXPECT_EQ(int10(pc, 0x1130).cx, 16);  // not yet
    int10(pc, 0x0003);
    EXPECT_EQ(int10(pc, 0x1130).cx, c.charHeight);
    EXPECT_EQ(videoScreen(pc).rows, 25);
    // The 8x8 font then gives scan lines / 8 rows.
    int10(pc, 0x1112, 0x0000);
    EXPECT_EQ(videoScreen(pc).rows, (c.charHeight * 25) / 8);
  }
}

TEST(VideoModes, LineModesLeaveMonochromeAndCgaAlone) {
  for (AdapterClass adapter : {AdapterClass::mda, AdapterClass::cga}) {
    HeadlessPc machine(videoOnly(adapter));
    Pc& pc = machine.pc();
    EXPECT_EQ(int10(pc, 0x1201, 0x0030).al(), 0x01);  // no scan-line selection
    int10(pc, 0x1112, 0x0000);
    EXPECT_EQ(videoScreen(pc).rows, 25);
  }
  // And the EGA has no scan-line selection either.
  HeadlessPc ega(videoOnly(AdapterClass::ega));
  EXPECT_EQ(int10(ega.pc(), 0x1202, 0x0030).al(), 0x02);
}

TEST(VideoModes, PowerOnInALineModeAsAUsersPcMayBe) {
  struct Case {
    AdapterClass adapter;
    std::uint16_t rows;
    std::uint16_t charHeight;
  };
  for (const Case& c : {Case{AdapterClass::ega, 43, 8}, Case{AdapterClass::vga, 50, 8},
                        Case{AdapterClass::vga, 28, 14}, Case{AdapterClass::ega, 25, 14}}) {
    SCOPED_TRACE(c.rows);
    HeadlessPc machine(videoOnly(c.adapter, c.rows));
    const Registers font = int10(machine.pc(), 0x1130, 0x0000);
    EXPECT_EQ(font.dl() + 1, c.rows);
    EXPECT_EQ(font.cx, c.charHeight);
  }
}

TEST(VideoModes, ModeSetClearsHomesAndKeepsMemoryWithBit7) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  PcMemory& memory = pc.memory();
  memory.write16(RealAddress{0xB800, 0}, 0x4F41);
  int10(pc, 0x0200, 0, 0, 0x0A0A);
  int10(pc, 0x0200, 0x0300, 0, 0x0505);
  int10(pc, 0x0100, 0, 0x2000);
  int10(pc, 0x0501);

  int10(pc, 0x0083);  // mode 3, memory kept
  EXPECT_EQ(memory.read16(RealAddress{0xB800, 0}), 0x4F41);
  EXPECT_EQ(int10(pc, 0x0F00).al(), 0x83);

  int10(pc, 0x0200, 0, 0, 0x0A0A);
  int10(pc, 0x0003);
  EXPECT_EQ(memory.read16(RealAddress{0xB800, 0}), 0x0720);
  EXPECT_EQ(int10(pc, 0x0F00).al(), 0x03);
  EXPECT_EQ(int10(pc, 0x0300).dx, 0);
  EXPECT_EQ(int10(pc, 0x0300, 0x0300).dx, 0);
  EXPECT_EQ(memory.read8(bios::at(bios::kActivePage)), 0);
  const VideoScreen screen = videoScreen(pc);
  EXPECT_TRUE(screen.cursorVisible);
  EXPECT_EQ(screen.cursorRow, 0);
  EXPECT_EQ(screen.cursorColumn, 0);
}

TEST(VideoModes, FortyColumnModesOnColourAdapters) {
  HeadlessPc machine(videoOnly(AdapterClass::cga));
  Pc& pc = machine.pc();
  int10(pc, 0x0001);
  EXPECT_EQ(int10(pc, 0x0F00).ah(), 40);
  EXPECT_EQ(videoScreen(pc).columns, 40);
  EXPECT_EQ(pc.memory().read16(bios::at(bios::kVideoColumns)), 40);
  // A mode the adapter lacks is refused, as its BIOS does.
  int10(pc, 0x0012);
  EXPECT_EQ(int10(pc, 0x0F00).al(), 1);
  EXPECT_FALSE(videoScreen(pc).graphics);
}

TEST(VideoModes, TerminalScreenKeepsItsSizeAndFollowsResizes) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  EXPECT_EQ(videoResizeCount(pc), 0u);
  int10(pc, 0x0200, 0, 0, 0x1840);
  videoResize(pc, 50, 132);
  EXPECT_EQ(videoResizeCount(pc), 1u);

  auto expectSize = [&](std::uint16_t rows, std::uint16_t columns) {
    const VideoScreen screen = videoScreen(pc);
    EXPECT_EQ(screen.rows, rows);
    EXPECT_EQ(screen.columns, columns);
    EXPECT_EQ(pc.memory().read16(bios::at(bios::kVideoColumns)), columns);
    EXPECT_EQ(pc.memory().read8(bios::at(bios::kVideoRowsMinusOne)) + 1, rows);
    EXPECT_GE(pc.memory().read16(bios::at(bios::kVideoPageSize)), rows * columns * 2);
    EXPECT_EQ(int10(pc, 0x0F00).ah(), columns);
    Registers r;
    r.ax = 0x1B00;
    r.es = 0x2000;
    pc.interrupt(0x10, r);
    EXPECT_EQ(pc.memory().read8(RealAddress{0x2000, 0x22}), rows);
    EXPECT_EQ(pc.memory().read16(RealAddress{0x2000, 0x05}), columns);
  };
  expectSize(50, 132);
  // The cell of row 40, column 100 is where the screen layer computes it.
  pc.memory().write16(RealAddress{0xB800, (40 * 132 + 100) * 2}, 0x0758);
  EXPECT_EQ(screenRowText(pc, 40).substr(100, 1), "X");

  // Mode sets and line changes keep the terminal's size.
  setLines(pc, 25, true);
  expectSize(50, 132);
  setLines(pc, 43, true);
  expectSize(50, 132);

  // A smaller terminal keeps the cursor on the screen.
  int10(pc, 0x0200, 0, 0, 0x3183);
  videoResize(pc, 24, 100);
  expectSize(24, 100);
  EXPECT_EQ(int10(pc, 0x0300).dx, 0x1763);
  EXPECT_EQ(videoResizeCount(pc), 2u);
}

TEST(VideoModes, TerminalSizeAtPowerOn) {
  HeadlessPc machine({.adapter = AdapterClass::vga,
                      .rows = 60,
                      .columns = 160,
                      .keyboard = false,
                      .timer = false,
                      .mouse = false,
                      .dos = false});
  Pc& pc = machine.pc();
  EXPECT_EQ(videoScreen(pc).rows, 60);
  EXPECT_EQ(videoScreen(pc).columns, 160);
  EXPECT_EQ(pc.memory().read8(bios::at(bios::kVideoRowsMinusOne)), 59);
  // Too large for the 32 KiB text window: the rows that fit.
  videoResize(pc, 200, 255);
  EXPECT_EQ(videoScreen(pc).columns, 255);
  EXPECT_EQ(videoScreen(pc).rows, 64);
}

// The terminal face's adapter: every text mode has the terminal's size.
class QuietFace final : public Face {
 public:
  void idle(Pc&) override { ++now_; }
  std::uint64_t nowMs() const override { return now_; }
  void bell() override {}

 private:
  std::uint64_t now_ = 0;
};

TEST(VideoModes, FixedSizeAdapterKeepsTheTerminalsRowsAndColumns) {
  QuietFace face;
  Pc pc(face);
  videoInstall(pc, VideoConfig{AdapterClass::vga, 50, 132, true});
  auto size = [&] {
    const VideoScreen screen = videoScreen(pc);
    return std::pair<int, int>(screen.rows, screen.columns);
  };
  EXPECT_EQ(size(), std::make_pair(50, 132));
  int10(pc, 0x0003);
  EXPECT_EQ(size(), std::make_pair(50, 132));
  int10(pc, 0x1111, 0x0000);  // the 8x14 font: only the character height changes
  EXPECT_EQ(size(), std::make_pair(50, 132));
  EXPECT_EQ(int10(pc, 0x1130).cx, 14);
  EXPECT_EQ(int10(pc, 0x1130).dl(), 49);
  // Graphics modes keep their own resolution, and text comes back at size.
  int10(pc, 0x0012);
  EXPECT_EQ(videoScreen(pc).pixelRows, 480);
  int10(pc, 0x0003);
  EXPECT_EQ(size(), std::make_pair(50, 132));
  EXPECT_EQ(videoResizeCount(pc), 0u);
}

// A 43-line EGA screen drawn through the BIOS alone: a cleared window, text
// through write string and the teletype, a scrolled part, on the rows past 25.
TEST(VideoModes, ScreenOfAnEgaIn43Lines) {
  HeadlessPc machine(videoOnly(AdapterClass::ega, 43));
  Pc& pc = machine.pc();
  int10(pc, 0x0600, 0x1F00, 0x0000, 0x2A4F);
  int10(pc, 0x0600, 0x4E00, 0x1E0A, 0x2845);
  constexpr RealAddress source{0x3000, 0};
  const std::string title = "Forty-three lines";
  for (std::size_t index = 0; index < title.size(); ++index) {
    pc.memory().write8(source.linear().plus(static_cast<std::uint32_t>(index)),
                       static_cast<std::uint8_t>(title[index]));
  }
  Registers r;
  r.ax = 0x1301;
  r.bx = 0x0070;
  r.cx = static_cast<std::uint16_t>(title.size());
  r.dx = 0x1E0C;
  r.es = source.segment;
  pc.interrupt(0x10, r);
  for (int line = 0; line < 12; ++line) {
    int10(pc, 0x0200, 0, 0, static_cast<std::uint16_t>((0x20 + line) << 8 | 0x0C));
    int10(pc, static_cast<std::uint16_t>(0x0E30 + line % 10));
  }
  int10(pc, 0x0702, 0x2E00, 0x200C, 0x2820);  // down two rows, new rows in 2Eh
  int10(pc, 0x0200, 0, 0, 0x2A00);
  for (char character : std::string("bottom row")) {
    int10(pc, static_cast<std::uint16_t>(0x0E00 | character));
  }
  EXPECT_TRUE(test::matchesGolden("video-ega-43-lines", machine.screen()));
}

}  // namespace
}  // namespace mirvo::platform
