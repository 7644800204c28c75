// Reading a host file whole for the tools, safely: only a regular file is
// read (it is opened without blocking and looked at first, so a FIFO, a
// device such as /dev/zero or a directory is refused at once), and never
// more than the size it had when opened. With `magic`, the file's first
// bytes must be those, and the rest is read only then.
#pragma once

#include <string>
#include <string_view>

namespace mirvo::authoring {

// false with `problem` ("not a regular file", "is a directory, not a
// file", "not a hypertext database: ..." or the system's reason) when the
// file cannot be read; errno is set as well.
[[nodiscard]] bool readRegularFile(const std::string& path, std::string_view magic,
                                   std::string& bytes, std::string& problem);

// Why `path` could not be read, as a note for a message (" (not a
// regular file)"): "is a directory, not a file" or "not a regular file"
// when it is no regular file (looked at without opening it), else the
// system's reason for `error` (an errno); empty when there is none.
[[nodiscard]] std::string unreadableNote(const std::string& path, int error);

}  // namespace mirvo::authoring
