// The mouse driver: its state record, the int 33h functions and the face's
// events.
//
// Coordinates are driver units, 8 to a text cell, kept as signed 16-bit
// values as a driver keeps them (limits may be negative). Invariants after
// every call and event: minX <= x <= maxX, minY <= y <= maxY, showCounter
// <= 0.
#include "platform/devices/mouse_driver.h"

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>

#include "platform/machine/bios_data.h"

namespace mirvo::platform {

namespace {

constexpr std::string_view kDeviceName = "mouse driver";
constexpr std::uint8_t kMouseInterrupt = 0x33;
constexpr int kUnitsPerCell = 8;
constexpr int kButtons = 3;
constexpr std::uint16_t kButtonsReported = 2;
constexpr std::uint16_t kResetAnswer = 0xFFFF;
constexpr std::uint16_t kWheelAnswer = 0x574D;  // function 11h: "WM", a wheel driver
constexpr std::uint16_t kDefaultScreenMask = 0xFFFF;
constexpr std::uint16_t kDefaultPointerMask = 0x7700;

struct ButtonRecord {
  std::uint16_t count = 0;
  std::int16_t x = 0, y = 0;  // position at the last one
};

// Everything function 16h saves, as 16-bit words in this order.
struct MouseState {
  std::int16_t x = 0, y = 0;
  std::int16_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  std::int16_t showCounter = -1;
  std::uint16_t screenMask = kDefaultScreenMask;
  std::uint16_t pointerMask = kDefaultPointerMask;
  std::uint16_t pointerType = 0;  // 0 software, 1 hardware cursor
  std::int16_t mickeysX = 0, mickeysY = 0;
  std::uint16_t speedX = 50, speedY = 50, doubleSpeed = 50;
  std::uint16_t page = 0;
  std::array<ButtonRecord, kButtons> presses{};
  std::array<ButtonRecord, kButtons> releases{};
};

constexpr std::uint16_t kStateWords = 16 + 2 * kButtons * 3;
constexpr std::uint16_t kStateSize = kStateWords * 2;

struct MouseDriver final : PcDevice {
  MouseState state;
  std::uint8_t buttons = 0;  // held now; the hardware's, so never restored
  int wheel = 0;             // notches since the last 03h, positive towards the user
};

MouseDriver* driverOf(const Pc& pc) {
  return static_cast<MouseDriver*>(pc.find(kDeviceName));
}

// The state as words, for saving and restoring alike.
template <typename State, typename Visit>
constexpr void eachWord(State& s, Visit visit) {
  visit(s.x);
  visit(s.y);
  visit(s.minX);
  visit(s.maxX);
  visit(s.minY);
  visit(s.maxY);
  visit(s.showCounter);
  visit(s.screenMask);
  visit(s.pointerMask);
  visit(s.pointerType);
  visit(s.mickeysX);
  visit(s.mickeysY);
  visit(s.speedX);
  visit(s.speedY);
  visit(s.doubleSpeed);
  visit(s.page);
  for (auto* records : {&s.presses, &s.releases}) {
    for (auto& record : *records) {
      visit(record.count);
      visit(record.x);
      visit(record.y);
    }
  }
}

constexpr int countStateWords() {
  MouseState s;
  int words = 0;
  eachWord(s, [&words](auto&) { ++words; });
  return words;
}
static_assert(countStateWords() == kStateWords);

void keepInside(MouseState& s) {
  if (s.minX > s.maxX) std::swap(s.minX, s.maxX);
  if (s.minY > s.maxY) std::swap(s.minY, s.maxY);
  s.x = std::clamp(s.x, s.minX, s.maxX);
  s.y = std::clamp(s.y, s.minY, s.maxY);
  s.showCounter = std::min<std::int16_t>(s.showCounter, 0);
}

// The text screen's size from the BIOS data area; 80 by 25 where the
// adapter keeps no row count there.
void resetState(const Pc& pc, MouseState& s) {
  const PcMemory& memory = pc.memory();
  int columns = memory.read16(bios::at(bios::kVideoColumns));
  int rows = memory.read8(bios::at(bios::kVideoRowsMinusOne)) + 1;
  if (columns == 0) columns = 80;
  if (rows == 1) rows = 25;
  columns = std::min(columns, 0x7FFF / kUnitsPerCell);
  s = MouseState{};
  s.maxX = static_cast<std::int16_t>(columns * kUnitsPerCell - 1);
  s.maxY = static_cast<std::int16_t>(rows * kUnitsPerCell - 1);
  s.x = static_cast<std::int16_t>(columns / 2 * kUnitsPerCell);
  s.y = static_cast<std::int16_t>(rows / 2 * kUnitsPerCell);
}

void recordButtons(MouseDriver& driver, std::uint8_t buttons) {
  MouseState& s = driver.state;
  for (int b = 0; b < kButtons; ++b) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1 << b);
    if ((driver.buttons & bit) == (buttons & bit)) continue;
    ButtonRecord& record = (buttons & bit) ? s.presses[static_cast<std::size_t>(b)]
                                           : s.releases[static_cast<std::size_t>(b)];
    if (record.count < 0xFFFF) ++record.count;
    record.x = s.x;
    record.y = s.y;
  }
  driver.buttons = buttons;
}

std::int16_t asSigned(std::uint16_t value) {
  return static_cast<std::int16_t>(value);
}
std::uint16_t asWord(std::int16_t value) {
  return static_cast<std::uint16_t>(value);
}

// Functions 05h and 06h: a button's count since the last call, and where
// it was last pressed or released.
void reportButton(MouseDriver& driver, std::array<ButtonRecord, kButtons>& records, Registers& r) {
  r.ax = driver.buttons;
  if (r.bx >= kButtons) {
    r.bx = r.cx = r.dx = 0;
    return;
  }
  ButtonRecord& record = records[r.bx];
  r.bx = record.count;
  r.cx = asWord(record.x);
  r.dx = asWord(record.y);
  record.count = 0;
}

void mouseService(Pc& pc, MouseDriver& driver, Registers& r) {
  MouseState& s = driver.state;
  switch (r.ax) {
    case 0x00:  // reset
    case 0x21:  // software reset
      resetState(pc, s);
      r.ax = kResetAnswer;
      r.bx = kButtonsReported;
      break;
    case 0x01:  // show the pointer
      if (s.showCounter < 0) ++s.showCounter;
      break;
    case 0x02:  // hide the pointer
      if (s.showCounter > -0x7FFF) --s.showCounter;
      break;
    case 0x03:  // position, buttons, and the wheel's notches in BH
      r.bx = static_cast<std::uint16_t>(driver.buttons |
                                        (static_cast<std::uint8_t>(driver.wheel) << 8));
      driver.wheel = 0;
      r.cx = asWord(s.x);
      r.dx = asWord(s.y);
      break;
    case 0x04:  // set the position
      s.x = asSigned(r.cx);
      s.y = asSigned(r.dx);
      keepInside(s);
      break;
    case 0x05:
      reportButton(driver, s.presses, r);
      break;
    case 0x06:
      reportButton(driver, s.releases, r);
      break;
    case 0x07:  // horizontal limits
      s.minX = std::min(asSigned(r.cx), asSigned(r.dx));
      s.maxX = std::max(asSigned(r.cx), asSigned(r.dx));
      keepInside(s);
      break;
    case 0x08:  // vertical limits
      s.minY = std::min(asSigned(r.cx), asSigned(r.dx));
      s.maxY = std::max(asSigned(r.cx), asSigned(r.dx));
      keepInside(s);
      break;
    case 0x0A:  // text pointer: BX 0 software (masks in CX, DX), 1 hardware
      s.pointerType = r.bx == 0 ? 0 : 1;
      if (r.bx == 0) {
        s.screenMask = r.cx;
        s.pointerMask = r.dx;
      }
      break;
    case 0x0B:  // motion since the last call
      r.cx = asWord(s.mickeysX);
      r.dx = asWord(s.mickeysY);
      s.mickeysX = s.mickeysY = 0;
      break;
    case 0x0F:  // mickeys per 8 pixels: accepted, motion is reported in units
      break;
    case 0x13:  // double-speed threshold
      s.doubleSpeed = r.dx;
      break;
    case 0x15:  // size of the saved state
      r.bx = kStateSize;
      break;
    case 0x16: {  // save the state into ES:DX
      LinearAddress at = RealAddress{r.es, r.dx}.linear();
      eachWord(s, [&](auto& word) {
        pc.memory().write16(at, static_cast<std::uint16_t>(word));
        at = at.plus(2);
      });
      break;
    }
    case 0x17: {  // restore the state from ES:DX
      LinearAddress at = RealAddress{r.es, r.dx}.linear();
      eachWord(s, [&](auto& word) {
        word = static_cast<std::remove_reference_t<decltype(word)>>(pc.memory().read16(at));
        at = at.plus(2);
      });
      s.pointerType = s.pointerType == 0 ? 0 : 1;
      keepInside(s);
      break;
    }
    case 0x11:  // the wheel extension: "WM", one wheel
      r.ax = kWheelAnswer;
      r.bx = 0;
      r.cx = 1;
      break;
    case 0x1A:  // set the sensitivity
      s.speedX = r.bx;
      s.speedY = r.cx;
      s.doubleSpeed = r.dx;
      break;
    case 0x1B:  // get the sensitivity
      r.bx = s.speedX;
      r.cx = s.speedY;
      r.dx = s.doubleSpeed;
      break;
    case 0x1D:  // set the display page
      s.page = r.bx;
      break;
    case 0x1E:  // get the display page
      r.bx = s.page;
      break;
    case 0x24:  // driver version 8.00, a PS/2 mouse
      r.bx = 0x0800;
      r.cx = 0x0400;
      break;
    default:  // not offered: registers unchanged
      break;
  }
}

}  // namespace

void mouseDriverInstall(Pc& pc) {
  auto owned = std::make_unique<MouseDriver>();
  resetState(pc, owned->state);
  pc.attach(std::string(kDeviceName), std::move(owned));
  pc.setVector(kMouseInterrupt, pc.addEntry("int 33h mouse driver", [&pc](Registers& r) {
    if (MouseDriver* driver = driverOf(pc)) mouseService(pc, *driver, r);
  }));
}

void mouseDriverAbsent(Pc& pc) {
  const RealAddress entry = pc.addEntry("int 33h without a mouse driver", [](Registers&) {});
  // A program tells "no driver" by the two zero words at the handler.
  pc.memory().write32(entry.linear(), 0);
  pc.setVector(kMouseInterrupt, entry);
}

void mouseDriverEvent(Pc& pc, std::uint16_t column, std::uint16_t row, std::uint8_t buttons) {
  MouseDriver* driver = driverOf(pc);
  if (driver == nullptr) return;
  MouseState& s = driver->state;
  const std::int16_t oldX = s.x;
  const std::int16_t oldY = s.y;
  s.x = static_cast<std::int16_t>(std::min<int>(column, 0x7FFF / kUnitsPerCell) * kUnitsPerCell);
  s.y = static_cast<std::int16_t>(std::min<int>(row, 0x7FFF / kUnitsPerCell) * kUnitsPerCell);
  keepInside(s);
  s.mickeysX = static_cast<std::int16_t>(std::clamp(s.mickeysX + (s.x - oldX), -0x8000, 0x7FFF));
  s.mickeysY = static_cast<std::int16_t>(std::clamp(s.mickeysY + (s.y - oldY), -0x8000, 0x7FFF));
  recordButtons(*driver, buttons & 0x07);
}

std::uint8_t mouseDriverButtons(const Pc& pc) {
  const MouseDriver* driver = driverOf(pc);
  return driver != nullptr ? driver->buttons : 0;
}

void mouseDriverWheel(Pc& pc, int notches) {
  MouseDriver* driver = driverOf(pc);
  if (driver == nullptr) return;
  driver->wheel = std::clamp(driver->wheel + notches, -0x80, 0x7F);
}

MousePointer mousePointer(const Pc& pc) {
  const MouseDriver* driver = driverOf(pc);
  if (driver == nullptr) return {};
  const MouseState& s = driver->state;
  MousePointer pointer;
  pointer.visible = s.showCounter == 0;
  pointer.column = static_cast<std::uint16_t>(std::max(0, s.x / kUnitsPerCell));
  pointer.row = static_cast<std::uint16_t>(std::max(0, s.y / kUnitsPerCell));
  pointer.screenMask = s.screenMask;
  pointer.pointerMask = s.pointerMask;
  return pointer;
}

}  // namespace mirvo::platform
