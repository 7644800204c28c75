// The start-up code: what runs before the viewer's main line. It checks the
// DOS version, gives the program its near heap inside its own DOS block and
// shrinks the block to what it needs, makes Ctrl-Break and Ctrl-C harmless,
// detects XMS and EMS, and calls the main line; `exitProcess` ends the
// process. `KernelLink` is the record through which the start-up code, the
// resident kernel and the viewer exchange values.
#pragma once

#include <cstdint>

#include "platform/machine/address.h"
#include "resident/break_handlers.h"

namespace mirvo::resident {

struct KernelLink {
  std::uint16_t stackTop = 0;
  std::uint16_t heapStart = 0;  // offset in the program's block
  std::uint16_t heapEnd = 0;
  std::uint16_t pspSegment = 0;
  std::uint16_t environmentSegment = 0;
  std::uint16_t pageBufferSegment = 0;
  std::uint16_t pageBufferParagraphs = 0;
  std::uint16_t swapKind = 0;  // 0, 'D', 'E' or 'X'
  std::uint8_t swapDrive = 0;
  std::uint8_t emsPresent = 0;
  std::uint8_t xmsPresent = 0;
  std::uint16_t dosVersion = 0;
  std::uint16_t hotKeyPopUp = 0;
  std::uint16_t hotKeyLookup = 0;
  std::uint16_t popUpRequest = 0;
  std::uint32_t requestArgument = 0;
};

KernelLink& kernelLink();

// The requests of `popUpRequest`, with the argument each takes.
inline constexpr std::uint16_t kRequestResume = 0;        // where the user left off
inline constexpr std::uint16_t kRequestWordAtCursor = 1;  // the word at the application's cursor
inline constexpr std::uint16_t kRequestName = 2;          // far pointer to a topic name
inline constexpr std::uint16_t kRequestDatabase = 3;      // far pointer to path, topic, page
inline constexpr std::uint16_t kRequestPage = 4;          // the page number

// The main line: takes the program's arguments and the resident flag (1 when
// a resident copy of the viewer was found), returns the exit code.
using MainLine = int (*)(int argc, const char* const* argv, int residentFlag);

// Runs the start-up steps, then the main line, then `exitProcess` with its
// result. Returns only on the PC's unwinding of DOS terminate.
void startupEntry(MainLine mainLine, int argc, const char* const* argv);

// The identification stamp: 16 bytes at offset 10h of the kernel's code
// segment (the paragraph after the PSP on this PC): two bytes of the entry
// jump and 14 bytes of identification text. Every copy inverts the first
// word of its own stamp at start-up; uninstalling inverts it back.
inline constexpr std::uint16_t kStampOffset = 0x10;
inline constexpr int kStampSize = 16;
void writeStamp(std::uint16_t codeSegment);
void invertStamp(std::uint16_t codeSegment);
// The resident copy below `ownCodeSegment`: the first segment from A001h
// upward, wrapping at FFFFh and stopping before our own, whose stamp equals
// ours. 0 when there is none.
std::uint16_t findResidentCopy(std::uint16_t ownCodeSegment);

// This copy's kernel code segment and its program size in paragraphs as
// the start-up sized its block.
std::uint16_t ownCodeSegment();
std::uint16_t startupProgramParagraphs();
// Puts back the int 1Bh vector found at start-up (going resident does this
// before the hooks go in).
void restoreStartupBreakVector();

// Restores the int 1Bh vector saved at start-up and ends the process through
// DOS Terminate with the code.
[[noreturn]] void exitProcess(int code);

}  // namespace mirvo::resident
