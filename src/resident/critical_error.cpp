/*
 * Answers DOS's critical errors during a session. installCritErrorHandler keeps the old int 24h
 * vector in `state` and points the interrupt at `handle`, which asks the hook and turns its answer
 * into the action code DOS expects in AL; removeCritErrorHandler puts the old vector back.
 */
#include "resident/critical_error.h"

#include "dos/dos.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/pc.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/screen.h"

namespace mirvo::resident {

namespace {

using platform::pc;
using platform::RealAddress;
using platform::Registers;

CritErrorState state;

void handle(Registers& r) {
  // AL = 1 tells DOS to retry, and the stored error code is left alone. Without a hook the error
  // counts as cancelled.
  if (state.hook != nullptr && state.hook(r.ax, r.di) == 1) {
    r.setAl(1);
    return;
  }
  // The error code is in the low byte of DI: 1202h is stored as 02h.
  dos::critErrorCode() = static_cast<std::uint16_t>(r.di & 0xFF);
  r.setAl(state.dosVersion >= 0x0300 ? 3 : 0);
}

// DOS function 35h takes the interrupt number in AL and returns the vector in ES:BX; function 25h
// below takes the new one in DS:DX.
RealAddress getVector(std::uint8_t number) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x3500 | number);
  platform::pcInt(platform::kIntDos, r);
  return RealAddress{r.es, r.bx};
}

void setVector(std::uint8_t number, RealAddress handler) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x2500 | number);
  r.ds = handler.segment;
  r.dx = handler.offset;
  platform::pcInt(platform::kIntDos, r);
}

}  // namespace

CritErrorState& critErrorState() {
  return state;
}

RealAddress critErrorHandler() {
  if (pc().entryName(state.handler) != "critical error") {
    state.handler = pc().addEntry("critical error", handle);
  }
  return state.handler;
}

void installCritErrorHandler() {
  state.dosVersion = dos::dosVersion();
  state.hook = critErrorPrompt;
  // A session inside a session (a pop-up's reopened database) keeps the
  // vector saved first, so the end of the outer one still restores DOS's.
  if (state.installed) return;
  state.previous = getVector(platform::kIntCriticalError);
  setVector(platform::kIntCriticalError, critErrorHandler());
  state.installed = true;
}

void removeCritErrorHandler() {
  // Without this test, a call with no install before it would set a vector that was never saved.
  if (!state.installed) return;
  setVector(platform::kIntCriticalError, state.previous);
  state.installed = false;
}

int critErrorPrompt(std::uint16_t, std::uint16_t) {
  ui::beep();
  ui::mouHide();
  ui::msgOpen("Error", 36, 6, ui::kMsgNoButtons);
  ui::msgLine("* Problem with disk or printer *", 2, 1);
  ui::msgLine("Retry or Cancel?  (press R or C)", 4, 1);
  int answer = -1;
  while (answer < 0) {
    // Only R and C in either case end the loop; another key beeps and the box stays.
    const int key = ui::kbdRead();
    if (key == 'r' || key == 'R') {
      answer = 1;
    } else if (key == 'c' || key == 'C') {
      answer = 0;
    } else {
      ui::beep();
    }
  }
  ui::msgClose();
  ui::mouShow();
  return answer;
}

}  // namespace mirvo::resident
