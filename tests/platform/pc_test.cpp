// The PC's core: memory at the 1 MiB edge, vectors and dispatch, ports, and
// the headless face's hand-over between a program and its test.
#include "platform/machine/pc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/host/headless_pc.h"

namespace mirvo::platform {
namespace {

TEST(PcMemory, WrapsEveryByteAtTheMebibyteEdge) {
  PcMemory memory;
  memory.write16(LinearAddress{kMemorySize - 1}, 0xBEEF);
  EXPECT_EQ(memory.read8(LinearAddress{kMemorySize - 1}), 0xEF);
  EXPECT_EQ(memory.read8(LinearAddress{0}), 0xBE);
  // FFFF:0010 is linear 0 once the carry out of bit 19 is dropped.
  EXPECT_EQ(RealAddress({0xFFFF, 0x0010}).linear().value, 0u);
  EXPECT_EQ(memory.pointer(LinearAddress{kMemorySize - 1}, 2), nullptr);
  EXPECT_NE(memory.pointer(LinearAddress{kMemorySize - 2}, 2), nullptr);
}

// fill16 writes what write16 one value after another writes: in plain
// memory, across the edge (wrapping), and into a range a device answers for
// (which sees every byte), or partly so.
TEST(PcMemory, Fill16WritesWhatWrite16DoesEverywhere) {
  struct Recorder : MemoryWindow {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> writes;
    std::uint8_t windowRead(std::uint32_t) const override { return 0; }
    void windowWrite(std::uint32_t offset, std::uint8_t value) override {
      writes.emplace_back(offset, value);
    }
  };
  struct Case {
    const char* what;
    std::uint32_t at;
    std::uint32_t count;
  } cases[] = {
      {"plain memory", 0xB8000, 2000},         {"across the edge", kMemorySize - 3, 4},
      {"inside the window", 0xA0010, 8},       {"into the window from below", 0x9FFFC, 6},
      {"out of the window above", 0xAFFFC, 6}, {"nothing", 0x1000, 0},
  };
  for (const Case& c : cases) {
    PcMemory filled;
    PcMemory written;
    Recorder filledWindow;
    Recorder writtenWindow;
    filled.mapWindow(LinearAddress{0xA0000}, 0x10000, &filledWindow);
    written.mapWindow(LinearAddress{0xA0000}, 0x10000, &writtenWindow);
    filled.fill16(LinearAddress{c.at}, c.count, 0x1F41);
    for (std::uint32_t i = 0; i < c.count; ++i)
      written.write16(LinearAddress{c.at}.plus(2 * i), 0x1F41);
    EXPECT_TRUE(std::equal(filled.all().begin(), filled.all().end(), written.all().begin()))
        << c.what;
    EXPECT_EQ(filledWindow.writes, writtenWindow.writes) << c.what;
  }
}

TEST(Pc, InterruptDispatchesThroughTheVectorInMemory) {
  HeadlessPc machine({.keyboard = false, .timer = false, .mouse = false, .dos = false});
  Pc& pc = machine.pc();
  int calls = 0;
  const RealAddress first = pc.addEntry("first", [&](Registers& r) {
    ++calls;
    r.ax = 1;
  });
  const RealAddress second = pc.addEntry("second", [&](Registers& r) {
    r.bx = 2;
    pc.callFar(first, r);  // chain to the previous handler
  });
  pc.setVector(0x60, first);
  // The vector is plain memory: a program hooks by writing it.
  pc.memory().write32(LinearAddress{0x60 * 4}, second.packed());
  Registers r;
  pc.interrupt(0x60, r);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.ax, 1);
  EXPECT_EQ(r.bx, 2);
  EXPECT_EQ(pc.entryName(pc.vector(0x60)), "second");
}

TEST(Pc, CallToAnAddressWithoutCodeIsAFaultNamingIt) {
  HeadlessPc machine({.keyboard = false, .timer = false, .mouse = false, .dos = false});
  Registers r;
  machine.pc().setVector(0x61, RealAddress{0x1234, 0x5678});
  try {
    machine.pc().interrupt(0x61, r);
    FAIL() << "no fault";
  } catch (const PcFault& fault) {
    EXPECT_STREQ(fault.what(), "int 61h jumps to 1234:5678, where no code is");
  }
}

TEST(Pc, UnclaimedPortsReadFFAndClaimedOnesAnswer) {
  HeadlessPc machine({.keyboard = false, .timer = false, .mouse = false, .dos = false});
  Pc& pc = machine.pc();
  std::uint8_t latch = 0;
  pc.addPort(
      0x300, [&] { return latch; }, [&](std::uint8_t v) { latch = v; });
  EXPECT_EQ(pc.in8(0x301), 0xFF);
  pc.out8(0x300, 0x42);
  EXPECT_EQ(pc.in8(0x300), 0x42);
}

TEST(HeadlessPc, ProgramRunsUntilItWaitsAndResumesWithTheScript) {
  HeadlessPc machine({.keyboard = false, .timer = false, .mouse = false, .dos = false});
  int stage = 0;
  machine.start([&] {
    stage = 1;
    while (machine.scriptEmpty()) machine.pc().idle();  // waits: the test runs
    machine.pc().idle();                                // takes the event
    stage = 2;
  });
  EXPECT_EQ(stage, 1);
  EXPECT_FALSE(machine.finished());
  machine.wait(5);
  machine.run();
  EXPECT_EQ(stage, 2);
  EXPECT_TRUE(machine.finished());
}

TEST(HeadlessPc, EndingTheTestWhileTheProgramWaitsPowersItOff) {
  bool unwound = false;
  {
    HeadlessPc machine({.keyboard = false, .timer = false, .mouse = false, .dos = false});
    machine.start([&] {
      struct Guard {
        bool& flag;
        ~Guard() { flag = true; }
      } guard{unwound};
      for (;;) machine.pc().idle();
    });
  }
  EXPECT_TRUE(unwound);
}

TEST(HeadlessPc, TerminateEndsTheProgramWithItsCode) {
  HeadlessPc machine({.keyboard = false, .timer = false, .mouse = false, .dos = false});
  const int code = machine.pc().runProgram([&]() -> int { machine.pc().exitProcess(3); });
  EXPECT_EQ(code, 3);
}

}  // namespace
}  // namespace mirvo::platform
