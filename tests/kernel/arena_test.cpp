/*
 * Checks the kernel's arena, which hands out even positions from a DOS block and gives space back
 * by moving its top down. The fixture boots the emulated DOS, so a test can set up an arena over a
 * fresh block. Tests then allocate, release and compare positions and free space, with position 0
 * standing for failure.
 */
#include "kernel/arena.h"

#include <gtest/gtest.h>

#include "dos/dos.h"
#include "platform/emudos_fixture.h"

namespace mirvo::kernel {
namespace {

// Arenas over blocks that DOS hands out at offset 12 of their segment.
class ArenaTest : public platform::DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    boot();
  }
  Arena arenaOf(std::uint16_t size) {
    Arena arena;
    arenaSetup(arena, dos::dosAllocate(size), size);
    return arena;
  }
};

TEST_F(ArenaTest, PositionsAreEvenAndAStepBackFreesEverythingAfter) {
  Arena arena = arenaOf(100);
  ASSERT_EQ(arena.start, 12);  // the DOS block starts at offset 12: no position is 0
  const std::uint16_t p = arenaAllocate(arena, 3);
  EXPECT_EQ(p, 12);
  // Three bytes from 12 end at 15, and the next position is rounded up to 16.
  EXPECT_EQ(arenaAllocate(arena, 2), p + 4);
  EXPECT_TRUE(arenaCheck(arena));
  arenaRelease(arena, p);
  EXPECT_EQ(arenaFreeSpace(arena), 99);
  EXPECT_EQ(arenaAllocate(arena, 2), p);
  EXPECT_TRUE(arenaCheck(arena));
}

TEST_F(ArenaTest, ARequestOfAllThatIsFreeFitsOnlyFromAnEvenTop) {
  Arena even = arenaOf(100);
  EXPECT_NE(arenaAllocate(even, static_cast<std::uint16_t>(arenaFreeSpace(even))), 0);
  EXPECT_EQ(arenaFreeSpace(even), 0);
  EXPECT_EQ(arenaAllocate(even, 1), 0);  // the block's last byte is never handed out

  Arena odd = arenaOf(100);
  ASSERT_NE(arenaAllocate(odd, 1), 0);
  // One byte leaves the top at 13 with 98 free; rounding up to 14 uses one of these, so 98 fails
  // and 97 fits.
  EXPECT_EQ(arenaAllocate(odd, static_cast<std::uint16_t>(arenaFreeSpace(odd))), 0);
  EXPECT_NE(arenaAllocate(odd, static_cast<std::uint16_t>(arenaFreeSpace(odd) - 1)), 0);
  EXPECT_TRUE(arenaCheck(even));
  EXPECT_TRUE(arenaCheck(odd));
}

TEST_F(ArenaTest, ReleaseOutsideTheStackChangesNothing) {
  Arena arena = arenaOf(100);
  const std::uint16_t p = arenaAllocate(arena, 10);
  const std::uint16_t q = arenaAllocate(arena, 10);
  // Tried are 0, then 10, which lies before the start at 12, and 62, which lies past the top at
  // 32.
  for (std::uint16_t bad : {std::uint16_t{0}, std::uint16_t(p - 2), std::uint16_t(q + 40)}) {
    arenaRelease(arena, bad);
    EXPECT_EQ(arena.top, q + 10) << "release to " << bad;
  }
  EXPECT_TRUE(arenaCheck(arena));
}

TEST_F(ArenaTest, NoArenaHandsOutNothing) {
  Arena none;
  EXPECT_EQ(arenaAllocate(none, 0), 0);
  Arena atZero;
  arenaSetup(atZero, platform::RealAddress{0x2000, 0}, 100);  // offset 0 means no arena
  EXPECT_EQ(arenaAllocate(atZero, 2), 0);
  EXPECT_TRUE(arenaCheck(atZero));
}

}  // namespace
}  // namespace mirvo::kernel
