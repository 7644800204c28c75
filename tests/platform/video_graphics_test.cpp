// Planar graphics as picture pages use them: the A000h window written one
// plane at a time through the sequencer's map mask, read back through the
// graphics controller's read map, the palette the face colours pixels with.
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "platform/devices/video.h"
#include "platform/host/headless_pc.h"
#include "platform/machine/screen_snapshot.h"
#include "video_fixture.h"

namespace mirvo::platform {
namespace {

using test::int10;
using test::videoOnly;

void mapMask(Pc& pc, std::uint8_t mask) {
  pc.out8(0x3C4, 0x02);
  pc.out8(0x3C5, mask);
}

void readMap(Pc& pc, std::uint8_t plane) {
  pc.out8(0x3CE, 0x04);
  pc.out8(0x3CF, plane);
}

// One byte of the A000h window as a program reaches it.
struct WindowByte {
  Pc& pc;
  RealAddress at;
  WindowByte& operator=(std::uint8_t value) {
    pc.memory().write8(at, value);
    return *this;
  }
  operator std::uint8_t() const { return pc.memory().read8(at); }
};
WindowByte window(Pc& pc, std::uint16_t offset) {
  return WindowByte{pc, RealAddress{0xA000, offset}};
}

TEST(VideoGraphics, ModesGiveTheirResolutionAndTextMetrics) {
  struct Case {
    AdapterClass adapter;
    std::uint8_t mode;
    std::uint16_t pixelRows;
    std::uint16_t rows;
    std::uint16_t charHeight;
  };
  for (const Case& c :
       {Case{AdapterClass::ega, 0x10, 350, 25, 14}, Case{AdapterClass::vga, 0x10, 350, 25, 14},
        Case{AdapterClass::vga, 0x11, 480, 30, 16}, Case{AdapterClass::vga, 0x12, 480, 30, 16}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    HeadlessPc machine(videoOnly(c.adapter));
    Pc& pc = machine.pc();
    int10(pc, c.mode);
    EXPECT_EQ(int10(pc, 0x0F00).al(), c.mode);
    const VideoScreen screen = videoScreen(pc);
    EXPECT_TRUE(screen.graphics);
    EXPECT_EQ(screen.pixelRows, c.pixelRows);
    EXPECT_EQ(screen.rows, c.rows);
    EXPECT_EQ(screen.charHeight, c.charHeight);
    EXPECT_EQ(int10(pc, 0x1130).cx, c.charHeight);
    EXPECT_EQ(int10(pc, 0x1130).dl() + 1, c.rows);
    EXPECT_NE(machine.screen().find("graphics 640x"), std::string::npos);
    // Back to text: the screen layer's mode again, cleared.
    int10(pc, 0x0003);
    EXPECT_FALSE(videoScreen(pc).graphics);
    EXPECT_EQ(videoScreen(pc).rows, 25);
  }
}

TEST(VideoGraphics, AdaptersWithoutAModeRefuseIt) {
  struct Case {
    AdapterClass adapter;
    std::uint8_t mode;
  };
  for (const Case& c : {Case{AdapterClass::mda, 0x10}, Case{AdapterClass::cga, 0x12},
                        Case{AdapterClass::ega, 0x11}, Case{AdapterClass::ega, 0x12}}) {
    HeadlessPc machine(videoOnly(c.adapter));
    int10(machine.pc(), c.mode);
    EXPECT_FALSE(videoScreen(machine.pc()).graphics);
  }
}

// One picture row the way picture pages write it: write mode 0, each plane
// through its own map mask, the mask back at 0Fh afterwards.
TEST(VideoGraphics, PlaneByPlaneWritesReachEachPlane) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  int10(pc, 0x0012);
  pc.out8(0x3CE, 0x05);
  pc.out8(0x3CF, 0x00);
  constexpr std::uint16_t kOffset = 100 * 80 + 2;
  // Planes 1 and 3 get the value plane 0 already holds at the same place,
  // and plane 2 the value it held before: each write still counts.
  const std::array<std::array<std::uint8_t, 3>, 4> rows = {{
      {0xF0, 0x0F, 0x00},
      {0xF0, 0xAA, 0x00},
      {0x00, 0x00, 0xFF},
      {0xF0, 0x0F, 0x00},
  }};
  for (int plane = 0; plane < 4; ++plane) {
    mapMask(pc, static_cast<std::uint8_t>(1 << plane));
    for (int index = 0; index < 3; ++index) {
      window(pc, static_cast<std::uint16_t>(kOffset + index)) = rows[plane][index];
    }
  }
  mapMask(pc, 0x0F);

  const VideoScreen screen = videoScreen(pc);
  for (int plane = 0; plane < 4; ++plane) {
    SCOPED_TRACE(plane);
    for (int index = 0; index < 3; ++index) {
      EXPECT_EQ(screen.planes[plane][kOffset + index], rows[plane][index]);
    }
    EXPECT_EQ(screen.planes[plane][kOffset + 3], 0);  // nothing written there
  }

  // Reads come from the plane the read map selects.
  readMap(pc, 1);
  EXPECT_EQ(window(pc, kOffset + 1), 0xAA);
  readMap(pc, 2);
  EXPECT_EQ(window(pc, kOffset + 2), 0xFF);
}

TEST(VideoGraphics, AllPlanesTakeAWriteUnderTheFullMask) {
  HeadlessPc machine(videoOnly(AdapterClass::ega));
  Pc& pc = machine.pc();
  int10(pc, 0x0010);
  window(pc, 0) = 0x81;  // the mask is 0Fh after the mode set
  const VideoScreen screen = videoScreen(pc);
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(screen.planes[plane][0], 0x81);
  EXPECT_EQ(screen.pixelRows, 350);
}

TEST(VideoGraphics, ScrollClearsToAColourInEveryPlane) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  int10(pc, 0x0012);
  window(pc, 0) = 0xFF;
  int10(pc, 0x0600, 0x0500, 0x0000, 0x1D4F);  // colour 5: planes 0 and 2
  const VideoScreen screen = videoScreen(pc);
  constexpr std::uint32_t kLast = 480 * 80 - 1;
  for (std::uint32_t at : {std::uint32_t{0}, kLast}) {
    EXPECT_EQ(screen.planes[0][at], 0xFF);
    EXPECT_EQ(screen.planes[1][at], 0x00);
    EXPECT_EQ(screen.planes[2][at], 0xFF);
    EXPECT_EQ(screen.planes[3][at], 0x00);
  }
  // The window shows the planes as they are now.
  EXPECT_EQ(window(pc, 0), 0xFF);
  readMap(pc, 1);
  EXPECT_EQ(window(pc, 0), 0x00);
}

TEST(VideoGraphics, ScrollMovesCharacterRowsOfPixels) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  int10(pc, 0x0012);
  mapMask(pc, 0x04);
  window(pc, 16 * 80 + 7) = 0x3C;  // character row 1, column 7, plane 2
  int10(pc, 0x0601, 0x0000, 0x0000, 0x1D4F);
  const VideoScreen screen = videoScreen(pc);
  EXPECT_EQ(screen.planes[2][7], 0x3C);
  EXPECT_EQ(screen.planes[2][16 * 80 + 7], 0x00);
}

TEST(VideoGraphics, PaletteColoursPixelValues) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  int10(pc, 0x0012);
  VideoScreen screen = videoScreen(pc);
  EXPECT_EQ(screen.palette[0], 0x00);
  EXPECT_EQ(screen.palette[6], 0x14);   // brown
  EXPECT_EQ(screen.palette[15], 0x3F);  // white
  int10(pc, 0x1000, 0x2A06);            // palette register 6 := 2Ah
  EXPECT_EQ(videoScreen(pc).palette[6], 0x2A);
  EXPECT_EQ(int10(pc, 0x1007, 0x0006).bh(), 0x2A);

  // Two colours: only plane 0 decides.
  int10(pc, 0x0011);
  screen = videoScreen(pc);
  EXPECT_EQ(screen.palette[0], 0x00);
  EXPECT_EQ(screen.palette[1], 0x3F);
  EXPECT_EQ(screen.palette[14], 0x00);
  EXPECT_EQ(screen.palette[15], 0x3F);
}

}  // namespace
}  // namespace mirvo::platform

namespace mirvo::platform {
namespace {

void writeString(Pc& pc, std::string_view text, std::uint8_t attribute, std::uint16_t position) {
  constexpr RealAddress kSource{0x3000, 0};
  for (std::size_t index = 0; index < text.size(); ++index) {
    pc.memory().write8(kSource.linear().plus(static_cast<std::uint32_t>(index)),
                       static_cast<std::uint8_t>(text[index]));
  }
  Registers r;
  r.ax = 0x1300;
  r.bx = attribute;
  r.cx = static_cast<std::uint16_t>(text.size());
  r.dx = position;
  r.es = kSource.segment;
  r.bp = kSource.offset;
  pc.interrupt(0x10, r);
}

std::uint8_t attributeAt(const VideoScreen& screen, int row, int column) {
  return screen.cells[(row * screen.columns + column) * 2 + 1];
}

// The title bar of a picture page: a row of full blocks in colour 15, the
// name written over it with attribute 8Fh comes out dark on the bar.
TEST(VideoGraphics, BiosTextIsKeptAsCellsOverThePixels) {
  HeadlessPc machine(videoOnly(AdapterClass::vga));
  Pc& pc = machine.pc();
  int10(pc, 0x0012);
  int10(pc, 0x09DB, 0x000F, 80);
  writeString(pc, "Picture", 0x8F, 0x0021);
  writeString(pc, "a line", 0x0F, 0x0100);
  int10(pc, 0x0200, 0, 0, 0x1D00);
  int10(pc, 0x0E21, 0x000E);  // teletype: BL is the colour

  VideoScreen screen = videoScreen(pc);
  EXPECT_EQ(screen.cells[32 * 2], 0xDB);
  EXPECT_EQ(screen.cells[33 * 2], 'P');
  EXPECT_EQ(screen.cells[39 * 2], 'e');
  EXPECT_EQ(screen.cells[40 * 2], 0xDB);
  EXPECT_EQ(attributeAt(screen, 0, 33), 0xF0);  // dark on the bar
  EXPECT_EQ(attributeAt(screen, 0, 0), 0x0F);
  EXPECT_EQ(screenRowText(pc, 1).substr(0, 7), "a line ");
  EXPECT_EQ(attributeAt(screen, 1, 0), 0x0F);
  EXPECT_EQ(screenRowText(pc, 29).substr(0, 1), "!");
  EXPECT_EQ(attributeAt(screen, 29, 0), 0x0E);
  int10(pc, 0x0200, 0, 0, 0x0100);
  EXPECT_EQ(int10(pc, 0x0800).al(), 'a');

  // Scrolling moves the text with the pixels; a mode set clears it.
  int10(pc, 0x0601, 0x0000, 0x0000, 0x1D4F);
  EXPECT_EQ(screenRowText(pc, 0).substr(0, 6), "a line");
  int10(pc, 0x0012);
  EXPECT_EQ(videoScreen(pc).cells[0], 0);
}

}  // namespace
}  // namespace mirvo::platform
