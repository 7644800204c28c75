// Character devices (NUL, CON, AUX, the printer), the critical-error path
// through int 24h, DOS's own int 24h handler, and the small interrupts DOS
// owns (20h terminate, 23h Ctrl-C, 28h idle, 2Fh multiplex).
//
// The printer goes to a host file or a host command when the configuration
// names one; otherwise, like AUX (no serial port is attached), it is not
// ready, and every write to it is a critical error.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/emudos/emudos_internal.h"
#include "platform/host/visible_text.h"
#include "platform/machine/bios_data.h"

namespace mirvo::platform {

namespace {

// Device information words as IOCTL 00h reports them (bit 7: device).
constexpr std::uint16_t kInfoConsole = 0x80D3;  // console input and output, binary
constexpr std::uint16_t kInfoNul = 0x8084;
constexpr std::uint16_t kInfoCharacter = 0x80C0;

// Device headers in DOS's data, where int 24h's BP:SI points for a device.
constexpr std::uint16_t kHeadersOffset = 0x0010;
// Ten bytes of link, attribute and entry offsets, then the eight-character name, make 18 bytes.
constexpr std::uint16_t kHeaderStride = 0x0012;
constexpr std::uint16_t kHeaderAttribute = 4;
constexpr std::uint16_t kHeaderName = 10;

// Bits 3, 4 and 5 of AH, which tell the handler that it may answer fail, retry and ignore.
constexpr std::uint8_t kAllowFailRetryIgnore = 0x38;
constexpr std::uint8_t kAreaData = 0x06;  // bits 1-2: the data area of the disk
constexpr std::uint8_t kDeviceError = 0x80;
constexpr std::uint8_t kDriveC = 2;
constexpr int kAbortExitCode = 1;

struct DeviceName {
  const char* name;
  DosDevice device;
};
// Names must be in capitals, since emudosDeviceByName folds only the path it is given. All serial
// names share one device, and so do all printer names.
constexpr DeviceName kDeviceNames[] = {
    {"NUL", DosDevice::nul},      {"CON", DosDevice::conOut},   {"AUX", DosDevice::aux},
    {"COM1", DosDevice::aux},     {"COM2", DosDevice::aux},     {"COM3", DosDevice::aux},
    {"COM4", DosDevice::aux},     {"PRN", DosDevice::printer},  {"LPT1", DosDevice::printer},
    {"LPT2", DosDevice::printer}, {"LPT3", DosDevice::printer},
};

// The header slot of each device kind, in the order they are installed.
int headerIndex(DosDevice device) {
  switch (device) {
    case DosDevice::nul:
      return 0;
    case DosDevice::aux:
      return 2;
    case DosDevice::printer:
      return 3;
    // Every console kind shares the CON header.
    default:
      return 1;
  }
}

// The slots start at 0010h and lie 12h apart, so the printer, slot 3, is at 0046h. Both the
// installer and emudosRaiseCritical get their addresses here, which keeps them in agreement.
RealAddress headerAddress(DosDevice device) {
  return RealAddress{kDosDataSegment, static_cast<std::uint16_t>(
                                          kHeadersOffset + headerIndex(device) * kHeaderStride)};
}

const std::string& printerCommand(const DosKernel& dos) {
  // A command set on the running kernel takes precedence over the configured one.
  return dos.printerCommand.empty() ? dos.config.printerCommand : dos.printerCommand;
}

bool printerConfigured(const DosKernel& dos) {
  return !dos.config.printerPath.empty() || !printerCommand(dos).empty();
}

// Repeats short and interrupted writes until all the data is out. The count is set only on
// success, so after an error the caller finds its old value there. The data must be under 64 KiB
// for the count to fit.
DosHostResult writeAll(int fd, std::span<const std::uint8_t> data, std::uint16_t& count) {
  std::size_t total = 0;
  while (total < data.size()) {
    const ssize_t put = ::write(fd, data.data() + total, data.size() - total);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return emudosHostError(errno == EPIPE ? EIO : errno, true);
    total += static_cast<std::size_t>(put);
  }
  count = static_cast<std::uint16_t>(total);
  return {};
}

DosHostResult printerWrite(DosKernel& dos, std::span<const std::uint8_t> data,
                           std::uint16_t& count) {
  if (!printerConfigured(dos)) return {DosError::none, true, CriticalError::notReady};
  // A printer file wins when a command is configured too.
  if (!dos.config.printerPath.empty()) {
    // Opened at the first write and kept until emudosEndPrintJob. Jobs add to the end of the file,
    // and a failed open leaves the descriptor negative, so that a retry tries to open it again.
    if (dos.printerFd < 0) {
      dos.printerFd =
          ::open(dos.config.printerPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
      if (dos.printerFd < 0) return {DosError::none, true, CriticalError::notReady};
    }
    return writeAll(dos.printerFd, data, count);
  }
  if (dos.printerPipe == nullptr) {
    // A printer command that exits early must not kill the program, and
    // what it says must not land on the PC's screen.
    ::signal(SIGPIPE, SIG_IGN);
    // The parentheses make the redirection cover the whole command, even one made of several
    // parts. The newline ends a trailing shell comment, which would otherwise swallow the closing
    // parenthesis.
    const std::string command = "(" + printerCommand(dos) + "\n) >/dev/null 2>&1";
    dos.printerPipe = ::popen(command.c_str(), "we");
    if (dos.printerPipe == nullptr) return {DosError::none, true, CriticalError::notReady};
  }
  // Flushed at every write, so that a broken pipe is reported to the call that caused it and not
  // to a later one.
  if (std::fwrite(data.data(), 1, data.size(), dos.printerPipe) != data.size() ||
      std::fflush(dos.printerPipe) != 0) {
    // The stream's error flag would otherwise stay set after the failed write. The pipe itself
    // stays open, so a retry writes to the same command.
    std::clearerr(dos.printerPipe);
    return {DosError::none, true, CriticalError::writeFault};
  }
  count = static_cast<std::uint16_t>(data.size());
  return {};
}

// The position in the table is the error code, so the order matters: 0Ah is the write fault, 0Bh
// the read fault. Codes past the end get the general text.
const char* criticalText(std::uint8_t code) {
  static constexpr const char* kTexts[] = {
      "Write protect",
      "Invalid unit",
      "Not ready",
      "Invalid device request",
      "Data",
      "Invalid request",
      "Seek",
      "Invalid media type",
      "Sector not found",
      "Printer out of paper",
      "Write fault",
      "Read fault",
      "General failure",
  };
  return code < std::size(kTexts) ? kTexts[code] : "General failure";
}

void teletype(Pc& pc, std::string_view text) {
  for (char c : text) emudosConsoleOutput(pc, static_cast<std::uint8_t>(c));
}

// DOS's own critical-error handler, in place until a program installs one:
// it shows the classic prompt and, since nobody can answer it here, fails
// the call.
void defaultCriticalHandler(Pc& pc, Registers& r) {
  // Builds the prompt from the registers that emudosRaiseCritical fills in. For a printer that is
  // not ready, AH is B9h: bit 0 gives "writing" and bit 7 "device", so the line reads "Not ready
  // error writing device PRN".
  std::string line = "\r\n";
  line += criticalText(static_cast<std::uint8_t>(r.di));
  line += (r.ah() & 0x01) ? " error writing " : " error reading ";
  if (r.ah() & kDeviceError) {
    // The ninth byte stays zero and ends the string, as the header's name is padded with spaces
    // and has no terminator.
    char name[9] = {};
    for (int i = 0; i < 8; ++i) {
      name[i] = static_cast<char>(
          pc.memory().read8(RealAddress{r.bp, static_cast<std::uint16_t>(r.si + kHeaderName + i)}));
    }
    std::string_view trimmed(name);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    line += "device ";
    line += trimmed;
  } else {
    line += "drive ";
    // AL counts drives from 0 for A.
    line += static_cast<char>('A' + r.al());
  }
  line += "\r\nAbort, Retry, Fail?F\r\n";
  teletype(pc, line);
  r.setAl(static_cast<std::uint8_t>(CriticalAnswer::fail));
}

}  // namespace

// Matches the whole name, without regard to case and with one trailing colon allowed: "lpt1:" is
// the printer, while "CONFIG" or a name behind a directory is no device.
std::optional<DosDevice> emudosDeviceByName(std::string_view path) {
  if (path.ends_with(':')) path.remove_suffix(1);
  for (const DeviceName& entry : kDeviceNames) {
    const std::string_view name = entry.name;
    if (name.size() != path.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      const char c = path[i];
      same = (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) == name[i];
    }
    if (same) return entry.device;
  }
  return std::nullopt;
}

std::uint16_t emudosDeviceInfoWord(DosDevice device) {
  switch (device) {
    case DosDevice::nul:
      return kInfoNul;
    case DosDevice::conIn:
    case DosDevice::conOut:
    case DosDevice::stdErr:
      return kInfoConsole;
    default:
      return kInfoCharacter;
  }
}

DosHostResult emudosDeviceWrite(Pc& pc, DosOpenFile& file, std::span<const std::uint8_t> data,
                                std::uint16_t& count) {
  DosKernel& dos = emudosKernel(pc);
  switch (file.device) {
    case DosDevice::conIn:
    case DosDevice::conOut:
    case DosDevice::stdErr: {
      // Standard input's own descriptor is for reading, so output sent to it goes to the
      // configured standard output.
      const int fd = file.device == DosDevice::stdErr  ? file.fd
                     : file.device == DosDevice::conIn ? dos.config.stdoutFd
                                                       : file.fd;
      // Without a descriptor the data is dropped and counted as written, just as for NUL.
      if (fd < 0) break;
      if (file.device != DosDevice::stdErr) return writeAll(fd, data, count);
      // Messages carry names from outside: none may act on the terminal.
      const std::string shown =
          visibleText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
      const DosHostResult result = writeAll(
          fd, std::span(reinterpret_cast<const std::uint8_t*>(shown.data()), shown.size()), count);
      // The visible form can differ in length from the data, and writeAll has counted that form.
      // The program must get back the number of bytes it passed in, or it would take the write for
      // a short one.
      count = static_cast<std::uint16_t>(data.size());
      return result;
    }
    case DosDevice::printer:
      return printerWrite(dos, data, count);
    case DosDevice::aux:
      return {DosError::none, true, CriticalError::notReady};
    case DosDevice::nul:
    case DosDevice::file:
      break;
  }
  count = static_cast<std::uint16_t>(data.size());
  return {};
}

DosHostResult emudosDeviceRead(Pc&, DosOpenFile& file, std::span<std::uint8_t> buffer,
                               std::uint16_t& count) {
  // Set first, so that every return without data, from NUL or a closed console for instance, reads
  // as end of file.
  count = 0;
  if (file.device == DosDevice::aux) return {DosError::none, true, CriticalError::notReady};
  if (file.device != DosDevice::conIn || file.fd < 0 || buffer.empty()) return {};
  for (;;) {
    // One successful read is enough, even a short one: waiting for a full buffer would hold up a
    // user who has typed a single line.
    const ssize_t got = ::read(file.fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return emudosHostError(errno, false);
    count = static_cast<std::uint16_t>(got);
    return {};
  }
}

bool emudosDeviceReady(Pc& pc, const DosOpenFile& file) {
  switch (file.device) {
    case DosDevice::printer:
      // Looks only at the configuration; whether the file or command can really be opened shows at
      // the first write.
      return printerConfigured(emudosKernel(pc));
    case DosDevice::aux:
      return false;
    default:
      return true;
  }
}

// Must run before a device error is raised, because int 24h handlers read the device's name from
// these headers.
void emudosInstallDeviceHeaders(Pc& pc) {
  PcMemory& memory = pc.memory();
  constexpr struct {
    DosDevice device;
    const char* name;
    std::uint16_t attribute;
  } kHeaders[] = {
      {DosDevice::nul, "NUL     ", 0x8004},
      {DosDevice::conOut, "CON     ", 0x8013},
      {DosDevice::aux, "AUX     ", 0x8000},
      {DosDevice::printer, "PRN     ", 0xA0C0},
  };
  for (const auto& header : kHeaders) {
    const RealAddress at = headerAddress(header.device);
    memory.write32(at, 0xFFFFFFFF);  // the end of the device chain
    memory.write16(
        RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + kHeaderAttribute)},
        header.attribute);
    // Copies exactly eight bytes, so each name in the table is padded with spaces to that length.
    memory.copyIn(
        RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + kHeaderName)}.linear(),
        std::span(reinterpret_cast<const std::uint8_t*>(header.name), 8));
  }
}

// Closing the pipe waits for the printer command to finish, and only a normal exit with status 0
// counts as success. With no command running the answer is true. Both handles are reset, so the
// next write starts a new job.
bool emudosEndPrintJob(DosKernel& dos) {
  bool ok = true;
  if (dos.printerPipe != nullptr) {
    const int status = ::pclose(dos.printerPipe);
    ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (dos.printerFd >= 0) ::close(dos.printerFd);
  dos.printerFd = -1;
  dos.printerPipe = nullptr;
  return ok;
}

// Calls int 24h as DOS does and turns the AL that comes back into an answer for the caller, which
// has to carry out the retry, ignore or fail itself. An abort ends the program here.
CriticalAnswer emudosRaiseCritical(Pc& pc, CriticalError code, bool writing, DosDevice device) {
  Registers r;
  const bool isDevice = device != DosDevice::file;
  // DOS 3.0 brought the allowed-answer bits (and the answer fail).
  const std::uint8_t allowed =
      emudosKernel(pc).config.version >= 0x0300 ? kAllowFailRetryIgnore : 0;
  // From version 3.0 a device write gives 80h + 38h + 01h = B9h and a disk read 06h + 38h = 3Eh;
  // before that they are 81h and 06h.
  r.setAh(static_cast<std::uint8_t>((isDevice ? kDeviceError : kAreaData) | (writing ? 1 : 0) |
                                    allowed));
  // AL also carries the answer back, where 2 means abort, so a handler that leaves AL as it came
  // ends the program.
  r.setAl(kDriveC);
  r.di = static_cast<std::uint8_t>(code);
  if (isDevice) {
    const RealAddress header = headerAddress(device);
    r.bp = header.segment;
    r.si = header.offset;
  }
  PcMemory& memory = pc.memory();
  const RealAddress flag{kDosDataSegment, kCriticalErrorFlagOffset};
  memory.write8(flag, 1);
  // Clears the flag on every return below, and also if the handler leaves by an exception.
  struct Clear {
    PcMemory& memory;
    RealAddress flag;
    ~Clear() { memory.write8(flag, 0); }
  } clear{memory, flag};
  pc.interrupt(0x24, r);
  switch (r.al()) {
    case 0:
      return CriticalAnswer::ignore;
    case 1:
      return CriticalAnswer::retry;
    case 2:
      // Cleared by hand, so that the flag is down before the vectors are restored and the process
      // ends. exitProcess must not return, since no break separates this case from the next.
      memory.write8(flag, 0);
      emudosRestoreProcessVectors(pc);
      emudosKernel(pc).lastReturnCode = 0x0200 | kAbortExitCode;  // type 2: critical-error abort
      pc.exitProcess(kAbortExitCode);
    default:
      return CriticalAnswer::fail;
  }
}

// Goes through int 10h rather than straight to the adapter, so a program that has hooked the video
// interrupt sees this output too. The page is read each time, since the program may have switched
// it.
void emudosConsoleOutput(Pc& pc, std::uint8_t character) {
  Registers r;
  r.setAh(0x0E);
  r.setAl(character);
  r.setBh(pc.memory().read8(bios::at(bios::kActivePage)));
  r.setBl(0x07);
  pc.interrupt(0x10, r);
}

void emudosInstallInterrupts(Pc& pc) {
  pc.setVector(0x20, pc.addEntry("int 20h terminate", [&pc](Registers&) {
    // The vectors go back and the return code is stored before exitProcess, the same order as for
    // a critical-error abort.
    emudosRestoreProcessVectors(pc);
    emudosKernel(pc).lastReturnCode = 0;
    pc.exitProcess(0);
  }));
  pc.setVector(0x22, pc.addEntry("int 22h terminate address", [](Registers&) {}));
  // Returns at once, so Ctrl-C does nothing until a program installs its own handler.
  pc.setVector(0x23, pc.addEntry("int 23h Ctrl-C", [](Registers&) {}));
  pc.setVector(0x24, pc.addEntry("int 24h DOS critical error",
                                 [&pc](Registers& r) { defaultCriticalHandler(pc, r); }));
  pc.setVector(0x28, pc.addEntry("int 28h DOS idle", [](Registers&) {}));
  // Leaves the registers as they came, which tells callers that nothing is installed. xmsInstall
  // saves this vector and passes on the calls it doesn't know, so it has to run after this.
  pc.setVector(0x2F, pc.addEntry("int 2Fh multiplex", [](Registers&) {}));
}

}  // namespace mirvo::platform
