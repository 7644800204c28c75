// Placeholder until the adapter lands: a bare 80x25 colour text screen.
#include "platform/video.h"

namespace mirvo::platform {

void videoInstall(Pc&, const VideoConfig&) {}
void videoResize(Pc&, std::uint16_t, std::uint16_t) {}
std::uint32_t videoResizeCount(const Pc&) { return 0; }

VideoScreen videoScreen(const Pc& pc) {
  VideoScreen screen;
  screen.cells = pc.memory().pointer(RealAddress{0xB800, 0}, 80 * 25 * 2);
  screen.rows = 25;
  screen.columns = 80;
  return screen;
}

}  // namespace mirvo::platform
