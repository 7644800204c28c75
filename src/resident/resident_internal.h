// The resident kernel's variables, shared by its parts (install, the
// interrupt handlers, the pop-up). One record: the system's code is shared
// by every copy on the PC, so this is the resident copy's data once a copy
// has gone resident.
#pragma once

#include <cstdint>

#include "platform/machine/address.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/registers.h"

namespace mirvo::resident {

inline constexpr int kHookedCount = 7;
// The vectors the installed kernel hooks, in the order it hooks them.
inline constexpr std::uint8_t kHooked[kHookedCount] = {
    platform::kIntTimer,        platform::kIntKeyboard, platform::kIntVideo,    platform::kIntDisk,
    platform::kIntKeyboardBios, platform::kIntDosIdle,  platform::kIntMultiplex};
inline constexpr std::uint8_t kPopUpPending = 0xF1;
inline constexpr std::uint8_t kCountdownTicks = 18;
inline constexpr int kNameBufferSize = 64;

// The programming interface's copy of a request record (function 03h).
struct RequestRecord {
  std::uint32_t path = 0;   // far pointers
  std::uint32_t topic = 0;  // 0: none
  std::uint16_t page = 0;
};

struct ResidentState {
  // Identity.
  std::uint16_t pspSegment = 0;
  std::uint16_t codeSegment = 0;
  std::uint16_t programParagraphs = 0;
  std::uint16_t pageBufferSegment = 0;
  std::uint16_t pageBufferParagraphs = 0;
  // Hot keys and requests. The initial key words match no key.
  std::uint16_t hotKeyPopUp = 0xFFFF;
  std::uint16_t hotKeyLookup = 0xFFFF;
  std::uint16_t request = 0;
  std::uint32_t requestArgument = 0;
  std::uint16_t lastResult = 0;
  // The application's keyboard vectors during a pop-up.
  platform::RealAddress savedInt09;
  platform::RealAddress savedInt16;
  std::uint16_t dosVersion = 0;
  bool mousePresent = false;
  std::uint16_t mouseStateSize = 0;
  std::uint8_t xmsPresent = 0;
  platform::RealAddress inDos;
  platform::RealAddress criticalErrorFlag;
  // The previous handlers, all FFFFh:FFFFh until installation.
  platform::RealAddress previous[kHookedCount] = {
      {0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF},
      {0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF}};
  // The kernel's own handlers, what the vectors point at while installed.
  platform::RealAddress handlers[kHookedCount];
  // Busy counters.
  std::uint8_t inTimer = 0;
  std::uint8_t inVideo = 0;
  std::uint8_t inDisk = 0;
  std::uint8_t inIdle = 0;
  std::uint8_t popUpActive = 0;
  std::uint8_t countdown = 0;
  std::uint16_t swapKind = 0;
  bool installed = false;
  // The programming interface's buffers.
  char databasePath[kNameBufferSize] = {};
  char topicName[kNameBufferSize] = {};
  RequestRecord record;
  // Resident detection.
  std::uint16_t residentSegment = 0;
  bool residentCopy = false;
  // The pop-up entry of the viewer (0 on success), and a scratch area in
  // the kernel's part of the program block for the mouse state.
  int (*popUpEntry)() = nullptr;
  platform::RealAddress mouseStateBuffer;
};

ResidentState& residentState();

// Previous handler of the hooked vector `number`.
platform::RealAddress previousVector(std::uint8_t number);

// Points the seven vectors at the kernel's handlers, keeping the previous
// ones; puts them back.
void hookVectors();
void unhookVectors();

// A request noted by the hot keys or the programming interface.
void setPendingRequest(std::uint16_t request, std::uint32_t argument);

// The pop-up itself, run by the timer or idle handler when not busy.
void runPopUp();

// The int 09h handler.
void hotKeyHandler(platform::Registers& r);

}  // namespace mirvo::resident
