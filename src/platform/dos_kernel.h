// The DOS kernel: int 21h over the host file system, with handles,
// find-first/next, directories, drives, the environment block, the PSP and
// DTA, memory blocks in conventional memory with DOS's own accounting (an
// allocation that does not fit fails), vectors, version, terminate and keep
// process, the InDOS and critical-error flags, and int 24h on device errors
// with the handler's answer (retry, fail, ignore) honoured. Also int 20h,
// 23h, 24h (DOS's own critical-error handler) and 28h (idle).
//
// Names resolve on the host without regard to case, component by
// component, as on DOS. Paths are host paths; "\" is accepted as "/".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace mirvo::platform {

// DOS error codes, as int 21h returns them in AX with carry set.
enum class DosError : std::uint16_t {
  none = 0,
  invalidFunction = 1,
  fileNotFound = 2,
  pathNotFound = 3,
  tooManyOpenFiles = 4,
  accessDenied = 5,
  invalidHandle = 6,
  memoryBlocksDestroyed = 7,
  insufficientMemory = 8,
  invalidBlock = 9,
  invalidEnvironment = 10,
  invalidFormat = 11,
  invalidAccess = 12,
  invalidDrive = 15,
  noMoreFiles = 18,
  writeProtected = 19,
  notReady = 21,
  generalFailure = 31,
};

// Critical-error codes handed to int 24h in the low byte of DI.
enum class CriticalError : std::uint8_t {
  writeProtected = 0x00,
  unknownUnit = 0x01,
  notReady = 0x02,
  writeFault = 0x0A,
  readFault = 0x0B,
  generalFailure = 0x0C,
};

// A test's plan of failures for DOS calls: the call of `function` (an int
// 21h AH value) numbered `after` + 1 fails, and when `persistent` so do all
// later ones. `critical` raises int 24h with that code instead of a plain
// error return.
struct DosFault {
  std::uint8_t function = 0;
  int after = 0;
  bool persistent = false;
  DosError error = DosError::accessDenied;
  bool critical = false;
  CriticalError criticalCode = CriticalError::notReady;
};

struct DosConfig {
  std::uint16_t version = 0x0616;      // major × 256 + minor (6.22)
  std::string programPath;             // host path of the program file
  std::string commandTail;             // the PSP's command tail, without the length byte
  std::vector<std::string> environment;  // "NAME=value" strings, in order
  std::string currentDirectory;        // host directory; empty: the process's own
  std::vector<DosFault> faults;
};

void dosKernelInstall(Pc& pc, const DosConfig& config);

// The running program's PSP segment and the first free paragraph.
std::uint16_t dosPspSegment(const Pc& pc);

// Adds a fault to the plan while the PC runs.
void dosAddFault(Pc& pc, const DosFault& fault);

// Open handles beyond the standard five (tests check nothing leaks).
int dosOpenHandles(const Pc& pc);

}  // namespace mirvo::platform
