// The mouse driver (int 33h), in text cells of 8 driver units: reset,
// show/hide with the driver's counter, position and buttons, press and
// release counts, limits, the text pointer (software pointer with screen and
// pointer masks), state save/restore and the software reset. The face feeds
// it the terminal's mouse events and lays the pointer over the shown screen;
// the pointer is never written into video memory.
//
// Without `mouseDriverInstall` vector 33h stays 0000:0000, which a program
// reads as "no driver".
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace mirvo::platform {

void mouseDriverInstall(Pc& pc);

// The mouse is at (column, row) with these buttons held (1 left, 2 right,
// 4 middle). Presses and releases are counted per button.
void mouseDriverEvent(Pc& pc, std::uint16_t column, std::uint16_t row, std::uint8_t buttons);

struct MousePointer {
  bool visible = false;  // the driver's show counter is at 0
  std::uint16_t column = 0;
  std::uint16_t row = 0;
  std::uint16_t screenMask = 0xFFFF;  // cell shown = (cell AND screenMask) XOR pointerMask
  std::uint16_t pointerMask = 0x7700;
};
// The text pointer as the face should draw it; not visible without a driver.
MousePointer mousePointer(const Pc& pc);

}  // namespace mirvo::platform
