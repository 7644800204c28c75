// The timer: ticks of the virtual clock through int 08h, the count in the
// BIOS data area, int 1Ch, and the midnight wrap.
#include "platform/devices/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/headless_pc.h"
#include "platform/machine/bios_data.h"

namespace mirvo::platform {
namespace {

HeadlessOptions timerOnly() {
  return {.keyboard = false, .mouse = false, .dos = false};
}

// Lets the program wait until the virtual clock reaches `ms`.
void waitUntil(HeadlessPc& machine, std::uint64_t ms) {
  machine.wait(ms - machine.pc().nowMs());
  while (machine.pc().nowMs() < ms) machine.pc().idle();
}

std::uint32_t tickCount(HeadlessPc& machine) {
  return machine.memory().read32(bios::at(bios::kTickCount));
}

TEST(Timer, TicksAtTheRateOfThePcTimer) {
  struct Case {
    std::uint64_t ms;
    std::uint32_t ticks;
  };
  // 1193182 Hz / 65536 = 18.2065 ticks a second.
  const Case cases[] = {{54, 0}, {55, 1}, {1000, 18}, {10000, 182}, {60000, 1092}};
  for (const Case& c : cases) {
    HeadlessPc machine(timerOnly());
    Pc& pc = machine.pc();
    int userTicks = 0;
    pc.setVector(0x1C, pc.addEntry("test user tick", [&](Registers&) { ++userTicks; }));
    waitUntil(machine, c.ms);
    EXPECT_EQ(tickCount(machine), c.ticks) << c.ms << " ms";
    EXPECT_EQ(timerTicks(pc), c.ticks) << c.ms << " ms";
    EXPECT_EQ(userTicks, static_cast<int>(c.ticks)) << c.ms << " ms";
  }
}

TEST(Timer, EveryTickGoesThroughTheVectorBeforeItIsCounted) {
  HeadlessPc machine(timerOnly());
  Pc& pc = machine.pc();
  const RealAddress bios = pc.vector(0x08);
  std::vector<std::uint32_t> countsSeen;
  pc.setVector(0x08, pc.addEntry("test timer hook", [&](Registers& r) {
    pc.callFar(bios, r);  // the previous handler first, as a resident kernel does
    countsSeen.push_back(tickCount(machine));
  }));
  waitUntil(machine, 1000);
  EXPECT_EQ(countsSeen, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                    15, 16, 17, 18}));
}

TEST(Timer, CountWrapsAtMidnightAndSetsTheFlag) {
  HeadlessPc machine(timerOnly());
  machine.memory().write32(bios::at(bios::kTickCount), bios::kTicksPerDay - 2);
  waitUntil(machine, 1000);
  EXPECT_EQ(tickCount(machine), 16u);
  EXPECT_EQ(machine.memory().read8(bios::at(bios::kMidnight)), 1);
}

TEST(Timer, StartsAtTheGivenTimeOfDay) {
  HeadlessPc machine({.keyboard = false, .timer = false, .mouse = false, .dos = false});
  timerInstall(machine.pc(), 1000);
  waitUntil(machine, 1000);
  EXPECT_EQ(tickCount(machine), 1018u);
  EXPECT_EQ(timerTicks(machine.pc()), 18u);
}

TEST(Timer, LongGapRaisesABoundedNumberOfTicksAndCountsTheRest) {
  HeadlessPc machine(timerOnly());
  Pc& pc = machine.pc();
  int interrupts = 0;
  const RealAddress bios = pc.vector(0x08);
  pc.setVector(0x08, pc.addEntry("test timer hook", [&](Registers& r) {
    ++interrupts;
    pc.callFar(bios, r);
  }));
  machine.face().advanceMs(3'600'000);  // the terminal was stopped for an hour
  pc.idle();
  EXPECT_EQ(interrupts, kMaxTicksPerIdle);
  // An hour and a millisecond: 65543 ticks, as if none had been missed.
  EXPECT_EQ(tickCount(machine), 65543u);
  EXPECT_EQ(timerTicks(pc), 65543u);
}

}  // namespace
}  // namespace mirvo::platform
