// What the video tests share: a PC with only the adapter, and int 10h calls
// with their registers.
#pragma once

#include <cstdint>

#include "platform/host/headless_pc.h"

namespace mirvo::test {

using platform::AdapterClass;
using platform::HeadlessOptions;
using platform::Pc;
using platform::Registers;

inline HeadlessOptions videoOnly(AdapterClass adapter, std::uint16_t rows = 25,
                                 std::uint16_t columns = 80) {
  return {.adapter = adapter,
          .rows = rows,
          .columns = columns,
          .keyboard = false,
          .timer = false,
          .mouse = false,
          .dos = false};
}

inline Registers int10(Pc& pc, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                       std::uint16_t dx = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc.interrupt(0x10, r);
  return r;
}

}  // namespace mirvo::test
