// The keyboard: the controller's data and control ports (60h, 61h, 64h) and
// the interrupt controller's ports (20h, 21h) that every handler sends its
// end-of-interrupt to; the BIOS keyboard interrupt int 09h that turns set-1
// make and break codes and the shift state into BIOS key words exactly as an
// enhanced PC BIOS does; the 16-word key buffer in the BIOS data area; and
// the keyboard BIOS int 16h (functions 00h, 01h, 02h, 05h and the enhanced
// 10h, 11h, 12h).
//
// All keyboard state lives in the BIOS data area (shift flags at 0040:0017,
// 0018 and 0096, the buffer at 001E with head and tail at 001A and 001C), so
// a program that reads or changes it there is seen by the BIOS. A scan code
// goes through the int 09h vector, so a program that hooks int 09h sees the
// code in port 60h before the BIOS does (and may swallow it).
//
// The Pause key and Ctrl+Alt+Del are read and ignored: the PC neither halts
// nor reboots. Print Screen raises int 05h; Ctrl+Break (Ctrl with the
// Pause/Break key, or with Scroll Lock) empties the buffer, sets bit 7 of
// 0040:0071, raises int 1Bh and stores the word 0000h.
#pragma once

#include <cstdint>

#include "platform/machine/pc.h"

namespace mirvo::platform {

// Claims the ports, points int 09h, 16h and 1Bh (an IRET) at the BIOS and
// sets up an empty key buffer.
void keyboardInstall(Pc& pc);

// A scan code arrives from the keyboard (a make code, a break code with bit 7
// set, or an E0h/E1h prefix): it is latched in port 60h and int 09h is
// raised through its vector. Does nothing without keyboardInstall.
void keyboardScanCode(Pc& pc, std::uint8_t code);

// Puts a BIOS key word straight into the buffer, as int 16h function 05h
// does. False when the buffer is full.
bool keyboardPushWord(Pc& pc, std::uint16_t word);

// Number of key words waiting in the BIOS buffer.
int keyboardBuffered(const Pc& pc);

// Scan codes the BIOS's own int 09h has taken since keyboardInstall. A code
// that a handler hooked in before the BIOS kept (a resident hot key) is not
// counted, so a host sees whether a key reached the application.
std::uint32_t keyboardBiosCodes(const Pc& pc);

// Empties the BIOS key buffer, as an application that read every word
// would (an application that is not on the PC got the keys another way).
void keyboardDiscardWords(Pc& pc);

}  // namespace mirvo::platform
