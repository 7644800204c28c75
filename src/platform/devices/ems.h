// The expanded-memory manager (LIM EMS 4.0) behind int 67h: logical pages
// of 16 KB, allocated to handles, seen by the PC through a page frame of
// four physical pages at E000h. The manager names itself "EMMXXXX0" at
// offset 0Ah of its vector's segment, where programs look for it.
//
// Functions (AH; AH = 0 on return for success, else an EMS error code):
// 40h status; 41h page frame segment (BX); 42h unallocated pages (BX) and
// total pages (DX); 43h allocate BX pages (handle in DX); 44h map logical
// page BX of handle DX at physical page AL (BX = FFFFh unmaps); 45h free
// handle DX; 46h version (AL = 40h); 47h save the page map for handle DX;
// 48h restore it; 4Bh handles in use (BX); 4Ch pages of handle DX (BX).
// Every other function answers 84h.
//
// The pages live in host memory; the frame is the PC's memory at E000h.
// Mapping a page copies it into its frame slot and copies the page it
// replaces back out, so every page keeps what was last written through the
// frame. A page mapped at two physical pages at once holds what the last
// one to be unmapped held.
#pragma once

#include <cstdint>

#include "platform/machine/pc.h"

namespace mirvo::platform {

inline constexpr std::uint16_t kEmsPageFrameSegment = 0xE000;
inline constexpr std::uint32_t kEmsPageBytes = 16384;
inline constexpr int kEmsPhysicalPages = 4;
inline constexpr int kEmsHandles = 32;  // handle 0 is the system's and never given out

struct EmsConfig {
  std::uint16_t pages = 256;  // 4 MiB
};

// Installs the manager at int 67h with `config.pages` pages.
void emsInstall(Pc& pc, const EmsConfig& config);

// A test's fault: after `after` more successful mappings (44h), the next
// `count` mappings fail with kEmsInternalError (every later one when
// `count` is negative); a negative `after` ends the fault.
void emsFailMappings(Pc& pc, int after, int count = -1);

// EMS error codes (AH).
inline constexpr std::uint8_t kEmsInternalError = 0x80;
inline constexpr std::uint8_t kEmsInvalidHandle = 0x83;
inline constexpr std::uint8_t kEmsUndefinedFunction = 0x84;
inline constexpr std::uint8_t kEmsNoHandles = 0x85;
inline constexpr std::uint8_t kEmsMoreThanTotal = 0x87;
inline constexpr std::uint8_t kEmsMoreThanFree = 0x88;
inline constexpr std::uint8_t kEmsZeroPages = 0x89;
inline constexpr std::uint8_t kEmsLogicalPageOutOfRange = 0x8A;
inline constexpr std::uint8_t kEmsPhysicalPageOutOfRange = 0x8B;
inline constexpr std::uint8_t kEmsMapAlreadySaved = 0x8D;
inline constexpr std::uint8_t kEmsNoSavedMap = 0x8E;

}  // namespace mirvo::platform
