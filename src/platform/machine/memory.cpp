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

}  // namespace mirvo::platform
