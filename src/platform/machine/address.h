// Addresses in the PC's one mebibyte of conventional memory.
//
// A RealAddress is what the system's code holds (segment:offset, as stored in
// an interrupt vector); a LinearAddress is an index into PcMemory. The two are
// distinct types so that neither is ever passed for the other. Linear
// addresses wrap at the 1 MiB edge, as on a PC with the A20 line off.
#pragma once

#include <compare>
#include <cstdint>

namespace mirvo::platform {

inline constexpr std::uint32_t kMemorySize = 0x100000;  // 1 MiB
inline constexpr std::uint32_t kAddressMask = kMemorySize - 1;

struct LinearAddress {
  std::uint32_t value = 0;

  constexpr LinearAddress plus(std::uint32_t bytes) const {
    return LinearAddress{(value + bytes) & kAddressMask};
  }
  friend constexpr auto operator<=>(LinearAddress, LinearAddress) = default;
};

struct RealAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  constexpr LinearAddress linear() const {
    return LinearAddress{((std::uint32_t{segment} << 4) + offset) & kAddressMask};
  }
  // The 32-bit form of a far pointer in memory: offset in the low word.
  constexpr std::uint32_t packed() const { return (std::uint32_t{segment} << 16) | offset; }
  static constexpr RealAddress fromPacked(std::uint32_t value) {
    return RealAddress{static_cast<std::uint16_t>(value >> 16),
                       static_cast<std::uint16_t>(value & 0xFFFF)};
  }
  constexpr bool isNull() const { return segment == 0 && offset == 0; }
  friend constexpr auto operator<=>(RealAddress, RealAddress) = default;
};

}  // namespace mirvo::platform
