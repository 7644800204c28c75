// The system timer: channel 0 at 1193182 / 65536 = 18.2065 ticks a second
// raising int 08h, whose BIOS handler counts the ticks at 0040:006C
// (wrapping at 1800B0h ticks, a day, and setting the midnight flag at
// 0040:0070), calls int 1Ch (an IRET until a program hooks it) and sends the
// end-of-interrupt. Ticks follow the face's clock (Pc::nowMs) and are raised
// when the program waits (an idle hook), each through the vector at
// 0000:0020, so a resident program hooking int 08h sees every one.
//
// When the program did not wait for a long time (the terminal was stopped),
// at most kMaxTicksPerIdle interrupts are raised at once; the other ticks due
// are added to the count without interrupts, so the time of day stays right.
#pragma once

#include <cstdint>

#include "platform/machine/pc.h"

namespace mirvo::platform {

inline constexpr int kMaxTicksPerIdle = 18;

// `startTicks` is the count at 0040:006C when the PC starts (ticks since
// midnight; the headless face starts at 0).
void timerInstall(Pc& pc, std::uint32_t startTicks = 0);

// Ticks that have passed since the timer was installed: those raised as
// interrupts and those only added to the count.
std::uint64_t timerTicks(const Pc& pc);

// Ticks due after `elapsedMs` milliseconds of the face's clock.
constexpr std::uint64_t timerTicksAfterMs(std::uint64_t elapsedMs) {
  return elapsedMs * 1193182 / (65536ull * 1000);
}

}  // namespace mirvo::platform
