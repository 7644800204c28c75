#include "resident/resident_kernel.h"

#include <cstring>

#include "platform/machine/interrupts.h"
#include "platform/machine/pc.h"
#include "resident/resident_internal.h"

namespace mirvo::resident {

namespace {

using platform::pc;
using platform::RealAddress;
using platform::Registers;

ResidentState state;

int slotOf(std::uint8_t number) {
  for (int i = 0; i < kHookedCount; ++i) {
    if (kHooked[i] == number) return i;
  }
  return -1;
}

void callPrevious(std::uint8_t number, Registers& r) {
  pc().callFar(previousVector(number), r);
}

// The timer handler: the previous one first, then a pending request.
void timerHandler(Registers& r) {
  callPrevious(platform::kIntTimer, r);
  if (state.inTimer != 0 || state.countdown == 0) return;
  ++state.inTimer;
  if (!residentBusy(true)) {
    runPopUp();
    state.countdown = 0;
  } else {
    --state.countdown;
  }
  --state.inTimer;
}

// Inside the idle call DOS may be entered although InDOS is set.
void idleHandler(Registers& r) {
  callPrevious(platform::kIntDosIdle, r);
  if (state.inIdle != 0 || state.countdown == 0) return;
  if (residentBusy(false)) return;
  ++state.inIdle;
  state.countdown = 0;
  runPopUp();
  --state.inIdle;
}

void videoHandler(Registers& r) {
  ++state.inVideo;
  callPrevious(platform::kIntVideo, r);
  --state.inVideo;
}

void diskHandler(Registers& r) {
  ++state.inDisk;
  callPrevious(platform::kIntDisk, r);  // the flags it returns stay in `r`
  --state.inDisk;
}

void keyboardBiosHandler(Registers& r) {
  callPrevious(platform::kIntKeyboardBios, r);
}

// Copies a NUL-terminated string of at most `limit` characters from the
// caller's memory.
void copyFar(RealAddress from, char* to, int limit) {
  const platform::PcMemory& memory = pc().memory();
  int i = 0;
  for (; i < limit; ++i) {
    const auto c = static_cast<char>(
        memory.read8(RealAddress{from.segment, static_cast<std::uint16_t>(from.offset + i)}));
    if (c == '\0') break;
    to[i] = c;
  }
  to[i] = '\0';
}

// Far pointers into the kernel's buffers: the buffers live in host memory,
// so the kernel keeps them in its part of the program block as well.
RealAddress kernelBuffer(int index) {
  return RealAddress{state.codeSegment, static_cast<std::uint16_t>(0x40 + index * kNameBufferSize)};
}

void storeFar(RealAddress at, const char* text) {
  platform::PcMemory& memory = pc().memory();
  for (int i = 0;; ++i) {
    memory.write8(RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + i)},
                  static_cast<std::uint8_t>(text[i]));
    if (text[i] == '\0') break;
  }
}

void programmingInterface(Registers& r) {
  switch (r.al()) {
    case 0x00:
      r.ax = 0x00FF;
      return;
    case 0x01: {
      copyFar(RealAddress{r.ds, r.dx}, state.topicName, kNameBufferSize - 2);
      const RealAddress topic = kernelBuffer(1);
      storeFar(topic, state.topicName);
      setPendingRequest(2, topic.packed());
      r.ax = 0;
      return;
    }
    case 0x02:
      setPendingRequest(4, r.dx);
      r.ax = 0;
      return;
    case 0x03: {
      const platform::PcMemory& memory = pc().memory();
      const RealAddress at{r.ds, r.dx};
      const std::uint32_t path = memory.read32(at);
      const std::uint32_t topic =
          memory.read32(RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + 4)});
      state.record.page =
          memory.read16(RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + 8)});
      copyFar(RealAddress::fromPacked(path), state.databasePath, kNameBufferSize - 2);
      storeFar(kernelBuffer(0), state.databasePath);
      state.record.path = kernelBuffer(0).packed();
      state.record.topic = 0;
      if (topic != 0) {
        copyFar(RealAddress::fromPacked(topic), state.topicName, kNameBufferSize - 2);
        storeFar(kernelBuffer(1), state.topicName);
        state.record.topic = kernelBuffer(1).packed();
      }
      // The record the pop-up entry reads: path, topic, page.
      const RealAddress record = kernelBuffer(2);
      platform::PcMemory& kernelMemory = pc().memory();
      kernelMemory.write32(record, state.record.path);
      kernelMemory.write32(
          RealAddress{record.segment, static_cast<std::uint16_t>(record.offset + 4)},
          state.record.topic);
      kernelMemory.write16(
          RealAddress{record.segment, static_cast<std::uint16_t>(record.offset + 8)},
          state.record.page);
      setPendingRequest(3, record.packed());
      r.ax = 0;
      return;
    }
    case 0x04:
      setPendingRequest(1, 0);
      r.ax = 0;
      return;
    case 0x05:
      setPendingRequest(0, 0);
      r.ax = 0;
      return;
    case 0x06:
      for (int i = 0; i < 2; ++i) {
        Registers idle;
        pc().interrupt(platform::kIntDosIdle, idle);
        if (state.dosVersion >= 0x0300) {
          Registers release;
          release.ax = 0x1680;
          pc().interrupt(platform::kIntMultiplex, release);
        }
      }
      r.ax = state.lastResult;
      return;
    default:
      r.ax = 0x00F0;
      return;
  }
}

void multiplexHandler(Registers& r) {
  if (r.ah() == kMultiplexId) {
    programmingInterface(r);
    // The call goes on down the chain with the answer kept.
    Registers chained = r;
    callPrevious(platform::kIntMultiplex, chained);
    return;
  }
  callPrevious(platform::kIntMultiplex, r);
}

}  // namespace

ResidentState& residentState() {
  return state;
}

void residentReset() {
  state = ResidentState{};
}

void setPopUpEntry(int (*entry)()) {
  state.popUpEntry = entry;
}

bool residentInstalled() {
  return state.installed;
}

RealAddress previousVector(std::uint8_t number) {
  const int slot = slotOf(number);
  return slot < 0 ? RealAddress{} : state.previous[slot];
}

bool residentBusy(bool countInDos) {
  const platform::PcMemory& memory = pc().memory();
  if (state.popUpActive != 0 || state.inVideo != 0 || state.inDisk != 0) return true;
  if (memory.read8(state.criticalErrorFlag) != 0) return true;
  return countInDos && memory.read8(state.inDos) != 0;
}

void setPendingRequest(std::uint16_t request, std::uint32_t argument) {
  state.request = request;
  state.requestArgument = argument;
  state.countdown = kCountdownTicks;
  state.lastResult = kPopUpPending;
}

void hookVectors() {
  static constexpr void (*kHandlers[kHookedCount])(Registers&) = {
      timerHandler,        hotKeyHandler, videoHandler,    diskHandler,
      keyboardBiosHandler, idleHandler,   multiplexHandler};
  static constexpr const char* kNames[kHookedCount] = {
      "resident timer",         "resident keyboard", "resident video",    "resident disk",
      "resident keyboard BIOS", "resident idle",     "resident multiplex"};
  for (int i = 0; i < kHookedCount; ++i) {
    // A new PC (tests make many) needs the entries anew.
    if (pc().entryName(state.handlers[i]) != kNames[i]) {
      state.handlers[i] = pc().addEntry(kNames[i], kHandlers[i]);
    }
    Registers get;
    get.ax = static_cast<std::uint16_t>(0x3500 | kHooked[i]);
    pc().interrupt(platform::kIntDos, get);
    state.previous[i] = RealAddress{get.es, get.bx};
    Registers set;
    set.ax = static_cast<std::uint16_t>(0x2500 | kHooked[i]);
    set.ds = state.handlers[i].segment;
    set.dx = state.handlers[i].offset;
    pc().interrupt(platform::kIntDos, set);
  }
  state.installed = true;
}

void unhookVectors() {
  for (int i = kHookedCount - 1; i >= 0; --i) {
    Registers set;
    set.ax = static_cast<std::uint16_t>(0x2500 | kHooked[i]);
    set.ds = state.previous[i].segment;
    set.dx = state.previous[i].offset;
    pc().interrupt(platform::kIntDos, set);
  }
  state.installed = false;
}

}  // namespace mirvo::resident
