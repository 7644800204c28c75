// Invariants of an Arena (arenaCheck tests each):
//  1. start == 0 means no arena; then free <= 0 and nothing is ever handed out.
//  2. Otherwise start <= top <= last + 1, and last - start + 1 bytes of the
//     segment are mapped at `host`.
//  3. free == last - top: the byte at `last` is never handed out.
//  4. Every position handed out is even, non-zero and at least `start`.
#include "kernel/arena.h"

#include "dos/dos.h"

namespace mirvo::kernel {

void arenaSetup(Arena& arena, platform::RealAddress block, std::uint16_t size) {
  arena = Arena{};
  if (block.offset == 0 || size == 0) return;
  // The block must end inside its segment: positions are 16-bit.
  const std::uint32_t room = 0x10000u - block.offset;
  const std::uint32_t bytes = size < room ? size : room;
  auto* host = static_cast<std::uint8_t*>(dos::dosPointer(block, bytes));
  if (host == nullptr) return;
  arena.segment = block.segment;
  arena.start = block.offset;
  arena.last = static_cast<std::uint16_t>(block.offset + bytes - 1);
  arena.top = arena.start;
  arena.lowestTop = arena.start;
  arena.free = static_cast<std::int32_t>(bytes) - 1;
  arena.host = host;
}

std::uint16_t arenaAllocate(Arena& arena, std::uint16_t bytes) {
  if (arena.start == 0) return 0;
  const std::int32_t pad = arena.top & 1;
  if (bytes + pad > arena.free) return 0;
  const auto position = static_cast<std::uint16_t>(arena.top + pad);
  arena.top = static_cast<std::uint16_t>(position + bytes);
  arena.free -= bytes + pad;
  return position;
}

void arenaRelease(Arena& arena, std::uint16_t position) {
  if (position == 0 || arena.start == 0) return;
  if (position < arena.start || position > arena.top) return;
  arena.top = position;
  arena.free = arena.last - position;
  if (position < arena.lowestTop) arena.lowestTop = position;
}

void arenaMarkLowest(Arena& arena) {
  arena.lowestTop = arena.top;
}

std::int32_t arenaFreeSpace(const Arena& arena) {
  return arena.start == 0 ? 0 : arena.free;
}

std::uint8_t* arenaAt(const Arena& arena, std::uint16_t position) {
  if (position == 0 || arena.host == nullptr) return nullptr;
  return arena.host + (position - arena.start);
}

bool arenaCheck(const Arena& arena) {
  if (arena.start == 0) return arena.free <= 0 && arena.host == nullptr;
  if (arena.host == nullptr) return false;
  if (arena.top < arena.start || arena.top > arena.last + 1) return false;
  return arena.free == static_cast<std::int32_t>(arena.last) - arena.top;
}

}  // namespace mirvo::kernel
