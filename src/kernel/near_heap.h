// The viewer's general heap for small records: first fit over one fixed area
// (20000 bytes, supplied by the start-up code), 4-byte block headers with a
// check word, free neighbours merged lazily at the next allocation.
//
// Exhaustion, a damaged header and a stack grown too deep are reported
// through the internal-error reporter, which the viewer installs (the kernel
// draws nothing); the failing operation then returns null. The heap owns no
// memory: the area is the caller's and must outlive the heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mirvo::kernel {

inline constexpr std::uint16_t kHeapCheckWord = 0x6B6F;
inline constexpr std::uint16_t kHeapInUseBit = 0x8000;
inline constexpr std::uint16_t kHeapSizeMask = 0x7FFF;  // payload size in 16-bit words
inline constexpr std::size_t kHeapHeaderSize = 4;
inline constexpr std::size_t kNearHeapSize = 20000;  // the area the start-up code sets aside

// The texts of the report the viewer shows in its "* Internal Error *" box.
inline constexpr const char* kInternalErrorTitle = "* Internal Error *";
inline constexpr const char* kInternalMemoryError =
    "Internal memory error. Please exit and start again.";
inline constexpr const char* kInternalErrorPrompt = "Press any key...";

// Shows `message` to the user and returns when the user has seen it.
using InternalErrorReporter = void (*)(const char* message);
// Installs the reporter (null: reports are dropped). Returns the previous one.
InternalErrorReporter setInternalErrorReporter(InternalErrorReporter reporter);
void reportInternalError(const char* message);

struct NearHeap {
  std::uint8_t* first = nullptr;  // first block header (area start rounded up to even)
  std::uint8_t* limit = nullptr;  // area end rounded down to even, minus the header size
};

// The program's one near heap.
NearHeap& nearHeap();

void nearHeapSetup(NearHeap& heap, void* start, void* end);
[[nodiscard]] void* nearHeapAllocate(NearHeap& heap, std::size_t bytes);
void nearHeapFree(NearHeap& heap, void* payload);
[[nodiscard]] void* nearHeapResize(NearHeap& heap, void* payload, std::size_t bytes);
// Size in bytes of the largest free block, after merging free neighbours.
std::size_t nearHeapLargestFree(NearHeap& heap);
// Stack depth and every header; reports and returns false on a fault.
bool nearHeapCheck(NearHeap& heap);

// Lowest stack address the check accepts on the calling thread: its stack's
// low end plus a margin (see near_heap.cpp).
std::uintptr_t nearHeapStackFloor();

}  // namespace mirvo::kernel
