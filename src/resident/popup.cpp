// The pop-up: runs at a timer tick or DOS idle call when the system is not
// busy. It saves everything of the interrupted program the viewer could
// disturb (break and critical-error vectors, PSP, DTA, extended error,
// drive and directory, allocation strategy and upper-memory link, mouse
// state, shift state, the keyboard vectors), gives the viewer the keyboard
// as it was at installation, runs the viewer's pop-up entry, and puts
// everything back. The C++ stack stands in for the kernel's own stack and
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
  RealAddress int09;
  RealAddress int16;
};

// The scratch area in the kernel's block: the extended-error record, the
// directory (a host path of up to 255 characters) and the mouse state.
constexpr std::uint16_t kErrorRecord = 0x0000;
constexpr std::uint16_t kDirectory = 0x0020;  // "\" and 255 characters and a NUL
constexpr std::uint16_t kMouseState = 0x0130;

RealAddress scratch(std::uint16_t offset) {
  return RealAddress{residentState().mouseStateBuffer.segment, offset};
}

void saveContext(ApplicationContext& c) {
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
      memory.write16(scratch(static_cast<std::uint16_t>(kErrorRecord + 2 * i)),
                     i < 8 ? words[i] : 0);
    }
  }
  c.drive = dos(0x1900).al();
  {
    Registers dir;
    dir.ax = 0x4700;
    dir.dx = 0;
    dir.ds = scratch(0).segment;
    dir.si = kDirectory + 1;
    memory.write8(scratch(kDirectory), '/');
    pc().interrupt(platform::kIntDos, dir);
    if (dir.carry()) memory.write8(scratch(kDirectory + 1), 0);
  }
  c.strategy = dos(0x5800).ax;
  if (state.dosVersion >= 0x0500) {
    c.upperLink = dos(0x5802).al();
    (void)dos(0x5803, 1);
  }
  if (state.mousePresent) {
    Registers save;
    save.ax = 0x0016;
    save.es = scratch(0).segment;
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
  pc().setVector(platform::kIntKeyboard, previousVector(platform::kIntKeyboard));
  pc().setVector(platform::kIntKeyboardBios, previousVector(platform::kIntKeyboardBios));
}

void restoreContext(const ApplicationContext& c) {
  ResidentState& state = residentState();
  platform::PcMemory& memory = pc().memory();
  // Insert and the lock states as they were; Shift, Ctrl and Alt released.
  memory.write8(platform::bios::at(platform::bios::kShiftFlags), c.shiftState & 0xF0);
  if (state.mousePresent) {
    Registers restore;
    restore.ax = 0x0017;
    restore.es = scratch(0).segment;
    restore.dx = kMouseState;
    pc().interrupt(platform::kIntMouse, restore);
  }
  (void)dos(0x5801, c.strategy);
  if (state.dosVersion >= 0x0500) (void)dos(0x5803, c.upperLink);
  {
    Registers drive;
    drive.ax = 0x0E00;
    drive.dx = c.drive;
    pc().interrupt(platform::kIntDos, drive);
    Registers dir;
    dir.ax = 0x3B00;
    dir.ds = scratch(0).segment;
    dir.dx = kDirectory;
    pc().interrupt(platform::kIntDos, dir);
  }
  if (state.dosVersion >= 0x030A) {
    Registers set;
    set.ax = 0x5D0A;
    set.ds = scratch(0).segment;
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
  saveContext(context);
  KernelLink& link = kernelLink();
  link.pageBufferSegment = state.pageBufferSegment;
  link.pageBufferParagraphs = state.pageBufferParagraphs;
  link.hotKeyPopUp = state.hotKeyPopUp;
  link.hotKeyLookup = state.hotKeyLookup;
  link.popUpRequest = state.request;
  link.requestArgument = state.requestArgument;
  if (state.popUpEntry != nullptr) {
    state.lastResult = static_cast<std::uint16_t>(state.popUpEntry());
  } else {
    // No viewer to bring up: abort with two beeps.
    bell();
    bell();
    state.lastResult = 6;
  }
  restoreContext(context);
  state.popUpActive = 0;
}

}  // namespace mirvo::resident
