// The pop-up: runs at a timer tick or DOS idle call when the system is not
// busy. It saves everything of the interrupted program the viewer could
// disturb (break and critical-error vectors, PSP, DTA, extended error, the
// EMS page map, drive and directory, A20, allocation strategy and
// upper-memory link, mouse state, shift state, the keyboard vectors), gives
// the viewer the keyboard as it was at installation, swaps the viewer in
// when it is swapped out, runs the viewer's pop-up entry, swaps it out
// again and puts everything back. A failure before the viewer runs aborts
// the pop-up with two beeps. The C++ stack stands in for the kernel's own stack and
// the viewer's: the interrupted program's registers are never touched.
#include <cstring>

#include "platform/machine/bios_data.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/pc.h"
#include "resident/break_handlers.h"
#include "resident/resident_internal.h"
#include "resident/startup_code.h"

namespace mirvo::resident {

namespace {

using platform::pc;
using platform::RealAddress;
using platform::Registers;

Registers dos(std::uint16_t ax, std::uint16_t bx = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  pc().interrupt(platform::kIntDos, r);
  return r;
}

// Before DOS 3.10 the PSP calls are made with the critical-error flag
// raised, so that DOS uses its critical-error stack.
void pspCall(std::uint16_t ax, std::uint16_t bx, Registers* out) {
  ResidentState& state = residentState();
  platform::PcMemory& memory = pc().memory();
  const bool raise = state.dosVersion < 0x030A;
  if (raise) memory.write8(state.criticalErrorFlag, memory.read8(state.criticalErrorFlag) + 1);
  const Registers r = dos(ax, bx);
  if (raise) memory.write8(state.criticalErrorFlag, memory.read8(state.criticalErrorFlag) - 1);
  if (out != nullptr) *out = r;
}

void bell() {
  Registers r;
  r.ax = 0x0E07;
  pc().interrupt(platform::kIntVideo, r);
}

struct ApplicationContext {
  BreakVectors breaks;
  std::uint16_t psp = 0;
  RealAddress dta;
  std::uint16_t strategy = 0;
  std::uint8_t upperLink = 0;
  std::uint8_t drive = 0;
  std::uint8_t shiftState = 0;
  bool a20Enabled = false;
  bool emsMapSaved = false;   // the EMS page map is to be restored
  bool vectorsSaved = false;  // the application's vectors 00h-7Fh are in their save area
  RealAddress int09;
  RealAddress int16;
};

void copyVectors(RealAddress from, RealAddress to) {
  platform::PcMemory& memory = pc().memory();
  for (std::uint16_t i = 0; i < kVectorAreaBytes; ++i) {
    memory.write8(
        RealAddress{to.segment, static_cast<std::uint16_t>(to.offset + i)},
        memory.read8(RealAddress{from.segment, static_cast<std::uint16_t>(from.offset + i)}));
  }
}
constexpr RealAddress kVectorTable{0, 0};

Registers xmsCall(std::uint8_t function) {
  Registers r;
  r.setAh(function);
  pc().callFar(residentState().xmsEntry, r);
  return r;
}

Registers emsCall(std::uint16_t ax, std::uint16_t bx = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.dx = residentState().emsHandle;
  pc().interrupt(platform::kIntExpandedMemory, r);
  return r;
}

// The viewer reads the keyboard without the application's keyboard hooks
// and without the kernel's hot-key handler.
void giveViewerTheKeyboard() {
  pc().setVector(platform::kIntKeyboard, previousVector(platform::kIntKeyboard));
  pc().setVector(platform::kIntKeyboardBios, previousVector(platform::kIntKeyboardBios));
}

// Steps 2 to 12: everything of the application the viewer could disturb.
// False when the EMS page map cannot be set up (the pop-up is aborted).
bool saveContext(ApplicationContext& c) {
  ResidentState& state = residentState();
  platform::PcMemory& memory = pc().memory();
  c.breaks = breakEnterActivation(state.dosVersion);
  Registers psp;
  pspCall(0x5100, 0, &psp);
  c.psp = psp.bx;
  pspCall(0x5000, state.pspSegment, nullptr);
  const Registers dta = dos(0x2F00);
  c.dta = RealAddress{dta.es, dta.bx};
  {
    Registers set;
    set.ax = 0x1A00;
    set.ds = state.pspSegment;
    set.dx = 0x80;
    pc().interrupt(platform::kIntDos, set);
  }
  if (state.dosVersion >= 0x030A) {
    const Registers e = dos(0x5900, 0);
    const std::uint16_t words[8] = {e.ax, e.bx, e.cx, e.dx, e.si, e.di, e.ds, e.es};
    for (int i = 0; i < 11; ++i) {
      memory.write16(kernelArea(static_cast<std::uint16_t>(kErrorRecord + 2 * i)),
                     i < 8 ? words[i] : 0);
    }
  }
  if (state.swapKind == kSwapEms) {
    if (emsCall(0x4700).ah() != 0) return false;
    c.emsMapSaved = true;
    if (emsCall(0x4400, 0).ah() != 0) return false;
  }
  c.drive = dos(0x1900).al();
  {
    Registers dir;
    dir.ax = 0x4700;
    dir.dx = 0;
    dir.ds = kernelArea(kDirectory).segment;
    dir.si = kDirectory + 1;
    memory.write8(kernelArea(kDirectory), '/');
    pc().interrupt(platform::kIntDos, dir);
    if (dir.carry()) memory.write8(kernelArea(kDirectory + 1), 0);
  }
  if (state.xmsPresent != 0) c.a20Enabled = xmsCall(0x07).ax == 1;
  c.strategy = dos(0x5800).ax;
  if (state.dosVersion >= 0x0500) {
    c.upperLink = dos(0x5802).al();
    (void)dos(0x5803, 1);
  }
  if (state.mousePresent) {
    Registers save;
    save.ax = 0x0016;
    save.es = kernelArea(kMouseState).segment;
    save.dx = kMouseState;
    pc().interrupt(platform::kIntMouse, save);
    Registers reset;
    pc().interrupt(platform::kIntMouse, reset);
  }
  Registers shifts;
  shifts.ax = 0x0200;
  pc().interrupt(platform::kIntKeyboardBios, shifts);
  c.shiftState = shifts.al();
  c.int09 = pc().vector(platform::kIntKeyboard);
  c.int16 = pc().vector(platform::kIntKeyboardBios);
  state.savedInt09 = c.int09;
  state.savedInt16 = c.int16;
  giveViewerTheKeyboard();
  return true;
}

// Step 13: the application's vector table put aside, the viewer swapped in
// and given its own table. That table is the one of installation, which
// holds the kernel's hot-key handler and the application's break and
// critical-error handlers of that moment; the activation's own keyboard,
// break and critical-error vectors are set over it again.
bool bringViewerIn(ApplicationContext& c) {
  copyVectors(kVectorTable, kernelArea(kApplicationVectors));
  c.vectorsSaved = true;
  if (!swapIn()) return false;
  copyVectors(kernelArea(kViewerVectors), kVectorTable);
  breakSetActivationVectors();
  giveViewerTheKeyboard();
  return true;
}

// Step 14: the viewer's session, then (when swapping) the viewer stored
// back; a swap-out that fails keeps the user in the viewer, with three
// beeps, until one succeeds, for the application's memory is still in the
// medium.
void runViewer() {
  ResidentState& state = residentState();
  KernelLink& link = kernelLink();
  link.pageBufferSegment = state.pageBufferSegment;
  link.pageBufferParagraphs = state.pageBufferParagraphs;
  link.hotKeyPopUp = state.hotKeyPopUp;
  link.hotKeyLookup = state.hotKeyLookup;
  for (;;) {
    link.popUpRequest = state.request;
    link.requestArgument = state.requestArgument;
    state.lastResult = static_cast<std::uint16_t>(state.popUpEntry());
    if (state.swapKind == kSwapNone || swapOut()) return;
    bell();
    bell();
    bell();
    state.request = kRequestResume;
  }
}

// Step 16, in this order: the application's vectors, shift state, mouse,
// allocation strategy and upper-memory link, A20, EMS page map, drive and
// directory, extended error, PSP, DTA, break and keyboard vectors.
void restoreContext(const ApplicationContext& c) {
  ResidentState& state = residentState();
  platform::PcMemory& memory = pc().memory();
  if (c.vectorsSaved) copyVectors(kernelArea(kApplicationVectors), kVectorTable);
  // Insert and the lock states as they were; Shift, Ctrl and Alt released.
  memory.write8(platform::bios::at(platform::bios::kShiftFlags), c.shiftState & 0xF0);
  if (state.mousePresent) {
    Registers restore;
    restore.ax = 0x0017;
    restore.es = kernelArea(kMouseState).segment;
    restore.dx = kMouseState;
    pc().interrupt(platform::kIntMouse, restore);
  }
  (void)dos(0x5801, c.strategy);
  if (state.dosVersion >= 0x0500) (void)dos(0x5803, c.upperLink);
  if (state.xmsPresent != 0) (void)xmsCall(c.a20Enabled ? 0x05 : 0x06);
  if (c.emsMapSaved) (void)emsCall(0x4800);
  {
    Registers drive;
    drive.ax = 0x0E00;
    drive.dx = c.drive;
    pc().interrupt(platform::kIntDos, drive);
    Registers dir;
    dir.ax = 0x3B00;
    dir.ds = kernelArea(kDirectory).segment;
    dir.dx = kDirectory;
    pc().interrupt(platform::kIntDos, dir);
  }
  if (state.dosVersion >= 0x030A) {
    Registers set;
    set.ax = 0x5D0A;
    set.ds = kernelArea(kErrorRecord).segment;
    set.dx = kErrorRecord;
    pc().interrupt(platform::kIntDos, set);
  }
  pspCall(0x5000, c.psp, nullptr);
  {
    Registers set;
    set.ax = 0x1A00;
    set.ds = c.dta.segment;
    set.dx = c.dta.offset;
    pc().interrupt(platform::kIntDos, set);
  }
  breakLeaveActivation(c.breaks);
  pc().setVector(platform::kIntKeyboard, c.int09);
  pc().setVector(platform::kIntKeyboardBios, c.int16);
}

}  // namespace

void runPopUp() {
  ResidentState& state = residentState();
  state.popUpActive = 1;
  ApplicationContext context;
  const bool ready = saveContext(context) &&
                     (state.swapKind == kSwapNone || bringViewerIn(context)) &&
                     state.popUpEntry != nullptr;
  if (ready) {
    runViewer();
  } else {
    // Step 15: the pop-up is aborted; the application goes on as it was.
    bell();
    bell();
    if (state.popUpEntry == nullptr) state.lastResult = 6;
  }
  restoreContext(context);
  state.popUpActive = 0;
}

}  // namespace mirvo::resident
