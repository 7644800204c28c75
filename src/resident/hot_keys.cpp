// The hot-key handler (int 09h): a make code of either hot key, with the
// BIOS's Ctrl and Alt state (Shift ignored) matching the key word, becomes
// a pending request and never reaches the application; every other key
// goes on to the previous handler. Nothing here enters DOS or the BIOS.
#include "platform/machine/bios_data.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/pc.h"
#include "resident/resident_internal.h"

namespace mirvo::resident {

void hotKeyHandler(platform::Registers& r) {
  platform::Pc& machine = platform::pc();
  ResidentState& state = residentState();
  const std::uint8_t code = machine.in8(platform::kPortKeyboardData);
  const bool makeCode = (code & 0x80) == 0;
  if (makeCode && (code == (state.hotKeyPopUp & 0xFF) || code == (state.hotKeyLookup & 0xFF))) {
    const std::uint8_t shifts =
        machine.memory().read8(platform::bios::at(platform::bios::kShiftFlags)) & 0x0C;
    const auto word = static_cast<std::uint16_t>(shifts << 8 | code);
    int request = -1;
    if (word == state.hotKeyPopUp) {
      request = 0;
    } else if (word == state.hotKeyLookup) {
      request = 1;
    }
    if (request >= 0) {
      state.request = static_cast<std::uint16_t>(request);
      state.requestArgument = 0;
      // Acknowledge the key to the controller, end the interrupt.
      const std::uint8_t control = machine.in8(platform::kPortKeyboardControl);
      machine.out8(platform::kPortKeyboardControl, static_cast<std::uint8_t>(control | 0x80));
      machine.out8(platform::kPortKeyboardControl, control);
      machine.out8(platform::kPortInterruptController, platform::kEndOfInterrupt);
      state.countdown = kCountdownTicks;
      return;
    }
  }
  machine.callFar(previousVector(platform::kIntKeyboard), r);
}

}  // namespace mirvo::resident
