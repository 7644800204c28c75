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

// The kernel area: the part of the program's block, from the PSP, that
// stays in conventional memory when the rest is swapped out. Offsets from
// the PSP. The programming interface's buffers lie at code segment:0040h.
inline constexpr std::uint16_t kErrorRecord = 0x0200;    // the 11-word extended error
inline constexpr std::uint16_t kDirectory = 0x0220;      // "/" and a host path of 255 and a NUL
inline constexpr std::uint16_t kSwapFileNames = 0x0400;  // the two swap files' host paths
inline constexpr int kSwapFileNameSize = 256;
inline constexpr std::uint16_t kViewerVectors = 0x0600;       // 00h-7Fh as the viewer runs
inline constexpr std::uint16_t kApplicationVectors = 0x0800;  // 00h-7Fh of the application
inline constexpr std::uint16_t kVectorAreaBytes = 0x80 * 4;
inline constexpr std::uint16_t kXmsMoveRecord = 0x0A00;
inline constexpr std::uint16_t kMouseState = 0x0A10;  // the mouse driver's state, to the end
// The kernel area's size in paragraphs with swapping: its code and data,
// the mouse driver's state and the stack area behind them.
constexpr std::uint16_t residentParagraphsFor(std::uint16_t mouseStateBytes) {
  return static_cast<std::uint16_t>((4368u + mouseStateBytes + 271u) / 16);
}
static_assert(kMouseState <= 4368 + 271, "the kernel area holds its own layout");

// What `swapKind` names.
inline constexpr std::uint16_t kSwapNone = 0;
inline constexpr std::uint16_t kSwapDisk = 'D';
inline constexpr std::uint16_t kSwapEms = 'E';
inline constexpr std::uint16_t kSwapXms = 'X';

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
  bool installed = false;
  // Expanded and extended memory, as the start-up found them.
  bool emsPresent = false;
  std::uint16_t emsPageFrame = 0;
  std::uint8_t emsVersion = 0;
  platform::RealAddress xmsEntry;
  // Swap control (paragraphs). The swap area [swapBase, swapBase +
  // swapParagraphs) holds the viewer's image (imageParagraphs) and its
  // page buffer behind it.
  std::uint16_t swapKind = kSwapNone;
  std::uint16_t residentParagraphs = 0;
  std::uint16_t imageParagraphs = 0;
  std::uint16_t swapParagraphs = 0;
  std::uint16_t swapBase = 0;
  std::uint16_t emsPages = 0;
  std::uint16_t emsHandle = 0;
  std::uint16_t xmsImageHandle = 0;
  std::uint16_t xmsMemoryHandle = 0;  // 0 outside a pop-up
  // The programming interface's buffers.
  char databasePath[kNameBufferSize] = {};
  char topicName[kNameBufferSize] = {};
  RequestRecord record;
  // Resident detection.
  std::uint16_t residentSegment = 0;
  bool residentCopy = false;
  // The pop-up entry of the viewer (0 on success).
  int (*popUpEntry)() = nullptr;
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

// A place in the kernel area.
platform::RealAddress kernelArea(std::uint16_t offset);

// The swap media (swap.cpp). `swapStoreImage` writes the viewer's image
// from the swap base into the medium; `swapIn` puts the application's
// memory of the swap area aside and brings the image in; `swapOut` stores
// the image and gives the application its memory back. Each returns false
// on failure, with the application's memory as it was before the call.
// `swapRelease` gives the medium back (frees the EMS pages or XMS block,
// deletes the swap files).
[[nodiscard]] bool swapStoreImage();
[[nodiscard]] bool swapIn();
[[nodiscard]] bool swapOut();
void swapRelease();
// The swap files' names from the private directory; false when there is
// none or a name would not fit.
[[nodiscard]] bool swapNameFiles();

// The pop-up itself, run by the timer or idle handler when not busy.
void runPopUp();

// The int 09h handler.
void hotKeyHandler(platform::Registers& r);

}  // namespace mirvo::resident
