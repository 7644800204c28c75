/*
 * Exercises the near heap over a private array: merging, exhaustion, damaged headers, resizing,
 * foreign pointers and the stack floor. The heap is set up anew for each test, and the
 * internal-error reporter is swapped for one that appends to gReports, so a test judges an
 * operation by its result and by whether the heap complained. gReports outlives the fixture and is
 * cleared at set-up, or one test's messages would count in the next.
 */
#include "kernel/near_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace mirvo::kernel {
namespace {

std::vector<std::string> gReports;
void record(const char* message) {
  gReports.emplace_back(message);
}

class NearHeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gReports.clear();
    previous_ = setInternalErrorReporter(record);
    nearHeapSetup(heap_, area_, area_ + sizeof area_);
  }
  void TearDown() override { setInternalErrorReporter(previous_); }
  alignas(2) std::uint8_t area_[kNearHeapSize] = {};
  NearHeap heap_;
  InternalErrorReporter previous_ = nullptr;
};

TEST_F(NearHeapTest, FreedNeighboursMergeAtTheNextAllocation) {
  void* a = nearHeapAllocate(heap_, 100);
  void* b = nearHeapAllocate(heap_, 100);
  // Taking the largest free block too leaves no tail to allocate from, so the 204 bytes can only
  // come from a and b joined: 100 + 4 + 100, with b's header turned into payload.
  void* rest = nearHeapAllocate(heap_, nearHeapLargestFree(heap_));
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(nearHeapAllocate(heap_, 204), nullptr);  // nothing that large is free
  gReports.clear();
  nearHeapFree(heap_, a);
  nearHeapFree(heap_, b);
  void* both = nearHeapAllocate(heap_, 204);  // the two payloads plus one header
  EXPECT_EQ(both, a);
  EXPECT_TRUE(gReports.empty());
  EXPECT_TRUE(nearHeapCheck(heap_));
}

TEST_F(NearHeapTest, ExhaustionIsReportedAndGivesNull) {
  EXPECT_EQ(nearHeapAllocate(heap_, kNearHeapSize), nullptr);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0], "Internal memory error. Please exit and start again.");
  // A refused request uses up nothing: one free block still spans the area, less its own header.
  EXPECT_EQ(nearHeapLargestFree(heap_), kNearHeapSize - kHeapHeaderSize);
}

TEST_F(NearHeapTest, ADamagedCheckWordIsReportedByTheNextOperationThatMeetsIt) {
  auto* a = static_cast<std::uint8_t*>(nearHeapAllocate(heap_, 10));
  auto* b = static_cast<std::uint8_t*>(nearHeapAllocate(heap_, 10));
  ASSERT_TRUE(gReports.empty());
  std::memset(b - 2, 0, 2);  // b's check word
  nearHeapFree(heap_, b);
  EXPECT_EQ(gReports.size(), 1u);
  EXPECT_EQ(nearHeapAllocate(heap_, 10), nullptr);  // the walk stops at the damage
  EXPECT_FALSE(nearHeapCheck(heap_));
  // At least one report each from the free, the allocation and the check.
  EXPECT_GE(gReports.size(), 3u);
  nearHeapFree(heap_, a);  // undamaged blocks still free
  EXPECT_EQ(nearHeapResize(heap_, b, 20), nullptr);
}

TEST_F(NearHeapTest, ResizeStaysInPlaceWhenItCanAndMovesTheContentsOtherwise) {
  auto* a = static_cast<char*>(nearHeapAllocate(heap_, 40));
  std::strcpy(a, "kept safe");
  EXPECT_EQ(nearHeapResize(heap_, a, 10), a);  // shrinking splits in place
  EXPECT_EQ(nearHeapResize(heap_, a, 30), a);  // the split-off rest is free behind it
  // A live block behind a keeps it from growing forward, which forces the move.
  void* fence = nearHeapAllocate(heap_, 8);
  auto* moved = static_cast<char*>(nearHeapResize(heap_, a, 400));
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, a);
  EXPECT_STREQ(moved, "kept safe");
  nearHeapFree(heap_, fence);
  EXPECT_TRUE(gReports.empty());
  EXPECT_TRUE(nearHeapCheck(heap_));
}

TEST_F(NearHeapTest, PointersThatAreNotTheHeapsAreReported) {
  std::uint8_t elsewhere[8] = {};
  // Four bytes in, so that a header looked for just before the pointer still falls inside the
  // array.
  nearHeapFree(heap_, elsewhere + 4);
  EXPECT_EQ(gReports.size(), 1u);
  nearHeapFree(heap_, nullptr);  // null is nothing
  EXPECT_EQ(gReports.size(), 1u);
}

TEST_F(NearHeapTest, TheStackFloorLiesBelowTheCurrentFrame) {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  EXPECT_LT(nearHeapStackFloor(), here);
  EXPECT_GT(nearHeapStackFloor(), 0u);
  EXPECT_TRUE(nearHeapCheck(heap_));
  EXPECT_TRUE(gReports.empty());
}

}  // namespace
}  // namespace mirvo::kernel
