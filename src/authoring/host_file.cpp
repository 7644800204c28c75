/*
 * Loads a whole file into a string in two steps, so that a wrong kind of file is turned down after
 * its first bytes. The descriptor is opened first and then examined with fstat, so the checks and
 * the reads concern the same file even if the path is replaced meanwhile. A separate helper words
 * the reason for a failed read from the path and an errno.
 */
#include "authoring/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mirvo::authoring {

namespace {

// Reads up to `size` bytes at the file's position; false on an error.
bool readUpTo(int fd, std::string& bytes, std::size_t size) {
  const std::size_t start = bytes.size();
  bytes.resize(start + size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, bytes.data() + start + done, size - done);
    // A signal that arrives before any data ends the read with EINTR; the same read is simply
    // tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;  // the file shrank: what is there
    done += static_cast<std::size_t>(got);
  }
  // Cuts off the zero bytes that the first resize added beyond what was read.
  bytes.resize(start + done);
  return true;
}

}  // namespace

bool readRegularFile(const std::string& path, std::string_view magic, std::string& bytes,
                     std::string& problem) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool directory = S_ISDIR(info.st_mode);
    problem = directory ? "is a directory, not a file" : "not a regular file";
    ::close(fd);
    // Set after close, which may itself change errno.
    errno = directory ? EISDIR : EINVAL;
    return false;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  bool ok = readUpTo(fd, bytes, std::min(size, magic.size()));
  // A file shorter than the magic yields fewer bytes and so fails this comparison too.
  if (ok && !magic.empty() && std::string_view(bytes) != magic) {
    problem =
        "not a hypertext database: it does not start with the magic \"" + std::string(magic) + "\"";
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  // Reading goes on at the descriptor's position: with a 4-byte magic and a 100-byte file, 4 bytes
  // and then 96.
  ok = ok && readUpTo(fd, bytes, size - bytes.size());
  if (!ok) problem = std::strerror(errno);
  ::close(fd);
  return ok;
}

std::string unreadableNote(const std::string& path, int error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return " (is a directory, not a file)";
    if (!S_ISREG(info.st_mode)) return " (not a regular file)";
  }
  return error != 0 ? std::string(" (") + std::strerror(error) + ")" : "";
}

}  // namespace mirvo::authoring
