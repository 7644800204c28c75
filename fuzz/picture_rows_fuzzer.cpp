// A picture header and rows as a database holds them: decoding and drawing
// stay inside the row buffer and the shown planes, and the sequencer's map
// mask ends at all four planes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/kdb.h"
#include "kernel/near_heap.h"
#include "platform/devices/video.h"
#include "platform/host/headless_pc.h"
#include "ui/screen.h"
#include "viewer/picture_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 16;
  if (size < kHeader) return 0;
  static mirvo::platform::HeadlessPc* machine = [] {
    mirvo::platform::HeadlessOptions options;
    options.mouse = false;
    auto* pc = new mirvo::platform::HeadlessPc(options);
    mirvo::ui::vidSetMode(0x12);
    mirvo::ui::vidDetect();
    return pc;
  }();
  std::uint16_t words[8];
  std::memcpy(words, data, sizeof words);
  mirvo::kernel::PictureInfo picture{words[0], words[1], words[2], words[3], words[4],
                                     words[5], words[6], words[7], nullptr,  0};
  // The rows in a buffer of their own size, so a read past them is caught.
  std::vector<std::uint8_t> rows(data + kHeader, data + size);
  picture.rows = rows.data();
  picture.rowsLength = static_cast<std::uint16_t>(std::min<std::size_t>(rows.size(), 0xFFFF));
  // The viewer takes the row buffer from the near heap: no larger one is had.
  const std::size_t bufferSize = std::size_t{picture.planes} * picture.rowBytes + 20;
  if (bufferSize > mirvo::kernel::kNearHeapSize) return 0;
  std::vector<std::uint8_t> buffer(bufferSize);
  mirvo::viewer::drawPicture(picture, buffer.data(), (words[7] & 1) != 0, (words[7] & 2) != 0);

  // The mask is back at 0Fh: a write reaches every plane.
  mirvo::platform::Pc& pc = machine->pc();
  pc.memory().write8(mirvo::platform::RealAddress{0xA000, 479 * 80}.linear(), 0xA5);
  const mirvo::platform::VideoScreen screen = mirvo::platform::videoScreen(pc);
  for (int p = 0; p < 4; ++p) {
    if (screen.planes[p][479 * 80] != 0xA5) __builtin_trap();
  }
  return 0;
}
