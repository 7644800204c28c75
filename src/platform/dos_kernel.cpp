// Placeholder until the DOS kernel lands.
#include "platform/dos_kernel.h"

namespace mirvo::platform {

void dosKernelInstall(Pc&, const DosConfig&) {}
std::uint16_t dosPspSegment(const Pc&) { return 0; }
void dosAddFault(Pc&, const DosFault&) {}
int dosOpenHandles(const Pc&) { return 0; }

}  // namespace mirvo::platform
