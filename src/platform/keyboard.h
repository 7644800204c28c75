// The keyboard: the controller's data and control ports (60h, 61h), the BIOS
// keyboard interrupt int 09h that turns set-1 make and break codes and the
// shift state into BIOS key words exactly as a PC BIOS does, the 16-word key
// buffer in the BIOS data area, and the keyboard BIOS int 16h (functions 00h,
// 01h, 02h, and the enhanced 10h, 11h, 12h).
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace mirvo::platform {

void keyboardInstall(Pc& pc);

// A scan code arrives from the keyboard (a make code, a break code with bit 7
// set, or an E0h prefix): it is latched in port 60h and int 09h is raised.
void keyboardScanCode(Pc& pc, std::uint8_t code);

// Puts a BIOS key word straight into the buffer, as int 16h function 05h
// does. False when the buffer is full.
bool keyboardPushWord(Pc& pc, std::uint16_t word);

// Number of key words waiting in the BIOS buffer.
int keyboardBuffered(const Pc& pc);

}  // namespace mirvo::platform
