#include "platform/machine/pc.h"

#include <cstdio>

namespace mirvo::platform {

namespace {

Pc* currentPc = nullptr;

// Entries sit 16 bytes apart from F000:1000 on, leaving F000:0000 free so
// that a null far pointer never names an entry.
constexpr std::uint16_t kFirstEntryOffset = 0x1000;
constexpr std::uint16_t kEntryStride = 0x10;

std::string hexAddress(RealAddress at) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", at.segment, at.offset);
  return text;
}

}  // namespace

Pc::Pc(Face& face) : face_(&face) {
  currentPc = this;
  // Every vector starts at a handler that returns at once, as a BIOS points
  // the vectors it does not serve at an IRET. Devices install over these.
  const RealAddress unused = addEntry("unused vector", [](Registers&) {});
  for (int number = 0; number < 256; ++number) {
    setVector(static_cast<std::uint8_t>(number), unused);
  }
}

Pc::~Pc() {
  if (currentPc == this) currentPc = nullptr;
}

Pc& pc() {
  if (currentPc == nullptr) throw PcFault("no PC is running");
  return *currentPc;
}

bool pcExists() {
  return currentPc != nullptr;
}

RealAddress Pc::addEntry(std::string_view name, EntryFunction function) {
  const auto index = static_cast<std::uint32_t>(entries_.size());
  const std::uint32_t offset = kFirstEntryOffset + index * kEntryStride;
  if (offset > 0xFFF0) fault("no room for another entry point");
  const RealAddress address{kEntrySegment, static_cast<std::uint16_t>(offset)};
  // Mark the slot with an IRET so that a memory dump shows something sane.
  memory_.write8(address, 0xCF);
  entries_.push_back(Entry{address, std::string(name), std::move(function)});
  return address;
}

const Pc::Entry* Pc::findEntry(RealAddress at) const {
  // Compare linear addresses: F000:1000 and FF00:1000-F00 name the same place.
  for (const Entry& entry : entries_) {
    if (entry.address.linear() == at.linear()) return &entry;
  }
  return nullptr;
}

std::string_view Pc::entryName(RealAddress at) const {
  const Entry* entry = findEntry(at);
  return entry ? std::string_view(entry->name) : std::string_view();
}

bool Pc::hasEntry(RealAddress at) const {
  return findEntry(at) != nullptr;
}

RealAddress Pc::vector(std::uint8_t number) const {
  return RealAddress::fromPacked(memory_.read32(LinearAddress{number * 4u}));
}

void Pc::setVector(std::uint8_t number, RealAddress handler) {
  memory_.write32(LinearAddress{number * 4u}, handler.packed());
}

void Pc::interrupt(std::uint8_t number, Registers& registers) {
  const RealAddress target = vector(number);
  const Entry* entry = findEntry(target);
  if (entry == nullptr) {
    char text[80];
    std::snprintf(text, sizeof text, "int %02Xh jumps to %s, where no code is", number,
                  hexAddress(target).c_str());
    fault(text);
  }
  // Copy the function: an entry may add entries (and so move the table).
  const EntryFunction function = entry->function;
  function(registers);
}

void Pc::callFar(RealAddress target, Registers& registers) {
  const Entry* entry = findEntry(target);
  if (entry == nullptr) fault("call to " + hexAddress(target) + ", where no code is");
  const EntryFunction function = entry->function;
  function(registers);
}

void Pc::addPort(std::uint16_t port, std::function<std::uint8_t()> in,
                 std::function<void(std::uint8_t)> out) {
  for (Port& existing : ports_) {
    if (existing.number == port) {
      existing.in = std::move(in);
      existing.out = std::move(out);
      return;
    }
  }
  ports_.push_back(Port{port, std::move(in), std::move(out)});
}

const Pc::Port* Pc::findPort(std::uint16_t port) const {
  for (const Port& existing : ports_) {
    if (existing.number == port) return &existing;
  }
  return nullptr;
}

std::uint8_t Pc::in8(std::uint16_t port) {
  const Port* found = findPort(port);
  return found && found->in ? found->in() : 0xFF;
}

void Pc::out8(std::uint16_t port, std::uint8_t value) {
  const Port* found = findPort(port);
  if (found && found->out) found->out(value);
}

void Pc::attach(std::string name, std::unique_ptr<PcDevice> device) {
  for (Device& existing : devices_) {
    if (existing.name == name) {
      existing.device = std::move(device);
      return;
    }
  }
  devices_.push_back(Device{std::move(name), std::move(device)});
}

PcDevice* Pc::find(std::string_view name) const {
  for (const Device& existing : devices_) {
    if (existing.name == name) return existing.device.get();
  }
  return nullptr;
}

void Pc::idle() {
  // A hook may itself wait (a resident kernel pops the viewer up from its
  // timer handler, and the viewer then waits for keys): the nested wait goes
  // to the face like any other. Hooks guard themselves against re-entry.
  face_->idle(*this);
  for (std::size_t i = 0; i < idleHooks_.size(); ++i) idleHooks_[i]();
}

void Pc::addIdleHook(std::function<void()> hook) {
  idleHooks_.push_back(std::move(hook));
}

int Pc::runProgram(const std::function<int()>& main) {
  try {
    return main();
  } catch (const PcProcessExit& exit) {
    return exit.code;
  }
}

void Pc::exitProcess(int code) {
  throw PcProcessExit{code};
}

void Pc::fault(std::string_view message) const {
  throw PcFault(std::string(message));
}

}  // namespace mirvo::platform
