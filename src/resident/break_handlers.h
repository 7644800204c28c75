// The break keys and the critical-error vector around a resident activation.
// Ctrl-Break (int 1Bh) and Ctrl-C (int 23h) point at a handler that returns
// at once for the program's whole life and for every pop-up; during a
// pop-up, outside a viewer session, int 24h answers ignore under DOS versions
// below 3.10 and fail from 3.10 on. The activation puts all three vectors
// back when it ends.
#pragma once

#include <cstdint>

#include "platform/machine/address.h"

namespace mirvo::resident {

// The handler that returns at once (Ctrl-Break, Ctrl-C).
platform::RealAddress ignoreBreakHandler();

// The three vectors as an activation found them.
struct BreakVectors {
  platform::RealAddress breakKey;       // int 1Bh
  platform::RealAddress controlC;       // int 23h
  platform::RealAddress criticalError;  // int 24h
};

// Saves int 1Bh, 23h and 24h, points the first two at the immediate return
// and int 24h at the ignore-or-fail handler for `dosVersion`.
BreakVectors breakEnterActivation(std::uint16_t dosVersion);
// Points the three vectors as an activation has them again (after a
// vector table was loaded over them).
void breakSetActivationVectors();
// Puts the three saved vectors back (24h, 23h, then 1Bh).
void breakLeaveActivation(const BreakVectors& saved);

}  // namespace mirvo::resident
