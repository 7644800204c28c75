// Inside the video adapter: the hardware state that the BIOS (video_bios.cpp),
// the mode code (video_modes.cpp) and the ports (video_adapter.cpp) share.
// Only the video files include this; everyone else uses video.h.
//
// The adapter keeps what a real one keeps in its registers: the CRT
// controller (cursor shape and location, start address), the mode-select
// register (MDA, CGA), the attribute controller (palette, blink bit), the
// sequencer and graphics controller (map mask, read map), the four graphics
// planes (behind the A000h window in graphics modes) and the current layout. The BIOS data area
// mirrors the layout for programs; the face reads the registers through `videoScreen`.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/devices/video.h"
#include "platform/machine/pc.h"
#include "platform/machine/zeroed_bytes.h"

namespace mirvo::platform::video {

inline constexpr char kDeviceName[] = "video adapter";

inline constexpr std::uint16_t kMonoSegment = 0xB000;
inline constexpr std::uint16_t kColorSegment = 0xB800;
inline constexpr std::uint16_t kGraphicsSegment = 0xA000;
inline constexpr std::uint32_t kPlaneSize = 0x10000;
inline constexpr std::uint16_t kGraphicsRowBytes = 80;  // 640 pixels, 8 a byte
inline constexpr std::uint16_t kGraphicsTextRows = 30;  // 480 pixel rows of 16

// Text buffer sizes: the MDA has 4 KiB, the others a 32 KiB window at B800h.
inline constexpr std::uint32_t kMonoBufferSize = 0x1000;
inline constexpr std::uint32_t kColorBufferSize = 0x8000;

// Where the video ROM keeps its static functionality table (int 10h 1Bh
// hands out a far pointer to it).
inline constexpr RealAddress kStaticTable{0xF000, 0x0200};

// CRT controller registers used here.
inline constexpr std::uint8_t kCrtcMaxScanLine = 0x09;
inline constexpr std::uint8_t kCrtcCursorStart = 0x0A;
inline constexpr std::uint8_t kCrtcCursorEnd = 0x0B;
inline constexpr std::uint8_t kCrtcStartHigh = 0x0C;
inline constexpr std::uint8_t kCrtcStartLow = 0x0D;
inline constexpr std::uint8_t kCrtcCursorHigh = 0x0E;
inline constexpr std::uint8_t kCrtcCursorLow = 0x0F;

// Attribute controller: palette 00h-0Fh, mode control 10h (bit 3: blink),
// colour plane enable 12h.
inline constexpr std::uint8_t kAcModeControl = 0x10;
inline constexpr std::uint8_t kAcOverscan = 0x11;
inline constexpr std::uint8_t kAcPlaneEnable = 0x12;
inline constexpr std::uint8_t kAcBlinkBit = 0x08;

// Sequencer map mask and graphics controller read map.
inline constexpr std::uint8_t kSeqMapMask = 0x02;
inline constexpr std::uint8_t kGcReadMap = 0x04;

// Mode-select register bit 5: attribute bit 7 blinks.
inline constexpr std::uint8_t kModeSelectBlink = 0x20;

// Scan-line selections of int 10h 12h BL=30h.
enum class ScanLines : std::uint8_t { lines200 = 0, lines350 = 1, lines400 = 2 };

struct Adapter final : PcDevice, MemoryWindow {
  AdapterClass adapterClass = AdapterClass::vga;
  // The terminal face's screen: text modes keep these rows and columns.
  bool fixedSize = false;
  std::uint16_t fixedRows = 25;
  std::uint16_t fixedColumns = 80;

  // The current layout.
  std::uint8_t mode = 3;
  bool graphics = false;
  std::uint16_t rows = 25;
  std::uint16_t columns = 80;
  std::uint16_t charHeight = 16;
  std::uint16_t scanLines = 400;  // vertical resolution of the current mode

  // CRT controller and the CGA/MDA registers.
  std::uint8_t crtcIndex = 0;
  std::array<std::uint8_t, 32> crtc{};
  std::uint8_t modeSelect = 0;
  std::uint8_t colorSelect = 0;
  std::uint8_t statusReads = 0;

  // Attribute controller: index and data share 3C0h, a flip-flop (reset by
  // reading the status port) tells which one a write is.
  bool acExpectsIndex = true;
  std::uint8_t acIndex = 0;
  std::array<std::uint8_t, 0x15> ac{};

  std::uint8_t seqIndex = 0;
  std::array<std::uint8_t, 5> seq{};
  std::uint8_t gcIndex = 0;
  std::array<std::uint8_t, 9> gc{};

  // The graphics planes. In graphics modes they answer for the A000h
  // window: a write goes to every plane the map mask enables, a read comes
  // from the plane the read map selects.
  ZeroedBytes planes{4 * kPlaneSize};
  std::uint8_t windowRead(std::uint32_t offset) const override {
    return plane(gc[kGcReadMap] & 3)[offset];
  }
  void windowWrite(std::uint32_t offset, std::uint8_t value) override {
    const unsigned mask = seq[kSeqMapMask] & 0x0F;
    for (int number = 0; number < 4; ++number)
      if ((mask >> number & 1) != 0) plane(number)[offset] = value;
  }

  // Graphics modes: the characters written through the BIOS, as cells
  // (character, attribute; character 0 where none is). The adapter keeps
  // no glyph bitmaps, so text goes here instead of into the planes, and the
  // face draws it over the pixels.
  std::vector<std::uint8_t> graphicsText =
      std::vector<std::uint8_t>(std::size_t{kGraphicsTextRows} * kGraphicsRowBytes * 2, 0);

  std::uint32_t resizeCount = 0;

  bool egaOrBetter() const {
    return adapterClass == AdapterClass::ega || adapterClass == AdapterClass::vga;
  }
  bool isVga() const { return adapterClass == AdapterClass::vga; }
  bool mono() const { return adapterClass == AdapterClass::mda; }
  std::uint16_t textSegment() const { return mono() ? kMonoSegment : kColorSegment; }
  std::uint32_t textBufferSize() const { return mono() ? kMonoBufferSize : kColorBufferSize; }
  std::uint16_t crtcBase() const { return mono() ? 0x3B4 : 0x3D4; }
  std::uint8_t* plane(int number) { return planes.data() + number * kPlaneSize; }
  const std::uint8_t* plane(int number) const { return planes.data() + number * kPlaneSize; }
};

Adapter& adapterOf(Pc& pc);
const Adapter& adapterOf(const Pc& pc);

// Ports (video_adapter.cpp).
void adapterInstallPorts(Pc& pc, Adapter& adapter);
void crtcWrite16(Adapter& adapter, std::uint8_t highIndex, std::uint16_t value);
std::uint16_t crtcRead16(const Adapter& adapter, std::uint8_t highIndex);
// Attribute bit 7 blinks (true) or selects bright backgrounds (false), on
// every adapter class; keeps 0040:0065 bit 5 in step.
void adapterSetBlink(Pc& pc, Adapter& adapter, bool blink);
bool adapterBlink(const Adapter& adapter);
// Lets the planes answer for the A000h window in graphics modes, and gives
// the window back to memory in text modes.
void windowMap(Pc& pc, Adapter& adapter);

// Modes and layout (video_modes.cpp).
void modeSet(Pc& pc, Adapter& adapter, std::uint8_t modeAndFlag);
void fontLoad(Pc& pc, Adapter& adapter, std::uint16_t height);
void scanLinesSelect(Pc& pc, ScanLines lines);
void layoutPublish(Pc& pc, Adapter& adapter);
void adapterPowerOn(Pc& pc, Adapter& adapter, const VideoConfig& config);
void adapterResize(Pc& pc, Adapter& adapter, std::uint16_t rows, std::uint16_t columns);

// Cursor and page helpers the BIOS and the mode code share (video_bios.cpp).
void cursorSync(Pc& pc, Adapter& adapter);
void pageSelect(Pc& pc, Adapter& adapter, std::uint8_t page);
void biosInstall(Pc& pc, Adapter& adapter);

}  // namespace mirvo::platform::video
