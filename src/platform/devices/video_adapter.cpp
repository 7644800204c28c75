// The adapter's registers as ports: CRT controller, mode select, status,
// attribute controller, sequencer and graphics controller.
#include "platform/devices/video_adapter.h"

#include <algorithm>
#include <bit>

#include "platform/machine/bios_data.h"

namespace mirvo::platform::video {

// Models the adapter's registers as byte arrays that the port handlers and the BIOS code both work
// on, so a change made through either is seen by the other. Index ports store a masked register
// number, and the data port beside them reads or writes that entry of the array. The lookup by
// device name at the top gives callers the shared state and raises a machine fault when no adapter
// is registered. Ports are installed once, after the adapter class is set, because that class
// decides which ports exist and at what base.
Adapter& adapterOf(Pc& pc) {
  PcDevice* device = pc.find(kDeviceName);
  if (device == nullptr) pc.fault("the video adapter is not installed");
  return *static_cast<Adapter*>(device);
}

const Adapter& adapterOf(const Pc& pc) {
  PcDevice* device = pc.find(kDeviceName);
  if (device == nullptr) pc.fault("the video adapter is not installed");
  return *static_cast<const Adapter*>(device);
}

// Registers pair high byte first: 07D0h written at index 0Eh puts 07h in 0Eh and D0h in 0Fh. The
// index must be at most 1Eh, as the following entry is written too.
void crtcWrite16(Adapter& adapter, std::uint8_t highIndex, std::uint16_t value) {
  adapter.crtc[highIndex] = static_cast<std::uint8_t>(value >> 8);
  adapter.crtc[highIndex + 1] = static_cast<std::uint8_t>(value);
}

std::uint16_t crtcRead16(const Adapter& adapter, std::uint8_t highIndex) {
  return static_cast<std::uint16_t>(adapter.crtc[highIndex] << 8 | adapter.crtc[highIndex + 1]);
}

bool adapterBlink(const Adapter& adapter) {
  if (adapter.egaOrBetter()) return (adapter.ac[kAcModeControl] & kAcBlinkBit) != 0;
  return (adapter.modeSelect & kModeSelectBlink) != 0;
}

// The register that counts depends on the class, but the BIOS data copy is changed on all of them;
// adapterBlink reads the register, not the copy.
void adapterSetBlink(Pc& pc, Adapter& adapter, bool blink) {
  auto setBit = [blink](std::uint8_t value, std::uint8_t bit) {
    return static_cast<std::uint8_t>(blink ? (value | bit) : (value & ~bit));
  };
  if (adapter.egaOrBetter()) {
    adapter.ac[kAcModeControl] = setBit(adapter.ac[kAcModeControl], kAcBlinkBit);
  } else {
    adapter.modeSelect = setBit(adapter.modeSelect, kModeSelectBlink);
  }
  const RealAddress copy = bios::at(bios::kModeSelect);
  pc.memory().write8(copy, setBit(pc.memory().read8(copy), kModeSelectBlink));
}

// Acts on the graphics flag as it stands at the call, so call it after the flag has changed.
void windowMap(Pc& pc, Adapter& adapter) {
  pc.memory().mapWindow(RealAddress{kGraphicsSegment, 0}.linear(), kPlaneSize,
                        adapter.graphics ? &adapter : nullptr);
}

namespace {

// Bits 0 (display enable) and 3 (vertical retrace) change on every read, so
// that "wait while set, then wait until set" ends on either bit.
std::uint8_t statusRead(Adapter& adapter) {
  // Done on every status read, even between an index and its data, so a program can start from a
  // known state before writing 3C0h.
  adapter.acExpectsIndex = true;
  ++adapter.statusReads;
  // Odd counts give both bits set, even counts neither. The 8-bit counter wraps from 255 to 0,
  // which keeps the alternation intact.
  return (adapter.statusReads & 1) != 0 ? 0x09 : 0x00;
}

}  // namespace

// The handlers hold a reference to the adapter, so it must live as long as the ports are in use.
void adapterInstallPorts(Pc& pc, Adapter& adapter) {
  const std::uint16_t base = adapter.crtcBase();
  // The mask keeps the index within the 32 registers, so the data port needs no range check.
  pc.addPort(
      base, [&adapter] { return adapter.crtcIndex; },
      [&adapter](std::uint8_t value) { adapter.crtcIndex = value & 0x1F; });
  pc.addPort(
      base + 1, [&adapter] { return adapter.crtc[adapter.crtcIndex]; },
      [&adapter](std::uint8_t value) { adapter.crtc[adapter.crtcIndex] = value; });
  pc.addPort(
      base + 6, [&adapter] { return statusRead(adapter); }, [](std::uint8_t) {});
  // Snow control waits on 3DAh whatever the adapter; on a PC with only an
  // MDA that port answers the same way, so that the waits end.
  if (adapter.mono()) {
    pc.addPort(
        0x3DA, [&adapter] { return statusRead(adapter); }, [](std::uint8_t) {});
  }

  if (!adapter.egaOrBetter()) {
    // The mode-select register (write only) and, on the CGA, colour select.
    pc.addPort(
        base + 4, [] { return std::uint8_t{0xFF}; },
        [&adapter](std::uint8_t value) { adapter.modeSelect = value; });
    if (!adapter.mono()) {
      pc.addPort(
          base + 5, [] { return std::uint8_t{0xFF}; },
          [&adapter](std::uint8_t value) { adapter.colorSelect = value; });
    }
    return;
  }

  pc.addPort(
      0x3C0, [&adapter] { return adapter.acIndex; },
      [&adapter](std::uint8_t value) {
        // After a status read, writing 10h and then 08h stores 08h in register 10h, which turns
        // blink on.
        if (adapter.acExpectsIndex) {
          adapter.acIndex = value & 0x1F;
        } else if (adapter.acIndex < adapter.ac.size()) {
          adapter.ac[adapter.acIndex] = value;
        }
        // Flips even when the index (15h to 1Fh) names no register and the data is dropped, so
        // index and data writes stay paired.
        adapter.acExpectsIndex = !adapter.acExpectsIndex;
      });
  pc.addPort(
      0x3C1,
      [&adapter] {
        return adapter.acIndex < adapter.ac.size() ? adapter.ac[adapter.acIndex]
                                                   : std::uint8_t{0xFF};
      },
      [](std::uint8_t) {});
  pc.addPort(
      0x3C4, [&adapter] { return adapter.seqIndex; },
      [&adapter](std::uint8_t value) { adapter.seqIndex = value & 0x07; });
  pc.addPort(
      0x3C5,
      [&adapter] {
        return adapter.seqIndex < adapter.seq.size() ? adapter.seq[adapter.seqIndex]
                                                     : std::uint8_t{0xFF};
      },
      [&adapter](std::uint8_t value) {
        if (adapter.seqIndex >= adapter.seq.size()) return;
        // Four planes exist, so just the low four bits of the map mask are kept: FFh reads back as
        // 0Fh.
        adapter.seq[adapter.seqIndex] = adapter.seqIndex == kSeqMapMask ? value & 0x0F : value;
      });
  pc.addPort(
      0x3CE, [&adapter] { return adapter.gcIndex; },
      [&adapter](std::uint8_t value) { adapter.gcIndex = value & 0x0F; });
  pc.addPort(
      0x3CF,
      [&adapter] {
        return adapter.gcIndex < adapter.gc.size() ? adapter.gc[adapter.gcIndex]
                                                   : std::uint8_t{0xFF};
      },
      [&adapter](std::uint8_t value) {
        if (adapter.gcIndex >= adapter.gc.size()) return;
        // The read map is a plane number from 0 to 3, not a mask, hence two bits.
        adapter.gc[adapter.gcIndex] = adapter.gcIndex == kGcReadMap ? value & 0x03 : value;
      });
}

}  // namespace mirvo::platform::video
