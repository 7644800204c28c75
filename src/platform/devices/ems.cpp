// The expanded-memory manager: handles of logical pages in host memory,
// copied through the page frame in the PC's memory as they are mapped.
//
// Invariants:
//  1. frame[p] is the (handle, page) shown at physical page p, or none; a
//     mapped handle is allocated and the page is below its count.
//  2. The bytes of a mapped page are the frame's; its host copy is stale
//     until the page is unmapped (replaced, restored over, or its handle
//     freed, which discards them).
//  3. freePages + the pages of every allocated handle == total pages.
#include "platform/devices/ems.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/machine/interrupts.h"

namespace mirvo::platform {

namespace {

constexpr char kDeviceName[] = "expanded memory";
constexpr char kManagerName[] = "EMMXXXX0";
constexpr std::uint16_t kManagerNameOffset = 0x0A;
constexpr std::uint8_t kVersion = 0x40;  // 4.0
constexpr std::uint16_t kUnmap = 0xFFFF;

struct Mapping {
  std::uint16_t handle = 0;
  std::uint16_t page = 0;
};
using PageMap = std::array<std::optional<Mapping>, kEmsPhysicalPages>;

struct Handle {
  bool allocated = false;
  std::vector<std::array<std::uint8_t, kEmsPageBytes>> pages;
  std::optional<PageMap> saved;  // 47h
};

struct ExpandedMemory final : PcDevice {
  std::uint16_t totalPages = 0;
  std::uint16_t freePages = 0;
  std::array<Handle, kEmsHandles> handles;
  PageMap frame;
  int mappingsBeforeFault = -1;  // -1: no fault
  int faultsLeft = -1;           // -1: until the fault is ended
};

ExpandedMemory& managerOf(Pc& pc) {
  return *static_cast<ExpandedMemory*>(pc.find(kDeviceName));
}

LinearAddress slot(int physical) {
  return RealAddress{kEmsPageFrameSegment, 0}.linear().plus(static_cast<std::uint32_t>(physical) *
                                                            kEmsPageBytes);
}

bool validHandle(const ExpandedMemory& ems, std::uint16_t handle) {
  return handle > 0 && handle < kEmsHandles && ems.handles[handle].allocated;
}

// Takes the page shown at `physical` out of the frame, keeping its bytes.
void unmap(Pc& pc, ExpandedMemory& ems, int physical) {
  const std::optional<Mapping> shown = ems.frame[physical];
  if (!shown) return;
  auto& page = ems.handles[shown->handle].pages[shown->page];
  pc.memory().copyOut(slot(physical), page);
  ems.frame[physical].reset();
}

void show(Pc& pc, ExpandedMemory& ems, int physical, std::optional<Mapping> mapping) {
  unmap(pc, ems, physical);
  if (!mapping) return;
  // The same page shown elsewhere gives its latest bytes first.
  for (int other = 0; other < kEmsPhysicalPages; ++other) {
    const std::optional<Mapping>& there = ems.frame[other];
    if (there && there->handle == mapping->handle && there->page == mapping->page) {
      auto& page = ems.handles[mapping->handle].pages[mapping->page];
      pc.memory().copyOut(slot(other), page);
    }
  }
  pc.memory().copyIn(slot(physical), ems.handles[mapping->handle].pages[mapping->page]);
  ems.frame[physical] = mapping;
}

std::uint8_t allocate(ExpandedMemory& ems, std::uint16_t count, std::uint16_t& handle) {
  if (count == 0) return kEmsZeroPages;
  if (count > ems.totalPages) return kEmsMoreThanTotal;
  if (count > ems.freePages) return kEmsMoreThanFree;
  for (std::uint16_t h = 1; h < kEmsHandles; ++h) {
    Handle& slot = ems.handles[h];
    if (slot.allocated) continue;
    slot = Handle{};
    slot.allocated = true;
    slot.pages.assign(count, {});
    ems.freePages = static_cast<std::uint16_t>(ems.freePages - count);
    handle = h;
    return 0;
  }
  return kEmsNoHandles;
}

std::uint8_t map(Pc& pc, ExpandedMemory& ems, std::uint8_t physical, std::uint16_t page,
                 std::uint16_t handle) {
  if (!validHandle(ems, handle)) return kEmsInvalidHandle;
  if (physical >= kEmsPhysicalPages) return kEmsPhysicalPageOutOfRange;
  if (ems.mappingsBeforeFault == 0) {
    if (ems.faultsLeft > 0 && --ems.faultsLeft == 0) ems.mappingsBeforeFault = -1;
    return kEmsInternalError;
  }
  if (page == kUnmap) {
    unmap(pc, ems, physical);
    return 0;
  }
  if (page >= ems.handles[handle].pages.size()) return kEmsLogicalPageOutOfRange;
  if (ems.mappingsBeforeFault > 0) --ems.mappingsBeforeFault;
  show(pc, ems, physical, Mapping{handle, page});
  return 0;
}

std::uint8_t release(ExpandedMemory& ems, std::uint16_t handle) {
  if (!validHandle(ems, handle)) return kEmsInvalidHandle;
  for (std::optional<Mapping>& shown : ems.frame) {
    if (shown && shown->handle == handle) shown.reset();  // its bytes go with it
  }
  Handle& h = ems.handles[handle];
  ems.freePages = static_cast<std::uint16_t>(ems.freePages + h.pages.size());
  h = Handle{};
  return 0;
}

std::uint8_t saveMap(ExpandedMemory& ems, std::uint16_t handle) {
  if (!validHandle(ems, handle)) return kEmsInvalidHandle;
  Handle& h = ems.handles[handle];
  if (h.saved) return kEmsMapAlreadySaved;
  h.saved = ems.frame;
  return 0;
}

std::uint8_t restoreMap(Pc& pc, ExpandedMemory& ems, std::uint16_t handle) {
  if (!validHandle(ems, handle)) return kEmsInvalidHandle;
  Handle& h = ems.handles[handle];
  if (!h.saved) return kEmsNoSavedMap;
  const PageMap saved = *h.saved;
  h.saved.reset();
  for (int p = 0; p < kEmsPhysicalPages; ++p) unmap(pc, ems, p);
  for (int p = 0; p < kEmsPhysicalPages; ++p) {
    // A page whose handle was freed since stays unmapped.
    if (saved[p] && validHandle(ems, saved[p]->handle) &&
        saved[p]->page < ems.handles[saved[p]->handle].pages.size()) {
      show(pc, ems, p, saved[p]);
    }
  }
  return 0;
}

void emsCall(Pc& pc, Registers& r) {
  ExpandedMemory& ems = managerOf(pc);
  std::uint8_t status = 0;
  switch (r.ah()) {
    case 0x40:  // status
      break;
    case 0x41:  // page frame
      r.bx = kEmsPageFrameSegment;
      break;
    case 0x42:  // page counts
      r.bx = ems.freePages;
      r.dx = ems.totalPages;
      break;
    case 0x43: {  // allocate
      std::uint16_t handle = 0;
      status = allocate(ems, r.bx, handle);
      if (status == 0) r.dx = handle;
      break;
    }
    case 0x44:  // map or unmap
      status = map(pc, ems, r.al(), r.bx, r.dx);
      break;
    case 0x45:  // free
      status = release(ems, r.dx);
      break;
    case 0x46:  // version
      r.setAl(kVersion);
      break;
    case 0x47:  // save page map
      status = saveMap(ems, r.dx);
      break;
    case 0x48:  // restore page map
      status = restoreMap(pc, ems, r.dx);
      break;
    case 0x4B: {  // handles in use, the system's included
      std::uint16_t count = 1;
      for (std::uint16_t h = 1; h < kEmsHandles; ++h) count += ems.handles[h].allocated ? 1 : 0;
      r.bx = count;
      break;
    }
    case 0x4C:  // pages of a handle
      if (!validHandle(ems, r.dx)) {
        status = kEmsInvalidHandle;
      } else {
        r.bx = static_cast<std::uint16_t>(ems.handles[r.dx].pages.size());
      }
      break;
    default:
      status = kEmsUndefinedFunction;
      break;
  }
  r.setAh(status);
}

}  // namespace

void emsInstall(Pc& pc, const EmsConfig& config) {
  auto ems = std::make_unique<ExpandedMemory>();
  ems->totalPages = config.pages;
  ems->freePages = config.pages;
  pc.attach(kDeviceName, std::move(ems));
  const RealAddress entry =
      pc.addEntry("int 67h expanded memory", [&pc](Registers& r) { emsCall(pc, r); });
  for (int i = 0; kManagerName[i] != '\0'; ++i) {
    pc.memory().write8(
        RealAddress{entry.segment, static_cast<std::uint16_t>(kManagerNameOffset + i)},
        static_cast<std::uint8_t>(kManagerName[i]));
  }
  pc.setVector(kIntExpandedMemory, entry);
}

void emsFailMappings(Pc& pc, int after, int count) {
  ExpandedMemory& ems = managerOf(pc);
  ems.mappingsBeforeFault = after < 0 ? -1 : after;
  ems.faultsLeft = count;
}

}  // namespace mirvo::platform
