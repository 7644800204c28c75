#include "resident/startup_code.h"

#include <cstring>
#include <span>

#include "dos/dos.h"
#include "kernel/near_heap.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/pc.h"
#include "resident/break_handlers.h"
#include "resident/resident_internal.h"
#include "resident/resident_kernel.h"

namespace mirvo::resident {

namespace {

using platform::pc;
using platform::pcInt;
using platform::RealAddress;
using platform::Registers;

KernelLink link;

struct StartupState {
  RealAddress savedBreakVector;  // int 1Bh as found
  RealAddress savedControlC;     // int 23h as found
  std::uint16_t programParagraphs = 0;
  bool started = false;
};
StartupState state;

// The program's data group inside its own block: the PSP, then a stack
// area, then the near heap, then slack, as the executable would lay it out.
constexpr std::uint16_t kPspBytes = 256;
// The DOS layer's transfer area (dos.h) takes PSP:0200h to PSP:17FFh of the
// block; the stack and the heap lie above it.
constexpr std::uint16_t kTransferAreaEnd = 0x1800;
constexpr std::uint16_t kStackBytes = 2024;
constexpr std::uint16_t kSlackParagraphs = 100;

std::uint16_t dosVersion() {
  Registers r;
  r.ax = 0x3000;
  pcInt(platform::kIntDos, r);
  return static_cast<std::uint16_t>((r.al() << 8) | r.ah());
}

RealAddress getVector(std::uint8_t number) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x3500 | number);
  pcInt(platform::kIntDos, r);
  return RealAddress{r.es, r.bx};
}

void setVector(std::uint8_t number, RealAddress handler) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x2500 | number);
  r.ds = handler.segment;
  r.dx = handler.offset;
  pcInt(platform::kIntDos, r);
}

// An XMS driver answers 80h to 4300h and gives its entry to 4310h.
bool detectXms(ResidentState& resident) {
  Registers r;
  r.ax = 0x4300;
  pcInt(platform::kIntMultiplex, r);
  if (r.al() != 0x80) return false;
  Registers entry;
  entry.ax = 0x4310;
  pcInt(platform::kIntMultiplex, entry);
  resident.xmsEntry = RealAddress{entry.es, entry.bx};
  return true;
}

// An expanded-memory manager names itself "EMMXXXX0" at offset 0Ah of its
// vector's segment and answers status, page frame and version.
bool detectEms(ResidentState& resident) {
  const RealAddress vector = pc().vector(platform::kIntExpandedMemory);
  char name[8];
  for (int i = 0; i < 8; ++i) {
    name[i] = static_cast<char>(
        pc().memory().read8(RealAddress{vector.segment, static_cast<std::uint16_t>(0x0A + i)}));
  }
  if (std::memcmp(name, "EMMXXXX0", 8) != 0) return false;
  Registers answers[3];
  const std::uint16_t functions[3] = {0x4000, 0x4100, 0x4600};  // status, page frame, version
  for (int i = 0; i < 3; ++i) {
    answers[i].ax = functions[i];
    pcInt(platform::kIntExpandedMemory, answers[i]);
    if (answers[i].ah() != 0) return false;
  }
  resident.emsPageFrame = answers[1].bx;
  resident.emsVersion = answers[2].al();
  return true;
}

constexpr std::uint8_t kStamp[kStampSize] = {0xE9, 0x3D, 'M', 'i', 'r', 'v', 'o', ' ',
                                             'v',  'i',  'e', 'w', 'e', 'r', '2', '3'};

}  // namespace

void writeStamp(std::uint16_t codeSegment) {
  for (int i = 0; i < kStampSize; ++i) {
    pc().memory().write8(RealAddress{codeSegment, static_cast<std::uint16_t>(kStampOffset + i)},
                         kStamp[i]);
  }
}

void invertStamp(std::uint16_t codeSegment) {
  const RealAddress at{codeSegment, kStampOffset};
  pc().memory().write16(at, static_cast<std::uint16_t>(~pc().memory().read16(at)));
}

std::uint16_t findResidentCopy(std::uint16_t ownCodeSegment) {
  const platform::PcMemory& memory = pc().memory();
  std::uint8_t own[kStampSize];
  for (int i = 0; i < kStampSize; ++i) {
    own[i] =
        memory.read8(RealAddress{ownCodeSegment, static_cast<std::uint16_t>(kStampOffset + i)});
  }
  // The stamp's first byte is looked at in the plain bytes where no device
  // answers (a megabyte of mostly nothing); the rest as before.
  const std::span<const std::uint8_t> bytes = memory.all();
  for (std::uint16_t s = 0xA001; s != ownCodeSegment; ++s) {
    const platform::LinearAddress first = RealAddress{s, kStampOffset}.linear();
    const std::uint8_t b =
        memory.windowed(first) ? memory.read8(first) : bytes[first.value & platform::kAddressMask];
    if (b != own[0]) continue;
    int i = 0;
    while (i < kStampSize &&
           memory.read8(RealAddress{s, static_cast<std::uint16_t>(kStampOffset + i)}) == own[i]) {
      ++i;
    }
    if (i == kStampSize) return s;
  }
  return 0;
}

std::uint16_t ownCodeSegment() {
  return static_cast<std::uint16_t>(link.pspSegment + 0x10);
}

std::uint16_t startupProgramParagraphs() {
  return state.programParagraphs;
}

void restoreStartupBreakVector() {
  if (state.started) setVector(platform::kIntBreak, state.savedBreakVector);
}

KernelLink& kernelLink() {
  return link;
}

void startupEntry(MainLine mainLine, int argc, const char* const* argv) {
  link = KernelLink{};
  Registers r;
  r.ax = 0x6200;  // the PSP
  pcInt(platform::kIntDos, r);
  link.pspSegment = r.bx;

  link.dosVersion = dosVersion();
  if (link.dosVersion <= 0x0200) {
    Registers end;
    pcInt(platform::kIntDosTerminate, end);
    pc().exitProcess(0);
  }

  // The near heap sits in the program's own block behind the PSP and the
  // stack; the block is then sized to what it needs. On DOS this only ever
  // shrinks the block; here a block given smaller than that must not leave
  // the heap lying in memory DOS may hand to someone else.
  static_assert(kPspBytes <= kTransferAreaEnd);
  link.stackTop = kTransferAreaEnd + kStackBytes;
  // On a paragraph, so that the first blocks suit records of any alignment.
  link.heapStart = static_cast<std::uint16_t>((link.stackTop + 2 + 15) & ~15);
  link.heapEnd = static_cast<std::uint16_t>(link.heapStart + kernel::kNearHeapSize);
  Registers resize;
  resize.ax = 0x4A00;
  resize.es = link.pspSegment;
  resize.bx = static_cast<std::uint16_t>(link.heapEnd / 16 + 1 + kSlackParagraphs);
  state.programParagraphs = resize.bx;
  pcInt(platform::kIntDos, resize);
  if (resize.carry()) {
    dos::dosWriteStdErr("Not enough memory.\r\n");
    exitProcess(1);
  }
  std::uint8_t* heap =
      pc().memory().pointer(RealAddress{link.pspSegment, link.heapStart}, kernel::kNearHeapSize);
  if (heap == nullptr) pc().fault("the program's block lies across the end of memory");
  kernel::nearHeapSetup(kernel::nearHeap(), heap, heap + kernel::kNearHeapSize);

  link.environmentSegment = pc().memory().read16(RealAddress{link.pspSegment, 0x2C});

  writeStamp(ownCodeSegment());
  invertStamp(ownCodeSegment());
  ResidentState& resident = residentState();
  const std::uint16_t copy = findResidentCopy(ownCodeSegment());
  resident.residentCopy = copy != 0;
  if (copy != 0) {
    resident.residentSegment = copy;
  } else {
    // Started from the shell a resident copy hosts: that copy lives in the
    // PC of the program that runs the shell, not in this one, and answers
    // the installation check through this PC's multiplex interrupt.
    Registers check;
    check.ax = static_cast<std::uint16_t>(kMultiplexId << 8);
    pcInt(0x2F, check);
    if (check.ax == 0x00FF) {
      resident.residentCopy = true;
      resident.residentSegment = 0;
    }
  }
  const int residentFlag = resident.residentCopy ? 1 : 0;

  state.savedBreakVector = getVector(platform::kIntBreak);
  state.savedControlC = getVector(platform::kIntControlC);
  setVector(platform::kIntBreak, ignoreBreakHandler());
  setVector(platform::kIntControlC, ignoreBreakHandler());
  state.started = true;

  link.xmsPresent = detectXms(resident) ? 1 : 0;
  resident.emsPresent = detectEms(resident);
  link.emsPresent = resident.emsPresent ? 1 : 0;

  exitProcess(mainLine(argc, argv, residentFlag));
}

void exitProcess(int code) {
  if (state.started) setVector(platform::kIntBreak, state.savedBreakVector);
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | (code & 0xFF));
  pcInt(platform::kIntDos, r);
  pc().exitProcess(code);  // a PC without DOS: unwind all the same
}

}  // namespace mirvo::resident
