// The int 21h shim: one case per function, copying arguments out of the
// registers and memory, calling the typed function, and answering in AX
// with the carry flag. Only this file knows the register layouts.
//
// Every call keeps InDOS raised while it runs (also when it ends the
// program), checks the fault plan first, and records a failure for Get
// Extended Error (59h).
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "platform/emudos/emudos_internal.h"

namespace mirvo::platform {

namespace {

constexpr std::size_t kPathLimit = 1024;  // longest ASCIIZ string read for a path
constexpr std::uint8_t kDriveCount = 3;   // A:, B: and the one drive C:

std::optional<std::string> readString(const Pc& pc, RealAddress at, std::size_t limit,
                                      char terminator = '\0') {
  std::string text;
  LinearAddress cursor = at.linear();
  for (std::size_t i = 0; i < limit; ++i, cursor = cursor.plus(1)) {
    const char c = static_cast<char>(pc.memory().read8(cursor));
    if (c == terminator) return text;
    text.push_back(c);
  }
  return std::nullopt;
}

void recordError(DosKernel& dos, DosError error) {
  DosExtendedError& record = dos.lastError;
  record.code = static_cast<std::uint16_t>(error);
  switch (error) {
    case DosError::fileNotFound:
    case DosError::pathNotFound:
    case DosError::noMoreFiles:
      record.errorClass = 8;  // not found
      record.action = 3;      // ask the user
      record.locus = 2;       // block device
      break;
    case DosError::tooManyOpenFiles:
    case DosError::insufficientMemory:
      record.errorClass = 1;  // out of resource
      record.action = 4;      // abort
      record.locus = error == DosError::insufficientMemory ? 5 : 1;
      break;
    case DosError::accessDenied:
      record.errorClass = 3;  // authorisation
      record.action = 3;
      record.locus = 2;
      break;
    case DosError::memoryBlocksDestroyed:
      record.errorClass = 7;  // application program error
      record.action = 5;      // immediate abort
      record.locus = 5;
      break;
    default:
      if (error >= DosError::writeProtected && error <= DosError::generalFailure) {
        record.errorClass = 0x0B;  // media
        record.action = 2;         // retry
        record.locus = 2;
      } else {
        record.errorClass = 7;
        record.action = 4;
        record.locus = 1;  // unknown
      }
  }
}

void answer(DosKernel& dos, Registers& r, DosError error) {
  if (error == DosError::none) {
    r.setCarry(false);
    return;
  }
  recordError(dos, error);
  r.ax = static_cast<std::uint16_t>(error);
  r.setCarry(true);
}

// The fault of the plan due at this call of `function`, if any.
const DosFault* dueFault(DosKernel& dos, std::uint8_t function) {
  const DosFault* due = nullptr;
  for (std::size_t i = 0; i < dos.config.faults.size(); ++i) {
    const DosFault& fault = dos.config.faults[i];
    if (fault.function != function) continue;
    const int call = ++dos.faultCalls[i];
    const bool fires = fault.persistent ? call > fault.after : call == fault.after + 1;
    if (fires && due == nullptr) due = &fault;
  }
  return due;
}

// The fault plan's verdict: nullopt lets the call run.
std::optional<DosError> plannedFailure(Pc& pc, std::uint8_t function) {
  DosKernel& dos = emudosKernel(pc);
  const DosFault* fault = dueFault(dos, function);
  if (fault == nullptr) return std::nullopt;
  if (!fault->critical) return fault->error;
  const DosFault planned = *fault;  // int 24h may add faults
  const bool writing = function == 0x40 || function == 0x3C || function == 0x41;
  for (;;) {
    switch (emudosRaiseCritical(pc, planned.criticalCode, writing, DosDevice::file)) {
      case CriticalAnswer::retry:
        if (planned.persistent) continue;  // the fault is still there
        return std::nullopt;
      case CriticalAnswer::ignore:
        return std::nullopt;
      default:
        return emudosErrorFromCritical(planned.criticalCode);
    }
  }
}

// Runs `body` over `size` bytes of PC memory at `at`, through a copy when
// the range crosses the 1 MiB edge.
template <typename Body>
void withMemory(Pc& pc, RealAddress at, std::uint16_t size, bool copyBack, Body body) {
  if (std::uint8_t* direct = pc.memory().pointer(at, size)) {
    body(std::span<std::uint8_t>(direct, size));
    return;
  }
  std::vector<std::uint8_t> bounce(size);
  pc.memory().copyOut(at.linear(), bounce);
  body(std::span<std::uint8_t>(bounce));
  if (copyBack) pc.memory().copyIn(at.linear(), bounce);
}

[[noreturn]] void terminate(Pc& pc, std::uint16_t returnCode) {
  emudosRestoreProcessVectors(pc);
  emudosKernel(pc).lastReturnCode = returnCode;
  pc.exitProcess(returnCode & 0xFF);
}

void dispatch(Pc& pc, Registers& r) {
  DosKernel& dos = emudosKernel(pc);
  PcMemory& memory = pc.memory();
  const RealAddress dsdx{r.ds, r.dx};
  const auto path = [&](RealAddress at) { return readString(pc, at, kPathLimit); };
  DosError error = DosError::none;
  switch (r.ah()) {
    case 0x02:  // display character DL
      emudosConsoleOutput(pc, r.dl());
      r.setAl(r.dl());
      return;
    case 0x09: {  // display string DS:DX up to "$"
      const auto text = readString(pc, dsdx, 0xFFFF, '$');
      for (char c : text.value_or(std::string()))
        emudosConsoleOutput(pc, static_cast<std::uint8_t>(c));
      r.setAl('$');
      return;
    }
    case 0x0E:  // select drive DL; AL = number of drives
      r.setAl(kDriveCount);
      return;
    case 0x19:  // current drive
      r.setAl(emudosCurrentDriveNumber(pc));
      return;
    case 0x1A:  // set DTA
      dos.dta = dsdx;
      return;
    case 0x25:  // set vector AL to DS:DX
      pc.setVector(r.al(), dsdx);
      return;
    case 0x2A: {  // date: CX year, DH month, DL day, AL weekday
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      r.cx = static_cast<std::uint16_t>(local.tm_year + 1900);
      r.setDh(static_cast<std::uint8_t>(local.tm_mon + 1));
      r.setDl(static_cast<std::uint8_t>(local.tm_mday));
      r.setAl(static_cast<std::uint8_t>(local.tm_wday));
      return;
    }
    case 0x2C: {  // time: CH hour, CL minute, DH second, DL hundredths
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      r.setCh(static_cast<std::uint8_t>(local.tm_hour));
      r.setCl(static_cast<std::uint8_t>(local.tm_min));
      r.setDh(static_cast<std::uint8_t>(local.tm_sec));
      r.setDl(0);
      return;
    }
    case 0x2F:  // get DTA
      r.es = dos.dta.segment;
      r.bx = dos.dta.offset;
      return;
    case 0x30:  // version: AL major, AH minor
      r.setAl(static_cast<std::uint8_t>(dos.config.version >> 8));
      r.setAh(static_cast<std::uint8_t>(dos.config.version));
      r.bx = 0;
      r.cx = 0;
      return;
    case 0x31:  // keep process: AL exit code, DX paragraphs
      (void)emudosKeepProcess(pc, r.al(), r.dx);
      emudosRestoreProcessVectors(pc);
      pc.exitProcess(r.al());
    case 0x33:  // Ctrl-Break checking; boot drive
      if (r.al() == 0x00) r.setDl(0);
      if (r.al() == 0x05) r.setDl(kDriveCount);
      return;
    case 0x34:  // InDOS flag address
      r.es = kDosDataSegment;
      r.bx = kInDosOffset;
      return;
    case 0x35: {  // get vector AL
      const RealAddress vector = pc.vector(r.al());
      r.es = vector.segment;
      r.bx = vector.offset;
      return;
    }
    case 0x36: {  // disk free space of drive DL (0 = current)
      DosDiskSpace space;
      if (emudosDiskSpace(pc, r.dl(), space) != DosError::none) {
        r.ax = 0xFFFF;
        return;
      }
      r.ax = space.sectorsPerCluster;
      r.bx = space.freeClusters;
      r.cx = space.bytesPerSector;
      r.dx = space.totalClusters;
      return;
    }
    case 0x39:  // make directory
    case 0x3A:  // remove directory
    case 0x3B:  // change directory
      if (const auto name = path(dsdx)) {
        error = r.ah() == 0x39   ? emudosMakeDirectory(pc, *name)
                : r.ah() == 0x3A ? emudosRemoveDirectory(pc, *name)
                                 : emudosChangeDirectory(pc, *name);
      } else {
        error = DosError::pathNotFound;
      }
      break;
    case 0x3C:    // create file, attribute CX
    case 0x3D: {  // open file, access AL
      const auto name = path(dsdx);
      std::uint16_t handle = 0;
      if (!name) {
        error = DosError::pathNotFound;
      } else {
        error = r.ah() == 0x3C ? emudosCreateFile(pc, *name, r.cx, handle)
                               : emudosOpenFile(pc, *name, r.al(), handle);
      }
      if (error == DosError::none) r.ax = handle;
      break;
    }
    case 0x3E:  // close handle BX
      error = emudosCloseHandle(pc, r.bx);
      break;
    case 0x3F: {  // read CX bytes from handle BX into DS:DX
      std::uint16_t count = 0;
      withMemory(pc, dsdx, r.cx, true, [&](std::span<std::uint8_t> buffer) {
        error = emudosReadHandle(pc, r.bx, buffer, count);
      });
      if (error == DosError::none) r.ax = count;
      break;
    }
    case 0x40: {  // write CX bytes from DS:DX to handle BX
      std::uint16_t count = 0;
      withMemory(pc, dsdx, r.cx, false, [&](std::span<std::uint8_t> data) {
        error = emudosWriteHandle(pc, r.bx, data, count);
      });
      if (error == DosError::none) r.ax = count;
      break;
    }
    case 0x41:  // delete file
      if (const auto name = path(dsdx)) {
        error = emudosDeleteFile(pc, *name);
      } else {
        error = DosError::pathNotFound;
      }
      break;
    case 0x43: {  // file attributes: AL 0 get into CX, 1 set from CX
      const auto name = path(dsdx);
      if (!name) {
        error = DosError::pathNotFound;
      } else if (r.al() == 0x00) {
        error = emudosGetAttributes(pc, *name, r.cx);
        if (error == DosError::none) r.ax = r.cx;
      } else if (r.al() == 0x01) {
        error = emudosSetAttributes(pc, *name, r.cx);
      } else {
        error = DosError::invalidFunction;
      }
      break;
    }
    case 0x42: {  // move file pointer: AL origin, CX:DX distance; DX:AX position
      std::uint32_t position = 0;
      const auto distance = static_cast<std::int32_t>((std::uint32_t{r.cx} << 16) | r.dx);
      error = emudosSeekHandle(pc, r.bx, r.al(), distance, position);
      if (error == DosError::none) {
        r.ax = static_cast<std::uint16_t>(position);
        r.dx = static_cast<std::uint16_t>(position >> 16);
      }
      break;
    }
    case 0x44:  // IOCTL
      switch (r.al()) {
        case 0x00:
          error = emudosDeviceInfo(pc, r.bx, r.dx);
          if (error == DosError::none) r.ax = r.dx;
          break;
        case 0x01: {  // set device information: accepted for open handles
          std::uint16_t info = 0;
          error = emudosDeviceInfo(pc, r.bx, info);
          break;
        }
        case 0x03: {  // control data to a character device from DS:DX, CX bytes
          std::vector<std::uint8_t> data(r.cx);
          pc.memory().copyOut(RealAddress{r.ds, r.dx}.linear(), std::span(data));
          error = emudosDeviceControl(pc, r.bx, data);
          if (error == DosError::none) r.ax = r.cx;
          break;
        }
        case 0x06:
        case 0x07: {
          bool ready = false;
          error = r.al() == 0x06 ? emudosInputStatus(pc, r.bx, ready)
                                 : emudosOutputStatus(pc, r.bx, ready);
          if (error == DosError::none) r.setAl(ready ? 0xFF : 0x00);
          break;
        }
        case 0x08:  // removable media: the one drive is fixed
          r.ax = 1;
          break;
        default:
          error = DosError::invalidFunction;
      }
      break;
    case 0x45: {  // duplicate handle BX
      std::uint16_t copy = 0;
      error = emudosDuplicateHandle(pc, r.bx, copy);
      if (error == DosError::none) r.ax = copy;
      break;
    }
    case 0x46:  // force handle CX to be a copy of BX
      error = emudosForceDuplicate(pc, r.bx, r.cx);
      break;
    case 0x47: {  // current directory of drive DL into DS:SI
      std::string directory;
      error = emudosGetCurrentDirectory(pc, r.dl(), directory);
      if (error == DosError::none && directory.size() >= kDtaNameSize)
        error = DosError::pathNotFound;
      if (error == DosError::none) {
        const LinearAddress at = RealAddress{r.ds, r.si}.linear();
        memory.copyIn(at, std::span(reinterpret_cast<const std::uint8_t*>(directory.data()),
                                    directory.size()));
        memory.write8(at.plus(static_cast<std::uint32_t>(directory.size())), 0);
        r.ax = 0x0100;
      }
      break;
    }
    case 0x48: {  // allocate BX paragraphs; AX segment, or BX the largest block
      std::uint16_t segment = 0, largest = 0;
      error = emudosAllocateBlock(pc, r.bx, segment, largest);
      if (error == DosError::none) {
        r.ax = segment;
      } else {
        r.bx = largest;
      }
      break;
    }
    case 0x49:  // free block ES
      error = emudosFreeBlock(pc, r.es);
      break;
    case 0x4A: {  // resize block ES to BX paragraphs
      std::uint16_t largest = 0;
      error = emudosResizeBlock(pc, r.es, r.bx, largest);
      if (error == DosError::insufficientMemory) r.bx = largest;
      break;
    }
    case 0x4B: {  // load and execute DS:DX with the parameter block at ES:BX
      if (r.al() != 0x00) {
        error = DosError::invalidFunction;  // load-only and overlays are not offered
        break;
      }
      const auto program = path(dsdx);
      const RealAddress tailAt = RealAddress::fromPacked(
          memory.read32(RealAddress{r.es, static_cast<std::uint16_t>(r.bx + 2)}));
      std::string tail;
      const std::uint8_t length = memory.read8(tailAt);
      for (std::uint8_t i = 0; i < length; ++i) {
        tail.push_back(static_cast<char>(memory.read8(tailAt.linear().plus(1u + i))));
      }
      std::uint8_t exitCode = 0;
      error = program ? emudosExecute(pc, *program, tail, exitCode) : DosError::pathNotFound;
      break;
    }
    case 0x4C:  // terminate with return code AL
      terminate(pc, r.al());
    case 0x4D:  // return code of the last child: AH type, AL code
      r.ax = dos.lastReturnCode;
      return;
    case 0x4E:  // find first DS:DX, attribute CX
      if (const auto pattern = path(dsdx)) {
        error = emudosFindFirstFile(pc, *pattern, r.cx, dos.dta);
      } else {
        error = DosError::pathNotFound;
      }
      break;
    case 0x4F:  // find next
      error = emudosFindNextFile(pc, dos.dta);
      break;
    case 0x50:  // set PSP BX
      dos.currentPsp = r.bx;
      return;
    case 0x51:  // get PSP
    case 0x62:
      r.bx = dos.currentPsp;
      return;
    case 0x56: {  // rename DS:DX to ES:DI
      const auto from = path(dsdx);
      const auto to = path(RealAddress{r.es, r.di});
      error = from && to ? emudosRenameFile(pc, *from, *to) : DosError::pathNotFound;
      break;
    }
    case 0x60: {  // truename: the canonical name of DS:SI into ES:DI (room for a host path)
      const auto name = path(RealAddress{r.ds, r.si});
      std::string canonical;
      error = name ? emudosTrueName(pc, *name, canonical) : DosError::pathNotFound;
      if (error == DosError::none && canonical.size() < kPathLimit) {
        const RealAddress out{r.es, r.di};
        pc.memory().copyIn(
            out.linear(),
            std::span(reinterpret_cast<const std::uint8_t*>(canonical.data()), canonical.size()));
        pc.memory().write8(out.linear().plus(static_cast<std::uint32_t>(canonical.size())), 0);
      } else if (error == DosError::none) {
        error = DosError::pathNotFound;
      }
      break;
    }
    case 0x5A: {  // create temporary file in the directory DS:DX; the name is appended there
      const auto name = path(dsdx);
      std::uint16_t handle = 0;
      std::string created;
      error =
          name ? emudosCreateTempFile(pc, *name, r.cx, handle, created) : DosError::pathNotFound;
      if (error == DosError::none) {
        const std::uint32_t end = static_cast<std::uint32_t>(name->size());
        pc.memory().copyIn(
            dsdx.linear().plus(end),
            std::span(reinterpret_cast<const std::uint8_t*>(created.data()), created.size()));
        pc.memory().write8(dsdx.linear().plus(end + static_cast<std::uint32_t>(created.size())), 0);
        r.ax = handle;
      }
      break;
    }
    case 0x5C:  // AL 0 lock, 1 unlock: handle BX, offset CX:DX, length SI:DI
      if (r.al() > 1) {
        error = DosError::invalidFunction;
        break;
      }
      error = emudosLockRegion(pc, r.bx, r.al() == 0, (std::uint32_t{r.cx} << 16) | r.dx,
                               (std::uint32_t{r.si} << 16) | r.di);
      break;
    case 0x58:  // allocation strategy and upper-memory link
      switch (r.al()) {
        case 0x00:
          r.ax = dos.strategy;
          break;
        case 0x01:
          if ((r.bx & 0x03) > 2 || (r.bx & 0xFF3C) != 0 || (r.bx & 0xC0) == 0xC0) {
            error = DosError::invalidFunction;
          } else {
            dos.strategy = r.bx;
          }
          break;
        case 0x02:
          r.setAl(dos.umbLink);
          break;
        case 0x03:
          if (r.bx > 1) {
            error = DosError::invalidFunction;
          } else {
            dos.umbLink = static_cast<std::uint8_t>(r.bx);
          }
          break;
        default:
          error = DosError::invalidFunction;
      }
      break;
    case 0x59:  // extended error
      r.ax = dos.lastError.code;
      r.setBh(dos.lastError.errorClass);
      r.setBl(dos.lastError.action);
      r.setCh(dos.lastError.locus);
      return;
    case 0x5D:  // 0Ah: set extended error from the record at DS:DX
      if (r.al() != 0x0A) {
        error = DosError::invalidFunction;
        break;
      }
      dos.lastError.code = memory.read16(dsdx);
      dos.lastError.action = memory.read8(dsdx.linear().plus(2));
      dos.lastError.errorClass = memory.read8(dsdx.linear().plus(3));
      dos.lastError.locus = memory.read8(dsdx.linear().plus(5));
      return;
    default:
      error = DosError::invalidFunction;
      break;
  }
  answer(dos, r, error);
}

void int21(Pc& pc, Registers& r) {
  PcMemory& memory = pc.memory();
  const RealAddress inDos{kDosDataSegment, kInDosOffset};
  memory.write8(inDos, static_cast<std::uint8_t>(memory.read8(inDos) + 1));
  struct Leave {
    PcMemory& memory;
    RealAddress inDos;
    ~Leave() { memory.write8(inDos, static_cast<std::uint8_t>(memory.read8(inDos) - 1)); }
  } leave{memory, inDos};
  if (const auto failure = plannedFailure(pc, r.ah())) {
    // A close that fails still gives the handle back, as the host's does.
    if (r.ah() == 0x3E) (void)emudosCloseHandle(pc, r.bx);
    // A refused allocation names a largest block smaller than was asked.
    if ((r.ah() == 0x48 || r.ah() == 0x4A) && *failure == DosError::insufficientMemory) {
      r.bx = std::min<std::uint16_t>(emudosLargestFreeBlock(pc), r.bx == 0 ? 0 : r.bx - 1);
    }
    answer(emudosKernel(pc), r, *failure);
    return;
  }
  dispatch(pc, r);
}

}  // namespace

DosKernel::~DosKernel() {
  emudosCloseAllHostFiles(*this);
}

DosKernel& emudosKernel(Pc& pc) {
  PcDevice* device = pc.find(kDosDeviceName);
  if (device == nullptr) pc.fault("the DOS kernel is not installed");
  return *static_cast<DosKernel*>(device);
}

const DosKernel& emudosKernel(const Pc& pc) {
  PcDevice* device = pc.find(kDosDeviceName);
  if (device == nullptr) pc.fault("the DOS kernel is not installed");
  return *static_cast<const DosKernel*>(device);
}

void emudosKernelInstall(Pc& pc, const DosConfig& config) {
  auto kernel = std::make_unique<DosKernel>();
  kernel->config = config;
  kernel->faultCalls.assign(config.faults.size(), 0);
  std::string directory = config.currentDirectory;
  if (directory.empty()) {
    char here[PATH_MAX];
    directory = ::getcwd(here, sizeof here) != nullptr ? here : "/";
  }
  char canonical[PATH_MAX];
  if (::realpath(directory.c_str(), canonical) != nullptr) directory = canonical;
  kernel->currentDirectory = directory;
  pc.attach(kDosDeviceName, std::move(kernel));

  PcMemory& memory = pc.memory();
  memory.write8(RealAddress{kDosDataSegment, kCriticalErrorFlagOffset}, 0);
  memory.write8(RealAddress{kDosDataSegment, kInDosOffset}, 0);
  emudosInstallDeviceHeaders(pc);
  emudosInstallArena(pc);
  emudosInstallProcess(pc);
  emudosInstallStandardFiles(pc);
  emudosInstallInterrupts(pc);
  emudosSaveProcessVectors(pc, emudosKernel(pc).programPsp);
  pc.setVector(0x21, pc.addEntry("int 21h DOS", [&pc](Registers& r) { int21(pc, r); }));
}

void emudosAddFault(Pc& pc, const DosFault& fault) {
  DosKernel& dos = emudosKernel(pc);
  dos.config.faults.push_back(fault);
  dos.faultCalls.push_back(0);
}

}  // namespace mirvo::platform
