// The extended-memory driver: its blocks, the moves between them and
// conventional memory, and its hook in the multiplex interrupt.
//
// Invariants:
//  1. A handle is allocated exactly when its block exists; its size in KB
//     is bytes / 1024.
//  2. freeKilobytes + the sizes of every allocated block == the total.
//  3. A locked block is never freed.
#include "platform/devices/xms.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/machine/interrupts.h"

namespace mirvo::platform {

namespace {

constexpr char kDeviceName[] = "extended memory";
constexpr std::uint16_t kVersion = 0x0300;
constexpr std::uint16_t kRevision = 0x0001;
constexpr std::uint8_t kMultiplexXms = 0x43;
constexpr std::uint8_t kInstalled = 0x80;
constexpr std::uint32_t kBlockAlign = 1024;
constexpr std::uint32_t kFlatBase = 0x110000;  // above 1 MiB and the HMA

struct Block {
  bool allocated = false;
  std::vector<std::uint8_t> bytes;
  std::uint8_t locks = 0;
  std::uint32_t flatAddress = 0;
};

struct ExtendedMemory final : PcDevice {
  std::uint16_t totalKilobytes = 0;
  std::uint16_t freeKilobytes = 0;
  std::array<Block, kXmsHandles> blocks;  // index 0: conventional memory, never a block
  int globalA20 = 0;
  int localA20 = 0;
  int movesBeforeFault = -1;  // -1: no fault
  int faultsLeft = -1;        // -1: until the fault is ended
  RealAddress previousMultiplex;
  RealAddress entry;
};

ExtendedMemory& driverOf(Pc& pc) {
  return *static_cast<ExtendedMemory*>(pc.find(kDeviceName));
}

bool validHandle(const ExtendedMemory& xms, std::uint16_t handle) {
  return handle > 0 && handle < kXmsHandles && xms.blocks[handle].allocated;
}

bool a20Enabled(const ExtendedMemory& xms) {
  return xms.globalA20 > 0 || xms.localA20 > 0;
}

// The largest free run is all that is free: blocks live apart on the host.
std::uint8_t allocate(ExtendedMemory& xms, std::uint16_t kilobytes, std::uint16_t& handle) {
  if (kilobytes > xms.freeKilobytes) return kXmsNoMemory;
  for (std::uint16_t h = 1; h < kXmsHandles; ++h) {
    Block& block = xms.blocks[h];
    if (block.allocated) continue;
    block = Block{};
    block.allocated = true;
    block.bytes.assign(std::size_t{kilobytes} * kBlockAlign, 0);
    block.flatAddress = kFlatBase + static_cast<std::uint32_t>(h) * 0x01000000u / kXmsHandles;
    xms.freeKilobytes = static_cast<std::uint16_t>(xms.freeKilobytes - kilobytes);
    handle = h;
    return 0;
  }
  return kXmsNoHandles;
}

std::uint8_t release(ExtendedMemory& xms, std::uint16_t handle) {
  if (!validHandle(xms, handle)) return kXmsInvalidHandle;
  Block& block = xms.blocks[handle];
  if (block.locks > 0) return kXmsLocked;
  xms.freeKilobytes =
      static_cast<std::uint16_t>(xms.freeKilobytes + block.bytes.size() / kBlockAlign);
  block = Block{};
  return 0;
}

// One side of a move: a block's bytes from `offset`, or conventional
// memory from a segment:offset pointer.
struct Side {
  std::uint16_t handle = 0;
  std::uint32_t offset = 0;
};

std::uint8_t move(Pc& pc, ExtendedMemory& xms, std::uint32_t length, Side from, Side to) {
  if (from.handle != 0 && !validHandle(xms, from.handle)) return kXmsInvalidSourceHandle;
  if (to.handle != 0 && !validHandle(xms, to.handle)) return kXmsInvalidDestinationHandle;
  if ((length & 1) != 0) return kXmsInvalidLength;
  const auto fits = [&](const Side& side) {
    if (side.handle == 0) return length <= kMemorySize;
    const std::size_t size = xms.blocks[side.handle].bytes.size();
    return side.offset <= size && length <= size - side.offset;
  };
  if (!fits(from)) return kXmsInvalidSourceOffset;
  if (!fits(to)) return kXmsInvalidDestinationOffset;
  if (xms.movesBeforeFault == 0) {
    if (xms.faultsLeft > 0 && --xms.faultsLeft == 0) xms.movesBeforeFault = -1;
    return kXmsGeneralError;
  }
  if (xms.movesBeforeFault > 0) --xms.movesBeforeFault;
  // Through a buffer, so that overlapping ranges copy as if at once.
  std::vector<std::uint8_t> bytes(length);
  if (from.handle == 0) {
    pc.memory().copyOut(RealAddress::fromPacked(from.offset).linear(), bytes);
  } else {
    const auto& source = xms.blocks[from.handle].bytes;
    std::copy_n(source.begin() + from.offset, length, bytes.begin());
  }
  if (to.handle == 0) {
    pc.memory().copyIn(RealAddress::fromPacked(to.offset).linear(), bytes);
  } else {
    std::copy(bytes.begin(), bytes.end(), xms.blocks[to.handle].bytes.begin() + to.offset);
  }
  return 0;
}

// The move record at DS:SI.
std::uint8_t moveByRecord(Pc& pc, ExtendedMemory& xms, RealAddress record) {
  const PcMemory& memory = pc.memory();
  const LinearAddress at = record.linear();
  const std::uint32_t length = memory.read32(at);
  const Side from{memory.read16(at.plus(4)), memory.read32(at.plus(6))};
  const Side to{memory.read16(at.plus(10)), memory.read32(at.plus(12))};
  return move(pc, xms, length, from, to);
}

void driverCall(Pc& pc, Registers& r) {
  ExtendedMemory& xms = driverOf(pc);
  std::uint8_t error = 0;
  const auto succeed = [&r] { r.ax = 1; };
  switch (r.ah()) {
    case 0x00:  // version
      r.ax = kVersion;
      r.bx = kRevision;
      r.dx = 0;
      return;
    case 0x03:
      ++xms.globalA20;
      succeed();
      return;
    case 0x04:
      if (xms.globalA20 > 0) --xms.globalA20;
      succeed();
      return;
    case 0x05:
      ++xms.localA20;
      succeed();
      return;
    case 0x06:
      if (xms.localA20 > 0) --xms.localA20;
      succeed();
      return;
    case 0x07:  // A20 state; BL 0 for no error
      r.ax = a20Enabled(xms) ? 1 : 0;
      r.setBl(0);
      return;
    case 0x08:  // free memory
      r.ax = xms.freeKilobytes;
      r.dx = xms.freeKilobytes;
      r.setBl(0);
      return;
    case 0x09: {
      std::uint16_t handle = 0;
      error = allocate(xms, r.dx, handle);
      if (error == 0) r.dx = handle;
      break;
    }
    case 0x0A:
      error = release(xms, r.dx);
      break;
    case 0x0B:
      error = moveByRecord(pc, xms, RealAddress{r.ds, r.si});
      break;
    case 0x0C:  // lock: the block's flat address in DX:BX
      if (!validHandle(xms, r.dx)) {
        error = kXmsInvalidHandle;
      } else {
        Block& block = xms.blocks[r.dx];
        if (block.locks == 0xFF) {
          error = 0xAC;  // lock count overflow
        } else {
          ++block.locks;
          r.bx = static_cast<std::uint16_t>(block.flatAddress);
          r.dx = static_cast<std::uint16_t>(block.flatAddress >> 16);
        }
      }
      break;
    case 0x0D:
      if (!validHandle(xms, r.dx)) {
        error = kXmsInvalidHandle;
      } else if (xms.blocks[r.dx].locks == 0) {
        error = kXmsNotLocked;
      } else {
        --xms.blocks[r.dx].locks;
      }
      break;
    case 0x0E:  // handle information: lock count in BH, free handles in BL, size in DX
      if (!validHandle(xms, r.dx)) {
        error = kXmsInvalidHandle;
      } else {
        int freeHandles = 0;
        for (std::uint16_t h = 1; h < kXmsHandles; ++h)
          freeHandles += xms.blocks[h].allocated ? 0 : 1;
        const Block& block = xms.blocks[r.dx];
        r.bx = static_cast<std::uint16_t>(block.locks << 8 | freeHandles);
        r.dx = static_cast<std::uint16_t>(block.bytes.size() / kBlockAlign);
        r.ax = 1;
        return;
      }
      break;
    default:
      error = kXmsNotImplemented;
      break;
  }
  if (error == 0) {
    r.ax = 1;
  } else {
    r.ax = 0;
    r.setBl(error);
  }
}

void multiplexCall(Pc& pc, Registers& r) {
  ExtendedMemory& xms = driverOf(pc);
  if (r.ah() == kMultiplexXms && r.al() == 0x00) {
    r.setAl(kInstalled);
    return;
  }
  if (r.ah() == kMultiplexXms && r.al() == 0x10) {
    r.es = xms.entry.segment;
    r.bx = xms.entry.offset;
    return;
  }
  pc.callFar(xms.previousMultiplex, r);
}

}  // namespace

void xmsInstall(Pc& pc, const XmsConfig& config) {
  auto xms = std::make_unique<ExtendedMemory>();
  xms->totalKilobytes = config.kilobytes;
  xms->freeKilobytes = config.kilobytes;
  xms->previousMultiplex = pc.vector(kIntMultiplex);
  xms->entry = pc.addEntry("XMS driver", [&pc](Registers& r) { driverCall(pc, r); });
  pc.attach(kDeviceName, std::move(xms));
  pc.setVector(kIntMultiplex,
               pc.addEntry("int 2Fh XMS", [&pc](Registers& r) { multiplexCall(pc, r); }));
}

void xmsFailMoves(Pc& pc, int after, int count) {
  ExtendedMemory& xms = driverOf(pc);
  xms.movesBeforeFault = after < 0 ? -1 : after;
  xms.faultsLeft = count;
}

}  // namespace mirvo::platform
