// The kernel's stack allocator inside the caller's page buffer.
//
// The caller hands `kdbOpen` one far block (from the DOS layer, at offset 12
// of its segment); the arena hands out even 16-bit positions in that segment,
// so 0 is never a valid position and means failure. Allocation takes bytes
// from the top; release cuts the stack back to a position and frees
// everything allocated after it. One byte of the block is never handed out.
// The arena owns no memory: the block stays the caller's.
#pragma once

#include <cstdint>

#include "platform/machine/address.h"

namespace mirvo::kernel {

struct Arena {
  std::uint16_t segment = 0;
  std::uint16_t start = 0;       // 0: no arena, every allocation fails
  std::uint16_t last = 0;        // last byte of the block
  std::uint16_t top = 0;         // next free byte
  std::int32_t free = 0;         // bytes still available
  std::uint8_t* host = nullptr;  // host address of `start`
  // The lowest `top` has been since arenaMarkLowest: bytes below it have
  // not been handed out again since then.
  std::uint16_t lowestTop = 0;
};

// Sets the arena up over `size` bytes at `block`. A block the DOS layer cannot
// map, or one at offset 0, gives an arena in which every allocation fails.
void arenaSetup(Arena& arena, platform::RealAddress block, std::uint16_t size);
// An even position with `bytes` bytes, or 0.
[[nodiscard]] std::uint16_t arenaAllocate(Arena& arena, std::uint16_t bytes);
// Frees everything from `position` on, when start <= position <= top.
void arenaRelease(Arena& arena, std::uint16_t position);
std::int32_t arenaFreeSpace(const Arena& arena);
// Starts watching how low `top` goes from now on (see Arena::lowestTop).
void arenaMarkLowest(Arena& arena);
// Host address of a position the arena handed out (null for position 0).
std::uint8_t* arenaAt(const Arena& arena, std::uint16_t position);
// True when the arena's invariants hold (see arena.cpp).
[[nodiscard]] bool arenaCheck(const Arena& arena);

}  // namespace mirvo::kernel
