// The PC: memory, interrupt vectors, the entry points behind them, I/O ports
// and the passing of time. Devices (video, keyboard, timer, mouse driver,
// DOS) install themselves on it with their own install functions; nothing
// here knows any device.
//
// Dispatch works as on the real machine: `interrupt(n)` reads the vector at
// 0000:4n from memory and runs the entry registered at that address, so a
// program hooks an interrupt by storing its own entry's address there, and
// chains by calling the previous vector with `callFar`. Entry points live in
// segment F000h. A call to an address with no entry is a fault: the PC stops
// with a message naming the address.
//
// The system's code reaches the one PC it runs on through `pc()`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/address.h"
#include "platform/machine/face.h"
#include "platform/machine/memory.h"
#include "platform/machine/registers.h"

namespace mirvo::platform {

using EntryFunction = std::function<void(Registers&)>;

// Host-side state of an installed device (the parts a real PC keeps in
// hardware or in a driver's private memory). Found again by name.
class PcDevice {
 public:
  virtual ~PcDevice() = default;
};

// The PC stopped: a call to an address with no entry, or a device's
// unrecoverable error. Carries the message.
class PcFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by DOS Terminate to unwind the running program back to
// `runProgram`, which returns the exit code.
struct PcProcessExit {
  int code = 0;
};

class Pc {
 public:
  static constexpr std::uint16_t kEntrySegment = 0xF000;

  explicit Pc(Face& face);
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  PcMemory& memory() { return memory_; }
  const PcMemory& memory() const { return memory_; }
  Face& face() { return *face_; }
  void setFace(Face& face) { face_ = &face; }

  // Entry points. `addEntry` gives the function an address of its own in
  // segment F000h; `entryName` names what stands at an address ("" if none).
  RealAddress addEntry(std::string_view name, EntryFunction function);
  std::string_view entryName(RealAddress at) const;
  bool hasEntry(RealAddress at) const;

  // Interrupt vectors as stored at 0000:0000.
  RealAddress vector(std::uint8_t number) const;
  void setVector(std::uint8_t number, RealAddress handler);

  // Software interrupt through the vector in memory; a far call to an entry.
  void interrupt(std::uint8_t number, Registers& registers);
  void callFar(RealAddress target, Registers& registers);

  // I/O ports. A port nobody claimed reads FFh and ignores writes.
  void addPort(std::uint16_t port, std::function<std::uint8_t()> in,
               std::function<void(std::uint8_t)> out);
  std::uint8_t in8(std::uint16_t port);
  void out8(std::uint16_t port, std::uint8_t value);

  // Devices' host-side state.
  void attach(std::string name, std::unique_ptr<PcDevice> device);
  PcDevice* find(std::string_view name) const;

  // Time and waiting. `idle` is called whenever the program waits; it lets
  // the face present the screen and deliver input, then runs each idle hook
  // (the timer raises its due ticks there).
  std::uint64_t nowMs() const { return face_->nowMs(); }
  void idle();
  void addIdleHook(std::function<void()> hook);

  // Runs a program's main function as a DOS process; DOS Terminate inside it
  // unwinds to here and its code is returned.
  int runProgram(const std::function<int()>& main);
  [[noreturn]] void exitProcess(int code);

  [[noreturn]] void fault(std::string_view message) const;

 private:
  struct Entry {
    RealAddress address;
    std::string name;
    EntryFunction function;
  };
  struct Port {
    std::uint16_t number;
    std::function<std::uint8_t()> in;
    std::function<void(std::uint8_t)> out;
  };
  struct Device {
    std::string name;
    std::unique_ptr<PcDevice> device;
  };

  const Entry* findEntry(RealAddress at) const;
  const Port* findPort(std::uint16_t port) const;

  PcMemory memory_;
  Face* face_;
  std::vector<Entry> entries_;
  std::vector<Port> ports_;
  std::vector<Device> devices_;
  std::vector<std::function<void()>> idleHooks_;
};

// The PC the system runs on: the one most recently constructed and not yet
// destroyed. Faults when there is none.
Pc& pc();
bool pcExists();

// Shorthands for the system's code.
inline void pcInt(std::uint8_t number, Registers& registers) {
  pc().interrupt(number, registers);
}

}  // namespace mirvo::platform
