// The PC's conventional memory: one mebibyte holding the interrupt vector
// table (0000:0000), the BIOS data area (0040:0000), DOS memory blocks, the
// text buffers (B000h, B800h) and the graphics planes' window (A000h).
//
// Every access is defined on every address: byte accesses wrap at the 1 MiB
// edge, and multi-byte values are little-endian, each byte wrapping on its own.
// `pointer` hands out host pointers only for ranges that do not cross the edge.
// A device may answer for one range instead of the memory there (the video
// adapter's planes behind the A000h window in graphics modes): every access
// through read8 and write8, and all built on them, reaches the device;
// `pointer` and `all` still show the plain bytes underneath.
#pragma once

#include <cstdint>
#include <span>

#include "platform/machine/address.h"
#include "platform/machine/zeroed_bytes.h"

namespace mirvo::platform {

// What answers for a mapped range: offsets count from the range's start.
class MemoryWindow {
 public:
  virtual ~MemoryWindow() = default;
  virtual std::uint8_t windowRead(std::uint32_t offset) const = 0;
  virtual void windowWrite(std::uint32_t offset, std::uint8_t value) = 0;
};

class PcMemory {
 public:
  // The memory starts zeroed; pages the program never touches take no room.
  PcMemory() : bytes_(kMemorySize) {}

  // Lets `window` answer for `size` bytes from `start` (one range at a
  // time; a null window gives the range back to memory).
  void mapWindow(LinearAddress start, std::uint32_t size, MemoryWindow* window) {
    windowStart_ = start.value & kAddressMask;
    windowSize_ = window != nullptr ? size : 0;
    window_ = window;
  }

  std::uint8_t read8(LinearAddress at) const {
    const std::uint32_t a = at.value & kAddressMask;
    if (a - windowStart_ < windowSize_) return window_->windowRead(a - windowStart_);
    return bytes_.data()[a];
  }
  std::uint16_t read16(LinearAddress at) const {
    return static_cast<std::uint16_t>(read8(at) | (read8(at.plus(1)) << 8));
  }
  std::uint32_t read32(LinearAddress at) const {
    return read16(at) | (std::uint32_t{read16(at.plus(2))} << 16);
  }
  void write8(LinearAddress at, std::uint8_t value) {
    const std::uint32_t a = at.value & kAddressMask;
    if (a - windowStart_ < windowSize_) {
      window_->windowWrite(a - windowStart_, value);
      return;
    }
    bytes_.data()[a] = value;
  }
  void write16(LinearAddress at, std::uint16_t value) {
    write8(at, static_cast<std::uint8_t>(value));
    write8(at.plus(1), static_cast<std::uint8_t>(value >> 8));
  }
  void write32(LinearAddress at, std::uint32_t value) {
    write16(at, static_cast<std::uint16_t>(value));
    write16(at.plus(2), static_cast<std::uint16_t>(value >> 16));
  }

  std::uint8_t read8(RealAddress at) const { return read8(at.linear()); }
  std::uint16_t read16(RealAddress at) const { return read16(at.linear()); }
  std::uint32_t read32(RealAddress at) const { return read32(at.linear()); }
  void write8(RealAddress at, std::uint8_t value) { write8(at.linear(), value); }
  void write16(RealAddress at, std::uint16_t value) { write16(at.linear(), value); }
  void write32(RealAddress at, std::uint32_t value) { write32(at.linear(), value); }

  // Host pointer to `size` bytes from `at`, or nullptr when the range would
  // cross the 1 MiB edge. Valid for the lifetime of this memory.
  std::uint8_t* pointer(LinearAddress at, std::uint32_t size) {
    return fits(at, size) ? bytes_.data() + at.value : nullptr;
  }
  const std::uint8_t* pointer(LinearAddress at, std::uint32_t size) const {
    return fits(at, size) ? bytes_.data() + at.value : nullptr;
  }
  std::uint8_t* pointer(RealAddress at, std::uint32_t size) { return pointer(at.linear(), size); }
  const std::uint8_t* pointer(RealAddress at, std::uint32_t size) const {
    return pointer(at.linear(), size);
  }

  // Byte-wise copies that wrap at the edge like every other access.
  void copyIn(LinearAddress at, std::span<const std::uint8_t> source);
  void copyOut(LinearAddress at, std::span<std::uint8_t> destination) const;
  void fill(LinearAddress at, std::uint32_t size, std::uint8_t value);
  // `count` 16-bit values from `at` on, as write16 writes them one by one;
  // straight into the bytes where no device answers and the edge is not
  // crossed (a screen cleared at once).
  void fill16(LinearAddress at, std::uint32_t count, std::uint16_t value);

  // True where a device answers instead of the memory (see mapWindow).
  bool windowed(LinearAddress at) const {
    return (at.value & kAddressMask) - windowStart_ < windowSize_;
  }

  std::span<const std::uint8_t> all() const { return {bytes_.data(), kMemorySize}; }
  std::span<std::uint8_t> all() { return {bytes_.data(), kMemorySize}; }

 private:
  static bool fits(LinearAddress at, std::uint32_t size) {
    return at.value < kMemorySize && size <= kMemorySize - at.value;
  }
  ZeroedBytes bytes_;
  std::uint32_t windowStart_ = 0;
  std::uint32_t windowSize_ = 0;  // 0: nothing mapped
  MemoryWindow* window_ = nullptr;
};

}  // namespace mirvo::platform
