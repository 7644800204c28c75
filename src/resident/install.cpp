/*
 * Turns the running program into a resident one and takes it out again. goResident copies the
 * link's settings into the shared ResidentState, finds DOS's busy flags, measures the mouse state,
 * hooks the vectors and, when swapping, plans the area and stores the image before it ends the
 * process through DOS's Keep Process. The order matters, since the later steps read what the
 * earlier ones put into the state. uninstallResident checks that the hooks are still in place,
 * then undoes them and frees the memory.
 */
#include "resident/install.h"

#include <cstdio>

#include "dos/dos.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/pc.h"
#include "resident/resident_internal.h"
#include "resident/resident_kernel.h"
#include "resident/startup_code.h"
#include "ui/strings.h"

namespace mirvo::resident {

namespace {

using platform::pc;
using platform::RealAddress;
using platform::Registers;

// Registers that are not passed are zero. The returned copy holds DOS's answers, including the
// carry flag that reports a failure.
Registers dosCall(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t es = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.es = es;
  pc().interrupt(platform::kIntDos, r);
  return r;
}

// The critical-error flag: the byte before InDOS from DOS 3.10 on; before,
// found in DOS's idle loop, which compares it with zero ahead of int 28h:
// 80h 3Eh a a x 75h r CDh 28h.
bool locateCriticalErrorFlag(ResidentState& state) {
  if (state.dosVersion >= 0x030A) {
    state.criticalErrorFlag =
        RealAddress{state.inDos.segment, static_cast<std::uint16_t>(state.inDos.offset - 1)};
    return true;
  }
  const platform::PcMemory& memory = pc().memory();
  // The cast to 16 bits makes the search wrap inside DOS's segment instead of running into the
  // next one.
  const auto at = [&](std::uint32_t offset) {
    return memory.read8(RealAddress{state.inDos.segment, static_cast<std::uint16_t>(offset)});
  };
  for (std::uint32_t i = 0; i < 0xFFFF; ++i) {
    const std::uint32_t o = state.inDos.offset + i;
    if (at(o) == 0x80 && at(o + 1) == 0x3E && at(o + 5) == 0x75 && at(o + 7) == 0xCD &&
        at(o + 8) == 0x28) {
      // The operand is stored low byte first: bytes 20h 03h give offset 0320h.
      state.criticalErrorFlag =
          RealAddress{state.inDos.segment, static_cast<std::uint16_t>(at(o + 2) | at(o + 3) << 8)};
      return true;
    }
  }
  return false;
}

std::uint16_t kilobytes(std::uint32_t paragraphs) {
  // A kilobyte is 64 paragraphs of 16 bytes, and a part is dropped: 100 paragraphs count as 1.
  return static_cast<std::uint16_t>(paragraphs / 64);
}

}  // namespace

bool residentHostAvailable() {
  return pc().find(kResidentHostDevice) != nullptr;
}

void installedMessage(const InstallReport& report, std::uint16_t residentParagraphs,
                      std::uint16_t imageParagraphs, std::uint16_t swapParagraphs) {
  (void)imageParagraphs;
  if (report.quiet) return;
  dos::dosWriteStdErr("\xDA");
  // The 45 line characters match the 45 characters between the side bars, the leading blank
  // included, so the text and both loops must change together.
  for (int i = 0; i < 45; ++i) dos::dosWriteStdErr("\xC4");
  dos::dosWriteStdErr("\xBF\r\n\xB3 RAM-resident hypertext viewer is now active.\xB3\r\n\xC0");
  for (int i = 0; i < 45; ++i) dos::dosWriteStdErr("\xC4");
  dos::dosWriteStdErr("\xD9\r\n");
  const ResidentState& state = residentState();
  std::uint32_t used = residentParagraphs / 64;
  // Without swapping the page buffer stays in conventional memory beside the program, so it is
  // counted here; otherwise it lies in the swap area.
  if (state.swapKind == kSwapNone) used += kilobytes(state.pageBufferParagraphs);
  char first[12];
  char second[12];
  std::snprintf(first, sizeof first, "%u", static_cast<unsigned>(used));
  std::snprintf(second, sizeof second, "%u", static_cast<unsigned>(kilobytes(swapParagraphs)));
  const char* medium = state.swapKind == kSwapEms    ? "EMS"
                       : state.swapKind == kSwapXms  ? "XMS"
                       : state.swapKind == kSwapDisk ? "disk"
                                                     : "other";
  char line[101];
  ui::strFormat(line, "Using %1K memory, %2K %3 swapping storage.\r\n", first, second, medium,
                sizeof line);
  dos::dosWriteStdErr(line);
  ui::strFormat(line, "Initial hypertext manual: %1\r\n\r\n", report.databaseName, nullptr, nullptr,
                sizeof line);
  dos::dosWriteStdErr(line);
  const bool lookup = kernelLink().hotKeyLookup != 0;
  ui::strFormat(line, "Use %1%2%3 to pop up.\r\n", report.popUpText, lookup ? " or " : "",
                lookup ? report.lookupText : "", sizeof line);
  dos::dosWriteStdErr(line);
  ui::strFormat(line, "Use %1 /U to remove from memory.\r\n", report.programName, nullptr, nullptr,
                sizeof line);
  dos::dosWriteStdErr(line);
}

namespace {

constexpr std::uint32_t kConventionalTop = 0xA000;  // the segment past 640 KiB

// The swap area's sizes and places, from the program's size and the page
// buffer's (paragraphs): the kernel area stays, the image starts behind
// it, the page buffer behind the image. False when the kernel area would
// reach into the program's data or the swap area past conventional memory.
bool planSwapArea(ResidentState& state, const KernelLink& link) {
  state.residentParagraphs = residentParagraphsFor(state.mouseStateSize);
  // A paragraph is 16 bytes, which turns the kernel area's size into the same unit as heapStart.
  if (std::uint32_t{state.residentParagraphs} * 16 > link.heapStart) return false;
  state.imageParagraphs = state.programParagraphs;
  // For a program of 5000 paragraphs and a page buffer of 2000, swap is 7256 and pages is 8, as an
  // EMS page holds 1024 paragraphs. With EMS the area then ends 8192 paragraphs above base.
  const std::uint32_t swap =
      std::uint32_t{state.programParagraphs} + state.pageBufferParagraphs + 256;
  const std::uint32_t base = std::uint32_t{state.pspSegment} + state.residentParagraphs;
  const std::uint32_t pages = (swap + 1023) / 1024;
  // EMS exchanges whole pages, so the area rounds up to them.
  const std::uint32_t end = base + (state.swapKind == kSwapEms ? pages * 1024 : swap);
  // The sums are 32 bits wide so that too large a size shows here instead of wrapping; after this
  // test the casts below lose nothing.
  if (swap > 0xFFFF || end > kConventionalTop) return false;
  state.swapParagraphs = static_cast<std::uint16_t>(swap);
  state.swapBase = static_cast<std::uint16_t>(base);
  state.emsPages = static_cast<std::uint16_t>(pages);
  // With the PSP at 1000h, a kernel area of 200h and an image of 1388h paragraphs, base is 1200h
  // and the page buffer goes to 2588h.
  state.pageBufferSegment = static_cast<std::uint16_t>(base + state.imageParagraphs);
  return true;
}

// The medium that keeps the image: EMS pages, an XMS block or the swap
// files' names in the private directory.
bool takeSwapMedium(ResidentState& state) {
  switch (state.swapKind) {
    case kSwapEms: {
      if (!state.emsPresent) return false;
      Registers r;
      // EMS function 43h allocates the BX pages; AH = 0 means success, with the handle in DX.
      r.ax = 0x4300;
      r.bx = state.emsPages;
      pc().interrupt(platform::kIntExpandedMemory, r);
      if (r.ah() != 0) return false;
      state.emsHandle = r.dx;
      return true;
    }
    case kSwapXms: {
      if (state.xmsPresent == 0) return false;
      Registers r;
      r.setAh(0x09);
      // XMS function 09h takes kilobytes, rounded up so the image's tail fits: 5000 paragraphs ask
      // for 79. Success is AX = 1, unlike EMS, where it is AH = 0.
      r.dx = static_cast<std::uint16_t>((state.imageParagraphs + 63u) / 64);
      pc().callFar(state.xmsEntry, r);
      if (r.ax != 1) return false;
      state.xmsImageHandle = r.dx;
      return true;
    }
    case kSwapDisk:
      return swapNameFiles();
    default:
      return false;
  }
}

// The vector table every pop-up gives the viewer: the one at installation.
void keepViewerVectors() {
  platform::PcMemory& memory = pc().memory();
  for (std::uint16_t i = 0; i < kVectorAreaBytes; ++i) {
    memory.write8(kernelArea(static_cast<std::uint16_t>(kViewerVectors + i)),
                  memory.read8(RealAddress{0, i}));
  }
}

// DOS function 31h ends the program with exit code 0 but leaves it the first DX paragraphs of its
// memory, so nothing after a call to this runs.
[[noreturn]] void keepProcess(std::uint16_t paragraphs) {
  Registers keep;
  keep.ax = 0x3100;
  keep.dx = paragraphs;
  pc().interrupt(platform::kIntDos, keep);
  pc().exitProcess(0);  // a DOS whose Keep Process returned
}

}  // namespace

// Comes back only with -1, when the installation failed; success ends in keepProcess.
int goResident(const InstallReport& report) {
  restoreStartupBreakVector();
  ResidentState& state = residentState();
  if (state.residentCopy) exitProcess(0);
  const KernelLink& link = kernelLink();
  // A hot key of 0 in the link leaves the state's own key as it is.
  if (link.hotKeyPopUp != 0) state.hotKeyPopUp = link.hotKeyPopUp;
  if (link.hotKeyLookup != 0) state.hotKeyLookup = link.hotKeyLookup;
  state.pageBufferSegment = link.pageBufferSegment;
  state.pageBufferParagraphs = link.pageBufferParagraphs;
  state.swapKind = link.swapKind;
  state.pspSegment = link.pspSegment;
  state.codeSegment = ownCodeSegment();
  state.programParagraphs = startupProgramParagraphs();
  state.dosVersion = link.dosVersion;
  state.xmsPresent = link.xmsPresent;

  // DOS function 34h returns the InDOS flag's address in ES:BX. The search that follows needs both
  // this address and the DOS version set above.
  const Registers inDos = dosCall(0x3400);
  state.inDos = RealAddress{inDos.es, inDos.bx};
  if (!locateCriticalErrorFlag(state)) return -1;

  Registers mouse;
  // Function 0 resets the mouse driver, which answers AX = FFFFh when present. Function 15h then
  // gives in BX the bytes its saved state takes.
  pc().interrupt(platform::kIntMouse, mouse);
  state.mousePresent = mouse.ax == 0xFFFF;
  state.mouseStateSize = 0;
  if (state.mousePresent) {
    Registers size;
    size.ax = 0x0015;
    pc().interrupt(platform::kIntMouse, size);
    state.mouseStateSize = size.bx;
  }
  // The pop-up keeps the mouse state at the end of the kernel area.
  if (std::uint32_t{kMouseState} + state.mouseStateSize > link.heapStart) return -1;

  hookVectors();
  const std::uint16_t environment = link.environmentSegment;
  if (environment != 0) (void)dosCall(0x4900, 0, environment);

  if (state.swapKind == kSwapNone) {
    installedMessage(report, state.programParagraphs, 0, 0);
    keepProcess(state.programParagraphs);
  }
  // Each step needs the one before: the sizes decide how much the medium must hold, and the image
  // needs the medium. On failure swapRelease runs while swapKind still names the medium.
  if (!planSwapArea(state, link) || !takeSwapMedium(state) || !swapStoreImage()) {
    unhookVectors();
    swapRelease();
    state.swapKind = kSwapNone;
    return -1;
  }
  // The link gets the new page buffer place only after the last step that can fail.
  kernelLink().pageBufferSegment = state.pageBufferSegment;
  // Comes after hookVectors, so the kept table is the one with the hooks in place.
  keepViewerVectors();
  installedMessage(report, state.residentParagraphs, state.imageParagraphs, state.swapParagraphs);
  keepProcess(state.residentParagraphs);
}

UninstallResult uninstallResident() {
  ResidentState& state = residentState();
  if (!state.residentCopy) return UninstallResult::notInstalled;
  if (state.residentSegment == 0) return UninstallResult::fromOwnShell;
  // If another program has hooked one of these vectors since, it may still pass calls on to this
  // copy, and freeing the memory would send them into nothing. The test comes before the first
  // change, so a refusal here leaves the copy working.
  for (int i = 0; i < kHookedCount; ++i) {
    if (pc().vector(kHooked[i]) != state.handlers[i]) return UninstallResult::notRemovable;
  }
  unhookVectors();
  // Without swapping the page buffer is a DOS block of its own and is freed separately from the
  // program's.
  if (state.swapKind == kSwapNone) {
    if (dosCall(0x4900, 0, state.pageBufferSegment).carry()) return UninstallResult::notRemovable;
  } else {
    swapRelease();
  }
  // The stamp is changed while the memory still belongs to this copy, before its block is freed.
  invertStamp(state.residentSegment);
  if (dosCall(0x4900, 0, state.pspSegment).carry()) return UninstallResult::notRemovable;
  state.residentCopy = false;
  return UninstallResult::removed;
}

}  // namespace mirvo::resident
