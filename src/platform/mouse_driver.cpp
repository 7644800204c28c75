// Placeholder until the mouse driver lands.
#include "platform/mouse_driver.h"

namespace mirvo::platform {

void mouseDriverInstall(Pc&) {}
void mouseDriverEvent(Pc&, std::uint16_t, std::uint16_t, std::uint8_t) {}
MousePointer mousePointer(const Pc&) { return {}; }

}  // namespace mirvo::platform
