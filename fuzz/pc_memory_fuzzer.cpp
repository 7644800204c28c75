// Any address and size: memory accesses stay inside the mebibyte and wrap.
#include <cstdint>
#include <cstring>

#include "platform/machine/memory.h"

// Takes the input as eight-byte records, an address and a number that is first stored and read
// back, then cut to 16 bits as a span size; a shorter tail is ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using mirvo::platform::LinearAddress;
  static mirvo::platform::PcMemory memory;
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    std::uint32_t address, length;
    std::memcpy(&address, data + i, 4);
    std::memcpy(&length, data + i + 4, 4);
    memory.write32(LinearAddress{address}, length);
    if (memory.read32(LinearAddress{address}) != length) __builtin_trap();
    if (std::uint8_t* p = memory.pointer(LinearAddress{address}, length & 0xFFFF)) {
      // Size 0 has no last byte: the unsigned index would wrap to 0xFFFFFFFF.
      if (length & 0xFFFF) p[(length & 0xFFFF) - 1] ^= 1;
    }
  }
  return 0;
}
