// The register file that an interrupt service reads its arguments from and
// answers in. Only the registers the system's services use are kept.
#pragma once

#include <cstdint>

namespace mirvo::platform {

// The 16-bit words are the storage and the byte halves are computed from them, so a value set
// through setAh shows in ax at once. A new object is all zeros apart from the interrupt flag, so a
// caller fills in just the registers its service reads.
struct Registers {
  // The masks sit where the x86 FLAGS word has these flags: carry in bit 0, zero in bit 6,
  // interrupt enable in bit 9.
  static constexpr std::uint16_t kCarryFlag = 0x0001;
  static constexpr std::uint16_t kZeroFlag = 0x0040;
  static constexpr std::uint16_t kInterruptFlag = 0x0200;

  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  std::uint16_t si = 0, di = 0, bp = 0;
  std::uint16_t ds = 0, es = 0;
  std::uint16_t flags = kInterruptFlag;

  std::uint8_t ah() const { return high(ax); }
  std::uint8_t al() const { return low(ax); }
  std::uint8_t bh() const { return high(bx); }
  std::uint8_t bl() const { return low(bx); }
  std::uint8_t ch() const { return high(cx); }
  std::uint8_t cl() const { return low(cx); }
  std::uint8_t dh() const { return high(dx); }
  std::uint8_t dl() const { return low(dx); }
  void setAh(std::uint8_t v) { setHigh(ax, v); }
  void setAl(std::uint8_t v) { setLow(ax, v); }
  void setBh(std::uint8_t v) { setHigh(bx, v); }
  void setBl(std::uint8_t v) { setLow(bx, v); }
  void setCh(std::uint8_t v) { setHigh(cx, v); }
  void setCl(std::uint8_t v) { setLow(cx, v); }
  void setDh(std::uint8_t v) { setHigh(dx, v); }
  void setDl(std::uint8_t v) { setLow(dx, v); }

  bool carry() const { return (flags & kCarryFlag) != 0; }
  bool zero() const { return (flags & kZeroFlag) != 0; }
  void setCarry(bool on) { setFlag(kCarryFlag, on); }
  void setZero(bool on) { setFlag(kZeroFlag, on); }

 private:
  static std::uint8_t high(std::uint16_t r) { return static_cast<std::uint8_t>(r >> 8); }
  static std::uint8_t low(std::uint16_t r) { return static_cast<std::uint8_t>(r); }
  static void setHigh(std::uint16_t& r, std::uint8_t v) {
    // The low half is kept: 1234h with v = ABh becomes AB34h.
    r = static_cast<std::uint16_t>((r & 0x00FF) | (v << 8));
  }
  static void setLow(std::uint16_t& r, std::uint8_t v) {
    r = static_cast<std::uint16_t>((r & 0xFF00) | v);
  }
  // Changes one flag and keeps the others, so clearing carry in 0201h leaves 0200h.
  void setFlag(std::uint16_t bit, bool on) {
    flags = static_cast<std::uint16_t>(on ? (flags | bit) : (flags & ~bit));
  }
};

}  // namespace mirvo::platform
