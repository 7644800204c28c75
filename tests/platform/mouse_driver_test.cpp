// The mouse driver through int 33h: reset, the show counter, position and
// buttons, limits, the text pointer's masks, and state save and restore.
#include "platform/devices/mouse_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/headless_pc.h"
#include "platform/machine/bios_data.h"

namespace mirvo::platform {
namespace {

// The mouse is not named here, so it keeps its default, which these tests need to be on.
HeadlessOptions mouseOnly() {
  return {.keyboard = false, .timer = false, .dos = false};
}

Registers callMouse(Pc& pc, std::uint16_t function, std::uint16_t bx = 0, std::uint16_t cx = 0,
                    std::uint16_t dx = 0) {
  Registers r;
  r.ax = function;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc.interrupt(0x33, r);
  return r;
}

struct Position {
  std::uint16_t x, y, buttons;
  bool operator==(const Position&) const = default;
};

Position position(Pc& pc) {
  const Registers r = callMouse(pc, 0x03);
  return Position{r.cx, r.dx, r.bx};
}

// A text cell counts as 8 by 8 units. 80 by 25 is 640 by 200, whose middle (320, 100) is expected
// as (320, 96), the top of its row, with the far corner at (639, 199). 132 by 50 gives 1056 by
// 400, so (528, 200) and (1055, 399).
TEST(MouseDriver, ResetAnswersAndCentresAHiddenPointerOnTheTextScreen) {
  struct Case {
    std::uint16_t columns;
    std::uint8_t rowsMinusOne;
    Position centre;
    Position farCorner;
  };
  const Case cases[] = {
      {80, 24, {320, 96, 0}, {639, 199, 0}},
      {132, 49, {528, 200, 0}, {1055, 399, 0}},
      {0, 0, {320, 96, 0}, {639, 199, 0}},  // no size kept: 80 by 25
  };
  for (const Case& c : cases) {
    HeadlessPc machine(mouseOnly());
    Pc& pc = machine.pc();
    machine.memory().write16(bios::at(bios::kVideoColumns), c.columns);
    machine.memory().write8(bios::at(bios::kVideoRowsMinusOne), c.rowsMinusOne);
    // Both resets run on one machine. The second starts from the far corner the first round left,
    // so its centring has to be a real move.
    for (std::uint16_t reset : {0x0000, 0x0021}) {
      const Registers r = callMouse(pc, reset);
      EXPECT_EQ(r.ax, 0xFFFF);
      EXPECT_EQ(r.bx, 2);
      EXPECT_EQ(position(pc), c.centre) << c.columns;
      EXPECT_FALSE(mousePointer(pc).visible);
      callMouse(pc, 0x04, 0, 0x7000, 0x7000);
      EXPECT_EQ(position(pc), c.farCorner) << c.columns;
    }
  }
}

// No size is written to the BIOS data here and no reset is called: the 50 rows come from the
// machine's own set-up, and 50 * 8 - 1 = 399.
TEST(MouseDriver, LimitsFollowTheScreenTheVideoBiosSetUp) {
  HeadlessOptions options = mouseOnly();
  options.rows = 50;
  HeadlessPc machine(options);
  callMouse(machine.pc(), 0x04, 0, 0x7000, 0x7000);
  EXPECT_EQ(position(machine.pc()), (Position{639, 399, 0}));
}

// The counter is -1 after a reset; 01h raises it, but not above 0, and 02h lowers it. Show, hide,
// hide, show goes 0, -1, -2, -1 and stays hidden; one more show reaches 0.
TEST(MouseDriver, ShowCounterShowsThePointerOnlyAtZero) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> calls;  // after a reset, which hides once
    bool visible;
  };
  const Case cases[] = {
      {"after reset", {}, false},
      {"shown", {0x01}, true},
      {"shown twice counts no higher", {0x01, 0x01, 0x02}, false},
      {"hidden twice needs two shows", {0x01, 0x02, 0x02, 0x01}, false},
      {"and is shown by the second", {0x01, 0x02, 0x02, 0x01, 0x01}, true},
      {"reset hides again", {0x01, 0x00}, false},
      {"software reset too", {0x01, 0x21}, false},
  };
  for (const Case& c : cases) {
    HeadlessPc machine(mouseOnly());
    Pc& pc = machine.pc();
    for (std::uint16_t function : c.calls) callMouse(pc, function);
    EXPECT_EQ(mousePointer(pc).visible, c.visible) << c.name;
  }
}

// Events carry cells and a button mask (bit 0 left, bit 1 right), while int 33h answers in units
// of 8 per cell, so cell (12, 6) reads as (96, 48). Presses and releases are counted from changes
// in the mask: the drag with the left button held adds none.
TEST(MouseDriver, EventsGivePositionButtonsAndCounts) {
  HeadlessPc machine(mouseOnly());
  Pc& pc = machine.pc();
  mouseDriverEvent(pc, 10, 5, 0);
  mouseDriverEvent(pc, 10, 5, 1);  // left down at (10, 5)
  mouseDriverEvent(pc, 12, 6, 1);  // dragged
  EXPECT_EQ(position(pc), (Position{96, 48, 1}));
  EXPECT_EQ(mousePointer(pc).column, 12);
  EXPECT_EQ(mousePointer(pc).row, 6);
  mouseDriverEvent(pc, 12, 6, 3);  // right down as well
  mouseDriverEvent(pc, 14, 7, 0);  // both up
  mouseDriverEvent(pc, 14, 7, 1);
  mouseDriverEvent(pc, 14, 7, 0);

  Registers left = callMouse(pc, 0x05, 0);
  EXPECT_EQ(left.ax, 0);    // buttons now
  EXPECT_EQ(left.bx, 2);    // presses since the last call
  EXPECT_EQ(left.cx, 112);  // at the last press
  EXPECT_EQ(left.dx, 56);
  EXPECT_EQ(callMouse(pc, 0x05, 0).bx, 0);  // the call cleared the count

  // The right button went down at cell (12, 6), and that place is kept although the pointer has
  // since moved to (14, 7).
  const Registers right = callMouse(pc, 0x05, 1);
  EXPECT_EQ(right.bx, 1);
  EXPECT_EQ(right.cx, 96);
  EXPECT_EQ(right.dx, 48);

  const Registers leftUp = callMouse(pc, 0x06, 0);
  EXPECT_EQ(leftUp.bx, 2);
  EXPECT_EQ(leftUp.cx, 112);
  const Registers rightUp = callMouse(pc, 0x06, 1);
  EXPECT_EQ(rightUp.bx, 1);
  EXPECT_EQ(rightUp.cx, 112);
  EXPECT_EQ(rightUp.dx, 56);
  EXPECT_EQ(callMouse(pc, 0x06, 2).bx, 0);  // middle never used
}

TEST(MouseDriver, LimitsKeepThePointerInside) {
  HeadlessPc machine(mouseOnly());
  Pc& pc = machine.pc();
  // Cell (70, 20) is (560, 160), outside the limits set next, so setting them has to move the
  // pointer.
  mouseDriverEvent(pc, 70, 20, 0);
  // Limits as the viewer sets them: cells 5..30 and rows 2..10, given in
  // either order.
  callMouse(pc, 0x07, 0, 30 * 8 + 7, 5 * 8);
  callMouse(pc, 0x08, 0, 2 * 8, 10 * 8 + 7);
  EXPECT_EQ(position(pc), (Position{247, 87, 0}));
  mouseDriverEvent(pc, 0, 0, 1);
  EXPECT_EQ(position(pc), (Position{40, 16, 1}));
  EXPECT_EQ(callMouse(pc, 0x05, 0).cx, 40);  // the press happened inside
  // A position set by 04h is kept to the unit: 100 is not a multiple of 8 and is not rounded to a
  // cell.
  callMouse(pc, 0x04, 0, 100, 50);
  EXPECT_EQ(position(pc), (Position{100, 50, 1}));
}

TEST(MouseDriver, TextPointerMasksReachTheFace) {
  HeadlessPc machine(mouseOnly());
  Pc& pc = machine.pc();
  EXPECT_EQ(mousePointer(pc).screenMask, 0xFFFF);
  EXPECT_EQ(mousePointer(pc).pointerMask, 0x7700);
  callMouse(pc, 0x0A, 0, 0xFF00, 0x77FB);
  EXPECT_EQ(mousePointer(pc).screenMask, 0xFF00);
  EXPECT_EQ(mousePointer(pc).pointerMask, 0x77FB);
  callMouse(pc, 0x00);
  EXPECT_EQ(mousePointer(pc).screenMask, 0xFFFF);
}

TEST(MouseDriver, SavedStateComesBackIntoAProgramsBuffer) {
  HeadlessPc machine(mouseOnly());
  Pc& pc = machine.pc();
  const std::uint16_t size = callMouse(pc, 0x15).bx;
  ASSERT_GT(size, 0);
  callMouse(pc, 0x01);
  callMouse(pc, 0x0A, 0, 0xFF00, 0x7700);
  // The left limit is 8 and not 0, so that the last check can tell the saved limits from those of
  // a reset.
  callMouse(pc, 0x07, 0, 8, 400);
  mouseDriverEvent(pc, 20, 3, 1);
  mouseDriverEvent(pc, 20, 3, 0);

  constexpr std::uint16_t kSegment = 0x2000;
  // The state goes to offset 4, so offsets 0 to 3 and the 12 bytes after its end stay AAh if the
  // driver keeps to its size.
  machine.memory().fill(RealAddress{kSegment, 0}.linear(), size + 16u, 0xAA);
  Registers save;
  save.ax = 0x16;
  save.es = kSegment;
  save.dx = 0x0004;
  pc.interrupt(0x33, save);
  // The driver wrote its state and nothing past it.
  EXPECT_EQ(machine.memory().read8(RealAddress{kSegment, 3}), 0xAA);
  EXPECT_EQ(machine.memory().read8(RealAddress{kSegment, static_cast<std::uint16_t>(4 + size)}),
            0xAA);

  // What a pop-up does in between: reset, its own pointer and limits.
  callMouse(pc, 0x00);
  callMouse(pc, 0x0A, 0, 0xFFFF, 0x7700);
  callMouse(pc, 0x08, 0, 0, 15);
  mouseDriverEvent(pc, 1, 1, 0);

  Registers restore = save;
  restore.ax = 0x17;
  pc.interrupt(0x33, restore);
  EXPECT_TRUE(mousePointer(pc).visible);
  EXPECT_EQ(mousePointer(pc).screenMask, 0xFF00);
  // y = 24 is past the pop-up's limit of 15, so the position and the limits must come back
  // together.
  EXPECT_EQ(position(pc), (Position{160, 24, 0}));
  EXPECT_EQ(callMouse(pc, 0x05, 0).bx, 1);  // the press before the save
  callMouse(pc, 0x04, 0, 0, 0);
  EXPECT_EQ(position(pc), (Position{8, 0, 0}));  // the saved limits again
}

TEST(MouseDriver, RestoringGarbageKeepsThePointerInsideItsLimits) {
  HeadlessPc machine(mouseOnly());
  Pc& pc = machine.pc();
  const std::uint16_t size = callMouse(pc, 0x15).bx;
  // A buffer of 7Fh bytes: limits and position 7F7Fh, counter 7F7Fh.
  machine.memory().fill(RealAddress{0x3000, 0}.linear(), size, 0x7F);
  Registers restore;
  restore.ax = 0x17;
  restore.es = 0x3000;
  pc.interrupt(0x33, restore);
  EXPECT_TRUE(mousePointer(pc).visible);  // the counter stops at 0
  // Both ends of the limits are now 7F7Fh, so an event at cell 0 is pulled to that one value.
  mouseDriverEvent(pc, 0, 0, 0);
  EXPECT_EQ(position(pc).x, 0x7F7F);
  callMouse(pc, 0x00);
  EXPECT_EQ(position(pc), (Position{320, 96, 0}));
}

// A program may look for a driver by reading the code at the vector, so the first four bytes there
// have to be zero.
TEST(MouseDriver, WithoutADriverTheVectorLooksEmptyAndCallsReturn) {
  HeadlessPc machine({.keyboard = false, .timer = false, .mouse = false, .dos = false});
  Pc& pc = machine.pc();
  mouseDriverAbsent(pc);
  const RealAddress handler = pc.vector(0x33);
  EXPECT_EQ(pc.memory().read16(handler), 0);
  EXPECT_EQ(pc.memory().read16(
                RealAddress{handler.segment, static_cast<std::uint16_t>(handler.offset + 2)}),
            0);
  EXPECT_EQ(callMouse(pc, 0x00).ax, 0);  // a reset is not answered
  EXPECT_EQ(callMouse(pc, 0x21).ax, 0x21);
  mouseDriverEvent(pc, 5, 5, 1);
  EXPECT_FALSE(mousePointer(pc).visible);
}

TEST(MouseDriver, MotionCountersReportMovementSinceTheLastCall) {
  HeadlessPc machine(mouseOnly());
  Pc& pc = machine.pc();
  mouseDriverEvent(pc, 40, 12, 0);
  // Reading clears the counters, so this call throws away the movement to the starting cell.
  callMouse(pc, 0x0B);
  mouseDriverEvent(pc, 42, 10, 0);
  // Two columns right and two rows up, at 8 per cell, give 16 and -16; DX has to be read as
  // signed.
  const Registers r = callMouse(pc, 0x0B);
  EXPECT_EQ(static_cast<std::int16_t>(r.cx), 16);
  EXPECT_EQ(static_cast<std::int16_t>(r.dx), -16);
  EXPECT_EQ(callMouse(pc, 0x0B).cx, 0);
}

}  // namespace
}  // namespace mirvo::platform
