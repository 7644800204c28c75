// The adapter as the rest of the PC sees it: install, resize, and what the
// face shows.
#include "platform/devices/video.h"

#include <algorithm>
#include <memory>

#include "platform/devices/video_adapter.h"

namespace mirvo::platform {

using video::Adapter;
using video::adapterOf;

// Creates the display adapter, passes resizes on to it and builds the picture of the screen that
// the face draws. Installation hands the device to the PC first, then sets its class, ports and
// BIOS before powering it on; the later calls find it again through adapterOf. A screen request
// reads the adapter's registers and takes either the graphics planes or the text page in PC
// memory.
void videoInstall(Pc& pc, const VideoConfig& config) {
  auto device = std::make_unique<Adapter>();
  Adapter& adapter = *device;
  pc.attach(video::kDeviceName, std::move(device));
  adapter.adapterClass = config.adapter;
  video::adapterInstallPorts(pc, adapter);
  video::biosInstall(pc, adapter);
  video::adapterPowerOn(pc, adapter, config);
}

void videoResize(Pc& pc, std::uint16_t rows, std::uint16_t columns) {
  video::adapterResize(pc, adapterOf(pc), rows, columns);
}

std::uint32_t videoResizeCount(const Pc& pc) {
  return adapterOf(pc).resizeCount;
}

VideoScreen videoScreen(const Pc& pc) {
  const Adapter& adapter = adapterOf(pc);
  VideoScreen screen;
  screen.graphics = adapter.graphics;
  screen.mode = adapter.mode;
  screen.charHeight = adapter.charHeight;
  screen.rows = adapter.rows;
  screen.columns = adapter.columns;
  screen.blink = video::adapterBlink(adapter);
  if (adapter.graphics) {
    for (int number = 0; number < 4; ++number) screen.planes[number] = adapter.plane(number);
    screen.pixelRows = adapter.scanLines;
    // A plane switched off has its bit cleared from the colour number: with 0x07 enabled, value
    // 0x0F takes its colour from register 7.
    const std::uint8_t enabled = adapter.ac[video::kAcPlaneEnable] & 0x0F;
    for (int value = 0; value < 16; ++value)
      screen.palette[value] = adapter.ac[value & enabled] & 0x3F;
    screen.cells = adapter.graphicsText.data();
    // The cursor fields keep their defaults in graphics modes.
    return screen;
  }

  // The shown page starts at the CRT controller's start address; one that
  // would run past the buffer shows the buffer's start.
  const std::uint32_t size = std::uint32_t{adapter.rows} * adapter.columns * 2;
  // The register counts cells of two bytes, character and attribute, so 2048 means byte 4096.
  std::uint32_t start = video::crtcRead16(adapter, video::kCrtcStartHigh) * 2u;
  if (start + size > adapter.textBufferSize()) start = 0;
  screen.cells =
      pc.memory().pointer(RealAddress{adapter.textSegment(), 0}.linear().plus(start), size);

  const std::uint8_t cursorStart = adapter.crtc[video::kCrtcCursorStart];
  const std::uint32_t location = video::crtcRead16(adapter, video::kCrtcCursorHigh) * 2u;
  // The cursor address is absolute in the buffer, not relative to the page. With start 4096, 80
  // columns and a cursor register of 2213, the byte is 4426, the cell 165, hence row 2, column 5.
  // A cursor outside the page keeps the default fields.
  if (location >= start && location < start + size) {
    const std::uint32_t cell = (location - start) / 2;
    screen.cursorRow = static_cast<std::uint16_t>(cell / adapter.columns);
    screen.cursorColumn = static_cast<std::uint16_t>(cell % adapter.columns);
    screen.cursorVisible = (cursorStart & 0x20) == 0;
  }
  return screen;
}

}  // namespace mirvo::platform
