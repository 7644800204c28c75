// The resident pty host: the terminal face with room for a resident
// program. The PC is marked as able to stay resident ("resident host");
// when the program goes resident (DOS Keep Process), the user's shell
// ($SHELL, else /bin/sh) runs in a pseudo-terminal of the screen's size,
// libvterm emulates it, and its screen is the PC's text screen: copied into
// video memory at every wait, with the cursor, while no pop-up is active.
// What the user types goes through the keyboard controller and the BIOS
// like any key, so the resident kernel's hot-key handler sees it; the host
// reads the BIOS key buffer (int 16h) as the interrupted application and
// writes the keys to the shell as a terminal would send them. When the
// shell ends, the program ends with the shell's exit status, and the
// terminal is given back on every way out.
//
// The shell's environment gets MIRVO_RESIDENT=1 (a copy started there
// knows the resident one) and TERM=xterm; a terminal resize resizes the
// shell's pseudo-terminal too.
#pragma once

#include <functional>

namespace mirvo::platform {

inline constexpr char kResidentVariable[] = "MIRVO_RESIDENT";

int runResidentCapableOnTerminal(int argc, char** argv, const std::function<int()>& program);

}  // namespace mirvo::platform
