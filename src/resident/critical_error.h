// The viewer session's critical-error handler. While a session runs, int 24h
// points at `critErrorHandler`: it asks its hook (the "Retry or
// Cancel" box) whether to retry; on Cancel it stores the DOS error code in
// dos::critErrorCode(), so the DOS wrappers report the call as failed, and
// answers fail (DOS 3.00 and later) or ignore (before). The box uses only
// the BIOS, the mouse driver and the viewer's own memory, never DOS.
#pragma once

#include <cstdint>

#include "platform/machine/address.h"

namespace mirvo::resident {

// Asked with the error information word (AX) and DI; 1 retries.
using CritErrorHook = int (*)(std::uint16_t info, std::uint16_t code);

// The handler's record: the box it asks, the DOS version that decides
// between fail and ignore, and the vector it saved.
struct CritErrorState {
  CritErrorHook hook = nullptr;
  std::uint16_t dosVersion = 0;
  platform::RealAddress handler;
  platform::RealAddress previous;
  bool installed = false;
};
CritErrorState& critErrorState();

void installCritErrorHandler();
void removeCritErrorHandler();
// The handler's address (what int 24h points at during a session).
platform::RealAddress critErrorHandler();
// The box: 1 for R (retry), 0 for C (cancel); both arguments are ignored.
int critErrorPrompt(std::uint16_t info, std::uint16_t code);

}  // namespace mirvo::resident
