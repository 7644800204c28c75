// Keyboard and mouse input. Every key folds into one signed 16-bit key code:
// a character key gives its code (1 to 255), any other key the negated BIOS
// scan code (also when the BIOS reports character E0h); the codes have
// their names in vocabulary/keys.h. The mouse layer works
// in text cells (8 driver units a cell) and does nothing at all while the
// mouse is off; requests that would not change the pointer character or the
// limits are not sent to the driver.
//
// Needs only int 16h, int 33h and DOS's Get Interrupt Vector. Reports no
// errors: without a driver the mouse operations are no-ops.
#pragma once

#include <cstdint>

#include "vocabulary/keys.h"

namespace mirvo::ui {

// Button bits.
inline constexpr std::uint16_t kButtonLeft = 1;
inline constexpr std::uint16_t kButtonRight = 2;
inline constexpr std::uint16_t kButtonMiddle = 4;

struct MouseState {
  std::uint16_t mouseOn = 0;  // the mouse is used
  std::uint16_t mouseColumn = 0;
  std::uint16_t mouseRow = 0;
  std::uint16_t mouseButtons = 0;  // masked to 07h
  std::uint8_t pointerChar = 0;
  std::uint16_t limits[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  std::int16_t wheel = 0;  // notches the last read found, positive towards the user
};

int kbdRead();
int kbdPeek();
int kbdWaitKeyOrClick();

const MouseState& mouState();
void mouSetOn(bool on);  // the viewer's decision at session start
int mouDetect();
int mouInit();
void mouGetState();
// The wheel's notches the last mouGetState found, unless already taken.
int mouTakeWheel();
void mouHide();
void mouShow();
void mouReset();
void mouSetPointerChar(std::uint8_t character);
void mouSetLimits(int firstColumn, int lastColumn, int firstRow, int lastRow);
void mouSetPosition(int column, int row);
void mouWaitRelease();

// Forgets the mouse state (a new PC in tests).
void mouForget();

}  // namespace mirvo::ui
