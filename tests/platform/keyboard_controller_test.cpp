// The keyboard controller's ports and a program's int 09h hook in front of
// the BIOS.
#include <gtest/gtest.h>

#include <vector>

#include "platform/devices/keyboard.h"
#include "platform/host/headless_pc.h"
#include "platform/machine/bios_data.h"

namespace mirvo::platform {
namespace {

HeadlessOptions keyboardOnly() {
  return {.timer = false, .mouse = false, .dos = false};
}

void deliverAll(HeadlessPc& machine) {
  while (!machine.scriptEmpty()) machine.pc().idle();
}

TEST(KeyboardController, HookedInt09SeesEachCodeInPort60BeforeTheBios) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  const RealAddress bios = pc.vector(0x09);
  std::vector<std::uint8_t> seen;
  std::vector<std::uint8_t> flagsSeen;
  pc.setVector(0x09, pc.addEntry("test hook", [&](Registers& r) {
    seen.push_back(pc.in8(0x60));
    flagsSeen.push_back(pc.memory().read8(bios::at(bios::kShiftFlags)));
    pc.callFar(bios, r);
  }));
  machine.key("alt+grey-enter");
  deliverAll(machine);
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x38, 0xE0, 0x1C, 0xE0, 0x9C, 0xB8}));
  // The hook ran before the BIOS had seen the Alt make code.
  EXPECT_EQ(flagsSeen.front() & bios::kAlt, 0);
  EXPECT_EQ(flagsSeen[1] & bios::kAlt, bios::kAlt);
  EXPECT_EQ(keyboardBuffered(pc), 1);
}

TEST(KeyboardController, HookThatSwallowsAHotKeyKeepsItFromTheBuffer) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  const RealAddress bios = pc.vector(0x09);
  int hotKeys = 0;
  // Alt+H as a resident program matches it: the make code and the Ctrl and
  // Alt bits of the shift flags; acknowledged to the controller, ended at
  // the interrupt controller, not passed on.
  pc.setVector(0x09, pc.addEntry("test hot key", [&](Registers& r) {
    const std::uint8_t code = pc.in8(0x60);
    const std::uint8_t flags = pc.memory().read8(bios::at(bios::kShiftFlags)) & 0x0C;
    if (code == 0x23 && flags == bios::kAlt) {
      ++hotKeys;
      const std::uint8_t control = pc.in8(0x61);
      pc.out8(0x61, control | 0x80);
      pc.out8(0x61, control);
      pc.out8(0x20, 0x20);
      return;
    }
    pc.callFar(bios, r);
  }));
  machine.key("alt+h");
  machine.key("shift+alt+h");
  machine.key("ctrl+alt+h");
  machine.key("h");
  deliverAll(machine);
  EXPECT_EQ(hotKeys, 2);
  Registers r;
  r.setAh(0x10);
  pc.interrupt(0x16, r);
  EXPECT_EQ(r.ax, 0x2300);  // Ctrl+Alt+H went on to the BIOS
  r.setAh(0x10);
  pc.interrupt(0x16, r);
  EXPECT_EQ(r.ax, 0x2368);
  EXPECT_EQ(keyboardBuffered(pc), 0);
  EXPECT_EQ(pc.memory().read8(bios::at(bios::kShiftFlags)) & 0x0F, 0);
}

TEST(KeyboardController, PortsAnswerAsTheControllerDoes) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  keyboardScanCode(pc, 0x1E);
  // The code stays latched for every reader.
  EXPECT_EQ(pc.in8(0x60), 0x1E);
  EXPECT_EQ(pc.in8(0x60), 0x1E);
  // The refresh bit of port 61h changes on every read, so timing loops end.
  const std::uint8_t first = pc.in8(0x61) & 0x10;
  const std::uint8_t second = pc.in8(0x61) & 0x10;
  EXPECT_NE(first, second);
  pc.out8(0x21, 0xB8);
  EXPECT_EQ(pc.in8(0x21), 0xB8);
  EXPECT_EQ(pc.in8(0x64) & 0x01, 0);  // the BIOS read the code
}

TEST(KeyboardController, ScanCodesWithoutAKeyboardAreIgnored) {
  HeadlessPc machine({.keyboard = false, .timer = false, .mouse = false, .dos = false});
  keyboardScanCode(machine.pc(), 0x1E);
  EXPECT_EQ(machine.pc().in8(0x60), 0xFF);
}

}  // namespace
}  // namespace mirvo::platform
