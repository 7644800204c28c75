// The expanded-memory manager through int 67h: its name where programs look
// for it, the page counts, pages that keep what was written through the
// frame while other pages are shown, the saved page map, and the errors.
#include "platform/devices/ems.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/headless_pc.h"
#include "platform/machine/interrupts.h"

namespace mirvo::platform {
namespace {

// Talks to the expanded-memory manager as a DOS program would: function numbers go in by int 67h,
// and bytes are read and written through the page frame. A test first allocates a handle, then
// maps one of its logical pages to a physical page, and after that reaches the bytes at that
// physical page's address. The machine is a member of the fixture, so handles, mappings and page
// counts start afresh in each test.
class Ems : public ::testing::Test {
 protected:
  Ems() : machine_(HeadlessOptions{.mouse = false, .emsPages = 8}) {}

  // AH selects the function and AL can carry a physical page. The returned copy holds the answer,
  // with the status in AH, where zero means success.
  Registers call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t dx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.dx = dx;
    machine_.pc().interrupt(kIntExpandedMemory, r);
    return r;
  }
  std::uint16_t allocate(std::uint16_t pages) {
    const Registers r = call(0x4300, pages);
    EXPECT_EQ(r.ah(), 0);
    return r.dx;
  }
  // The physical page travels in AL, so page 2 makes AX 0x4402.
  void map(std::uint8_t physical, std::uint16_t page, std::uint16_t handle) {
    EXPECT_EQ(call(static_cast<std::uint16_t>(0x4400 | physical), page, handle).ah(), 0);
  }
  // The first bytes of physical page `physical` as text, and writing them.
  std::string frameText(int physical) {
    char text[16] = {};
    for (int i = 0; i < 15; ++i) text[i] = static_cast<char>(memory().read8(at(physical, i)));
    return text;
  }
  void write(int physical, const char* text) {
    // The bound takes in the terminating zero, so "kernel" stores seven bytes and frameText stops
    // there, whatever the page held before.
    for (std::size_t i = 0; i <= std::strlen(text); ++i) {
      memory().write8(at(physical, static_cast<int>(i)), static_cast<std::uint8_t>(text[i]));
    }
  }
  static RealAddress at(int physical, int offset) {
    // A segment step is 16 bytes, so 0x400 of them make one 16K page.
    return RealAddress{static_cast<std::uint16_t>(kEmsPageFrameSegment + physical * 0x400),
                       static_cast<std::uint16_t>(offset)};
  }
  PcMemory& memory() { return machine_.pc().memory(); }
  HeadlessPc machine_;
};

TEST_F(Ems, NamesItselfAndAnswersStatusFrameVersionAndCounts) {
  // The name is looked for at offset 0x0A of the handler's segment, where a DOS device driver
  // header keeps it; the vector's own offset plays no part.
  const RealAddress vector = machine_.pc().vector(kIntExpandedMemory);
  std::string name;
  for (int i = 0; i < 8; ++i) {
    name += static_cast<char>(
        memory().read8(RealAddress{vector.segment, static_cast<std::uint16_t>(0x0A + i)}));
  }
  EXPECT_EQ(name, "EMMXXXX0");
  EXPECT_EQ(call(0x4000).ah(), 0);
  EXPECT_EQ(call(0x4100).bx, kEmsPageFrameSegment);
  EXPECT_EQ(call(0x4600).al(), 0x40);
  const std::uint16_t handle = allocate(3);
  // Three of the eight pages are taken, which leaves five free while the total in DX stays at
  // eight.
  EXPECT_EQ(call(0x4200).bx, 5);
  EXPECT_EQ(call(0x4200).dx, 8);
  EXPECT_EQ(call(0x4C00, 0, handle).bx, 3);
  EXPECT_EQ(call(0x4B00).bx, 2);  // the system's handle and ours
  EXPECT_EQ(call(0x4500, 0, handle).ah(), 0);
  EXPECT_EQ(call(0x4200).bx, 8);
}

TEST_F(Ems, PagesKeepWhatWasWrittenThroughTheFrame) {
  const std::uint16_t a = allocate(2);
  const std::uint16_t b = allocate(1);
  map(0, 0, a);
  write(0, "page a0");
  map(1, 1, a);
  write(1, "page a1");
  map(0, 0, b);  // a0 leaves the frame
  write(0, "page b0");
  EXPECT_EQ(frameText(1), "page a1");
  map(0, 1, a);  // a1 at two places shows its latest bytes
  EXPECT_EQ(frameText(0), "page a1");
  // Page a0 was displaced from physical page 0 by b0, so its bytes have to outlive losing their
  // place in the frame.
  map(2, 0, a);
  EXPECT_EQ(frameText(2), "page a0");
  map(3, 0, b);
  EXPECT_EQ(frameText(3), "page b0");
  EXPECT_EQ(call(0x4400, 0xFFFF, a).ah(), 0);  // unmaps physical page 0
  map(0, 0, b);
  EXPECT_EQ(frameText(0), "page b0");
}

TEST_F(Ems, TheSavedPageMapComesBack) {
  const std::uint16_t application = allocate(1);
  const std::uint16_t kernel = allocate(2);
  map(0, 0, application);
  write(0, "application");
  EXPECT_EQ(call(0x4700, 0, kernel).ah(), 0);
  // A handle holds one saved map at a time, and restoring it uses it up, so the second restore
  // below fails as well.
  EXPECT_EQ(call(0x4700, 0, kernel).ah(), kEmsMapAlreadySaved);
  map(0, 1, kernel);
  write(0, "kernel");
  EXPECT_EQ(call(0x4800, 0, kernel).ah(), 0);
  EXPECT_EQ(frameText(0), "application");
  EXPECT_EQ(call(0x4800, 0, kernel).ah(), kEmsNoSavedMap);
  map(0, 1, kernel);
  EXPECT_EQ(frameText(0), "kernel");
}

TEST_F(Ems, Errors) {
  // With two of eight pages held, six are free: asking for 7 exceeds the free pages but not the
  // total, and 9 exceeds both.
  const std::uint16_t handle = allocate(2);
  const struct {
    const char* what;
    std::uint16_t ax, bx, dx;
    std::uint8_t error;
  } cases[] = {
      {"no pages", 0x4300, 0, 0, kEmsZeroPages},
      {"more than there are", 0x4300, 9, 0, kEmsMoreThanTotal},
      {"more than are free", 0x4300, 7, 0, kEmsMoreThanFree},
      {"a page the handle lacks", 0x4400, 2, handle, kEmsLogicalPageOutOfRange},
      {"physical page 4", 0x4404, 0, handle, kEmsPhysicalPageOutOfRange},
      {"a handle never given", 0x4400, 0, 9, kEmsInvalidHandle},
      {"the system's handle", 0x4500, 0, 0, kEmsInvalidHandle},
      {"an undefined function", 0x5F00, 0, 0, kEmsUndefinedFunction},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.ax, c.bx, c.dx).ah(), c.error) << c.what;
  }
  EXPECT_EQ(call(0x4500, 0, handle).ah(), 0);
  EXPECT_EQ(call(0x4500, 0, handle).ah(), kEmsInvalidHandle) << "freed twice";
  const std::uint16_t other = allocate(1);
  // One more mapping succeeds before the simulated failure begins; -1 switches it off again.
  emsFailMappings(machine_.pc(), 1);
  EXPECT_EQ(call(0x4400, 0, other).ah(), 0);
  EXPECT_EQ(call(0x4400, 0, other).ah(), kEmsInternalError);
  emsFailMappings(machine_.pc(), -1);
  EXPECT_EQ(call(0x4400, 0, other).ah(), 0);
}

TEST(EmsAbsent, APcWithoutItHasNoManager) {
  HeadlessPc machine(HeadlessOptions{.mouse = false});
  const RealAddress vector = machine.pc().vector(kIntExpandedMemory);
  EXPECT_NE(machine.pc().memory().read8(RealAddress{vector.segment, 0x0A}), 'E');
}

}  // namespace
}  // namespace mirvo::platform
