// Placeholder until the timer lands.
#include "platform/timer.h"

namespace mirvo::platform {

void timerInstall(Pc&) {}
std::uint64_t timerTicks(const Pc&) { return 0; }

}  // namespace mirvo::platform
