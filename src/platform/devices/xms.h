// The extended-memory driver (XMS 3.0): blocks of extended memory by
// handle, moved to and from conventional memory through the driver's entry
// point. Programs find it through the multiplex interrupt: int 2Fh
// AX = 4300h answers AL = 80h, AX = 4310h gives the entry in ES:BX; every
// other multiplex call goes on to the handler that was there before.
//
// The entry is called far with the function in AH; AX = 1 is success,
// AX = 0 failure with the error in BL. Functions: 00h version (AX 0300h,
// BX the driver's revision, DX 0: no HMA); 03h/04h global and 05h/06h local
// enable and disable of A20; 07h A20 state (AX); 08h free memory (AX the
// largest block, DX all, in KB); 09h allocate DX KB (handle in DX); 0Ah
// free handle DX; 0Bh move by the record at DS:SI (32-bit length, source
// handle, 32-bit source offset, destination handle, 32-bit destination
// offset; handle 0 is conventional memory with a segment:offset pointer as
// its offset); 0Ch/0Dh lock and unlock (the block's address is its handle's
// place in a flat space above 1 MiB); 0Eh handle information. Every other
// function fails with 80h.
//
// The blocks live in host memory. A20 is only a state here: the PC's
// memory wraps at 1 MiB whatever it says.
#pragma once

#include <cstdint>

#include "platform/machine/pc.h"

namespace mirvo::platform {

inline constexpr int kXmsHandles = 32;

struct XmsConfig {
  std::uint16_t kilobytes = 16384;  // 16 MiB
};

// Installs the driver over the current int 2Fh (DOS's must be in place).
void xmsInstall(Pc& pc, const XmsConfig& config);

// A test's fault: after `after` more successful moves (0Bh), the next
// `count` moves fail with kXmsGeneralError (every later one when `count`
// is negative); a negative `after` ends the fault.
void xmsFailMoves(Pc& pc, int after, int count = -1);

// XMS error codes (BL).
inline constexpr std::uint8_t kXmsNotImplemented = 0x80;
inline constexpr std::uint8_t kXmsGeneralError = 0x8E;
inline constexpr std::uint8_t kXmsNoMemory = 0xA0;
inline constexpr std::uint8_t kXmsNoHandles = 0xA1;
inline constexpr std::uint8_t kXmsInvalidHandle = 0xA2;
inline constexpr std::uint8_t kXmsInvalidSourceHandle = 0xA3;
inline constexpr std::uint8_t kXmsInvalidSourceOffset = 0xA4;
inline constexpr std::uint8_t kXmsInvalidDestinationHandle = 0xA5;
inline constexpr std::uint8_t kXmsInvalidDestinationOffset = 0xA6;
inline constexpr std::uint8_t kXmsInvalidLength = 0xA7;
inline constexpr std::uint8_t kXmsNotLocked = 0xAA;
inline constexpr std::uint8_t kXmsLocked = 0xAB;

}  // namespace mirvo::platform
