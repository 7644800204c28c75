// The system timer: channel 0 at 18.2 ticks a second raising int 08h, whose
// BIOS handler counts the ticks at 0040:006C (wrapping at midnight and
// setting the midnight flag) and calls int 1Ch. Ticks follow the face's
// clock and are raised when the program waits (Pc::idle).
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace mirvo::platform {

void timerInstall(Pc& pc);

// Ticks raised since the timer was installed.
std::uint64_t timerTicks(const Pc& pc);

}  // namespace mirvo::platform
