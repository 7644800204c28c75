// Where the PC keeps its state: the BIOS data area at 0040:0000 and the
// other fixed places in low memory. No C++ member shadows these; every
// service reads and writes them in PcMemory, so a program that looks at
// 0040:0017 sees what the keyboard BIOS wrote.
#pragma once

#include <cstdint>

#include "platform/machine/address.h"

namespace mirvo::platform::bios {

inline constexpr std::uint16_t kDataSegment = 0x0040;

constexpr RealAddress at(std::uint16_t offset) {
  return RealAddress{kDataSegment, offset};
}

// clang-format off

// Equipment and memory.
inline constexpr std::uint16_t kEquipment = 0x0010;       // word, what int 11h returns
inline constexpr std::uint16_t kMemoryKilobytes = 0x0013;  // word, conventional memory in KB

// Keyboard.
inline constexpr std::uint16_t kShiftFlags = 0x0017;       // byte: Ins Caps Num Scroll Alt Ctrl LShift RShift
inline constexpr std::uint16_t kShiftFlags2 = 0x0018;      // byte: held keys (Ins Caps Num Scroll Pause SysRq LAlt LCtrl)
inline constexpr std::uint16_t kAltKeypad = 0x0019;        // byte: Alt+keypad digits so far
inline constexpr std::uint16_t kKeyBufferHead = 0x001A;    // word, offset in segment 40h
inline constexpr std::uint16_t kKeyBufferTail = 0x001C;    // word, offset in segment 40h
inline constexpr std::uint16_t kKeyBuffer = 0x001E;        // 16 words
inline constexpr std::uint16_t kKeyBufferEnd = 0x003E;
inline constexpr std::uint16_t kKeyBufferStart = 0x0080;   // word, start offset of the buffer
inline constexpr std::uint16_t kKeyBufferLimit = 0x0082;   // word, end offset of the buffer
inline constexpr std::uint16_t kKeyboardStatus3 = 0x0096;  // byte: E0/E1 seen, right Ctrl/Alt, enhanced
inline constexpr std::uint16_t kKeyboardLeds = 0x0097;     // byte: lights, 1 Scroll 2 Num 4 Caps

// Bits of kShiftFlags.
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;  // either Ctrl key held
inline constexpr std::uint8_t kAlt = 0x08;   // either Alt key held
inline constexpr std::uint8_t kScrollLockOn = 0x10;
inline constexpr std::uint8_t kNumLockOn = 0x20;
inline constexpr std::uint8_t kCapsLockOn = 0x40;
inline constexpr std::uint8_t kInsertOn = 0x80;

// Bits of kShiftFlags2 (keys held down).
inline constexpr std::uint8_t kLeftCtrlHeld = 0x01;
inline constexpr std::uint8_t kLeftAltHeld = 0x02;
inline constexpr std::uint8_t kSysReqHeld = 0x04;
inline constexpr std::uint8_t kPauseActive = 0x08;
inline constexpr std::uint8_t kScrollLockHeld = 0x10;
inline constexpr std::uint8_t kNumLockHeld = 0x20;
inline constexpr std::uint8_t kCapsLockHeld = 0x40;
inline constexpr std::uint8_t kInsertHeld = 0x80;

// Bits of kKeyboardStatus3.
inline constexpr std::uint8_t kLastWasE1 = 0x01;
inline constexpr std::uint8_t kLastWasE0 = 0x02;
inline constexpr std::uint8_t kRightCtrlHeld = 0x04;
inline constexpr std::uint8_t kRightAltHeld = 0x08;
inline constexpr std::uint8_t kEnhancedKeyboard = 0x10;

// Video.
inline constexpr std::uint16_t kVideoMode = 0x0049;        // byte
inline constexpr std::uint16_t kVideoColumns = 0x004A;     // word
inline constexpr std::uint16_t kVideoPageSize = 0x004C;    // word, bytes per page
inline constexpr std::uint16_t kVideoPageStart = 0x004E;   // word, offset of the active page
inline constexpr std::uint16_t kCursorPositions = 0x0050;  // 8 words, column low, row high
inline constexpr std::uint16_t kCursorShape = 0x0060;      // word, end line low, start line high
inline constexpr std::uint16_t kActivePage = 0x0062;       // byte
inline constexpr std::uint16_t kCrtcBase = 0x0063;         // word, 3B4h or 3D4h
inline constexpr std::uint16_t kModeSelect = 0x0065;       // byte, last write to the mode-select register
inline constexpr std::uint16_t kPalette = 0x0066;          // byte, CGA colour-select register
inline constexpr std::uint16_t kVideoRowsMinusOne = 0x0084;  // byte, EGA and later
inline constexpr std::uint16_t kCharHeight = 0x0085;       // word, EGA and later
inline constexpr std::uint16_t kEgaMisc = 0x0087;          // byte, EGA information
inline constexpr std::uint16_t kEgaSwitches = 0x0088;      // byte
inline constexpr std::uint16_t kVgaFlags = 0x0089;         // byte

// Timer.
inline constexpr std::uint16_t kTickCount = 0x006C;        // dword, ticks since midnight
inline constexpr std::uint16_t kMidnight = 0x0070;         // byte, set when the count wrapped

// Ctrl-Break seen.
inline constexpr std::uint16_t kBreakFlag = 0x0071;        // byte, bit 7

inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;    // 1 573 040 ticks, as the BIOS counts

// clang-format on

}  // namespace mirvo::platform::bios
