// Files, handles, directories and drives over the host file system.
//
// A handle indexes the current PSP's handle table (PSP:34h, PSP:32h
// entries); each entry holds an index into the system file table, whose
// entries own the host descriptors and count the handles that point at
// them (so duplicated handles share one file position, as on DOS).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/emudos/emudos_internal.h"

namespace mirvo::platform {

namespace {

constexpr std::uint8_t kDriveC = 2;          // drive numbers count from A = 0
constexpr std::size_t kMaximumFiles = 0xFE;  // table indexes fit a byte, FFh is "closed"
constexpr std::uint16_t kDeviceInfoNotWritten = 0x0040;
constexpr std::uint32_t kClusterBytes = 32768;  // 64 sectors of 512 bytes
constexpr int kLockWaitMs = 5000;
constexpr int kLockPollMs = 10;

char foldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The handle-table entry of `handle` in the current PSP, or null.
std::uint8_t* handleSlot(Pc& pc, std::uint16_t handle) {
  const DosKernel& dos = emudosKernel(pc);
  const RealAddress psp{dos.currentPsp, 0};
  const std::uint16_t count = pc.memory().read16(RealAddress{psp.segment, kPspHandleCount});
  if (handle >= count || handle >= 0xFF) return nullptr;
  const RealAddress table =
      RealAddress::fromPacked(pc.memory().read32(RealAddress{psp.segment, kPspHandleTablePointer}));
  return pc.memory().pointer(table.linear().plus(handle), 1);
}

DosOpenFile* openFile(Pc& pc, std::uint16_t handle) {
  const std::uint8_t* slot = handleSlot(pc, handle);
  if (slot == nullptr || *slot == kClosedHandle) return nullptr;
  DosKernel& dos = emudosKernel(pc);
  if (*slot >= dos.files.size() || dos.files[*slot].references == 0) return nullptr;
  return &dos.files[*slot];
}

// A free handle-table entry of the current PSP.
DosError freeHandle(Pc& pc, std::uint16_t& handle) {
  for (std::uint16_t candidate = 0; candidate < 0xFF; ++candidate) {
    std::uint8_t* slot = handleSlot(pc, candidate);
    if (slot == nullptr) break;
    if (*slot == kClosedHandle) {
      handle = candidate;
      return DosError::none;
    }
  }
  return DosError::tooManyOpenFiles;
}

// Puts `file` into the system file table and a free handle at it.
DosError addHandle(Pc& pc, DosOpenFile file, std::uint16_t& handle) {
  DosError error = freeHandle(pc, handle);
  if (error != DosError::none) return error;
  DosKernel& dos = emudosKernel(pc);
  std::size_t index = 5;  // the standard files keep their entries
  while (index < dos.files.size() && dos.files[index].references != 0) ++index;
  if (index >= kMaximumFiles) return DosError::tooManyOpenFiles;
  if (index == dos.files.size()) dos.files.emplace_back();
  file.references = 1;
  dos.files[index] = std::move(file);
  *handleSlot(pc, handle) = static_cast<std::uint8_t>(index);
  return DosError::none;
}

// Gives an unnamed temporary file (made by emudosCreateTempFile) its name,
// once all its data is written: until then a run that ends leaves nothing.
bool linkTemporary(const DosOpenFile& file) {
  if (file.linkOnClose.empty()) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.linkOnClose.c_str(), AT_SYMLINK_FOLLOW) ==
         0;
}

// false when the file was a temporary one that could not be given its name.
bool releaseFile(DosOpenFile& file) {
  if (--file.references > 0) return true;
  const bool linked = linkTemporary(file);
  if (file.ownsFd && file.fd >= 0) ::close(file.fd);
  file = DosOpenFile{};
  return linked;
}

// Only regular files are opened for reading: a FIFO, a socket or a device
// of the host would block the PC or read without end, and a directory is no
// file. Writing may go to a character device (a printer, /dev/null).
bool openable(const struct stat& info, bool readable) {
  if (S_ISREG(info.st_mode)) return true;
  return !readable && S_ISCHR(info.st_mode);
}

// The error of a failed open or lookup: no file in an existing directory is
// "file not found", a missing directory "path not found".
DosError missingError(const std::string& hostPath) {
  return isDirectory(parentOf(hostPath)) ? DosError::fileNotFound : DosError::pathNotFound;
}

DosHostResult hostOpenError(int error, const std::string& hostPath, bool writing) {
  if (error == ENOENT) return {missingError(hostPath)};
  return emudosHostError(error, writing);
}

}  // namespace

DosHostResult emudosHostError(int error, bool writing) {
  switch (error) {
    case EIO:
      return {DosError::none, true, writing ? CriticalError::writeFault : CriticalError::readFault};
    case ENXIO:
    case ENODEV:
      return {DosError::none, true, CriticalError::notReady};
    case ENOSPC:
    case EDQUOT:
      return {DosError::none, true, CriticalError::writeFault};
    case EROFS:
      return {DosError::none, true, CriticalError::writeProtected};
    case ENOENT:
      return {DosError::fileNotFound};
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return {DosError::pathNotFound};
    case EMFILE:
    case ENFILE:
      return {DosError::tooManyOpenFiles};
    case EBADF:
      return {DosError::invalidHandle};
    default:
      return {DosError::accessDenied};
  }
}

std::string emudosResolvePath(const Pc& pc, std::string_view path) {
  const DosKernel& dos = emudosKernel(pc);
  std::string given(path);
  std::replace(given.begin(), given.end(), '\\', '/');
  std::string result =
      given.starts_with('/') || dos.currentDirectory == "/" ? std::string() : dos.currentDirectory;
  // The path joined as given: when it names something, every component
  // exists as written, and the walk below would give just this (one host
  // call instead of one a component).
  std::string joined = result;
  std::vector<std::size_t> prefixEnds;  // where each component ends in `joined`
  for (std::size_t start = 0; start <= given.size();) {
    std::size_t end = given.find('/', start);
    if (end == std::string::npos) end = given.size();
    const std::string_view component = std::string_view(given).substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    joined += '/';
    joined += component;
    prefixEnds.push_back(joined.size());
  }
  struct stat whole;
  if (::lstat(joined.empty() ? "/" : joined.c_str(), &whole) == 0) {
    return joined.empty() ? "/" : joined;
  }
  // The longest leading part that names something as written: each of its
  // components exists as written, so the walk below keeps them without
  // asking, and asks about the next one only by listing its directory.
  std::size_t asWritten = prefixEnds.empty() ? 0 : prefixEnds.size() - 1;
  for (; asWritten > 0; --asWritten) {
    struct stat part;
    if (::lstat(joined.substr(0, prefixEnds[asWritten - 1]).c_str(), &part) == 0) break;
  }
  bool matching = true;   // false once a component is missing: the rest is as given
  std::size_t index = 0;  // of the component among those joined
  std::size_t start = 0;
  while (start <= given.size()) {
    std::size_t end = given.find('/', start);
    if (end == std::string::npos) end = given.size();
    const std::string component = given.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    const std::size_t at = index++;
    std::string candidate = result + "/" + component;
    if (matching && component != ".." && at >= asWritten) {
      struct stat info;
      // The component just after the part found above is missing as written.
      if (at == asWritten || ::lstat(candidate.c_str(), &info) != 0) {
        std::string found;
        if (DIR* directory = ::opendir(result.empty() ? "/" : result.c_str())) {
          while (const dirent* entry = ::readdir(directory)) {
            const std::string_view name = entry->d_name;
            // The first match in name order, so the choice never depends on
            // the order the host lists a directory in.
            if (equalsIgnoringCase(name, component) && (found.empty() || name < found)) {
              found = name;
            }
          }
          ::closedir(directory);
        }
        if (found.empty()) {
          matching = false;
        } else {
          candidate = result + "/" + found;
        }
      }
    }
    result = std::move(candidate);
  }
  return result.empty() ? "/" : result;
}

void emudosInstallStandardFiles(Pc& pc) {
  DosKernel& dos = emudosKernel(pc);
  dos.files.assign(5, DosOpenFile{});
  const DosDevice devices[5] = {DosDevice::conIn, DosDevice::conOut, DosDevice::stdErr,
                                DosDevice::aux, DosDevice::printer};
  const int fds[5] = {dos.config.stdinFd, dos.config.stdoutFd, dos.config.stderrFd, -1, -1};
  for (int i = 0; i < 5; ++i) {
    dos.files[i].device = devices[i];
    dos.files[i].fd = fds[i];
    dos.files[i].mode = 2;
    dos.files[i].references = 1;  // each standard handle points at its own entry
  }
}

void emudosCloseAllHostFiles(DosKernel& dos) {
  for (DosOpenFile& file : dos.files) {
    if (file.ownsFd && file.fd >= 0) ::close(file.fd);
    file = DosOpenFile{};
  }
  (void)emudosEndPrintJob(dos);
}

DosError emudosOpenFile(Pc& pc, std::string_view path, std::uint8_t mode, std::uint16_t& handle) {
  const std::uint8_t access = mode & 0x07;  // sharing and inheritance bits are ignored
  if (access > 2) return DosError::invalidAccess;
  if (path.empty()) return DosError::pathNotFound;
  if (const auto device = emudosDeviceByName(path)) {
    DosOpenFile file;
    file.device = *device;
    file.mode = access;
    if (*device == DosDevice::conOut) file.fd = emudosKernel(pc).config.stdoutFd;
    return addHandle(pc, std::move(file), handle);
  }
  const std::string hostPath = emudosResolvePath(pc, path);
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  struct stat info;
  // Looked at first, so that a FIFO is never opened (opening one waits for
  // its other end); checked again on the descriptor, which cannot change.
  if (::stat(hostPath.c_str(), &info) == 0 && !openable(info, access != 1)) {
    return DosError::accessDenied;
  }
  int fd = -1;
  const DosError error =
      emudosWithCritical(pc, access != 0, DosDevice::file, [&]() -> DosHostResult {
        fd = ::open(hostPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return hostOpenError(errno, hostPath, access != 0);
        return {};
      });
  if (error != DosError::none || fd < 0)
    return error == DosError::none ? DosError::accessDenied : error;
  if (::fstat(fd, &info) != 0 || !openable(info, access != 1) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return DosError::accessDenied;
  }
  DosOpenFile file;
  file.fd = fd;
  file.ownsFd = true;
  file.mode = access;
  file.hostPath = hostPath;
  const DosError added = addHandle(pc, std::move(file), handle);
  if (added != DosError::none) ::close(fd);
  return added;
}

DosError emudosCreateFile(Pc& pc, std::string_view path, std::uint16_t attribute,
                          std::uint16_t& handle) {
  if (path.empty()) return DosError::pathNotFound;
  if (emudosDeviceByName(path)) return emudosOpenFile(pc, path, 2, handle);
  const std::string hostPath = emudosResolvePath(pc, path);
  struct stat info;
  if (::stat(hostPath.c_str(), &info) == 0 && !openable(info, false)) {
    return DosError::accessDenied;
  }
  const mode_t permissions = (attribute & 0x01) ? 0444 : 0666;  // bit 0: read-only
  int fd = -1;
  const DosError error = emudosWithCritical(pc, true, DosDevice::file, [&]() -> DosHostResult {
    fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, permissions);
    if (fd < 0) return hostOpenError(errno, hostPath, true);
    return {};
  });
  if (error != DosError::none || fd < 0)
    return error == DosError::none ? DosError::accessDenied : error;
  if (::fstat(fd, &info) != 0 || !openable(info, false) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return DosError::accessDenied;
  }
  DosOpenFile file;
  file.fd = fd;
  file.ownsFd = true;
  file.mode = 2;
  file.written = true;
  file.hostPath = hostPath;
  const DosError added = addHandle(pc, std::move(file), handle);
  if (added != DosError::none) ::close(fd);
  return added;
}

DosError emudosCloseHandle(Pc& pc, std::uint16_t handle) {
  DosOpenFile* file = openFile(pc, handle);
  if (file == nullptr) return DosError::invalidHandle;
  *handleSlot(pc, handle) = kClosedHandle;
  const bool lastOnPrinter = file->device == DosDevice::printer && file->references == 1;
  const bool linked = releaseFile(*file);
  if (lastOnPrinter && !emudosEndPrintJob(emudosKernel(pc))) return DosError::writeFault;
  return linked ? DosError::none : DosError::accessDenied;
}

DosError emudosTrueName(Pc& pc, std::string_view path, std::string& canonical) {
  if (path.empty()) return DosError::pathNotFound;
  if (emudosDeviceByName(path)) {
    canonical = std::string(path);
    return DosError::none;
  }
  const std::string hostPath = emudosResolvePath(pc, path);
  char resolved[PATH_MAX];
  canonical = ::realpath(hostPath.c_str(), resolved) != nullptr ? resolved : hostPath;
  return DosError::none;
}

DosError emudosCreateTempFile(Pc& pc, std::string_view directory, std::uint16_t attribute,
                              std::uint16_t& handle, std::string& name) {
  std::string hostDirectory = emudosResolvePath(pc, directory.empty() ? "." : directory);
  if (!isDirectory(hostDirectory)) return DosError::pathNotFound;
  if (hostDirectory.back() != '/') hostDirectory += '/';
  const mode_t permissions = (attribute & 0x01) ? 0444 : 0666;
  // The file has no name until it is closed (linkTemporary), so a run that
  // ends while writing it leaves nothing; where the file system cannot make
  // unnamed files, it is made under its name at once.
  const int unnamed = ::open(hostDirectory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, permissions);
  for (int attempt = 0; attempt < 64; ++attempt) {
    char candidate[9];
    std::snprintf(candidate, sizeof candidate, "%08X",
                  static_cast<unsigned>(std::rand()) ^ static_cast<unsigned>(::getpid() << 8) ^
                      static_cast<unsigned>(attempt * 0x9E3779B9u));
    const std::string target = hostDirectory + candidate;
    int fd = unnamed;
    if (unnamed >= 0) {
      struct stat info;
      if (::lstat(target.c_str(), &info) == 0) continue;
    } else {
      fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return emudosHostError(errno, true).error;
    }
    DosOpenFile file;
    file.fd = fd;
    file.ownsFd = true;
    file.mode = 2;
    file.written = true;
    file.hostPath = target;
    if (unnamed >= 0) file.linkOnClose = target;
    const DosError added = addHandle(pc, std::move(file), handle);
    if (added != DosError::none) {
      ::close(fd);
      if (unnamed < 0) ::unlink(target.c_str());
      return added;
    }
    name = candidate;
    return DosError::none;
  }
  if (unnamed >= 0) ::close(unnamed);
  return DosError::accessDenied;
}

DosError emudosLockRegion(Pc& pc, std::uint16_t handle, bool lock, std::uint32_t offset,
                          std::uint32_t length) {
  DosOpenFile* file = openFile(pc, handle);
  if (file == nullptr) return DosError::invalidHandle;
  if (file->device != DosDevice::file) return DosError::none;
  struct flock region {};
  region.l_type = lock ? F_WRLCK : F_UNLCK;
  region.l_whence = SEEK_SET;
  region.l_start = offset;
  region.l_len = length;
  // Locks belong to the open file, as DOS's do, not to the process. DOS
  // answers a locked region at once; here the host waits a little for the
  // other program, which only holds its lock while it saves, so that a
  // program need not spin on the PC's clock.
  for (int waitedMs = 0;; waitedMs += kLockPollMs) {
    if (::fcntl(file->fd, F_OFD_SETLK, &region) == 0) return DosError::none;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      return errno == EINVAL ? DosError::invalidFunction : DosError::accessDenied;
    }
    if (!lock || waitedMs >= kLockWaitMs) return DosError::lockViolation;
    ::usleep(kLockPollMs * 1000);
  }
}

DosError emudosReadHandle(Pc& pc, std::uint16_t handle, std::span<std::uint8_t> buffer,
                          std::uint16_t& count) {
  count = 0;
  DosOpenFile* file = openFile(pc, handle);
  if (file == nullptr) return DosError::invalidHandle;
  if (file->mode == 1) return DosError::accessDenied;
  const DosDevice device = file->device;
  return emudosWithCritical(pc, false, device, [&]() -> DosHostResult {
    // The table may have grown inside int 24h: find the file again.
    DosOpenFile* current = openFile(pc, handle);
    if (current == nullptr) return {DosError::invalidHandle};
    if (device != DosDevice::file) return emudosDeviceRead(pc, *current, buffer, count);
    std::size_t total = 0;
    while (total < buffer.size()) {
      const ssize_t got = ::read(current->fd, buffer.data() + total, buffer.size() - total);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return emudosHostError(errno, false);
      if (got == 0) break;
      total += static_cast<std::size_t>(got);
    }
    count = static_cast<std::uint16_t>(total);
    return {};
  });
}

DosError emudosWriteHandle(Pc& pc, std::uint16_t handle, std::span<const std::uint8_t> data,
                           std::uint16_t& count) {
  count = 0;
  DosOpenFile* file = openFile(pc, handle);
  if (file == nullptr) return DosError::invalidHandle;
  if (file->mode == 0) return DosError::accessDenied;
  const DosDevice device = file->device;
  const DosError error = emudosWithCritical(pc, true, device, [&]() -> DosHostResult {
    DosOpenFile* current = openFile(pc, handle);
    if (current == nullptr) return {DosError::invalidHandle};
    if (device != DosDevice::file) return emudosDeviceWrite(pc, *current, data, count);
    if (data.empty()) {
      const off_t here = ::lseek(current->fd, 0, SEEK_CUR);
      if (here < 0 || ::ftruncate(current->fd, here) != 0) return emudosHostError(errno, true);
      return {};
    }
    std::size_t total = 0;
    while (total < data.size()) {
      const ssize_t put = ::write(current->fd, data.data() + total, data.size() - total);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return emudosHostError(errno, true);
      total += static_cast<std::size_t>(put);
    }
    count = static_cast<std::uint16_t>(total);
    return {};
  });
  if (error == DosError::none) {
    if (DosOpenFile* current = openFile(pc, handle)) current->written = true;
    // An ignored error reports the whole write done, as DOS does.
    if (count == 0) count = static_cast<std::uint16_t>(data.size());
  }
  return error;
}

DosError emudosSeekHandle(Pc& pc, std::uint16_t handle, std::uint8_t origin, std::int32_t distance,
                          std::uint32_t& position) {
  position = 0;
  DosOpenFile* file = openFile(pc, handle);
  if (file == nullptr) return DosError::invalidHandle;
  if (origin > 2) return DosError::invalidFunction;
  if (file->device != DosDevice::file) return DosError::none;  // devices stay at 0
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  // From the start the distance is unsigned, as DOS takes CX:DX.
  const off_t offset = origin == 0 ? static_cast<off_t>(static_cast<std::uint32_t>(distance))
                                   : static_cast<off_t>(distance);
  const off_t now = ::lseek(file->fd, offset, whence);
  if (now < 0) return errno == EINVAL ? DosError::seekError : emudosHostError(errno, false).error;
  position = now > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(now);
  return DosError::none;
}

DosError emudosDeleteFile(Pc& pc, std::string_view path) {
  if (path.empty()) return DosError::pathNotFound;
  if (emudosDeviceByName(path)) return DosError::accessDenied;
  const std::string hostPath = emudosResolvePath(pc, path);
  struct stat info;
  if (::lstat(hostPath.c_str(), &info) != 0) return missingError(hostPath);
  if (S_ISDIR(info.st_mode)) return DosError::accessDenied;
  return emudosWithCritical(pc, true, DosDevice::file, [&]() -> DosHostResult {
    if (::unlink(hostPath.c_str()) != 0) return hostOpenError(errno, hostPath, true);
    return {};
  });
}

DosError emudosRenameFile(Pc& pc, std::string_view from, std::string_view to) {
  if (from.empty() || to.empty()) return DosError::pathNotFound;
  if (emudosDeviceByName(from) || emudosDeviceByName(to)) return DosError::accessDenied;
  const std::string source = emudosResolvePath(pc, from);
  const std::string target = emudosResolvePath(pc, to);
  struct stat info;
  if (::lstat(source.c_str(), &info) != 0) return missingError(source);
  if (!isDirectory(parentOf(target))) return DosError::pathNotFound;
  if (isDirectory(target)) return DosError::accessDenied;
  return emudosWithCritical(pc, true, DosDevice::file, [&]() -> DosHostResult {
    if (::rename(source.c_str(), target.c_str()) != 0) return hostOpenError(errno, source, true);
    return {};
  });
}

DosError emudosMakeDirectory(Pc& pc, std::string_view path) {
  if (path.empty() || emudosDeviceByName(path)) return DosError::pathNotFound;
  const std::string hostPath = emudosResolvePath(pc, path);
  if (!isDirectory(parentOf(hostPath))) return DosError::pathNotFound;
  return emudosWithCritical(pc, true, DosDevice::file, [&]() -> DosHostResult {
    if (::mkdir(hostPath.c_str(), 0777) != 0) {
      if (errno == EEXIST) return {DosError::accessDenied};
      return emudosHostError(errno, true);
    }
    return {};
  });
}

DosError emudosRemoveDirectory(Pc& pc, std::string_view path) {
  if (path.empty() || emudosDeviceByName(path)) return DosError::pathNotFound;
  const std::string hostPath = emudosResolvePath(pc, path);
  if (!isDirectory(hostPath)) return DosError::pathNotFound;
  if (hostPath == emudosKernel(pc).currentDirectory) return DosError::accessDenied;
  return emudosWithCritical(pc, true, DosDevice::file, [&]() -> DosHostResult {
    if (::rmdir(hostPath.c_str()) != 0) return emudosHostError(errno, true);
    return {};
  });
}

DosError emudosGetAttributes(Pc& pc, std::string_view path, std::uint16_t& attributes) {
  attributes = 0;
  if (path.empty() || emudosDeviceByName(path)) return DosError::fileNotFound;
  const std::string hostPath = emudosResolvePath(pc, path);
  struct stat info;
  if (::stat(hostPath.c_str(), &info) != 0) return missingError(hostPath);
  attributes = S_ISDIR(info.st_mode) ? 0x10 : 0x20;
  if (::access(hostPath.c_str(), W_OK) != 0) attributes |= 0x01;
  return DosError::none;
}

DosError emudosSetAttributes(Pc& pc, std::string_view path, std::uint16_t attributes) {
  if (path.empty() || emudosDeviceByName(path)) return DosError::fileNotFound;
  const std::string hostPath = emudosResolvePath(pc, path);
  struct stat info;
  if (::stat(hostPath.c_str(), &info) != 0) return missingError(hostPath);
  if (S_ISDIR(info.st_mode)) return DosError::accessDenied;
  // Only read-only means anything on the host: it takes away the write bits.
  const mode_t mode = (attributes & 0x01) ? (info.st_mode & ~mode_t{0222}) : (info.st_mode | 0200);
  if (::chmod(hostPath.c_str(), mode & 07777) != 0) return emudosHostError(errno, true).error;
  return DosError::none;
}

DosError emudosDuplicateHandle(Pc& pc, std::uint16_t handle, std::uint16_t& copy) {
  if (openFile(pc, handle) == nullptr) return DosError::invalidHandle;
  const DosError error = freeHandle(pc, copy);
  if (error != DosError::none) return error;
  const std::uint8_t index = *handleSlot(pc, handle);
  *handleSlot(pc, copy) = index;
  ++emudosKernel(pc).files[index].references;
  return DosError::none;
}

DosError emudosForceDuplicate(Pc& pc, std::uint16_t handle, std::uint16_t target) {
  if (openFile(pc, handle) == nullptr || handleSlot(pc, target) == nullptr) {
    return DosError::invalidHandle;
  }
  if (handle == target) return DosError::none;
  if (openFile(pc, target) != nullptr) (void)emudosCloseHandle(pc, target);
  const std::uint8_t index = *handleSlot(pc, handle);
  *handleSlot(pc, target) = index;
  ++emudosKernel(pc).files[index].references;
  return DosError::none;
}

DosError emudosDeviceInfo(Pc& pc, std::uint16_t handle, std::uint16_t& info) {
  const DosOpenFile* file = openFile(pc, handle);
  if (file == nullptr) return DosError::invalidHandle;
  info = file->device == DosDevice::file
             ? static_cast<std::uint16_t>(kDriveC | (file->written ? 0 : kDeviceInfoNotWritten))
             : emudosDeviceInfoWord(file->device);
  return DosError::none;
}

DosError emudosInputStatus(Pc& pc, std::uint16_t handle, bool& ready) {
  const DosOpenFile* file = openFile(pc, handle);
  if (file == nullptr) return DosError::invalidHandle;
  if (file->device == DosDevice::file) {
    const off_t here = ::lseek(file->fd, 0, SEEK_CUR);
    struct stat info;
    ready = here >= 0 && ::fstat(file->fd, &info) == 0 && here < info.st_size;
    return DosError::none;
  }
  ready = file->device == DosDevice::conIn && file->fd >= 0;
  return DosError::none;
}

DosError emudosDeviceControl(Pc& pc, std::uint16_t handle, std::span<const std::uint8_t> data) {
  const DosOpenFile* file = openFile(pc, handle);
  if (file == nullptr) return DosError::invalidHandle;
  if (file->device != DosDevice::printer) return DosError::invalidFunction;
  emudosKernel(pc).printerCommand.assign(data.begin(), data.end());
  return DosError::none;
}

DosError emudosOutputStatus(Pc& pc, std::uint16_t handle, bool& ready) {
  const DosOpenFile* file = openFile(pc, handle);
  if (file == nullptr) return DosError::invalidHandle;
  ready = file->device == DosDevice::file || emudosDeviceReady(pc, *file);
  return DosError::none;
}

int emudosOpenHandles(const Pc& pc) {
  const DosKernel& dos = emudosKernel(pc);
  int open = 0;
  for (std::size_t i = 5; i < dos.files.size(); ++i) {
    if (dos.files[i].references > 0) ++open;
  }
  return open;
}

DosError emudosChangeDirectory(Pc& pc, std::string_view path) {
  if (path.empty()) return DosError::pathNotFound;
  const std::string hostPath = emudosResolvePath(pc, path);
  if (!isDirectory(hostPath)) return DosError::pathNotFound;
  char canonical[PATH_MAX];
  if (::realpath(hostPath.c_str(), canonical) == nullptr) return DosError::pathNotFound;
  emudosKernel(pc).currentDirectory = canonical;
  return DosError::none;
}

std::uint8_t emudosCurrentDriveNumber(const Pc&) {
  return kDriveC;
}

DosError emudosGetCurrentDirectory(const Pc& pc, std::uint8_t drive, std::string& directory) {
  if (drive != 0 && drive != kDriveC + 1) return DosError::invalidDrive;
  const std::string& current = emudosKernel(pc).currentDirectory;
  directory = current.size() > 1 ? current.substr(1) : std::string();
  return DosError::none;
}

DosError emudosDiskSpace(const Pc& pc, std::uint8_t drive, DosDiskSpace& space) {
  if (drive != 0 && drive != kDriveC + 1) return DosError::invalidDrive;
  struct statvfs info;
  if (::statvfs(emudosKernel(pc).currentDirectory.c_str(), &info) != 0) {
    return DosError::invalidDrive;
  }
  const auto clusters = [&](std::uint64_t blocks) {
    const std::uint64_t count = blocks * info.f_frsize / kClusterBytes;
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(count, 0xFFFF));
  };
  space.bytesPerSector = 512;
  space.sectorsPerCluster = static_cast<std::uint16_t>(kClusterBytes / 512);
  space.freeClusters = clusters(info.f_bavail);
  space.totalClusters = clusters(info.f_blocks);
  return DosError::none;
}

}  // namespace mirvo::platform
