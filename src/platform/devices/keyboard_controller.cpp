// The keyboard controller (ports 60h, 61h, 64h) and the interrupt
// controller's command and mask ports (20h, 21h).
//
// Port 60h holds the last scan code until the next one arrives, so a hooked
// int 09h and the BIOS behind it both read the same code. Bit 4 of port 61h
// (the refresh toggle) changes on every read, so delay loops timed on it end.
#include <memory>

#include "platform/devices/keyboard.h"
#include "platform/devices/keyboard_internal.h"

namespace mirvo::platform {

namespace {

constexpr std::string_view kDeviceName = "keyboard controller";

constexpr std::uint16_t kDataPort = 0x60;
constexpr std::uint16_t kControlPort = 0x61;
constexpr std::uint16_t kStatusPort = 0x64;
constexpr std::uint16_t kPicCommandPort = 0x20;
constexpr std::uint16_t kPicMaskPort = 0x21;

constexpr std::uint8_t kAcknowledge = 0x80;    // port 61h: clear the keyboard
constexpr std::uint8_t kRefreshToggle = 0x10;  // port 61h
constexpr std::uint8_t kOutputFull = 0x01;     // port 64h
constexpr std::uint8_t kSystemFlag = 0x04;     // port 64h: self-test passed
constexpr std::uint8_t kNotInhibited = 0x10;   // port 64h: keyboard switch unlocked

constexpr std::uint8_t kKeyboardInterrupt = 0x09;

struct KeyboardController final : PcDevice {
  std::uint8_t latched = 0;
  bool outputFull = false;
  std::uint8_t control = 0;  // last write to port 61h
  bool refresh = false;
  std::uint8_t picMask = 0;
};

KeyboardController* controllerOf(Pc& pc) {
  return static_cast<KeyboardController*>(pc.find(kDeviceName));
}

}  // namespace

void keyboardControllerInstall(Pc& pc) {
  auto owned = std::make_unique<KeyboardController>();
  KeyboardController& kbc = *owned;
  pc.attach(std::string(kDeviceName), std::move(owned));

  pc.addPort(
      kDataPort,
      [&kbc] {
        kbc.outputFull = false;
        return kbc.latched;
      },
      // Commands to the keyboard itself (lights, typematic rate) are
      // accepted and have no effect here.
      [](std::uint8_t) {});
  pc.addPort(
      kControlPort,
      [&kbc] {
        kbc.refresh = !kbc.refresh;
        return static_cast<std::uint8_t>((kbc.control & ~kRefreshToggle) |
                                         (kbc.refresh ? kRefreshToggle : 0));
      },
      [&kbc](std::uint8_t value) {
        if (value & kAcknowledge) kbc.outputFull = false;
        kbc.control = value;
      });
  pc.addPort(
      kStatusPort,
      [&kbc] {
        return static_cast<std::uint8_t>(kSystemFlag | kNotInhibited |
                                         (kbc.outputFull ? kOutputFull : 0));
      },
      [](std::uint8_t) {});
  // End-of-interrupt commands are accepted; interrupts are raised only when
  // the program waits, so there is nothing in service to end.
  pc.addPort(
      kPicCommandPort, [] { return std::uint8_t{0}; }, [](std::uint8_t) {});
  pc.addPort(
      kPicMaskPort, [&kbc] { return kbc.picMask; },
      [&kbc](std::uint8_t value) { kbc.picMask = value; });
}

void keyboardInstall(Pc& pc) {
  keyboardControllerInstall(pc);
  keyboardBiosInstall(pc);
}

void keyboardScanCode(Pc& pc, std::uint8_t code) {
  KeyboardController* kbc = controllerOf(pc);
  if (kbc == nullptr) return;
  kbc->latched = code;
  kbc->outputFull = true;
  Registers registers;
  pc.interrupt(kKeyboardInterrupt, registers);
}

}  // namespace mirvo::platform
