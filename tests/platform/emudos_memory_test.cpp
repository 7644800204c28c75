// Memory blocks: the arena chain in conventional memory, allocations that
// do not fit, merging of freed neighbours, resizing and the strategies.
#include "platform/emudos_fixture.h"

namespace mirvo::platform {
namespace {

// Tests the memory calls both by their results and by walking the arena chain in emulated memory.
// chain() turns the headers into Block values that can be compared whole, and allocate() takes a
// block that is expected to fit and then checks the arena. Sizes and segments count paragraphs of
// 16 bytes, and a header fills the one paragraph before its block, which explains the extra 1 in
// many expected values.
struct Block {
  char kind;
  std::uint16_t owner;
  std::uint16_t segment;  // of the block, one past its header
  std::uint16_t size;
  friend bool operator==(const Block&, const Block&) = default;
};

// GoogleTest finds this through the namespace of Block and uses it to print failed comparisons;
// the numbers come out in decimal.
void PrintTo(const Block& block, std::ostream* out) {
  *out << block.kind << " owner " << block.owner << " at " << block.segment << " size "
       << block.size;
}

class DosMemory : public DosFixture {
 protected:
  // The chain as a program walking it from the first header sees it.
  std::vector<Block> chain() {
    std::vector<Block> blocks;
    // Wider than a segment so that a damaged size cannot wrap the sum: 9000h + 1 + FFFFh stays
    // above the top and ends the loop.
    std::uint32_t header = kFirstArenaSegment;
    while (header < kMemoryTopSegment) {
      const RealAddress at{static_cast<std::uint16_t>(header), 0};
      const Block block{
          static_cast<char>(memory().read8(at)), memory().read16(RealAddress{at.segment, 1}),
          static_cast<std::uint16_t>(header + 1), memory().read16(RealAddress{at.segment, 3})};
      blocks.push_back(block);
      // 'Z' marks the last block. Any other unexpected kind stops the walk as well and stays in
      // the list as its last entry.
      if (block.kind != 'M') break;
      header += 1u + block.size;
    }
    return blocks;
  }
  std::uint16_t allocate(std::uint16_t paragraphs) {
    std::uint16_t segment = 0, largest = 0;
    // ASSERT macros cannot be used in a function that returns a value, so after a failure the test
    // carries on with whatever segment holds.
    EXPECT_EQ(emudosAllocateBlock(pc(), paragraphs, segment, largest), DosError::none)
        << paragraphs;
    EXPECT_EQ(emudosCheckArena(pc()), DosError::none);
    return segment;
  }
};

TEST_F(DosMemory, InstallLeavesTheEnvironmentTheProgramAndOneFreeBlock) {
  DosConfig config;
  config.programParagraphs = 0x200;
  boot(config);
  const std::uint16_t psp = emudosPspSegment(pc());
  const std::vector<Block> blocks = chain();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].owner, psp);  // the environment
  // The word at 2Ch in the PSP is the segment of the environment.
  EXPECT_EQ(blocks[0].segment, memory().read16(RealAddress{psp, 0x2C}));
  EXPECT_EQ(blocks[1], (Block{'M', psp, psp, 0x200}));
  EXPECT_EQ(blocks[2].kind, 'Z');
  // Owner 0 marks a free block.
  EXPECT_EQ(blocks[2].owner, 0);
  EXPECT_EQ(blocks[2].segment + blocks[2].size, kMemoryTopSegment);
  EXPECT_EQ(emudosLargestFreeBlock(pc()), blocks[2].size);
  EXPECT_EQ(emudosCheckArena(pc()), DosError::none);
}

TEST_F(DosMemory, AnAllocationThatDoesNotFitFailsWithTheLargestBlock) {
  boot();
  const std::uint16_t free = emudosLargestFreeBlock(pc());
  Registers r = dos(0x4800, {}, static_cast<std::uint16_t>(free + 1));
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 8);
  EXPECT_EQ(r.bx, free);
  r = dos(0x4800, {}, free);  // exactly what is left
  ASSERT_FALSE(r.carry());
  // An exact fit leaves no room for another header, so the block is not split and keeps its 'Z'.
  EXPECT_EQ(chain().back(), (Block{'Z', emudosPspSegment(pc()), r.ax, free}));
  r = dos(0x4800, {}, 1);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.bx, 0);
}

TEST_F(DosMemory, APlannedAllocationFailureLooksLikeMemoryRunningOut) {
  DosConfig config;
  // With after = 1 the first call of function 48h goes through and the second is refused.
  config.faults.push_back(
      DosFault{.function = 0x48, .after = 1, .error = DosError::insufficientMemory});
  boot(config);
  EXPECT_FALSE(dos(0x4800, {}, 0x100).carry());
  const Registers refused = dos(0x4800, {}, 0x100);
  EXPECT_TRUE(refused.carry());
  EXPECT_EQ(refused.ax, 8);
  // The reported largest block has to be smaller than the request, or the refusal would contradict
  // itself.
  EXPECT_LT(refused.bx, 0x100);
  EXPECT_FALSE(dos(0x4800, {}, 0x100).carry());  // a transient fault: the next one works
  EXPECT_EQ(emudosCheckArena(pc()), DosError::none);
}

TEST_F(DosMemory, TakingAllMemoryLeavesNothingFree) {
  DosConfig config;
  // 0 asks for all the memory there is, which makes the program's block the last in the chain.
  config.programParagraphs = 0;
  boot(config);
  EXPECT_EQ(emudosLargestFreeBlock(pc()), 0);
  EXPECT_EQ(chain().back().owner, emudosPspSegment(pc()));
  // Shrinking the program's block, as start-up does, frees the rest.
  std::uint16_t largest = 0;
  EXPECT_EQ(emudosResizeBlock(pc(), emudosPspSegment(pc()), 0x400, largest), DosError::none);
  // The final 1 is the header of the new free block, which sits right behind the 400h paragraphs
  // kept.
  EXPECT_EQ(emudosLargestFreeBlock(pc()), kMemoryTopSegment - emudosPspSegment(pc()) - 0x400 - 1);
}

TEST_F(DosMemory, FreedNeighboursMergeSoALargerBlockFitsAgain) {
  boot();
  const std::uint16_t a = allocate(0x100);
  const std::uint16_t b = allocate(0x200);
  const std::uint16_t c = allocate(0x300);
  EXPECT_EQ(b, a + 0x101);
  EXPECT_EQ(c, b + 0x201);
  // b is freed before a, so freeing a has to join it with the free block behind it. c stays
  // allocated and keeps both apart from the free space at the end.
  EXPECT_EQ(emudosFreeBlock(pc(), b), DosError::none);
  EXPECT_EQ(emudosFreeBlock(pc(), a), DosError::none);
  EXPECT_EQ(emudosCheckArena(pc()), DosError::none);
  // a and b form one free block of both sizes plus b's header.
  EXPECT_EQ(allocate(0x100 + 0x200 + 1), a);
  // c joins the free space at the end, and a then joins that, which leaves one free block.
  EXPECT_EQ(emudosFreeBlock(pc(), c), DosError::none);
  EXPECT_EQ(emudosFreeBlock(pc(), a), DosError::none);
  EXPECT_EQ(chain().size(), 3u);  // back to environment, program, free
}

TEST_F(DosMemory, FreeAndResizeRejectWhatIsNoBlock) {
  boot();
  const std::uint16_t a = allocate(0x10);
  EXPECT_EQ(emudosFreeBlock(pc(), a + 1), DosError::invalidBlock);
  std::uint16_t largest = 0;
  EXPECT_EQ(emudosResizeBlock(pc(), 0x9000, 1, largest), DosError::invalidBlock);
  Registers r;
  r.ax = 0x4900;
  r.es = static_cast<std::uint16_t>(a + 1);
  r = dos(r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 9);
  // A header overwritten by a stray write breaks the chain.
  memory().write8(RealAddress{static_cast<std::uint16_t>(a - 1), 0}, 'X');
  // 'X' is neither 'M' nor 'Z', so the chain cannot be followed past this header.
  EXPECT_EQ(emudosCheckArena(pc()), DosError::memoryBlocksDestroyed);
  std::uint16_t segment = 0;
  EXPECT_EQ(emudosAllocateBlock(pc(), 1, segment, largest), DosError::memoryBlocksDestroyed);
}

TEST_F(DosMemory, ResizeGrowsIntoFreeSpaceAndReportsTheMaximum) {
  boot();
  const std::uint16_t a = allocate(0x100);
  const std::uint16_t b = allocate(0x100);
  std::uint16_t largest = 0;
  EXPECT_EQ(emudosResizeBlock(pc(), a, 0x180, largest), DosError::insufficientMemory);
  // b follows a directly, so the most a can have is the 100h it already holds.
  EXPECT_EQ(largest, 0x100);  // b is in the way
  EXPECT_EQ(emudosFreeBlock(pc(), b), DosError::none);
  EXPECT_EQ(emudosResizeBlock(pc(), a, 0x180, largest), DosError::none);
  EXPECT_EQ(emudosResizeBlock(pc(), a, 0x40, largest), DosError::none);
  EXPECT_EQ(emudosCheckArena(pc()), DosError::none);
  Registers r;
  r.ax = 0x4A00;
  r.es = a;
  // FFFFh paragraphs can never fit, so the call fails and BX tells how far the block could grow.
  r.bx = 0xFFFF;
  r = dos(r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 8);
  EXPECT_EQ(r.bx, kMemoryTopSegment - a);  // all the way to the top, headers merged in
}

TEST_F(DosMemory, StrategiesChooseFirstBestOrLastFit) {
  boot();
  const std::uint16_t small = allocate(0x10);
  // The two kept blocks stand between the holes of 10h and 40h and the free space at the end, so
  // the freed blocks cannot merge.
  const std::uint16_t keep1 = allocate(0x10);
  const std::uint16_t large = allocate(0x40);
  const std::uint16_t keep2 = allocate(0x10);
  (void)keep1;
  (void)keep2;
  EXPECT_EQ(emudosFreeBlock(pc(), large), DosError::none);
  EXPECT_EQ(emudosFreeBlock(pc(), small), DosError::none);
  const struct {
    std::uint16_t strategy;
    std::uint16_t expected;
  } cases[] = {
      {0, small},                                              // the first that fits
      {1, small},                                              // the smallest that fits
      {2, static_cast<std::uint16_t>(kMemoryTopSegment - 8)},  // the top of the last
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(dos(0x5801, {}, c.strategy).carry());
    EXPECT_EQ(dos(0x5800).ax, c.strategy);
    const std::uint16_t got = allocate(8);
    EXPECT_EQ(got, c.expected) << "strategy " << c.strategy;
    // Restores the holes for the next strategy. Otherwise 8 paragraphs and a header would leave 7
    // of the 10h, and best fit could no longer choose small.
    EXPECT_EQ(emudosFreeBlock(pc(), got), DosError::none);
  }
  EXPECT_FALSE(dos(0x5801, {}, 1).carry());
  // Of the two holes that can take 20h, the 40h one is smaller than the free space at the end.
  EXPECT_EQ(allocate(0x20), large);  // best fit skips the block of 10h
  EXPECT_TRUE(dos(0x5801, {}, 3).carry());
}

}  // namespace
}  // namespace mirvo::platform
