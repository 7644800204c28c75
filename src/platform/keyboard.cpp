// Placeholder until the keyboard lands.
#include "platform/keyboard.h"

namespace mirvo::platform {

void keyboardInstall(Pc&) {}
void keyboardScanCode(Pc&, std::uint8_t) {}
bool keyboardPushWord(Pc&, std::uint16_t) { return false; }
int keyboardBuffered(const Pc&) { return 0; }

}  // namespace mirvo::platform
