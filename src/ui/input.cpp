// Keyboard through int 16h, the mouse through int 33h in text cells.
#include "ui/input.h"

#include "platform/machine/bios_data.h"
#include "platform/machine/pc.h"

#include "ui/input_internal.h"

namespace mirvo::ui {

MouseState mouseState;

namespace {

using platform::pc;
using platform::pcInt;
using platform::Registers;

constexpr int kUnitsPerCell = 8;

Registers mouseCall(std::uint16_t function, std::uint16_t bx = 0, std::uint16_t cx = 0,
                    std::uint16_t dx = 0) {
  Registers r;
  r.ax = function;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pcInt(0x33, r);
  return r;
}

// Function 0Ah with BX 0 sets the software text pointer: the cell is ANDed with the first mask,
// then XORed with the second. With FF00h and 77FBh a cell of 1741h becomes 60FBh: new character,
// altered colours.
void definePointer(std::uint16_t screenMask, std::uint16_t pointerMask) {
  mouseCall(0x000A, 0, screenMask, pointerMask);
}

// With an enhanced keyboard the BIOS's enhanced functions are read, which
// also give the keys that keyboard added (F11, F12, Ctrl with the cursor
// keys); the classic functions drop them.
bool enhancedKeyboard() {
  const platform::PcMemory& memory = platform::pc().memory();
  return (memory.read8(platform::bios::at(platform::bios::kKeyboardStatus3)) &
          platform::bios::kEnhancedKeyboard) != 0;
}

}  // namespace

int kbdRead() {
  Registers r;
  r.setAh(enhancedKeyboard() ? 0x10 : 0x00);
  pcInt(0x16, r);
  // F1 arrives as character 0 with scan code 3Bh and gives -59. The enhanced functions mark the
  // added cursor keys with character E0h, so that is folded the same way.
  if (r.al() == 0 || r.al() == 0xE0) return -static_cast<int>(r.ah());
  return r.al();
}

int kbdPeek() {
  Registers r;
  r.setAh(enhancedKeyboard() ? 0x11 : 0x01);
  pcInt(0x16, r);
  if (r.zero()) return 0;
  // A waiting key with both bytes 0 would look like an empty buffer, so it is reported as 3. Other
  // keys without a character give the negated scan code.
  if (r.al() == 0) return r.ah() == 0 ? 3 : -static_cast<int>(r.ah());
  // The whole AX, scan code in the high byte: 'a' is 1E61h here but 61h from kbdRead.
  return static_cast<std::int16_t>(r.ax);
}

int kbdWaitKeyOrClick() {
  for (;;) {
    if (kbdPeek() != 0) return kbdRead();
    if (mouseState.mouseOn != 0) {
      mouGetState();
      if (mouseState.mouseButtons != 0) {
        // The click is finished before returning 0, so its button is no longer down when the
        // caller next reads the mouse.
        mouWaitRelease();
        return 0;
      }
    }
  }
}

const MouseState& mouState() {
  return mouseState;
}
void mouSetOn(bool on) {
  mouseState.mouseOn = on ? 1 : 0;
}
void mouForget() {
  // Also puts the limits back to FFFFh and the pointer character to 0, the values the later
  // requests are compared with.
  mouseState = MouseState{};
}

int mouDetect() {
  // A mouse already in use is not asked again, because function 0 below resets the driver.
  if (mouseState.mouseOn != 0) return 1;
  Registers r;
  r.ax = 0x3533;
  pcInt(0x21, r);
  const platform::PcMemory& m = pc().memory();
  const platform::RealAddress handler{r.es, r.bx};
  const auto second = platform::RealAddress{r.es, static_cast<std::uint16_t>(r.bx + 2)};
  // Four zero bytes where the vector points count as no driver, and int 33h is then not called.
  if (m.read16(handler) == 0 && m.read16(second) == 0) return 0;
  return mouseCall(0x0000).ax != 0 ? 1 : 0;
}

int mouInit() {
  if (mouDetect() == 0) {
    mouseState.mouseOn = 0;
    return 0;
  }
  bool present = mouseCall(0x0021).ax == 0xFFFF;
  // The software reset, function 21h, is tried first; a driver that does not answer it with FFFFh
  // gets the full reset.
  if (!present) present = mouseCall(0x0000).ax == 0xFFFF;
  if (present) definePointer(0xFF00, 0x7700);
  mouseState.mouseOn = present ? 1 : 0;
  return mouseState.mouseOn;
}

void mouGetState() {
  if (mouseState.mouseOn == 0) return;
  const Registers r = mouseCall(0x0003);
  // The driver reports units, so 639 gives column 79 in an 80-column line.
  mouseState.mouseColumn = static_cast<std::uint16_t>(r.cx / kUnitsPerCell);
  mouseState.mouseRow = static_cast<std::uint16_t>(r.dx / kUnitsPerCell);
  mouseState.mouseButtons = r.bx & 0x07;
  // A driver without the wheel leaves BH at 0. The notches are this read's
  // only: a loop that has no use for them (a menu, a dialog, a held button)
  // lets the next read drop them, so they never scroll a page later.
  mouseState.wheel = static_cast<std::int8_t>(r.bx >> 8);
}

// Reading clears the count, so the same notches cannot scroll twice.
int mouTakeWheel() {
  const int notches = mouseState.wheel;
  mouseState.wheel = 0;
  return notches;
}

void mouHide() {
  if (mouseState.mouseOn != 0) mouseCall(0x0002);
}
void mouShow() {
  if (mouseState.mouseOn != 0) mouseCall(0x0001);
}
void mouReset() {
  if (mouseState.mouseOn != 0) mouseCall(0x0021);
}

void mouSetPointerChar(std::uint8_t character) {
  // The stored character is changed only when the driver is told, which keeps this comparison
  // valid.
  if (mouseState.mouseOn == 0 || character == mouseState.pointerChar) return;
  mouseState.pointerChar = character;
  if (character == 0) {
    definePointer(0xFFFF, 0x7700);
  } else {
    definePointer(0xFF00, static_cast<std::uint16_t>(0x7700 + character));
  }
}

void mouSetLimits(int firstColumn, int lastColumn, int firstRow, int lastRow) {
  if (mouseState.mouseOn == 0) return;
  const std::uint16_t wanted[4] = {
      static_cast<std::uint16_t>(firstColumn), static_cast<std::uint16_t>(lastColumn),
      static_cast<std::uint16_t>(firstRow), static_cast<std::uint16_t>(lastRow)};
  // The initial FFFFh limits match no ordinary request, so the first one reaches the driver.
  bool same = true;
  for (int i = 0; i < 4; ++i) same = same && wanted[i] == mouseState.limits[i];
  if (same) return;
  for (int i = 0; i < 4; ++i) mouseState.limits[i] = wanted[i];
  // The 7 extra units make the whole last cell reachable: columns 0 to 79 become units 0 to 639.
  mouseCall(0x0007, 0, static_cast<std::uint16_t>(firstColumn * kUnitsPerCell),
            static_cast<std::uint16_t>(lastColumn * kUnitsPerCell + 7));
  mouseCall(0x0008, 0, static_cast<std::uint16_t>(firstRow * kUnitsPerCell),
            static_cast<std::uint16_t>(lastRow * kUnitsPerCell + 7));
}

// Moves only the driver's pointer; mouseState keeps the old cell until the next mouGetState.
void mouSetPosition(int column, int row) {
  if (mouseState.mouseOn == 0) return;
  mouseCall(0x0004, 0, static_cast<std::uint16_t>(column * kUnitsPerCell),
            static_cast<std::uint16_t>(row * kUnitsPerCell));
}

void mouWaitRelease() {
  if (mouseState.mouseOn == 0) return;
  do {
    mouGetState();
    // Idles only while a button is still down, so a released mouse returns after one read.
    if (mouseState.mouseButtons != 0) pc().idle();
  } while (mouseState.mouseButtons != 0);
}

}  // namespace mirvo::ui
