// The mouse driver (int 33h), in text cells of 8 driver units: reset (00h)
// and software reset (21h), show and hide (01h, 02h) with the driver's
// counter (the pointer shows while it is 0; hides take it below, shows back
// up to 0 and no further), position and buttons (03h, 04h), press and
// release counts (05h, 06h), limits that clamp the position (07h, 08h), the
// text pointer (0Ah: software pointer with screen and pointer masks), motion
// counters (0Bh), the state size, save and restore (15h, 16h, 17h),
// sensitivity (1Ah, 1Bh), display page (1Dh, 1Eh) and driver information
// (24h). Event handlers (0Ch, 14h) are not offered: the call leaves the
// registers as they were.
//
// The face feeds the driver the terminal's mouse events and lays the
// pointer over the shown screen; the pointer is never written into video
// memory.
//
// Without a driver, `mouseDriverAbsent` makes vector 33h look the way a
// program checking for one expects: the first two words at the handler's
// address are zero, and a call there returns with the registers unchanged
// (so a reset leaves AX = 0, "no driver").
#pragma once

#include <cstdint>

#include "platform/machine/pc.h"

namespace mirvo::platform {

void mouseDriverInstall(Pc& pc);
void mouseDriverAbsent(Pc& pc);

// The mouse is at (column, row) with these buttons held (1 left, 2 right,
// 4 middle). Presses and releases are counted per button; the position is
// kept inside the limits. Does nothing without the driver.
void mouseDriverEvent(Pc& pc, std::uint16_t column, std::uint16_t row, std::uint8_t buttons);
// The wheel turned by `notches` (positive: towards the user), as the
// wheel extension of later drivers counts it: function 11h answers that a
// wheel is there, and function 03h gives the count since the last call in
// BH (signed) and sets it back to 0.
void mouseDriverWheel(Pc& pc, int notches);
// The buttons held now (a wheel turns while they stay as they are).
std::uint8_t mouseDriverButtons(const Pc& pc);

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
