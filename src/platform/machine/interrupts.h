// The PC's interrupt vectors by name, and the ports a keyboard handler
// talks to, so that code hooking, chaining or calling them says which it
// means. The numbers are the PC's; what stands behind each vector is the
// business of the device or driver that installs it.
#pragma once

#include <cstdint>

namespace mirvo::platform {

// Interrupt vectors.
inline constexpr std::uint8_t kIntTimer = 0x08;           // timer tick (IRQ 0)
inline constexpr std::uint8_t kIntKeyboard = 0x09;        // keyboard hardware (IRQ 1)
inline constexpr std::uint8_t kIntVideo = 0x10;           // video BIOS
inline constexpr std::uint8_t kIntDisk = 0x13;            // disk BIOS
inline constexpr std::uint8_t kIntKeyboardBios = 0x16;    // keyboard BIOS
inline constexpr std::uint8_t kIntBreak = 0x1B;           // Ctrl-Break, raised by the BIOS
inline constexpr std::uint8_t kIntDosTerminate = 0x20;    // DOS: end the program (old style)
inline constexpr std::uint8_t kIntDos = 0x21;             // DOS services
inline constexpr std::uint8_t kIntControlC = 0x23;        // Ctrl-C, raised by DOS
inline constexpr std::uint8_t kIntCriticalError = 0x24;   // DOS critical error
inline constexpr std::uint8_t kIntDosIdle = 0x28;         // DOS idle, while waiting for input
inline constexpr std::uint8_t kIntMultiplex = 0x2F;       // multiplex: XMS, resident programs
inline constexpr std::uint8_t kIntMouse = 0x33;           // mouse driver
inline constexpr std::uint8_t kIntExpandedMemory = 0x67;  // EMS driver

// Ports of the keyboard's interrupt path.
inline constexpr std::uint16_t kPortKeyboardData = 0x60;     // the scan code
inline constexpr std::uint16_t kPortKeyboardControl = 0x61;  // bit 7 acknowledges the key
inline constexpr std::uint16_t kPortInterruptController = 0x20;
inline constexpr std::uint8_t kEndOfInterrupt = 0x20;

}  // namespace mirvo::platform
