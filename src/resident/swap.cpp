// The three swap media: expanded memory (the image in EMS pages of one
// handle, exchanged with the application's memory through the page frame),
// extended memory (the image in one XMS block, the application's memory in
// a second block for the pop-up's length) and disk (the image in the file
// "{mr}swap.tsr", the application's memory in "{mr}swap.mem" for the
// pop-up's length). Everything here runs inside a pop-up or at
// installation, when DOS may be entered.
//
// A swap-in that fails part-way puts the application's memory back from
// the medium before it reports, so that a failed pop-up leaves the
// application as it was.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine/pc.h"
#include "platform/machine/private_directory.h"
#include "resident/resident_internal.h"

namespace mirvo::resident {

namespace {

using platform::pc;
using platform::RealAddress;
using platform::Registers;

constexpr std::uint16_t kEmsPageParagraphs = 1024;  // 16 KB
constexpr std::uint32_t kEmsPageBytes = 16384;
constexpr std::uint16_t kDiskPieceParagraphs = 4095;  // 65520 bytes, the most one call moves
constexpr char kImageFile[] = "{mr}swap.tsr";
constexpr char kMemoryFile[] = "{mr}swap.mem";

// ---- Expanded memory ------------------------------------------------------

bool emsMapPage(std::uint16_t logical) {
  Registers r;
  r.ax = 0x4400;  // map at physical page 0
  r.bx = logical;
  r.dx = residentState().emsHandle;
  pc().interrupt(platform::kIntExpandedMemory, r);
  return r.ah() == 0;
}

// The conventional memory of one EMS page of the swap area.
std::uint8_t* areaPage(std::uint16_t page) {
  const ResidentState& state = residentState();
  const auto segment = static_cast<std::uint16_t>(state.swapBase + page * kEmsPageParagraphs);
  return pc().memory().pointer(RealAddress{segment, 0}, kEmsPageBytes);
}

std::uint8_t* frame() {
  return pc().memory().pointer(RealAddress{residentState().emsPageFrame, 0}, kEmsPageBytes);
}

bool emsStore() {
  const ResidentState& state = residentState();
  for (std::uint16_t page = 0; page < state.emsPages; ++page) {
    if (!emsMapPage(page)) return false;
    std::memcpy(frame(), areaPage(page), kEmsPageBytes);
  }
  return true;
}

// Exchanges pages [first, last) word for word; the page that cannot be
// mapped, or `last`.
std::uint16_t emsExchangePages(std::uint16_t first, std::uint16_t last) {
  for (std::uint16_t page = first; page < last; ++page) {
    if (!emsMapPage(page)) return page;
    std::swap_ranges(frame(), frame() + kEmsPageBytes, areaPage(page));
  }
  return last;
}

bool emsExchange() {
  const std::uint16_t pages = residentState().emsPages;
  const std::uint16_t done = emsExchangePages(0, pages);
  if (done == pages) return true;
  // Undo the pages exchanged so far; each was mapped once already.
  (void)emsExchangePages(0, done);
  return false;
}

// ---- Extended memory ------------------------------------------------------

Registers xmsCall(Registers r) {
  pc().callFar(residentState().xmsEntry, r);
  return r;
}

// Conventional memory in a move record: a segment:offset pointer.
constexpr std::uint32_t conventional(std::uint16_t segment) {
  return std::uint32_t{segment} << 16;
}

bool xmsMove(std::uint16_t paragraphs, std::uint16_t fromHandle, std::uint32_t fromOffset,
             std::uint16_t toHandle, std::uint32_t toOffset) {
  platform::PcMemory& memory = pc().memory();
  const platform::LinearAddress at = kernelArea(kXmsMoveRecord).linear();
  memory.write32(at, std::uint32_t{paragraphs} * 16);
  memory.write16(at.plus(4), fromHandle);
  memory.write32(at.plus(6), fromOffset);
  memory.write16(at.plus(10), toHandle);
  memory.write32(at.plus(12), toOffset);
  Registers r;
  r.setAh(0x0B);
  r.ds = kernelArea(kXmsMoveRecord).segment;
  r.si = kernelArea(kXmsMoveRecord).offset;
  return xmsCall(r).ax == 1;
}

void xmsFree(std::uint16_t& handle) {
  if (handle == 0) return;
  Registers r;
  r.setAh(0x0A);
  r.dx = handle;
  (void)xmsCall(r);
  handle = 0;
}

bool xmsStore() {
  const ResidentState& state = residentState();
  return xmsMove(state.imageParagraphs, 0, conventional(state.swapBase), state.xmsImageHandle, 0);
}

bool xmsIn() {
  ResidentState& state = residentState();
  Registers allocate;
  allocate.setAh(0x09);
  allocate.dx = static_cast<std::uint16_t>((state.swapParagraphs + 63u) / 64);
  const Registers got = xmsCall(allocate);
  if (got.ax != 1) return false;
  state.xmsMemoryHandle = got.dx;
  const std::uint32_t base = conventional(state.swapBase);
  if (!xmsMove(state.swapParagraphs, 0, base, state.xmsMemoryHandle, 0)) {
    xmsFree(state.xmsMemoryHandle);
    return false;
  }
  if (!xmsMove(state.imageParagraphs, state.xmsImageHandle, 0, 0, base)) {
    (void)xmsMove(state.swapParagraphs, state.xmsMemoryHandle, 0, 0, base);
    xmsFree(state.xmsMemoryHandle);
    return false;
  }
  return true;
}

bool xmsOut() {
  ResidentState& state = residentState();
  (void)xmsStore();
  if (!xmsMove(state.swapParagraphs, state.xmsMemoryHandle, 0, 0, conventional(state.swapBase))) {
    return false;  // the block keeps the application's memory for the next try
  }
  xmsFree(state.xmsMemoryHandle);
  return true;
}

// ---- Disk -----------------------------------------------------------------

RealAddress fileName(int which) {
  return kernelArea(static_cast<std::uint16_t>(kSwapFileNames + which * kSwapFileNameSize));
}
constexpr int kImage = 0;
constexpr int kMemory = 1;

Registers dos(Registers r) {
  pc().interrupt(platform::kIntDos, r);
  return r;
}

void closeFile(std::uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  (void)dos(r);
}

// Writes (function 40h) or reads (3Fh) `paragraphs` of the swap area in
// pieces of at most 4095 paragraphs; each piece must move whole.
bool transfer(std::uint8_t function, std::uint16_t handle, std::uint16_t paragraphs) {
  auto segment = residentState().swapBase;
  for (std::uint16_t left = paragraphs; left > 0;) {
    const std::uint16_t piece = std::min(left, kDiskPieceParagraphs);
    Registers r;
    r.setAh(function);
    r.bx = handle;
    r.cx = static_cast<std::uint16_t>(piece * 16);
    r.ds = segment;
    r.dx = 0;
    const Registers done = dos(r);
    if (done.carry() || done.ax != r.cx) return false;
    segment = static_cast<std::uint16_t>(segment + piece);
    left = static_cast<std::uint16_t>(left - piece);
  }
  return true;
}

bool writeFile(int which, std::uint16_t paragraphs) {
  Registers create;
  create.ax = 0x3C00;
  create.cx = 0;
  create.ds = fileName(which).segment;
  create.dx = fileName(which).offset;
  const Registers made = dos(create);
  if (made.carry()) return false;
  const bool written = transfer(0x40, made.ax, paragraphs);
  closeFile(made.ax);
  return written;
}

bool readFile(int which, std::uint16_t paragraphs) {
  Registers open;
  open.ax = 0x3D00;
  open.ds = fileName(which).segment;
  open.dx = fileName(which).offset;
  const Registers opened = dos(open);
  if (opened.carry()) return false;
  const bool read = transfer(0x3F, opened.ax, paragraphs);
  closeFile(opened.ax);
  return read;
}

void deleteFile(int which) {
  Registers r;
  r.ax = 0x4100;
  r.ds = fileName(which).segment;
  r.dx = fileName(which).offset;
  (void)dos(r);
}

bool diskStore() {
  return writeFile(kImage, residentState().imageParagraphs);
}

bool diskIn() {
  const ResidentState& state = residentState();
  if (!writeFile(kMemory, state.swapParagraphs)) {
    deleteFile(kMemory);
    return false;
  }
  if (!readFile(kImage, state.imageParagraphs)) {
    (void)readFile(kMemory, state.swapParagraphs);
    deleteFile(kMemory);
    return false;
  }
  return true;
}

bool diskOut() {
  (void)diskStore();
  if (!readFile(kMemory, residentState().swapParagraphs)) return false;
  deleteFile(kMemory);
  return true;
}

}  // namespace

RealAddress kernelArea(std::uint16_t offset) {
  return RealAddress{residentState().pspSegment, offset};
}

bool swapNameFiles() {
  const std::string directory = platform::pcPrivateDirectory(pc());
  if (directory.empty()) return false;
  const char* names[] = {kImageFile, kMemoryFile};
  for (int which = 0; which < 2; ++which) {
    const std::size_t length = directory.size() + 1 + std::strlen(names[which]);
    if (length >= kSwapFileNameSize) return false;
    char path[kSwapFileNameSize];
    std::snprintf(path, sizeof path, "%s/%s", directory.c_str(), names[which]);
    platform::PcMemory& memory = pc().memory();
    for (std::size_t i = 0; i <= length; ++i) {
      memory.write8(fileName(which).linear().plus(static_cast<std::uint32_t>(i)),
                    static_cast<std::uint8_t>(path[i]));
    }
  }
  return true;
}

namespace {

// The operations of each medium.
struct Medium {
  std::uint16_t kind;
  bool (*store)();
  bool (*in)();
  bool (*out)();
};
constexpr Medium kMedia[] = {
    {kSwapEms, emsStore, emsExchange, emsExchange},  // an exchange swaps both ways
    {kSwapXms, xmsStore, xmsIn, xmsOut},
    {kSwapDisk, diskStore, diskIn, diskOut},
};

// The medium in use; none without swapping.
const Medium* medium() {
  for (const Medium& m : kMedia) {
    if (m.kind == residentState().swapKind) return &m;
  }
  return nullptr;
}

}  // namespace

bool swapStoreImage() {
  return medium() == nullptr || medium()->store();
}

bool swapIn() {
  return medium() == nullptr || medium()->in();
}

bool swapOut() {
  return medium() == nullptr || medium()->out();
}

void swapRelease() {
  ResidentState& state = residentState();
  switch (state.swapKind) {
    case kSwapEms:
      if (state.emsHandle != 0) {
        Registers r;
        r.ax = 0x4500;
        r.dx = state.emsHandle;
        pc().interrupt(platform::kIntExpandedMemory, r);
        state.emsHandle = 0;
      }
      break;
    case kSwapXms:
      xmsFree(state.xmsMemoryHandle);
      xmsFree(state.xmsImageHandle);
      break;
    case kSwapDisk:
      deleteFile(kImage);
      deleteFile(kMemory);
      break;
    default:
      break;
  }
}

}  // namespace mirvo::resident
