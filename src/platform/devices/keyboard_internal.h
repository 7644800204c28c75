// The two halves of the keyboard, installed together by keyboardInstall:
// the controller's ports (keyboard_controller.cpp) and the keyboard BIOS,
// int 09h and int 16h (keyboard_bios.cpp).
#pragma once

#include "platform/machine/pc.h"

namespace mirvo::platform {

void keyboardControllerInstall(Pc& pc);
void keyboardBiosInstall(Pc& pc);

}  // namespace mirvo::platform
