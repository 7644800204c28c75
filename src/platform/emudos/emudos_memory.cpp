// Memory blocks: DOS's arena of conventional memory.
//
// Invariants of the chain, which emudosCheckArena verifies:
//  1. It starts at kFirstArenaSegment; each header is 16 bytes: 'M' (more
//     follow) or 'Z' (the last), the owner's PSP (0 = free) at 1, the size in
//     paragraphs (header excluded) at 3, a program's name at 8.
//  2. The next header follows at header + 1 + size; the 'Z' block ends at
//     kMemoryTopSegment exactly.
// Neighbouring free blocks are merged when a block is freed and before
// each allocation, so the largest free block is what an allocation can get.
#include <algorithm>
#include <array>

#include "platform/emudos/emudos_internal.h"

namespace mirvo::platform {

namespace {

constexpr std::uint8_t kMore = 'M';
constexpr std::uint8_t kLast = 'Z';
constexpr std::uint16_t kOwnerOffset = 1;
constexpr std::uint16_t kSizeOffset = 3;
constexpr std::uint16_t kNameOffset = 8;

struct Arena {
  PcMemory& memory;

  std::uint8_t kind(std::uint16_t header) const { return memory.read8(RealAddress{header, 0}); }
  std::uint16_t owner(std::uint16_t header) const {
    return memory.read16(RealAddress{header, kOwnerOffset});
  }
  std::uint16_t size(std::uint16_t header) const {
    return memory.read16(RealAddress{header, kSizeOffset});
  }
  void write(std::uint16_t header, std::uint8_t kind, std::uint16_t owner, std::uint16_t size) {
    memory.write8(RealAddress{header, 0}, kind);
    memory.write16(RealAddress{header, kOwnerOffset}, owner);
    memory.write16(RealAddress{header, kSizeOffset}, size);
    memory.fill(RealAddress{header, 5}.linear(), 11, 0);
  }
  std::uint16_t next(std::uint16_t header) const {
    return static_cast<std::uint16_t>(header + 1 + size(header));
  }

  // Visits each header; stops with an error at a broken one.
  template <typename Visit>
  DosError walk(Visit visit) const {
    std::uint32_t header = kFirstArenaSegment;
    for (;;) {
      const std::uint8_t k = kind(static_cast<std::uint16_t>(header));
      if (k != kMore && k != kLast) return DosError::memoryBlocksDestroyed;
      const std::uint32_t end = header + 1 + size(static_cast<std::uint16_t>(header));
      if (end > kMemoryTopSegment || (k == kLast && end != kMemoryTopSegment)) {
        return DosError::memoryBlocksDestroyed;
      }
      if (!visit(static_cast<std::uint16_t>(header))) return DosError::none;
      // The visit may have merged blocks into this one: read it again.
      if (kind(static_cast<std::uint16_t>(header)) == kLast) return DosError::none;
      header += 1u + size(static_cast<std::uint16_t>(header));
    }
  }

  DosError merge() {
    return walk([&](std::uint16_t header) {
      if (owner(header) != 0) return true;
      while (kind(header) == kMore && owner(next(header)) == 0 &&
             (kind(next(header)) == kMore || kind(next(header)) == kLast)) {
        const std::uint16_t following = next(header);
        write(header, kind(following), 0,
              static_cast<std::uint16_t>(size(header) + 1 + size(following)));
      }
      return true;
    });
  }

  // Splits `header` after `paragraphs`, the rest becoming a free block.
  void split(std::uint16_t header, std::uint16_t paragraphs) {
    const std::uint16_t total = size(header);
    if (total <= paragraphs) return;
    const std::uint16_t rest = static_cast<std::uint16_t>(header + 1 + paragraphs);
    write(rest, kind(header), 0, static_cast<std::uint16_t>(total - paragraphs - 1));
    memory.write8(RealAddress{header, 0}, kMore);
    memory.write16(RealAddress{header, kSizeOffset}, paragraphs);
  }

  // The header of the block at `segment`, if it is one of the chain's.
  std::optional<std::uint16_t> find(std::uint16_t segment, DosError& error) const {
    std::optional<std::uint16_t> found;
    error = walk([&](std::uint16_t header) {
      if (static_cast<std::uint16_t>(header + 1) == segment) found = header;
      return !found;
    });
    return found;
  }

  std::uint16_t largestFree() const {
    std::uint16_t largest = 0;
    (void)walk([&](std::uint16_t header) {
      if (owner(header) == 0) largest = std::max(largest, size(header));
      return true;
    });
    return largest;
  }
};

}  // namespace

void emudosInstallArena(Pc& pc) {
  Arena arena{pc.memory()};
  arena.write(kFirstArenaSegment, kLast, 0,
              static_cast<std::uint16_t>(kMemoryTopSegment - kFirstArenaSegment - 1));
}

DosError emudosCheckArena(const Pc& pc) {
  Arena arena{const_cast<PcMemory&>(pc.memory())};
  return arena.walk([](std::uint16_t) { return true; });
}

std::uint16_t emudosLargestFreeBlock(Pc& pc) {
  Arena arena{pc.memory()};
  if (arena.merge() != DosError::none) return 0;
  return arena.largestFree();
}

DosError emudosAllocateBlock(Pc& pc, std::uint16_t paragraphs, std::uint16_t& segment,
                             std::uint16_t& largest) {
  Arena arena{pc.memory()};
  segment = 0;
  largest = 0;
  if (const DosError error = arena.merge(); error != DosError::none) return error;
  const std::uint16_t fit = emudosKernel(pc).strategy & 0x03;  // 0 first, 1 best, 2 last
  std::optional<std::uint16_t> chosen;
  (void)arena.walk([&](std::uint16_t header) {
    if (arena.owner(header) != 0 || arena.size(header) < paragraphs) return true;
    if (!chosen || fit == 2 || (fit == 1 && arena.size(header) < arena.size(*chosen))) {
      chosen = header;
    }
    return fit != 0;  // first fit stops at the first
  });
  if (!chosen) {
    largest = arena.largestFree();
    return DosError::insufficientMemory;
  }
  std::uint16_t header = *chosen;
  if (fit == 2 && arena.size(header) > paragraphs) {
    // Last fit takes the top of the block.
    const std::uint16_t below = static_cast<std::uint16_t>(arena.size(header) - paragraphs - 1);
    arena.split(header, below);
    header = arena.next(header);
  } else {
    arena.split(header, paragraphs);
  }
  pc.memory().write16(RealAddress{header, kOwnerOffset}, emudosKernel(pc).currentPsp);
  segment = static_cast<std::uint16_t>(header + 1);
  return DosError::none;
}

DosError emudosFreeBlock(Pc& pc, std::uint16_t segment) {
  Arena arena{pc.memory()};
  DosError error = DosError::none;
  const auto header = arena.find(segment, error);
  if (error != DosError::none) return error;
  if (!header) return DosError::invalidBlock;
  pc.memory().write16(RealAddress{*header, kOwnerOffset}, 0);
  return arena.merge();
}

DosError emudosResizeBlock(Pc& pc, std::uint16_t segment, std::uint16_t paragraphs,
                           std::uint16_t& largest) {
  Arena arena{pc.memory()};
  largest = 0;
  if (const DosError error = arena.merge(); error != DosError::none) return error;
  DosError error = DosError::none;
  const auto header = arena.find(segment, error);
  if (error != DosError::none) return error;
  if (!header) return DosError::invalidBlock;
  std::uint16_t available = arena.size(*header);
  const bool freeAfter = arena.kind(*header) == kMore && arena.owner(arena.next(*header)) == 0;
  if (freeAfter)
    available = static_cast<std::uint16_t>(available + 1 + arena.size(arena.next(*header)));
  if (paragraphs > available) {
    largest = available;
    return DosError::insufficientMemory;
  }
  if (paragraphs > arena.size(*header)) {
    const std::uint16_t following = arena.next(*header);
    const std::uint16_t owner = arena.owner(*header);
    std::array<std::uint8_t, 8> name{};
    pc.memory().copyOut(RealAddress{*header, kNameOffset}.linear(), name);
    arena.write(*header, arena.kind(following), owner, available);
    pc.memory().copyIn(RealAddress{*header, kNameOffset}.linear(), name);
  }
  arena.split(*header, paragraphs);
  return arena.merge();
}

}  // namespace mirvo::platform
