// The process: the environment block and the PSP made at install, the
// current PSP and DTA, Load and Execute through the face's hook, Keep
// Process, and the vectors DOS restores from the PSP when a process ends.
//
// Memory at install: the environment block is the first in the arena, the
// program's block (PSP first) follows it, the rest is free. Both blocks
// belong to the PSP.
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/emudos/emudos_internal.h"

namespace mirvo::platform {

namespace {

constexpr std::size_t kEnvironmentLimit = 32768;  // DOS's largest environment
constexpr std::size_t kTailLimit = 126;           // PSP:81h up to the CR at FFh
constexpr std::uint16_t kPspDosCall = 0x50;
constexpr std::uint16_t kPspFcb1 = 0x5C;
constexpr std::uint16_t kPspFcb2 = 0x6C;

std::vector<std::uint8_t> environmentBlock(const DosConfig& config) {
  std::vector<std::uint8_t> block;
  const std::size_t trailer = 1 + 2 + config.programPath.size() + 1;
  for (const std::string& variable : config.environment) {
    if (variable.empty()) continue;  // an empty string would end the block
    if (block.size() + variable.size() + 1 + trailer > kEnvironmentLimit) break;
    block.insert(block.end(), variable.begin(), variable.end());
    block.push_back(0);
  }
  block.push_back(0);  // the double NUL
  block.push_back(1);  // one string follows: the program's path
  block.push_back(0);
  block.insert(block.end(), config.programPath.begin(), config.programPath.end());
  block.push_back(0);
  return block;
}

// The arena's name of a program: its base name, upper case, at most 8.
std::array<std::uint8_t, 8> programName(const std::string& path) {
  std::array<std::uint8_t, 8> name{};
  std::string_view base = path;
  if (const auto slash = base.find_last_of("/\\"); slash != std::string_view::npos) {
    base.remove_prefix(slash + 1);
  }
  if (const auto dot = base.find('.'); dot != std::string_view::npos) base = base.substr(0, dot);
  for (std::size_t i = 0; i < name.size() && i < base.size(); ++i) {
    const char c = base[i];
    name[i] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return name;
}

}  // namespace

void emudosInstallProcess(Pc& pc) {
  DosKernel& dos = emudosKernel(pc);
  PcMemory& memory = pc.memory();
  const std::vector<std::uint8_t> environment = environmentBlock(dos.config);
  const auto environmentParagraphs = static_cast<std::uint16_t>((environment.size() + 15) / 16);
  const auto psp = static_cast<std::uint16_t>(kFirstArenaSegment + 1 + environmentParagraphs + 1);
  dos.currentPsp = psp;  // the owner of both blocks
  dos.programPsp = psp;
  std::uint16_t segment = 0, largest = 0;
  if (emudosAllocateBlock(pc, environmentParagraphs, segment, largest) != DosError::none) {
    pc.fault("the environment does not fit in memory");
  }
  dos.environmentSegment = segment;
  memory.copyIn(RealAddress{segment, 0}.linear(), environment);

  std::uint16_t paragraphs = dos.config.programParagraphs;
  const std::uint16_t all = emudosLargestFreeBlock(pc);
  if (paragraphs == 0 || paragraphs > all) paragraphs = all;
  paragraphs = std::max(paragraphs, kPspParagraphs);
  if (emudosAllocateBlock(pc, paragraphs, segment, largest) != DosError::none || segment != psp) {
    pc.fault("the program's block does not fit in memory");
  }
  memory.copyIn(RealAddress{static_cast<std::uint16_t>(psp - 1), 8}.linear(),
                programName(dos.config.programPath));

  // The PSP.
  memory.fill(RealAddress{psp, 0}.linear(), 0x100, 0);
  memory.write16(RealAddress{psp, 0}, 0x20CD);  // int 20h
  memory.write16(RealAddress{psp, kPspTopOfMemory}, kMemoryTopSegment);
  memory.write16(RealAddress{psp, kPspParent}, psp);
  memory.fill(RealAddress{psp, kPspHandleTable}.linear(), kHandleCount, kClosedHandle);
  for (std::uint16_t handle = 0; handle < 5; ++handle) {
    memory.write8(RealAddress{psp, static_cast<std::uint16_t>(kPspHandleTable + handle)},
                  static_cast<std::uint8_t>(handle));
  }
  memory.write16(RealAddress{psp, kPspEnvironment}, dos.environmentSegment);
  memory.write16(RealAddress{psp, kPspHandleCount}, kHandleCount);
  memory.write32(RealAddress{psp, kPspHandleTablePointer},
                 RealAddress{psp, kPspHandleTable}.packed());
  memory.write8(RealAddress{psp, kPspDosCall}, 0xCD);  // int 21h, retf
  memory.write8(RealAddress{psp, kPspDosCall + 1}, 0x21);
  memory.write8(RealAddress{psp, kPspDosCall + 2}, 0xCB);
  memory.fill(RealAddress{psp, kPspFcb1 + 1}.linear(), 11, ' ');
  memory.fill(RealAddress{psp, kPspFcb2 + 1}.linear(), 11, ' ');
  const std::string_view tail = std::string_view(dos.config.commandTail)
                                    .substr(0, std::min(dos.config.commandTail.size(), kTailLimit));
  memory.write8(RealAddress{psp, kPspCommandTail}, static_cast<std::uint8_t>(tail.size()));
  memory.copyIn(RealAddress{psp, kPspCommandTail + 1}.linear(),
                std::span(reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size()));
  memory.write8(RealAddress{psp, static_cast<std::uint16_t>(kPspCommandTail + 1 + tail.size())},
                '\r');
  dos.dta = RealAddress{psp, kPspCommandTail};
}

// Called once the interrupt handlers are in place: the PSP keeps the
// vectors a process's end puts back.
void emudosSaveProcessVectors(Pc& pc, std::uint16_t psp) {
  pc.memory().write32(RealAddress{psp, kPspTerminateVector}, pc.vector(0x22).packed());
  pc.memory().write32(RealAddress{psp, kPspBreakVector}, pc.vector(0x23).packed());
  pc.memory().write32(RealAddress{psp, kPspCriticalVector}, pc.vector(0x24).packed());
}

void emudosRestoreProcessVectors(Pc& pc) {
  const std::uint16_t psp = emudosKernel(pc).currentPsp;
  const PcMemory& memory = pc.memory();
  pc.setVector(0x22, RealAddress::fromPacked(memory.read32(RealAddress{psp, kPspTerminateVector})));
  pc.setVector(0x23, RealAddress::fromPacked(memory.read32(RealAddress{psp, kPspBreakVector})));
  pc.setVector(0x24, RealAddress::fromPacked(memory.read32(RealAddress{psp, kPspCriticalVector})));
}

namespace {

// Whether `program` is an executable file in a directory of the PATH.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(':'), rest.size());
    const std::string directory(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

DosConfig emudosHostConfig(int argc, const char* const* argv) {
  DosConfig config;
  for (const char* command : {"lpr", "lp"}) {
    if (onPath(command)) {
      config.printerCommand = command;
      break;
    }
  }
  for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
    config.environment.emplace_back(*variable);
  }
  char executable[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (length > 0) {
    config.programPath.assign(executable, static_cast<std::size_t>(length));
  } else if (argc > 0 && argv[0] != nullptr) {
    config.programPath = argv[0];
  }
  // An argument with blanks is quoted, as it would have been typed at a
  // DOS prompt.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i] != nullptr ? argv[i] : "";
    config.commandTail += ' ';
    if (argument.find_first_of(" \t") != std::string::npos) {
      config.commandTail += '"' + argument + '"';
    } else {
      config.commandTail += argument;
    }
  }
  const bool hasInterpreter =
      std::any_of(config.environment.begin(), config.environment.end(),
                  [](const std::string& variable) { return variable.starts_with("COMSPEC="); });
  if (!hasInterpreter) config.environment.emplace_back("COMSPEC=/bin/sh");
  return config;
}

std::vector<std::string> emudosHostCommand(const DosExecRequest& request) {
  std::vector<std::string> command{request.program};
  std::string_view tail = request.commandTail;
  const auto skipBlanks = [&] {
    while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
  };
  // The interpreter's switches: "/E:1024", then "/C" and the command line.
  std::string_view rest = tail;
  for (;;) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.size() < 2 || rest.front() != '/') break;
    const char letter = rest[1];
    if (letter == 'c' || letter == 'C') {
      rest.remove_prefix(2);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      command.emplace_back("-c");
      command.emplace_back(rest);
      return command;
    }
    if (letter != 'e' && letter != 'E') break;
    std::size_t end = 2;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '/') ++end;
    rest.remove_prefix(end);
  }
  for (;;) {
    skipBlanks();
    if (tail.empty()) break;
    std::size_t end = 0;
    while (end < tail.size() && tail[end] != ' ' && tail[end] != '\t') ++end;
    command.emplace_back(tail.substr(0, end));
    tail.remove_prefix(end);
  }
  return command;
}

DosError emudosRunHostProgram(const DosExecRequest& request, std::uint8_t& exitCode) {
  exitCode = 0;
  const std::vector<std::string> command = emudosHostCommand(request);
  std::vector<char*> arguments;
  for (const std::string& argument : command)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (!request.directory.empty()) {
    ::posix_spawn_file_actions_addchdir_np(&actions, request.directory.c_str());
  }
  // The program gets the signals as the user's shell would give them: the
  // file size limit's signal, which the viewer ignores, ends it as usual.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int started =
      ::posix_spawn(&child, command[0].c_str(), &actions, &attributes, arguments.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (started != 0) {
    switch (started) {
      case ENOENT:
      case ENOTDIR:
        return DosError::fileNotFound;
      case ENOMEM:
      case EAGAIN:
        return DosError::insufficientMemory;
      case ENOEXEC:
        return DosError::invalidFormat;
      default:
        return DosError::accessDenied;
    }
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return DosError::generalFailure;
  }
  // A program killed by a signal reports the shell's 128 + signal.
  exitCode =
      static_cast<std::uint8_t>(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return DosError::none;
}

void emudosSetCurrentPsp(Pc& pc, std::uint16_t psp) {
  emudosKernel(pc).currentPsp = psp;
}
std::uint16_t emudosCurrentPsp(const Pc& pc) {
  return emudosKernel(pc).currentPsp;
}
std::uint16_t emudosPspSegment(const Pc& pc) {
  return emudosKernel(pc).programPsp;
}
RealAddress emudosCurrentDta(const Pc& pc) {
  return emudosKernel(pc).dta;
}

DosError emudosKeepProcess(Pc& pc, std::uint8_t exitCode, std::uint16_t paragraphs) {
  DosKernel& dos = emudosKernel(pc);
  const std::uint16_t psp = dos.currentPsp;
  std::uint16_t largest = 0;
  // DOS keeps at least the PSP, and keeps the block as it is when it
  // cannot grow.
  paragraphs = std::max<std::uint16_t>(paragraphs, 0x10);
  (void)emudosResizeBlock(pc, psp, paragraphs, largest);
  dos.kept = DosKeptProcess{psp, paragraphs, exitCode};
  dos.lastReturnCode = static_cast<std::uint16_t>(0x0300 | exitCode);  // type 3: kept
  return DosError::none;
}

DosError emudosExecute(Pc& pc, std::string_view program, std::string_view tail,
                       std::uint8_t& exitCode) {
  DosKernel& dos = emudosKernel(pc);
  exitCode = 0;
  DosExecRequest request{emudosResolvePath(pc, program), std::string(tail), dos.currentDirectory};
  dos.execCalls.push_back(request);
  const DosExecHook hook = dos.config.exec;  // a copy: the hook may add faults or files
  const DosError error = hook ? hook(pc, request, exitCode) : dos.config.execError;
  if (error == DosError::none) emudosKernel(pc).lastReturnCode = exitCode;
  return error;
}

const std::vector<DosExecRequest>& emudosExecCalls(const Pc& pc) {
  return emudosKernel(pc).execCalls;
}

std::optional<DosKeptProcess> emudosKeptProcess(const Pc& pc) {
  return emudosKernel(pc).kept;
}

}  // namespace mirvo::platform
