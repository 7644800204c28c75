#include "resident/break_handlers.h"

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
  if (pc().entryName(state.activationCritical) != "activation critical error") {
    state.activationCritical = pc().addEntry("activation critical error", [](Registers& r) {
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
  const BreakVectors saved{pc().vector(0x1B), pc().vector(0x23), pc().vector(0x24)};
  pc().setVector(0x1B, ignoreBreakHandler());
  pc().setVector(0x23, ignoreBreakHandler());
  pc().setVector(0x24, activationCriticalHandler());
  return saved;
}

void breakLeaveActivation(const BreakVectors& saved) {
  pc().setVector(0x24, saved.criticalError);
  pc().setVector(0x23, saved.controlC);
  pc().setVector(0x1B, saved.breakKey);
}

}  // namespace mirvo::resident
