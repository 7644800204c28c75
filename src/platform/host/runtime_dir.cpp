#include "platform/host/runtime_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace mirvo::platform {

namespace {

constexpr int kOpenDirectory = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kPrivateMode = 0700;
constexpr int kNameTries = 64;

// The process's directory, as the removal needs it: the parent and the
// directory open (so removal works on what was made, whatever happens to
// the path since), and the name inside the parent. Plain fields only, so
// that a signal handler may use them.
struct RuntimeState {
  volatile sig_atomic_t made = 0;
  int parentFd = -1;
  int directoryFd = -1;
  pid_t owner = 0;  // a forked child never removes its parent's directory
  char name[64] = {};
  char path[4096] = {};
};
RuntimeState state;
std::mutex creating;

std::string describe(const std::string& path, const char* what) {
  return path + ": " + what;
}

std::string describeErrno(const std::string& path) {
  return describe(path, std::strerror(errno));
}

// The status of the directory open at `fd`; false with `error` when it
// cannot be had or is not a directory.
bool directoryStatus(int fd, const std::string& path, struct stat& status, std::string& error) {
  if (::fstat(fd, &status) != 0) {
    error = describeErrno(path);
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    error = describe(path, "not a directory");
    return false;
  }
  return true;
}

// What `fd` must be to hold private files: a directory of this user that
// no one else may enter.
bool checkPrivate(int fd, const std::string& path, std::string& error) {
  struct stat status {};
  if (!directoryStatus(fd, path, status, error)) return false;
  if (status.st_uid != ::geteuid()) {
    error = describe(path, "owned by another user");
    return false;
  }
  if ((status.st_mode & 077) != 0) {
    error = describe(path, "open to other users (mode is not 0700)");
    return false;
  }
  return true;
}

// A shared temporary directory is fit when no one else can remove or
// rename what we make in it: not writable by others, or sticky.
bool checkTemporary(int fd, const std::string& path, std::string& error) {
  struct stat status {};
  if (!directoryStatus(fd, path, status, error)) return false;
  const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (othersWrite && (status.st_mode & S_ISVTX) == 0) {
    error = describe(path, "writable by others and not sticky");
    return false;
  }
  return true;
}

// Makes `name` in `parentFd` with mode 0700 (never an existing one when
// `fresh`) and opens it without following a link; -1 with `error`.
int makePrivate(int parentFd, const char* name, bool fresh, const std::string& path,
                std::string& error) {
  if (::mkdirat(parentFd, name, kPrivateMode) != 0 && (fresh || errno != EEXIST)) {
    error = describeErrno(path);
    return -1;
  }
  const int fd = ::openat(parentFd, name, kOpenDirectory);
  if (fd < 0) {
    error = errno == ELOOP ? describe(path, "a symbolic link") : describeErrno(path);
    return -1;
  }
  if (!checkPrivate(fd, path, error)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Makes a fresh private directory "<prefix><pid>.XXXXXX" in `parentFd`,
// recording it in `state`.
bool makeProcessDirectory(int parentFd, const std::string& parent, const char* prefix,
                          std::string& error) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      error = describeErrno(parent);
      return false;
    }
    char suffix[sizeof random + 1] = {};
    for (std::size_t i = 0; i < sizeof random; ++i) {
      suffix[i] = kLetters[random[i] % (sizeof kLetters - 1)];
    }
    char name[sizeof state.name];
    std::snprintf(name, sizeof name, "%s%ld.%s", prefix, static_cast<long>(::getpid()), suffix);
    const std::string path = parent + "/" + name;
    if (path.size() >= sizeof state.path) {
      error = describe(parent, "path too long");
      return false;
    }
    if (::mkdirat(parentFd, name, kPrivateMode) != 0) {
      if (errno == EEXIST) continue;
      error = describeErrno(path);
      return false;
    }
    const int fd = ::openat(parentFd, name, kOpenDirectory);
    if (fd < 0 || !checkPrivate(fd, path, error)) {
      if (fd < 0) error = describeErrno(path);
      if (fd >= 0) ::close(fd);
      (void)::unlinkat(parentFd, name, AT_REMOVEDIR);
      return false;
    }
    state.parentFd = parentFd;
    state.directoryFd = fd;
    state.owner = ::getpid();
    std::memcpy(state.name, name, sizeof name);
    std::memcpy(state.path, path.c_str(), path.size() + 1);
    state.made = 1;
    return true;
  }
  error = describe(parent, "no free name for a private directory");
  return false;
}

// Opens `$XDG_RUNTIME_DIR/mirvo`; -1 with `error` when unusable.
int openUserDirectory(std::string& path, std::string& error) {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  if (base == nullptr || base[0] != '/') {
    error = "XDG_RUNTIME_DIR is not set to an absolute path";
    return -1;
  }
  const int baseFd = ::open(base, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (baseFd < 0) {
    error = describeErrno(base);
    return -1;
  }
  if (!checkPrivate(baseFd, base, error)) {
    ::close(baseFd);
    return -1;
  }
  path = std::string(base) + "/mirvo";
  const int fd = makePrivate(baseFd, "mirvo", false, path, error);
  ::close(baseFd);
  return fd;
}

bool makeInTemporary(std::string& error) {
  const char* bases[] = {std::getenv("TMPDIR"), "/tmp"};
  for (const char* base : bases) {
    if (base == nullptr || base[0] != '/') continue;
    const int fd = ::open(base, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      error = describeErrno(base);
      continue;
    }
    if (checkTemporary(fd, base, error) && makeProcessDirectory(fd, base, "mirvo-", error)) {
      return true;
    }
    ::close(fd);
  }
  return false;
}

// One pass over the directory's entries, unlinking each; true when it
// removed any. Uses getdents64 into a buffer of its own: no allocation.
bool unlinkEntries(int fd) {
  alignas(8) static char buffer[4096];
  bool removed = false;
  if (::lseek(fd, 0, SEEK_SET) < 0) return false;
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got <= 0) return removed;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (::unlinkat(fd, name, 0) == 0) removed = true;
    }
  }
}

}  // namespace

std::string runtimeDirectory(std::string& error) {
  const std::lock_guard lock(creating);
  if (state.made != 0 && state.owner == ::getpid()) return state.path;
  std::string userPath;
  std::string userError;
  const int userFd = openUserDirectory(userPath, userError);
  bool made = false;
  if (userFd >= 0) {
    made = makeProcessDirectory(userFd, userPath, "", error);
    if (!made) ::close(userFd);
  }
  if (!made) made = makeInTemporary(error);
  if (!made) return {};
  static const bool registered = std::atexit(runtimeDirectoryRemove) == 0;
  (void)registered;
  return state.path;
}

void runtimeDirectoryRemove() {
  if (state.made == 0 || state.owner != ::getpid()) return;
  state.made = 0;
  while (unlinkEntries(state.directoryFd)) {
  }
  ::close(state.directoryFd);
  (void)::unlinkat(state.parentFd, state.name, AT_REMOVEDIR);
  ::close(state.parentFd);
  state.directoryFd = -1;
  state.parentFd = -1;
}

std::string runtimeUserDirectory(std::string& error) {
  std::string path;
  const int fd = openUserDirectory(path, error);
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

bool runtimeDirectoryIsPrivate(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), kOpenDirectory);
  if (fd < 0) {
    error = errno == ELOOP ? describe(path, "a symbolic link") : describeErrno(path);
    return false;
  }
  const bool fit = checkPrivate(fd, path, error);
  ::close(fd);
  return fit;
}

}  // namespace mirvo::platform
