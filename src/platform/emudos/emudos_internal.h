// The DOS kernel's host-side state, shared by its files (emudos_kernel.cpp the
// int 21h shim, emudos_files.cpp, emudos_find.cpp, emudos_memory.cpp,
// emudos_process.cpp, emudos_devices.cpp). Nothing outside the kernel includes it.
//
// What DOS keeps in memory stays there: the PSP with its handle table, the
// environment block, the memory arena headers, the InDOS and critical-error
// flags. Host-side are only the open files behind the handle table (the
// system file table) and the state of find-first searches, which DOS keeps
// in its own private memory.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/emudos/emudos_kernel.h"

namespace mirvo::platform {

inline constexpr char kDosDeviceName[] = "dos";

enum class DosDevice : std::uint8_t { file, nul, conIn, conOut, stdErr, aux, printer };

// One entry of the system file table.
struct DosOpenFile {
  DosDevice device = DosDevice::file;
  int fd = -1;  // host descriptor; owned unless a standard one
  bool ownsFd = false;
  int references = 0;     // handle-table entries that point here; 0 = free
  std::uint8_t mode = 0;  // access mode 0 read, 1 write, 2 both
  bool written = false;
  std::string hostPath;
  std::string linkOnClose;  // an unnamed temporary file: the name it takes when closed
};

// A find-first search: the names matched when it began.
struct DosSearch {
  struct Entry {
    std::string name;
    std::uint8_t attribute = 0;
    std::uint16_t time = 0, date = 0;
    std::uint32_t size = 0;
  };
  std::vector<Entry> entries;
  std::uint32_t serial = 0;
};

struct DosExtendedError {
  std::uint16_t code = 0;
  std::uint8_t errorClass = 0, action = 0, locus = 0;
};

class DosKernel final : public PcDevice {
 public:
  ~DosKernel() override;

  DosConfig config;
  std::vector<DosOpenFile> files;   // the system file table
  std::vector<DosSearch> searches;  // a ring, indexed by serial
  std::uint32_t nextSearch = 1;
  std::string currentDirectory;  // host path, absolute, no trailing "/" (root: "/")
  RealAddress dta;
  std::uint16_t programPsp = 0;
  std::uint16_t currentPsp = 0;
  std::uint16_t environmentSegment = 0;
  std::uint16_t strategy = 0;
  std::uint8_t umbLink = 0;
  DosExtendedError lastError;
  std::vector<int> faultCalls;  // calls seen per entry of config.faults
  std::vector<DosExecRequest> execCalls;
  std::uint16_t lastReturnCode = 0;
  std::optional<DosKeptProcess> kept;
  int printerFd = -1;
  FILE* printerPipe = nullptr;
  std::string printerCommand;  // set by IOCTL 03h; empty: the configured one
};

DosKernel& emudosKernel(Pc& pc);
const DosKernel& emudosKernel(const Pc& pc);

// Host I/O outcome: a plain error, or a device error for int 24h.
struct DosHostResult {
  DosError error = DosError::none;
  bool critical = false;
  CriticalError code = CriticalError::generalFailure;
};
DosHostResult emudosHostError(int error, bool writing);

// Raises int 24h for a failed operation and returns the answer; abort ends
// the program and does not return. `device` names a character device (else
// the error is on drive C:).
CriticalAnswer emudosRaiseCritical(Pc& pc, CriticalError code, bool writing, DosDevice device);

// Runs `operation` until it succeeds or fails plainly, raising int 24h for
// each device error; an ignored error counts as success.
template <typename Operation>
DosError emudosWithCritical(Pc& pc, bool writing, DosDevice device, Operation operation) {
  for (;;) {
    const DosHostResult result = operation();
    if (!result.critical) return result.error;
    switch (emudosRaiseCritical(pc, result.code, writing, device)) {
      case CriticalAnswer::retry:
        continue;
      case CriticalAnswer::ignore:
        return DosError::none;
      default:
        return emudosErrorFromCritical(result.code);
    }
  }
}

// Devices: by whole name ("PRN", "nul:"), and their I/O.
std::optional<DosDevice> emudosDeviceByName(std::string_view path);
DosHostResult emudosDeviceWrite(Pc& pc, DosOpenFile& file, std::span<const std::uint8_t> data,
                                std::uint16_t& count);
DosHostResult emudosDeviceRead(Pc& pc, DosOpenFile& file, std::span<std::uint8_t> buffer,
                               std::uint16_t& count);
bool emudosDeviceReady(Pc& pc, const DosOpenFile& file);
// The end of a print job (the last printer handle closed): the command's
// input ends and it is waited for; false when it failed.
bool emudosEndPrintJob(DosKernel& dos);
std::uint16_t emudosDeviceInfoWord(DosDevice device);
void emudosInstallDeviceHeaders(Pc& pc);
void emudosInstallInterrupts(Pc& pc);
void emudosConsoleOutput(Pc& pc, std::uint8_t character);

// Files.
void emudosInstallStandardFiles(Pc& pc);
void emudosCloseAllHostFiles(DosKernel& dos);

// Memory and process set-up.
void emudosInstallArena(Pc& pc);
void emudosInstallProcess(Pc& pc);
void emudosSaveProcessVectors(Pc& pc, std::uint16_t psp);
void emudosRestoreProcessVectors(Pc& pc);
[[nodiscard]] DosError emudosKeepProcess(Pc& pc, std::uint8_t exitCode, std::uint16_t paragraphs);
[[nodiscard]] DosError emudosExecute(Pc& pc, std::string_view program, std::string_view tail,
                                     std::uint8_t& exitCode);

// PSP fields.
inline constexpr std::uint16_t kPspTopOfMemory = 0x02;
inline constexpr std::uint16_t kPspTerminateVector = 0x0A;
inline constexpr std::uint16_t kPspBreakVector = 0x0E;
inline constexpr std::uint16_t kPspCriticalVector = 0x12;
inline constexpr std::uint16_t kPspParent = 0x16;
inline constexpr std::uint16_t kPspHandleTable = 0x18;
inline constexpr std::uint16_t kPspEnvironment = 0x2C;
inline constexpr std::uint16_t kPspHandleCount = 0x32;
inline constexpr std::uint16_t kPspHandleTablePointer = 0x34;
inline constexpr std::uint16_t kPspCommandTail = 0x80;
inline constexpr std::uint16_t kHandleCount = 20;
inline constexpr std::uint8_t kClosedHandle = 0xFF;

}  // namespace mirvo::platform
