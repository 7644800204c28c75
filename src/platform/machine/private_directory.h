// Where the PC's programs may keep files that only this user can reach
// (the resident copy's swap files): a host directory the face provides,
// made private by the face when first asked for. The PC knows only its
// path; a face without one attaches nothing, and the programs then have
// no such place.
#pragma once

#include <functional>
#include <string>

#include "platform/machine/pc.h"

namespace mirvo::platform {

// `provide` gives the directory's host path, making it on the first call;
// "" when none can be had. Replaces an earlier one.
void pcAttachPrivateDirectory(Pc& pc, std::function<std::string()> provide);

// The directory's host path, or "" when there is none.
std::string pcPrivateDirectory(const Pc& pc);

}  // namespace mirvo::platform
