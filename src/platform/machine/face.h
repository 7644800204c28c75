// The face of the PC: what shows its screen, brings its input and keeps its
// time. The terminal face does this on the user's real terminal and clock;
// the headless face from a test's script on a virtual clock. The PC and the
// system on it cannot tell which one they run on.
#pragma once

#include <cstdint>

namespace mirvo::platform {

class Pc;

class Face {
 public:
  virtual ~Face() = default;

  // The program waits for input or for time to pass (a BIOS key wait, a
  // status poll that found nothing, a retrace wait). The face presents the
  // screen if it changed, hands pending input to the devices, and lets time
  // move on; it may block for a short while when nothing is pending.
  virtual void idle(Pc& pc) = 0;

  // Milliseconds since the PC was switched on.
  virtual std::uint64_t nowMs() const = 0;

  // The speaker sounds once (BEL written through the BIOS).
  virtual void bell() = 0;
};

}  // namespace mirvo::platform
