/*
 * Builds the new directory completely under a temporary name, and touches the target only when
 * every file and the marker are written. All checks of the target and its parent come before the
 * temporary directory is made, so they can fail with nothing to remove; later failures go through
 * failClean, which removes it. Messages are built from errno, so helpers must leave it as the
 * failed call set it.
 */
#include "authoring/site_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace mirvo::authoring {
namespace {

namespace fs = std::filesystem;

bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name != kSiteMarker &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool writeNew(const fs::path& path, const std::string& bytes) {
  // O_EXCL makes a name given twice in the list fail instead of overwriting the first file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int saved = errno;
      ::close(fd);
      // close may change errno, and the caller's message needs the error of the write.
      errno = saved;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write at close, so its result counts.
  return ::close(fd) == 0;
}

// Empty, or written by replaceDirectory.
bool replaceable(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_empty(dir, ec) && !ec) return true;
  struct stat st;
  // lstat does not follow links, so a symbolic link with the marker's name does not count as the
  // marker.
  return ::lstat((dir / kSiteMarker).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool replaceDirectory(const std::string& path, const std::vector<SiteFile>& files,
                      std::string& problem) {
  std::string target = path;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  const fs::path dir(target);
  const std::string base = dir.filename().string();
  auto fail = [&](const std::string& why) {
    problem = "cannot write '" + path + "': " + why;
    return false;
  };
  if (base.empty() || base == "." || base == "..")
    return fail("name the directory to create or replace");
  const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();

  struct stat st;
  bool exists = false;
  if (::lstat(target.c_str(), &st) == 0) {
    exists = true;
    if (S_ISLNK(st.st_mode)) return fail("it is a symbolic link; name the directory itself");
    if (!S_ISDIR(st.st_mode)) return fail("it exists and is not a directory");
    if (!replaceable(dir))
      return fail(
          "the directory holds files that mirvoc did not write; name a new directory or empty "
          "this one");
  } else if (errno != ENOENT) {
    return fail(std::strerror(errno));
  }

  // stat follows links here: the parent may be a link to a directory, while the target may not.
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("there is no directory '" + parent.string() + "' to hold it");
  // The temporary directory must share the target's parent, since rename does not work across file
  // systems. For "out/docs" the pattern is out/.docs.XXXXXX.
  std::string pattern = (parent / ("." + base + ".XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return fail(std::strerror(errno));
  const fs::path fresh(pattern);
  auto discard = [&](const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
  };
  auto failClean = [&](const std::string& why) {
    discard(fresh);
    return fail(why);
  };
  // mkdtemp makes the directory for its owner alone; a site is for reading.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::chmod(fresh.c_str(), 0777 & ~mask) != 0) return failClean(std::strerror(errno));
  for (const SiteFile& f : files) {
    if (!plainName(f.name)) return failClean("'" + f.name + "' is not a plain file name");
    if (!writeNew(fresh / f.name, f.bytes)) return failClean(f.name + ": " + std::strerror(errno));
  }
  if (!writeNew(fresh / kSiteMarker, "written by mirvoc --export; replaced as a whole\n"))
    return failClean(std::strerror(errno));

  if (!exists) {
    if (::rename(fresh.c_str(), target.c_str()) != 0) return failClean(std::strerror(errno));
    return true;
  }
  // After the exchange the name in `fresh` holds the old files, so discarding it removes those.
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    discard(fresh);  // now the old files
    return true;
  }
  // These three errors mean that the exchange is not supported; any other is a real failure.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    return failClean(std::strerror(errno));
  // A file system without the exchange: the old directory steps aside
  // first, and comes back when the new one cannot take its place.
  const fs::path old(fresh.string() + ".old");
  if (::rename(target.c_str(), old.c_str()) != 0) return failClean(std::strerror(errno));
  if (::rename(fresh.c_str(), target.c_str()) != 0) {
    // The rename back may change errno, so the reason is kept first.
    const int saved = errno;
    (void)::rename(old.c_str(), target.c_str());
    return failClean(std::strerror(saved));
  }
  discard(old);
  return true;
}

}  // namespace mirvo::authoring
