/*
 * Block copies and fills that go byte by byte through the wrapping, window-aware accessors, except
 * where fill16 can write the bytes directly.
 */
#include "platform/machine/memory.h"

namespace mirvo::platform {

void PcMemory::copyIn(LinearAddress at, std::span<const std::uint8_t> source) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    write8(at.plus(static_cast<std::uint32_t>(i)), source[i]);
  }
}

void PcMemory::copyOut(LinearAddress at, std::span<std::uint8_t> destination) const {
  for (std::size_t i = 0; i < destination.size(); ++i) {
    destination[i] = read8(at.plus(static_cast<std::uint32_t>(i)));
  }
}

void PcMemory::fill(LinearAddress at, std::uint32_t size, std::uint8_t value) {
  for (std::uint32_t i = 0; i < size; ++i) write8(at.plus(i), value);
}

void PcMemory::fill16(LinearAddress at, std::uint32_t count, std::uint16_t value) {
  const std::uint32_t a = at.value & kAddressMask;
  // In 64 bits because doubling a count of 80000000h would wrap to 0 in 32.
  const std::uint64_t end = std::uint64_t{a} + 2 * std::uint64_t{count};
  // True when [a, end) overlaps the window: for one at A0000h, a = 9FFFEh with count 2 ends at
  // A0002h and so takes the write16 path.
  const bool device = windowSize_ != 0 && a < windowStart_ + windowSize_ && end > windowStart_;
  if (end > kMemorySize || device) {
    for (std::uint32_t i = 0; i < count; ++i) write16(at.plus(2 * i), value);
    return;
  }
  std::uint8_t* bytes = bytes_.data() + a;
  for (std::uint32_t i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(value);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
  }
}

}  // namespace mirvo::platform
