// The private runtime directory: where a process keeps files that no other
// user may read, replace or plant beforehand (the resident copy's swap
// files, the resident host's socket).
//
// The user's directory is `$XDG_RUNTIME_DIR/mirvo` when XDG_RUNTIME_DIR
// names an absolute directory that this user owns with mode 0700. Each
// process makes a directory of its own inside it, "<pid>.XXXXXX"; without a
// usable XDG_RUNTIME_DIR, "mirvo-<pid>.XXXXXX" under $TMPDIR (else /tmp).
// Every directory is made by mkdir with mode 0700, so one that exists
// already is never taken over; no symbolic link is followed on the way
// (each level is opened with O_NOFOLLOW | O_DIRECTORY), and each level's
// owner and mode are checked on the opened directory itself.
//
// The process's directory is made on first use and removed, with the files
// and sockets in it, by `runtimeDirectoryRemove` and at exit. Errors come
// back as a message naming the path and the reason; nothing is thrown.
#pragma once

#include <string>

namespace mirvo::platform {

// The process's private directory, made on first use; "" with `error` set
// when none can be made. The same path on every later call until removed.
std::string runtimeDirectory(std::string& error);

// Removes the process's directory and what lies in it (one level: a
// directory inside is left, and so the directory too). Nothing when none
// was made. Async-signal-safe, so a handler of an ending signal may call it.
void runtimeDirectoryRemove();

// `$XDG_RUNTIME_DIR/mirvo`, made 0700 when missing: the place where the
// user's processes keep their directories (a program looking for another
// process's socket searches here). "" with `error` set when XDG_RUNTIME_DIR
// is not set, not absolute, or not private to this user.
std::string runtimeUserDirectory(std::string& error);

// True when `path` is a directory (not a link to one) that this user owns
// and no one else may enter; `error` says why not.
bool runtimeDirectoryIsPrivate(const std::string& path, std::string& error);

}  // namespace mirvo::platform
