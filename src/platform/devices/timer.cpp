// The timer: an idle hook that raises the ticks due, and the BIOS's int 08h.
#include "platform/devices/timer.h"

#include <memory>

#include "platform/machine/bios_data.h"

namespace mirvo::platform {

namespace {

using namespace bios;

constexpr std::string_view kDeviceName = "timer";
constexpr std::uint8_t kTimerInterrupt = 0x08;
constexpr std::uint8_t kUserTickInterrupt = 0x1C;
constexpr std::uint16_t kPicCommandPort = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;

struct Timer final : PcDevice {
  std::uint64_t startMs = 0;
  std::uint64_t ticks = 0;  // passed so far, raised or added
  bool raising = false;     // a tick's handler is running (and waiting)
};

Timer* timerOf(const Pc& pc) {
  return static_cast<Timer*>(pc.find(kDeviceName));
}

// Adds ticks to the count at 0040:006C, wrapping at midnight.
void countTicks(PcMemory& memory, std::uint64_t ticks) {
  std::uint64_t count = memory.read32(at(kTickCount)) % kTicksPerDay + ticks;
  if (count >= kTicksPerDay) {
    count %= kTicksPerDay;
    memory.write8(at(kMidnight), 1);
  }
  memory.write32(at(kTickCount), static_cast<std::uint32_t>(count));
}

void raiseDueTicks(Pc& pc) {
  Timer* found = timerOf(pc);
  if (found == nullptr) return;
  Timer& timer = *found;
  // A handler that waits (a pop-up from the timer) must not raise ticks
  // inside itself; they are raised once it returns.
  if (timer.raising) return;
  const std::uint64_t due = timerTicksAfterMs(pc.nowMs() - timer.startMs);
  if (due <= timer.ticks) return;
  std::uint64_t pending = due - timer.ticks;
  if (pending > kMaxTicksPerIdle) {
    countTicks(pc.memory(), pending - kMaxTicksPerIdle);
    timer.ticks += pending - kMaxTicksPerIdle;
    pending = kMaxTicksPerIdle;
  }
  timer.raising = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{timer.raising};
  for (; pending > 0; --pending) {
    ++timer.ticks;
    Registers registers;
    pc.interrupt(kTimerInterrupt, registers);
  }
}

}  // namespace

void timerInstall(Pc& pc, std::uint32_t startTicks) {
  const bool first = timerOf(pc) == nullptr;
  auto owned = std::make_unique<Timer>();
  owned->startMs = pc.nowMs();
  pc.attach(std::string(kDeviceName), std::move(owned));

  pc.memory().write32(at(kTickCount), startTicks % kTicksPerDay);
  pc.memory().write8(at(kMidnight), 0);

  pc.setVector(kUserTickInterrupt, pc.addEntry("int 1Ch user tick", [](Registers&) {}));
  pc.setVector(kTimerInterrupt, pc.addEntry("int 08h timer", [&pc](Registers&) {
    countTicks(pc.memory(), 1);
    Registers registers;
    pc.interrupt(kUserTickInterrupt, registers);
    pc.out8(kPicCommandPort, kEndOfInterrupt);
  }));
  if (first) pc.addIdleHook([&pc] { raiseDueTicks(pc); });
}

std::uint64_t timerTicks(const Pc& pc) {
  const Timer* timer = timerOf(pc);
  return timer ? timer->ticks : 0;
}

}  // namespace mirvo::platform
