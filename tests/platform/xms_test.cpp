// The extended-memory driver: found through int 2Fh, the rest of the
// multiplex chain untouched, blocks allocated and freed by the KB, moves
// between conventional memory and blocks, the A20 state and the errors.
#include "platform/devices/xms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/headless_pc.h"
#include "platform/machine/interrupts.h"

namespace mirvo::platform {
namespace {

// Drives the extended-memory driver the way a DOS program would. The constructor boots a PC with
// 64 KB of extended memory and asks int 2Fh for the driver's entry point, and the tests then reach
// it by far calls with the function number in AH. Moves go through a record in low memory that
// DS:SI points to. gtest builds a new fixture for each test, so handles, locks and the A20 state
// start afresh.
class Xms : public ::testing::Test {
 protected:
  Xms() : machine_(HeadlessOptions{.mouse = false, .xmsKilobytes = 64}) {
    Registers find;
    find.ax = 0x4310;
    pc().interrupt(kIntMultiplex, find);
    entry_ = RealAddress{find.es, find.bx};
  }
  Pc& pc() { return machine_.pc(); }
  Registers call(std::uint8_t function, std::uint16_t dx = 0) {
    Registers r;
    r.setAh(function);
    r.dx = dx;
    pc().callFar(entry_, r);
    return r;
  }
  // A refused allocation is recorded as a failure here, but DX is still returned and the test goes
  // on.
  std::uint16_t allocate(std::uint16_t kilobytes) {
    const Registers r = call(0x09, kilobytes);
    EXPECT_EQ(r.ax, 1) << static_cast<int>(r.bl());
    return r.dx;
  }
  // A move by a record in low memory; the error in BL, 0 on success.
  std::uint8_t move(std::uint32_t length, std::uint16_t fromHandle, std::uint32_t fromOffset,
                    std::uint16_t toHandle, std::uint32_t toOffset) {
    // The record takes 16 bytes: the length at 0, the source handle and offset at 4 and 6, the
    // target's at 10 and 12.
    const RealAddress record{0x0500, 0};
    PcMemory& memory = pc().memory();
    memory.write32(record, length);
    memory.write16(RealAddress{0x0500, 4}, fromHandle);
    memory.write32(RealAddress{0x0500, 6}, fromOffset);
    memory.write16(RealAddress{0x0500, 10}, toHandle);
    memory.write32(RealAddress{0x0500, 12}, toOffset);
    Registers r;
    r.setAh(0x0B);
    r.ds = record.segment;
    r.si = record.offset;
    pc().callFar(entry_, r);
    return r.ax == 1 ? 0 : r.bl();
  }
  void put(RealAddress at, const char* text) {
    // The loop runs to i == strlen, so the closing NUL is stored as well; text() needs it to stop.
    for (std::size_t i = 0; i <= std::strlen(text); ++i) {
      pc().memory().write8(RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + i)},
                           static_cast<std::uint8_t>(text[i]));
    }
  }
  std::string text(RealAddress at) {
    std::string out;
    for (std::uint8_t c; (c = pc().memory().read8(at)) != 0; ++at.offset)
      out += static_cast<char>(c);
    return out;
  }

  HeadlessPc machine_;
  RealAddress entry_;
};

TEST_F(Xms, IsFoundThroughTheMultiplexInterruptThatStillServesTheRest) {
  Registers check;
  check.ax = 0x4300;
  pc().interrupt(kIntMultiplex, check);
  EXPECT_EQ(check.al(), 0x80);
  EXPECT_EQ(pc().entryName(entry_), "XMS driver");
  Registers other;
  other.ax = 0x1600;
  pc().interrupt(kIntMultiplex, other);
  EXPECT_EQ(other.ax, 0x1600);  // DOS's handler beneath answers nothing
  EXPECT_EQ(call(0x00).ax, 0x0300);
}

TEST_F(Xms, BlocksAreCountedAndMovesCarryTheBytes) {
  EXPECT_EQ(call(0x08).dx, 64);
  const std::uint16_t a = allocate(16);
  const std::uint16_t b = allocate(48);
  // 16 + 48 KB use up all 64, so even a request for 1 KB must fail next.
  EXPECT_EQ(call(0x08).ax, 0);
  EXPECT_EQ(call(0x09, 1).bl(), kXmsNoMemory);
  EXPECT_EQ(call(0x0E, b).dx, 48);

  const RealAddress source{0x2000, 0x0010};
  const RealAddress target{0x3000, 0x0000};
  put(source, "through extended memory");
  // Handle 0 means conventional memory, and its offset is then a packed segment:offset, here
  // 20000010h. The 24 bytes are 23 characters and the NUL, which keeps the length even, as a move
  // requires.
  EXPECT_EQ(move(24, 0, source.packed(), a, 1000), 0);
  // 48 * 1024 - 24 is 49128, so the last byte written is the last byte of the block: the limit
  // itself is allowed.
  EXPECT_EQ(move(24, a, 1000, b, 48 * 1024 - 24), 0);
  EXPECT_EQ(move(24, b, 48 * 1024 - 24, 0, target.packed()), 0);
  EXPECT_EQ(text(target), "through extended memory");
  EXPECT_EQ(move(24, 0, source.packed(), 0, RealAddress{0x3000, 0x0100}.packed()), 0);
  EXPECT_EQ(text(RealAddress{0x3000, 0x0100}), "through extended memory");

  EXPECT_EQ(call(0x0A, a).ax, 1);
  // Only the 16 KB of the first block come back; the second still holds its 48.
  EXPECT_EQ(call(0x08).dx, 16);
  EXPECT_EQ(call(0x0A, a).bl(), kXmsInvalidHandle);
}

TEST_F(Xms, MoveErrors) {
  // The block has 1024 bytes, so 1026 from offset 0 run two past its end, and 2 from offset 1023
  // run one past. Both lengths are even, or the length error would hide the offset error.
  const std::uint16_t a = allocate(1);
  const struct {
    const char* what;
    std::uint32_t length;
    std::uint16_t fromHandle;
    std::uint32_t fromOffset;
    std::uint16_t toHandle;
    std::uint32_t toOffset;
    std::uint8_t error;
  } cases[] = {
      {"an odd length", 3, 0, 0x20000000, a, 0, kXmsInvalidLength},
      {"past the block's end", 1026, 0, 0x20000000, a, 0, kXmsInvalidDestinationOffset},
      {"from past the end", 2, a, 1023, 0, 0x20000000, kXmsInvalidSourceOffset},
      {"from a handle never given", 2, 9, 0, 0, 0x20000000, kXmsInvalidSourceHandle},
      {"to a handle never given", 2, 0, 0x20000000, 9, 0, kXmsInvalidDestinationHandle},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(move(c.length, c.fromHandle, c.fromOffset, c.toHandle, c.toOffset), c.error)
        << c.what;
  }
  // With 1, one more move succeeds and the next one fails; -1 lifts the fault again.
  xmsFailMoves(pc(), 1);
  EXPECT_EQ(move(2, 0, 0x20000000, a, 0), 0);
  EXPECT_EQ(move(2, 0, 0x20000000, a, 0), kXmsGeneralError);
  xmsFailMoves(pc(), -1);
  EXPECT_EQ(move(2, 0, 0x20000000, a, 0), 0);
  EXPECT_EQ(call(0x55).bl(), kXmsNotImplemented);
}

TEST_F(Xms, TheA20StateFollowsEnablesAndDisables) {
  EXPECT_EQ(call(0x07).ax, 0);
  // 05h and 06h switch A20 locally, 03h and 04h globally. The line goes off only after both
  // enables have been taken back.
  EXPECT_EQ(call(0x05).ax, 1);
  EXPECT_EQ(call(0x07).ax, 1);
  EXPECT_EQ(call(0x03).ax, 1);
  EXPECT_EQ(call(0x06).ax, 1);
  EXPECT_EQ(call(0x07).ax, 1);  // still enabled globally
  EXPECT_EQ(call(0x04).ax, 1);
  EXPECT_EQ(call(0x07).ax, 0);
}

TEST_F(Xms, ALockedBlockIsNotFreed) {
  const std::uint16_t a = allocate(1);
  EXPECT_EQ(call(0x0C, a).ax, 1);
  // The refused call must leave the block and its handle intact, since the unlock and the last
  // free use them again.
  EXPECT_EQ(call(0x0A, a).bl(), kXmsLocked);
  EXPECT_EQ(call(0x0D, a).ax, 1);
  EXPECT_EQ(call(0x0D, a).bl(), kXmsNotLocked);
  EXPECT_EQ(call(0x0A, a).ax, 1);
}

TEST(XmsAbsent, APcWithoutItAnswersNothing) {
  HeadlessPc machine(HeadlessOptions{.mouse = false});
  Registers check;
  check.ax = 0x4300;
  machine.pc().interrupt(kIntMultiplex, check);
  EXPECT_NE(check.al(), 0x80);
}

}  // namespace
}  // namespace mirvo::platform
