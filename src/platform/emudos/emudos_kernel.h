// The emulated DOS kernel: int 21h over the host file system, with handles,
// find-first/next, directories, drives, the environment block, the PSP and
// DTA, memory blocks in conventional memory with DOS's own accounting (an
// allocation that does not fit fails), vectors, version, terminate and keep
// process, the InDOS and critical-error flags, and int 24h on device errors
// with the handler's answer (retry, fail, ignore, abort) honoured. Also int
// 20h, 23h, 24h (DOS's own critical-error handler), 28h (idle) and 2Fh.
//
// Names resolve on the host without regard to case, component by
// component, as on DOS; when nothing matches, the name is used as given (so
// a file is created under the name the program gave). Paths are host paths;
// "\" is taken as "/". No drive letters: the one drive is C:.
//
// The int 21h shim (emudos_kernel.cpp) knows the register layouts and calls the
// typed functions below, which return a DosError; unit tests call them
// directly, scenarios go through the vector. Memory blocks are a real chain
// of arena headers ('M'/'Z', owner PSP, size in paragraphs) in conventional
// memory, so a resident checker walking the chain sees what DOS would.
//
// Platform adaptations: the DTA's name field holds a host name of up to 255
// characters (the DTA is 30 + 256 bytes); Get Current Directory writes up to
// 255 characters plus a NUL; a device name is recognised only as the whole
// path ("PRN", "nul", "LPT1:"), never inside a directory, so host files that
// happen to be called "aux.txt" stay files. Terminate puts back the int
// 22h-24h vectors from the PSP but leaves the process's files and memory
// blocks as they are (the headless PC outlives its program, and a test
// checks for leaks after the program ended).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/pc.h"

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
  invalidData = 13,
  invalidDrive = 15,
  noMoreFiles = 18,
  writeProtected = 19,  // the critical-error codes, plus 19
  unknownUnit = 20,
  notReady = 21,
  seekError = 25,
  sharingViolation = 32,
  lockViolation = 33,
  writeFault = 29,
  readFault = 30,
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

// What an int 24h handler answers in AL.
enum class CriticalAnswer : std::uint8_t { ignore = 0, retry = 1, abort = 2, fail = 3 };

// The error a call returns when its critical error is failed.
constexpr DosError emudosErrorFromCritical(CriticalError code) {
  return static_cast<DosError>(static_cast<std::uint16_t>(code) + 19);
}

// A test's plan of failures for DOS calls: the call of `function` (an int
// 21h AH value) numbered `after` + 1 fails, and when `persistent` so do all
// later ones. `critical` raises int 24h with `criticalCode` instead of a
// plain error return; the handler's answer is honoured (retry repeats the
// call, which a transient fault then lets through; ignore carries the call
// out; fail returns the matching error; abort ends the program). A failed
// close still frees the handle, as a host close does.
struct DosFault {
  std::uint8_t function = 0;
  int after = 0;
  bool persistent = false;
  DosError error = DosError::accessDenied;
  bool critical = false;
  CriticalError criticalCode = CriticalError::notReady;
};

// A Load and Execute call as the program made it.
struct DosExecRequest {
  std::string program;      // host path, resolved without regard to case
  std::string commandTail;  // without the length byte and the CR
  std::string directory;    // the current directory, where the program runs
};
// Runs a program for int 21h function 4B00h: DosError::none and the exit
// code, or the error of a failed start. The terminal face provides one that
// hands the terminal over and calls emudosRunHostProgram.
using DosExecHook = std::function<DosError(Pc&, const DosExecRequest&, std::uint8_t& exitCode)>;

// The host command line a Load and Execute call stands for. A tail in the
// command interpreter's form ("/E:1024/c dir", "/C dir": switches, then /C
// and a command line) gives {program, "-c", "dir"}, as a POSIX shell takes
// it; any other tail is split at blanks into arguments.
std::vector<std::string> emudosHostCommand(const DosExecRequest& request);
// Runs the host command of `request` and waits for it: DosError::none and
// its exit code, or the error of a failed start (fileNotFound,
// accessDenied, insufficientMemory). The terminal face hands the terminal
// over around this call.
DosError emudosRunHostProgram(const DosExecRequest& request, std::uint8_t& exitCode);

// A Keep Process call (int 21h function 31h): the process ended, its block
// shrunk to `paragraphs`, and stays in memory.
struct DosKeptProcess {
  std::uint16_t psp = 0;
  std::uint16_t paragraphs = 0;
  std::uint8_t exitCode = 0;
};

// The smallest program block: the PSP.
inline constexpr std::uint16_t kPspParagraphs = 0x10;

struct DosConfig {
  std::uint16_t version = 0x0616;        // major × 256 + minor (6.22)
  std::string programPath;               // host path of the program file
  std::string commandTail;               // the PSP's command tail, without the length byte
  std::vector<std::string> environment;  // "NAME=value" strings, in order
  std::string currentDirectory;          // host directory; empty: the process's own
  std::vector<DosFault> faults;
  // Size of the program's block in paragraphs, counted from the PSP; 0 takes
  // all free memory as DOS does for an EXE. At least the PSP's 10h.
  std::uint16_t programParagraphs = 0x1000;
  int stdoutFd = 1;  // host descriptors behind handles 1 and 2
  int stderrFd = 2;
  int stdinFd = -1;  // handle 0; -1 reads as end of file
  // The printer (PRN, LPT1-3): output is appended to `printerPath`, or piped
  // into `printerCommand` (run by /bin/sh, its output and errors to
  // /dev/null); with neither it is not ready. Each print is one job: the
  // command's input ends when the last handle open on the printer closes,
  // and a command that fails makes that close fail (write fault).
  std::string printerPath;
  std::string printerCommand;
  DosExecHook exec;  // empty: record the call, fail with execError
  DosError execError = DosError::fileNotFound;
};

void emudosKernelInstall(Pc& pc, const DosConfig& config);

// What a program started on the host gets: the printer feeding the host's
// print command (`lpr`, else `lp`, when one is on the PATH), the host's environment (with
// COMSPEC=/bin/sh added when the host sets none, so command lines have an
// interpreter), the executable's path (from /proc/self/exe, else argv[0]),
// the arguments joined by spaces as the command tail (DOS keeps at most 126
// characters of it; the whole arguments stay with the program), and the
// process's current directory.
DosConfig emudosHostConfig(int argc, const char* const* argv);

// The running program's PSP segment (the one made at install).
std::uint16_t emudosPspSegment(const Pc& pc);

// Adds a fault to the plan while the PC runs.
void emudosAddFault(Pc& pc, const DosFault& fault);

// Open handles beyond the standard five (tests check nothing leaks).
int emudosOpenHandles(const Pc& pc);

// What the headless PC recorded.
const std::vector<DosExecRequest>& emudosExecCalls(const Pc& pc);
std::optional<DosKeptProcess> emudosKeptProcess(const Pc& pc);

// Where DOS keeps its flags: the critical-error flag is the byte just before
// InDOS, as on DOS 3.10 and later.
inline constexpr std::uint16_t kDosDataSegment = 0x0070;
inline constexpr std::uint16_t kCriticalErrorFlagOffset = 0x0000;
inline constexpr std::uint16_t kInDosOffset = 0x0001;
// DOS lends the system's DOS layer a transfer area in its own low memory:
// the system's code and data live in host memory, so host buffers and paths
// pass through here on their way into int 21h. Its contents last one call.
inline constexpr std::uint16_t kDosTransferSegment = 0x0100;
inline constexpr std::uint16_t kDosTransferSize = 0x1800;
inline constexpr std::uint16_t kFirstArenaSegment = 0x0280;  // the first memory block's header
static_assert(kDosTransferSegment + kDosTransferSize / 16 <= kFirstArenaSegment);
inline constexpr std::uint16_t kMemoryTopSegment = 0xA000;  // 640 KiB

// ---- Typed services (the shim's work; tests call them directly) ----------

// Files and handles. Handles index the current PSP's 20-entry handle table.
[[nodiscard]] DosError emudosOpenFile(Pc& pc, std::string_view path, std::uint8_t mode,
                                      std::uint16_t& handle);
[[nodiscard]] DosError emudosCreateFile(Pc& pc, std::string_view path, std::uint16_t attribute,
                                        std::uint16_t& handle);
[[nodiscard]] DosError emudosCloseHandle(Pc& pc, std::uint16_t handle);
[[nodiscard]] DosError emudosReadHandle(Pc& pc, std::uint16_t handle,
                                        std::span<std::uint8_t> buffer, std::uint16_t& count);
// Writing zero bytes truncates the file at the current position, as on DOS.
[[nodiscard]] DosError emudosWriteHandle(Pc& pc, std::uint16_t handle,
                                         std::span<const std::uint8_t> data, std::uint16_t& count);
// origin 0 start, 1 current, 2 end; the new position in `position`.
[[nodiscard]] DosError emudosSeekHandle(Pc& pc, std::uint16_t handle, std::uint8_t origin,
                                        std::int32_t distance, std::uint32_t& position);
[[nodiscard]] DosError emudosDeleteFile(Pc& pc, std::string_view path);
// Renames a file; an existing file of the new name is replaced at once, as
// the host's rename does, so a program can replace a file safely.
[[nodiscard]] DosError emudosRenameFile(Pc& pc, std::string_view from, std::string_view to);
[[nodiscard]] DosError emudosMakeDirectory(Pc& pc, std::string_view path);
// Truename (60h): the host's canonical absolute path of an existing file
// (links and "." and ".." resolved), or of the path as it resolves when the
// file does not exist.
[[nodiscard]] DosError emudosTrueName(Pc& pc, std::string_view path, std::string& canonical);
// Create Temporary File (5Ah): a new file of a unique name (eight
// hexadecimal digits, in `name`) in `directory`. The file takes its name in
// the directory only when it is closed, so one that a run leaves unfinished
// is never seen; the name is reserved until then.
[[nodiscard]] DosError emudosCreateTempFile(Pc& pc, std::string_view directory,
                                            std::uint16_t attribute, std::uint16_t& handle,
                                            std::string& name);
// Lock or unlock a region of an open file (5Ch): an advisory lock the host
// shares with every other program (an open-file lock). A region another
// program holds is waited for up to a few seconds, then lockViolation.
[[nodiscard]] DosError emudosLockRegion(Pc& pc, std::uint16_t handle, bool lock,
                                        std::uint32_t offset, std::uint32_t length);
[[nodiscard]] DosError emudosRemoveDirectory(Pc& pc, std::string_view path);
// Attributes: 01h read-only, 10h directory, 20h archive (a normal file).
[[nodiscard]] DosError emudosGetAttributes(Pc& pc, std::string_view path,
                                           std::uint16_t& attributes);
[[nodiscard]] DosError emudosSetAttributes(Pc& pc, std::string_view path, std::uint16_t attributes);
[[nodiscard]] DosError emudosDuplicateHandle(Pc& pc, std::uint16_t handle, std::uint16_t& copy);
[[nodiscard]] DosError emudosForceDuplicate(Pc& pc, std::uint16_t handle, std::uint16_t target);
// IOCTL 00h: device information word (bit 7: character device).
[[nodiscard]] DosError emudosDeviceInfo(Pc& pc, std::uint16_t handle, std::uint16_t& info);
// IOCTL 06h / 07h: true when ready.
[[nodiscard]] DosError emudosInputStatus(Pc& pc, std::uint16_t handle, bool& ready);
[[nodiscard]] DosError emudosOutputStatus(Pc& pc, std::uint16_t handle, bool& ready);
// IOCTL 03h: control data for a character device. The printer takes it as
// the host command its output feeds from then on (instead of the
// configured one); other devices refuse it.
[[nodiscard]] DosError emudosDeviceControl(Pc& pc, std::uint16_t handle,
                                           std::span<const std::uint8_t> data);

// The host path a DOS path names: each component matched without regard to
// case, the name as given where nothing matches. Relative paths start at
// the current directory.
std::string emudosResolvePath(const Pc& pc, std::string_view path);

// Directories and drives (drive numbers: 0 = A).
[[nodiscard]] DosError emudosChangeDirectory(Pc& pc, std::string_view path);
// The current directory without its leading "/" ("" at the root).
[[nodiscard]] DosError emudosGetCurrentDirectory(const Pc& pc, std::uint8_t drive,
                                                 std::string& directory);
std::uint8_t emudosCurrentDriveNumber(const Pc& pc);
struct DosDiskSpace {
  std::uint16_t sectorsPerCluster = 0, freeClusters = 0, bytesPerSector = 0, totalClusters = 0;
};
// `drive`: 0 = current, 1 = A ...
[[nodiscard]] DosError emudosDiskSpace(const Pc& pc, std::uint8_t drive, DosDiskSpace& space);

// Find first / next, writing the DTA at `dta`.
inline constexpr std::uint16_t kDtaAttributeOffset = 21;
inline constexpr std::uint16_t kDtaTimeOffset = 22;
inline constexpr std::uint16_t kDtaDateOffset = 24;
inline constexpr std::uint16_t kDtaSizeOffset = 26;
inline constexpr std::uint16_t kDtaNameOffset = 30;
inline constexpr std::uint16_t kDtaNameSize = 256;  // a host name of up to 255 and a NUL
[[nodiscard]] DosError emudosFindFirstFile(Pc& pc, std::string_view pattern,
                                           std::uint16_t attribute, RealAddress dta);
[[nodiscard]] DosError emudosFindNextFile(Pc& pc, RealAddress dta);
// DOS wildcard matching without regard to case: "*" any run, "?" one
// character, "*.*" every name, a trailing "." a name without extension.
bool emudosNameMatches(std::string_view pattern, std::string_view name);

// Memory blocks. Segments are those of the blocks (one past their header).
[[nodiscard]] DosError emudosAllocateBlock(Pc& pc, std::uint16_t paragraphs, std::uint16_t& segment,
                                           std::uint16_t& largest);
[[nodiscard]] DosError emudosFreeBlock(Pc& pc, std::uint16_t segment);
[[nodiscard]] DosError emudosResizeBlock(Pc& pc, std::uint16_t segment, std::uint16_t paragraphs,
                                         std::uint16_t& largest);
// The largest free block in paragraphs, after merging neighbours.
std::uint16_t emudosLargestFreeBlock(Pc& pc);
// Checks the chain: every header 'M' or 'Z', sizes ending at the top.
[[nodiscard]] DosError emudosCheckArena(const Pc& pc);

// Process.
void emudosSetCurrentPsp(Pc& pc, std::uint16_t psp);
std::uint16_t emudosCurrentPsp(const Pc& pc);
RealAddress emudosCurrentDta(const Pc& pc);

}  // namespace mirvo::platform
