/*
 * Exchanges three interrupt vectors around an activation and puts them back from the copy that the
 * caller holds. The handlers' entries are made on first use and kept in `state`, together with the
 * DOS version, which the critical-error handler reads when it is called and not when its vector is
 * set.
 */
#include "resident/break_handlers.h"

#include "platform/machine/interrupts.h"
#include "platform/machine/pc.h"

namespace mirvo::resident {

namespace {

using platform::pc;
using platform::RealAddress;
using platform::Registers;

struct BreakState {
  RealAddress ignoreBreak;
  RealAddress activationCritical;
  std::uint16_t dosVersion = 0;
};
BreakState state;

// The vectors are read and set directly: during a pop-up DOS may be busy.
RealAddress activationCriticalHandler() {
  // The name check tells whether the kept address already belongs to this handler; if so it is
  // used again instead of adding another entry.
  if (pc().entryName(state.activationCritical) != "activation critical error") {
    state.activationCritical = pc().addEntry("activation critical error", [](Registers& r) {
      // The version has its major number in the high byte, so 3.10 is 030Ah. In AL, 3 means fail
      // and 0 ignore.
      r.setAl(state.dosVersion >= 0x030A ? 3 : 0);
    });
  }
  return state.activationCritical;
}

}  // namespace

RealAddress ignoreBreakHandler() {
  if (pc().entryName(state.ignoreBreak) != "ignore break") {
    state.ignoreBreak = pc().addEntry("ignore break", [](Registers&) {});
  }
  return state.ignoreBreak;
}

BreakVectors breakEnterActivation(std::uint16_t dosVersion) {
  state.dosVersion = dosVersion;
  // The vectors must be read before the next call overwrites them, or leaving would restore the
  // activation's own handlers.
  const BreakVectors saved{pc().vector(platform::kIntBreak), pc().vector(platform::kIntControlC),
                           pc().vector(platform::kIntCriticalError)};
  breakSetActivationVectors();
  return saved;
}

void breakSetActivationVectors() {
  pc().setVector(platform::kIntBreak, ignoreBreakHandler());
  pc().setVector(platform::kIntControlC, ignoreBreakHandler());
  pc().setVector(platform::kIntCriticalError, activationCriticalHandler());
}

void breakLeaveActivation(const BreakVectors& saved) {
  pc().setVector(platform::kIntCriticalError, saved.criticalError);
  pc().setVector(platform::kIntControlC, saved.controlC);
  pc().setVector(platform::kIntBreak, saved.breakKey);
}

}  // namespace mirvo::resident
