// The adapter's ports: blink through the mode-select register and through
// the BIOS, the status port's retrace bits, the CRT controller's cursor and
// start address, display pages.
#include <gtest/gtest.h>

#include "platform/devices/video.h"
#include "platform/host/headless_pc.h"
#include "platform/machine/bios_data.h"
#include "platform/machine/screen_snapshot.h"
#include "video_fixture.h"

namespace mirvo::platform {
namespace {

using test::int10;
using test::videoOnly;

// What the screen layer does on an MDA or CGA: the mode-select value from
// 0040:0065 with bit 5 changed, out to CRTC base + 4, and back into 0065.
void blinkThroughPorts(Pc& pc, bool blink) {
  PcMemory& memory = pc.memory();
  const std::uint16_t base = memory.read16(bios::at(bios::kCrtcBase));
  std::uint8_t value = memory.read8(bios::at(bios::kModeSelect));
  value = blink ? (value | 0x20) : (value & ~0x20);
  pc.out8(static_cast<std::uint16_t>(base + 4), value);
  memory.write8(bios::at(bios::kModeSelect), value);
}

TEST(VideoAdapter, BlinkTogglesThroughTheModeSelectRegister) {
  for (AdapterClass adapter : {AdapterClass::mda, AdapterClass::cga}) {
    HeadlessPc machine(videoOnly(adapter));
    Pc& pc = machine.pc();
    EXPECT_TRUE(videoScreen(pc).blink);
    EXPECT_EQ(pc.memory().read8(bios::at(bios::kModeSelect)) & 0x20, 0x20);
    blinkThroughPorts(pc, false);
    EXPECT_FALSE(videoScreen(pc).blink);
    blinkThroughPorts(pc, true);
    EXPECT_TRUE(videoScreen(pc).blink);
    // These adapters have no BIOS toggle: 1003h changes nothing.
    int10(pc, 0x1003, 0x0000);
    EXPECT_TRUE(videoScreen(pc).blink);
  }
}

TEST(VideoAdapter, BlinkTogglesThroughTheBiosOnEgaAndVga) {
  for (AdapterClass adapter : {AdapterClass::ega, AdapterClass::vga}) {
    HeadlessPc machine(videoOnly(adapter));
    Pc& pc = machine.pc();
    EXPECT_TRUE(videoScreen(pc).blink);
    int10(pc, 0x1003, 0x0000);
    EXPECT_FALSE(videoScreen(pc).blink);
    EXPECT_EQ(pc.memory().read8(bios::at(bios::kModeSelect)) & 0x20, 0);
    EXPECT_NE(machine.screen().find("blink=off"), std::string::npos);
    int10(pc, 0x1003, 0x0001);
    EXPECT_TRUE(videoScreen(pc).blink);
    EXPECT_EQ(pc.memory().read8(bios::at(bios::kModeSelect)) & 0x20, 0x20);
    // A mode set brings blinking back.
    int10(pc, 0x1003, 0x0000);
    int10(pc, 0x0003);
    EXPECT_TRUE(videoScreen(pc).blink);
  }
}

TEST(VideoAdapter, AttributeControllerBlinkBitThroughItsPort) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  pc.in8(0x3DA);  // the next write to 3C0h is an index
  pc.out8(0x3C0, 0x10);
  const std::uint8_t modeControl = pc.in8(0x3C1);
  pc.out8(0x3C0, modeControl & ~0x08);
  EXPECT_FALSE(videoScreen(pc).blink);
  pc.in8(0x3DA);
  pc.out8(0x3C0, 0x10);
  pc.out8(0x3C0, modeControl | 0x08);
  EXPECT_TRUE(videoScreen(pc).blink);
}

// The snow control's two waits: while the bit is set, then until it is set.
// Each must end within a few reads.
bool bothWaitsEnd(Pc& pc, std::uint16_t port, std::uint8_t bit) {
  constexpr int kPatience = 100;
  int reads = 0;
  while ((pc.in8(port) & bit) != 0) {
    if (++reads > kPatience) return false;
  }
  while ((pc.in8(port) & bit) == 0) {
    if (++reads > kPatience) return false;
  }
  return true;
}

TEST(VideoAdapter, StatusPortRetraceBitsEndBothWaitLoops) {
  struct Case {
    AdapterClass adapter;
    std::uint16_t port;
  };
  for (const Case& c : {Case{AdapterClass::mda, 0x3BA}, Case{AdapterClass::mda, 0x3DA},
                        Case{AdapterClass::cga, 0x3DA}, Case{AdapterClass::ega, 0x3DA},
                        Case{AdapterClass::vga, 0x3DA}}) {
    HeadlessPc machine(videoOnly(c.adapter));
    for (std::uint8_t bit : {std::uint8_t{0x01}, std::uint8_t{0x08}}) {
      SCOPED_TRACE(static_cast<int>(bit));
      // From either phase of the signal.
      EXPECT_TRUE(bothWaitsEnd(machine.pc(), c.port, bit));
      machine.pc().in8(c.port);
      EXPECT_TRUE(bothWaitsEnd(machine.pc(), c.port, bit));
    }
  }
}

TEST(VideoAdapter, CrtcPortsMoveAndShapeTheCursor) {
  HeadlessPc machine(videoOnly(AdapterClass::cga));
  Pc& pc = machine.pc();
  const std::uint16_t location = 7 * 80 + 33;
  pc.out8(0x3D4, 0x0E);
  pc.out8(0x3D5, location >> 8);
  pc.out8(0x3D4, 0x0F);
  pc.out8(0x3D5, location & 0xFF);
  VideoScreen screen = videoScreen(pc);
  EXPECT_TRUE(screen.cursorVisible);
  EXPECT_EQ(screen.cursorRow, 7);
  EXPECT_EQ(screen.cursorColumn, 33);
  pc.out8(0x3D4, 0x0A);
  pc.out8(0x3D5, 0x20);
  EXPECT_FALSE(videoScreen(pc).cursorVisible);
  // The BIOS writes the same registers.
  int10(pc, 0x0100, 0, 0x0607);
  pc.out8(0x3D4, 0x0B);
  EXPECT_EQ(pc.in8(0x3D5), 0x07);
  EXPECT_TRUE(videoScreen(pc).cursorVisible);
}

TEST(VideoAdapter, ActivePageMovesTheStartAddressAndTheShownScreen) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  PcMemory& memory = pc.memory();
  const std::uint16_t pageSize = memory.read16(bios::at(bios::kVideoPageSize));
  ASSERT_GE(pageSize, 80 * 25 * 2);
  memory.write16(RealAddress{0xB800, 0}, 0x0730);         // '0' on page 0
  memory.write16(RealAddress{0xB800, pageSize}, 0x0731);  // '1' on page 1
  int10(pc, 0x0200, 0x0100, 0, 0x0203);                   // page 1's cursor
  int10(pc, 0x0501);
  EXPECT_EQ(memory.read8(bios::at(bios::kActivePage)), 1);
  EXPECT_EQ(memory.read16(bios::at(bios::kVideoPageStart)), pageSize);
  EXPECT_EQ(screenRowText(pc, 0).substr(0, 1), "1");
  VideoScreen screen = videoScreen(pc);
  EXPECT_EQ(screen.cursorRow, 2);
  EXPECT_EQ(screen.cursorColumn, 3);
  EXPECT_EQ(int10(pc, 0x0F00).bh(), 1);
  // Scrolling works on the active page.
  int10(pc, 0x0600, 0x0700, 0, 0x184F);
  EXPECT_EQ(memory.read16(RealAddress{0xB800, pageSize}), 0x0720);
  EXPECT_EQ(memory.read16(RealAddress{0xB800, 0}), 0x0730);
  int10(pc, 0x0500);
  EXPECT_EQ(screenRowText(pc, 0).substr(0, 1), "0");
  // No page past the buffer.
  int10(pc, 0x0509);
  EXPECT_EQ(memory.read8(bios::at(bios::kActivePage)), 0);
}

TEST(VideoAdapter, MonochromeTextLivesAtB000) {
  HeadlessPc machine(videoOnly(AdapterClass::mda));
  Pc& pc = machine.pc();
  pc.memory().write16(RealAddress{0xB000, 2}, 0x0748);
  pc.memory().write16(RealAddress{0xB800, 4}, 0x0749);
  EXPECT_EQ(screenRowText(pc, 0).substr(0, 3), " H ");
  EXPECT_EQ(pc.memory().read16(bios::at(bios::kCrtcBase)), 0x3B4);
}

}  // namespace
}  // namespace mirvo::platform
